// "proj": streams points through a projection recipe, so scripts can compare
// the projector with other tools.
#include <cstdio>
#include <cstring>
#include <string>

#include "command.h"
#include "foundation/convertor/planar_projector.h"

namespace ambrel_dev {
namespace {

// proj RECIPE fwd|inv: reads lines "x y" (milliseconds of arc for fwd,
// planar units for inv) and prints the converted integers "x y".
int runProj(const Arguments& args) {
  if (args.size() != 2 || (args[1] != "fwd" && args[1] != "inv")) {
    std::fprintf(stderr, "usage: proj RECIPE fwd|inv\n");
    return 2;
  }
  convertor::PlanarProjector projector;
  projector.setRecipe(args[0].c_str());
  if (projector.recipe() != args[0]) {
    std::fprintf(stderr, "bad recipe %s\n", args[0].c_str());
    return 1;
  }
  bool forward = args[1] == "fwd";
  char line[256];
  int number = 0;
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    ++number;
    long long x, y;
    int used = 0;
    int fields = std::sscanf(line, "%lld %lld %n", &x, &y, &used);
    if (fields <= 0 && line[std::strspn(line, " \t\r\n")] == '\0') continue;  // blank line
    if (fields != 2 || line[used] != '\0' || x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) {
      std::fprintf(stderr, "line %d: expected two 32-bit integers\n", number);
      return 1;
    }
    TmPoint<int> p{static_cast<int>(x), static_cast<int>(y)};
    if (forward) {
      projector.forward(p);
    } else {
      projector.inverse(p);
    }
    std::printf("%d %d\n", p.x, p.y);
  }
  return 0;
}

const Registration kProj("proj", "proj RECIPE fwd|inv      convert lines \"x y\" from standard input", runProj);

}  // namespace
}  // namespace ambrel_dev

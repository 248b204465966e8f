// "route compute": a route through the routing provider over an atlas, as
// the program computes it, printed item by item.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "mapdata/AtlasTree.h"
#include "numbers.h"
#include "platform/text_codec.h"
#include "routing/RoutingProvider.h"

namespace ambrel_dev {

namespace {

// Checks the command line, opens the atlas and asks one provider for each route between two edge
// points, printing every item as a line of six numbers. A single FROM TO is parsed before the
// atlas is opened, while the lines of a pairs file are gathered first and parsed one by one, so
// routes ahead of a bad line are already printed. The status is 0 when every route has items, 1
// when one has none or the atlas fails, and 2 for bad input.
constexpr char kComputeUsage[] =
    "usage: route compute --atlas FILE --type T --vehicle V (FROM TO | --pairs FILE) [--both]\n"
    "  FROM, TO: MAP:PARCEL:EDGE:DIRECTION@FRACTION (the start leaves in its key's direction,\n"
    "  or with --both in either direction); --pairs: a \"FROM TO\" line per route, each\n"
    "  route's items followed by \"end\"\n";

// MAP:PARCEL:EDGE:DIRECTION@FRACTION.
bool parsePoint(const std::string& text, MapEdgeKey& key, double& fraction) {
  size_t at = text.find('@');
  if (at == std::string::npos) return false;
  int64_t parts[4];
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    size_t end = i < 3 ? text.find(':', start) : at;
    if (end == std::string::npos || end > at) return false;
    // These limits let the casts into the key's 16-bit and 8-bit fields keep the value.
    if (!parseNumber(text.substr(start, end - start), 0, i == 3 ? 1 : 0xFFFF, parts[i])) return false;
    start = end + 1;
  }
  char* end = nullptr;
  std::string number = text.substr(at + 1);
  fraction = std::strtod(number.c_str(), &end);
  // Text left over after the number fails, and so do the "inf" and "nan" that strtod accepts. By
  // now fraction may be overwritten although the answer is false; key is not.
  if (number.empty() || *end != '\0' || !std::isfinite(fraction)) return false;
  key = MapEdgeKey{uint16_t(parts[0]), uint16_t(parts[1]), uint16_t(parts[2]), uint8_t(parts[3])};
  return true;
}

// Prints the route's items, or "route: no route"; false without items.
bool printRoute(routing::RoutingProvider& provider, const MapEdgeKey& from, double fromFraction, bool both,
                const MapEdgeKey& to, double toFraction) {
  auto items = provider.computeRoute(from, fromFraction, both, to, toFraction);
  // No result and an empty result differ: the first means an end could not be placed on the graph,
  // the second that both could but nothing joins them.
  if (!items) {
    std::fprintf(stderr, "route: an end has no graph node\n");
    return false;
  }
  if (items->empty()) {
    std::printf("route: no route\n");
    return false;
  }
  for (const RouteItem& item : *items) {
    std::printf("%u %u %u %u %u %u\n", item.mapId, item.parcel, item.edge, item.direction, item.length, item.time);
  }
  return true;
}

}  // namespace

int runRouteCompute(const Arguments& args) {
  Arguments words = args;
  // Seven words are the command and its three options, so removing the flag cannot cut into them.
  const bool both = words.size() > 7 && words.back() == "--both";
  if (both) words.pop_back();
  // The flag stands where FROM would, so both forms have nine words and share one size check.
  const bool pairs = words.size() == 9 && words[7] == "--pairs";
  int64_t type = 0;
  int64_t vehicle = 0;
  MapEdgeKey from, to;
  double fromFraction = 0;
  double toFraction = 0;
  // The size test must come first, as it keeps the indexes after it in range.
  if (words.size() != 9 || words[1] != "--atlas" || words[3] != "--type" || words[5] != "--vehicle" ||
      !parseNumber(words[4], 0, 0x7FFFFFFF, type) || !parseNumber(words[6], 0, 0x7FFFFFFF, vehicle) ||
      (!pairs && (!parsePoint(words[7], from, fromFraction) || !parsePoint(words[8], to, toFraction)))) {
    std::fputs(kComputeUsage, stderr);
    return 2;
  }
  std::vector<std::string> lines;
  if (pairs) {
    std::ifstream in(words[8]);
    if (!in) {
      std::fprintf(stderr, "route: cannot read %s\n", words[8].c_str());
      return 2;
    }
    for (std::string line; std::getline(in, line);) {
      if (line.find_first_not_of(" \t\r") != std::string::npos) lines.push_back(line);
    }
  }
  try {
    AtlasTree atlas(platform::utf8ToUtf16(words[2]));
    // The start-up selection: every sheet of the atlas active.
    atlas.setSelectionById(u"allmaps", 1);
    atlas.selectAll(AtlasSheet::kOn);
    routing::RoutingProvider provider;
    if (!provider.open(atlas)) {
      std::fprintf(stderr, "route: the atlas has no routing tables\n");
      return 1;
    }
    provider.setRouteType(int32_t(type), int32_t(vehicle));
    if (!pairs) return printRoute(provider, from, fromFraction, both, to, toFraction) ? 0 : 1;
    bool all = true;
    for (const std::string& line : lines) {
      std::istringstream pair(line);
      std::string a, b;
      if (!(pair >> a >> b) || !parsePoint(a, from, fromFraction) || !parsePoint(b, to, toFraction)) {
        std::fprintf(stderr, "route: bad pair: %s\n", line.c_str());
        return 2;
      }
      // The call stands left of && so that a pair is still computed after an earlier one has
      // failed.
      all = printRoute(provider, from, fromFraction, both, to, toFraction) && all;
      std::printf("end\n");
    }
    return all ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

}  // namespace ambrel_dev

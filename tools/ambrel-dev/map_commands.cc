// "map": loads the entities of a view or of listed ids, and finds the
// entities nearest to a point, over an atlas and a style document, as the
// map view and the finder do after start-up.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "numbers.h"
#include "map_session.h"
#include "foundation/convertor/planar_projector.h"
#include "foundation/exception.h"
#include "mapdata/DataProvider.h"
#include "mapdata/EntityProcessor.h"
#include "mapdata/FindProcessor.h"
#include "mapdata/LoadArea.h"
#include "render_core/category_class_mask.h"

namespace ambrel_dev {
namespace {

constexpr char kMapUsage[] =
    "usage: map load --atlas FILE --style FILE --rect X1,Y1,X2,Y2 --zoom Z [--cat C]\n"
    "       map load --atlas FILE --style FILE --ids FILE\n"
    "       map find --atlas FILE --style FILE --cat C --pt X,Y --n N --max D\n";

// Comma-separated int32 values, exactly `count` of them.
bool parseList(const std::string& text, size_t count, std::vector<int32_t>& values) {
  // The list is cleared first, so nothing from an earlier call counts towards `count`. An empty
  // text yields no pieces and fails the count at the end.
  values.clear();
  std::stringstream in(text);
  for (std::string piece; std::getline(in, piece, ',');) {
    int64_t v = 0;
    // The bounds are those of int32, so the cast below does not change the value.
    if (!parseNumber(piece, INT32_MIN, INT32_MAX, v)) return false;
    values.push_back(static_cast<int32_t>(v));
  }
  return values.size() == count;
}

// The options of a map command line: "--name value" pairs.
struct Options {
  std::vector<std::pair<std::string, std::string>> pairs;
  // Returns null for an absent name. The pointer leads into `pairs`, so it must not be kept across
  // a change to that vector.
  const std::string* get(const std::string& name) const {
    for (const auto& [key, value] : pairs) {
      if (key == name) return &value;
    }
    return nullptr;
  }
};

// Takes the arguments two at a time from `first`. A name without "--", a name without a value and
// a repeated name all fail. Names are therefore distinct, and load and find can detect an unknown
// option just by comparing the number of pairs. Values are not inspected here, so a negative
// coordinate such as "--pt -5,3" gets through.
bool parseOptions(const Arguments& args, size_t first, Options& options) {
  for (size_t i = first; i < args.size(); i += 2) {
    if (args[i].rfind("--", 0) != 0 || i + 1 >= args.size() || options.get(args[i].substr(2)) != nullptr) {
      return false;
    }
    options.pairs.emplace_back(args[i].substr(2), args[i + 1]);
  }
  return true;
}

// Leaves the line open: the entity printer adds the points and find adds the distance, so both
// outputs begin alike.
void printId(const magma::MpvIdsEx& id) {
  std::printf("id %u %u %u %u class %u flags 0x%02X", id.category, id.sheet, id.plot, id.entity, id.modelClass,
              id.flags);
}

// Prints "begin", one line per entity (its id, class, flags and points in
// map coordinates: the projection is "[Null()]"), and "end" per source.
class PrintingProcessor : public magma::EntityProcessor {
 public:
  // The base class's projector is pointed at this object's own member, so the projection lives as
  // long as the processor that uses it.
  PrintingProcessor() {
    projection_.setRecipe("[Null()]");
    projector_ = &projection_;
  }
  void begin() override { std::printf("begin\n"); }
  void end() override { std::printf("end\n"); }
  bool processEntity() override {
    const magma::MpvData& e = currentEntity();
    printId(e);
    std::printf(" points");
    for (int32_t i = 0; i < e.pointCount; ++i) std::printf(" %d,%d", e.points[i].x, e.points[i].y);
    std::printf("\n");
    return true;
  }

 private:
  convertor::PlanarProjector projection_;
};

// Ids a line, "CATEGORY SHEET PLOT ENTITY"; false at the first line that is
// not four numbers of 0 to 65535.
bool readIds(const std::string& file, std::vector<magma::MpvIds>& ids) {
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", file.c_str());
    return false;
  }
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<int64_t> values;
    for (std::string word; words >> word;) {
      int64_t v = 0;
      // A word that is not a number in range is kept as -1 instead of being dropped, so "1 2 x 4"
      // still counts four values and is refused by the sign test below.
      values.push_back(parseNumber(word, 0, 0xFFFF, v) ? v : -1);
    }
    // Blank lines are skipped, not reported as bad ids.
    if (values.empty()) continue;
    if (values.size() != 4 || values[0] < 0 || values[1] < 0 || values[2] < 0 || values[3] < 0) {
      std::fprintf(stderr, "%s: not an id: %s\n", file.c_str(), line.c_str());
      return false;
    }
    // The values are known to be 0 to 65535 here, so narrowing them loses nothing. Ids read before
    // a bad line stay in `ids`, and the caller must go by the return value.
    ids.push_back({static_cast<uint16_t>(values[0]), static_cast<uint16_t>(values[1]),
                   static_cast<uint16_t>(values[2]), static_cast<uint16_t>(values[3])});
  }
  return true;
}

// Returns the exit status: 0 when done, 1 for an unreadable id file, 2 for wrong options, on which
// runMap prints the usage. The presence of --ids selects the mode, and --rect, --zoom or --cat
// beside it is refused.
int load(MapSession& map, const Options& options) {
  PrintingProcessor processor;
  if (const std::string* idsFile = options.get("ids")) {
    // Exactly atlas, style and ids.
    if (options.pairs.size() != 3) return 2;
    std::vector<magma::MpvIds> ids;
    if (!readIds(*idsFile, ids)) return 1;
    map.provider.loadByAddresses(processor, ids, true);
    return 0;
  }
  const std::string* rectText = options.get("rect");
  const std::string* zoomText = options.get("zoom");
  const std::string* categoryText = options.get("cat");
  std::vector<int32_t> rect;
  int64_t zoom = 0;
  int64_t category = 0;
  // Atlas, style, rect and zoom make four pairs, and --cat a fifth. An unknown option such as
  // "--foo 1" raises the count and is refused here. The null tests must come before the texts are
  // dereferenced.
  if (rectText == nullptr || zoomText == nullptr || !parseList(*rectText, 4, rect) ||
      !parseNumber(*zoomText, 0, INT32_MAX, zoom) ||
      (categoryText != nullptr && !parseNumber(*categoryText, 0, 0xFFFF, category)) ||
      options.pairs.size() != (categoryText != nullptr ? 5u : 4u)) {
    return 2;
  }
  // The area uses the processor's own projector, so the rectangle is given in the same map
  // coordinates as the printed points.
  magma::LoadArea area(processor.projector(), nullptr);
  area.setRect(false, rect[0], rect[1], rect[2], rect[3]);
  map.provider.loadInView(processor, static_cast<int32_t>(zoom), area,
                          CategoryClassMask(static_cast<uint16_t>(category)));
  return 0;
}

// Prints the results nearest first, "id ... distance D", or "outside" when
// the point lies beyond the maximum distance outside the finder area (the
// atlas's bounds).
int find(MapSession& map, const Options& options) {
  const std::string* categoryText = options.get("cat");
  const std::string* pointText = options.get("pt");
  const std::string* countText = options.get("n");
  const std::string* maxText = options.get("max");
  int64_t category = 0;
  std::vector<int32_t> point;
  int64_t count = 0;
  int64_t maximum = 0;
  // Four options are required here and runMap has already required atlas and style, so six pairs
  // means that there is no unknown one.
  if (categoryText == nullptr || pointText == nullptr || countText == nullptr || maxText == nullptr ||
      options.pairs.size() != 6 || !parseNumber(*categoryText, 0, 0xFFFF, category) ||
      !parseList(*pointText, 2, point) || !parseNumber(*countText, 1, 10000, count) ||
      !parseNumber(*maxText, 0, INT32_MAX, maximum)) {
    return 2;
  }
  magma::FindProcessor finder(map.provider);
  // The area has to be set before the search, since the "outside" answer is judged against it.
  finder.setArea(map.atlas.bounds());
  std::vector<magma::FindProcessor::MpvDistance> found;
  if (!finder.findNearest(static_cast<uint16_t>(category), magma::FindProcessor::kAllSheets, {},
                          TmPoint<int>{point[0], point[1]},
                          static_cast<uint32_t>(count), static_cast<int32_t>(maximum), found)) {
    // Being outside is a valid answer and exits with 0, so a script has to read the output to tell
    // it from an empty result.
    std::printf("outside\n");
    return 0;
  }
  for (const magma::FindProcessor::MpvDistance& d : found) {
    printId(d.id);
    std::printf(" distance %u\n", d.distance);
  }
  return 0;
}

int runMap(const Arguments& args) {
  Options options;
  bool isLoad = !args.empty() && args[0] == "load";
  bool isFind = !args.empty() && args[0] == "find";
  // Parsing starts at 1 to step over "load" or "find". Both file options are checked here, which
  // is why they can be dereferenced below without a test.
  if ((!isLoad && !isFind) || !parseOptions(args, 1, options) || options.get("atlas") == nullptr ||
      options.get("style") == nullptr) {
    std::fprintf(stderr, "%s", kMapUsage);
    return 2;
  }
  int result = 2;
  try {
    // The session is built inside the try block, so an exception from opening the documents ends
    // in status 1 just like one from the load or search.
    MapSession map(*options.get("atlas"), *options.get("style"));
    result = isLoad ? load(map, options) : find(map, options);
  } catch (const nolt::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  if (result == 2) std::fprintf(stderr, "%s", kMapUsage);
  return result;
}

// Registered under the single word, so the handler still receives "load" or "find" as args[0].
const Registration kMap("map",
                        "map load|find --atlas FILE --style FILE ...   load a view or ids, find the nearest entities",
                        runMap);

}  // namespace
}  // namespace ambrel_dev

// "route compute": a route through the routing provider over an atlas, as
// the program computes it, printed item by item.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "command.h"
#include "mapdata/AtlasTree.h"
#include "platform/text_codec.h"
#include "routing/RoutingProvider.h"

namespace ambrel_dev {

namespace {

constexpr char kComputeUsage[] =
    "usage: route compute --atlas FILE --type T --vehicle V FROM TO [--both]\n"
    "  FROM, TO: MAP:PARCEL:EDGE:DIRECTION@FRACTION (the start leaves in its key's direction,\n"
    "  or with --both in either direction)\n";

bool parseNumber(const std::string& text, long low, long high, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return *end == '\0' && value >= low && value <= high;
}

// MAP:PARCEL:EDGE:DIRECTION@FRACTION.
bool parsePoint(const std::string& text, MapEdgeKey& key, double& fraction) {
  size_t at = text.find('@');
  if (at == std::string::npos) return false;
  long parts[4];
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    size_t end = i < 3 ? text.find(':', start) : at;
    if (end == std::string::npos || end > at) return false;
    if (!parseNumber(text.substr(start, end - start), 0, i == 3 ? 1 : 0xFFFF, parts[i])) return false;
    start = end + 1;
  }
  char* end = nullptr;
  std::string number = text.substr(at + 1);
  fraction = std::strtod(number.c_str(), &end);
  if (number.empty() || *end != '\0' || !std::isfinite(fraction)) return false;
  key = MapEdgeKey{uint16_t(parts[0]), uint16_t(parts[1]), uint16_t(parts[2]), uint8_t(parts[3])};
  return true;
}

}  // namespace

int runRouteCompute(const Arguments& args) {
  long type = 0;
  long vehicle = 0;
  MapEdgeKey from, to;
  double fromFraction = 0;
  double toFraction = 0;
  bool both = args.size() == 10 && args[9] == "--both";
  if ((args.size() != 9 && !both) || args[1] != "--atlas" || args[3] != "--type" || args[5] != "--vehicle" ||
      !parseNumber(args[4], 0, 0x7FFFFFFF, type) || !parseNumber(args[6], 0, 0x7FFFFFFF, vehicle) ||
      !parsePoint(args[7], from, fromFraction) || !parsePoint(args[8], to, toFraction)) {
    std::fputs(kComputeUsage, stderr);
    return 2;
  }
  try {
    AtlasTree atlas(platform::utf8ToUtf16(args[2]));
    // The start-up selection: every sheet of the atlas active.
    atlas.setSelectionById(u"allmaps", 1);
    atlas.selectAll(AtlasSheet::kOn);
    routing::RoutingProvider provider;
    if (!provider.open(atlas)) {
      std::fprintf(stderr, "route: the atlas has no routing tables\n");
      return 1;
    }
    provider.setRouteType(int32_t(type), int32_t(vehicle));
    auto items = provider.computeRoute(from, fromFraction, both, to, toFraction);
    if (!items) {
      std::fprintf(stderr, "route: an end has no graph node\n");
      return 1;
    }
    for (const RouteItem& item : *items) {
      std::printf("%u %u %u %u %u %u\n", item.mapId, item.parcel, item.edge, item.direction, item.length, item.time);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  } catch (const char* text) {
    std::fprintf(stderr, "%s\n", text);
    return 1;
  }
  return 0;
}

}  // namespace ambrel_dev

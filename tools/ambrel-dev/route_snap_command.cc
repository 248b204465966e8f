// "route snap": routing points placed as the navigation core places them,
// one destination per point, snapped to the nearest road by the
// routing-point profile, with the name and town it gives them.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "command.h"
#include "platform/text_codec.h"
#include "route_session.h"
#include "userobjects/attribute.h"

namespace ambrel_dev {

// Reads options and map points in one pass, then builds a session and snaps each point as a
// destination, printing one line for each. A word it cannot use leads to the usage text and status
// 2 before the atlas is opened. A point without a road prints "none" and leaves the status alone,
// so output lines match the points in order.
int runRouteSnap(const Arguments& args);

namespace {

constexpr char kSnapUsage[] =
    "usage: route snap --atlas FILE --style FILE X,Y...\n"
    "  X,Y: a map point (milliseconds of arc); prints per point its name, town, nearest edge\n"
    "  (map:parcel:edge) and snapped position, tab-separated, or \"none\" when no road lies near\n";

bool parsePoint(const std::string& text, TmPoint<int>& at) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  char* end = nullptr;
  const long x = std::strtol(text.c_str(), &end, 10);
  // The number must end exactly at the comma, so "12a,5" is refused.
  if (end != text.c_str() + comma) return false;
  const long y = std::strtol(text.c_str() + comma + 1, &end, 10);
  // An empty second half leaves nothing unread and would pass as 0, hence the separate length test
  // that refuses "12,".
  if (*end != '\0' || comma + 1 == text.size()) return false;
  at = {static_cast<int>(x), static_cast<int>(y)};
  return true;
}

std::string uintText(const kanagom::usrObject& point, const char* name) {
  // The "0" for an absent attribute keeps the edge field at three parts.
  return point.hasAttribute(name) ? std::to_string(point.attributeByName(name).valueUint(0)) : "0";
}

std::string wideText(const kanagom::usrObject& point, const char* name) {
  // An absent text becomes an empty column, so the tabs still separate the same fields.
  return point.hasAttribute(name) ? platform::utf16ToUtf8(point.attributeByName(name).valueWstring(u"")) : "";
}

}  // namespace

int runRouteSnap(const Arguments& args) {
  std::string atlas;
  std::string style;
  std::vector<TmPoint<int>> points;
  for (size_t i = 1; i < args.size(); ++i) {
    TmPoint<int> at;
    if (args[i] == "--atlas" && i + 1 < args.size()) {
      atlas = args[++i];
    } else if (args[i] == "--style" && i + 1 < args.size()) {
      style = args[++i];
    } else if (parsePoint(args[i], at)) {
      points.push_back(at);
    } else {
      // Dropping the points lets the one check below handle a misspelt flag, a flag without its
      // value and a malformed point alike.
      points.clear();
      break;
    }
  }
  if (atlas.empty() || style.empty() || points.empty()) {
    std::fputs(kSnapUsage, stderr);
    return 2;
  }
  try {
    RouteSession session(atlas, style);
    for (TmPoint<int> at : points) {
      // Snapping happens while the point is built, so its attributes can be read straight away.
      const kanagom::usrObject point = session.routingPoint("destination", at);
      const TmPoint<int> snapped = point.attributeByName("position").valueCoord(kMissingPoint);
      if (snapped == kMissingPoint) {
        std::printf("none\n");
        continue;
      }
      // The snapped position is printed as x,y in the unit of the input, so it can be given back
      // as a point.
      std::printf("%s\t%s\t%s:%s:%s\t%d,%d\n", wideText(point, "name").c_str(), wideText(point, "town").c_str(),
                  uintText(point, "nearest_edge_map_id").c_str(), uintText(point, "nearest_edge_parcell_id").c_str(),
                  uintText(point, "nearest_edge_edge_id").c_str(), snapped.x, snapped.y);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

}  // namespace ambrel_dev

// The test driver's dump section "navigation".
#include <string>

#include "platform_gui/display.h"
#include "platform/text_codec.h"
#include "routing/Route.h"
#include "screens/LinkId.h"
#include "screens/NavigationGui.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"

namespace korvane {
namespace {

// Not owned. Set and cleared through setDumped() only, and null while no controller is shown.
NavigationGui* dumpedNavigation = nullptr;

std::string flag(bool on) { return on ? "true" : "false"; }

// An empty `json` marks the first point, which gets no comma before it. A point without the
// coordinate attribute is still listed, with the numbers of kMissingPoint, and one without a name
// gets an empty name.
std::string pointsJson(const std::vector<kanagom::usrObject>& points) {
  std::string json;
  for (const kanagom::usrObject& point : points) {
    const TmPoint<int> at = point.hasAttribute("unsnapped_coordinate")
                                ? point.attpByName("unsnapped_coordinate").valueCoord(kMissingPoint)
                                : kMissingPoint;
    const std::u16string name = point.hasAttribute("name") ? point.attpByName("name").valueWstring(u"") : u"";
    json += (json.empty() ? "{" : ", {") + std::string("\"type\": ") +
            platform::jsonString(point.attpByName("type").valueString("")) +
            ", \"name\": " + platform::jsonString(platform::utf16ToUtf8(name)) + ", \"x\": " + std::to_string(at.x) +
            ", \"y\": " + std::to_string(at.y) + "}";
  }
  return "[" + json + "]";
}

// The items of all legs go into one flat list, in leg order, with nothing to mark where a leg
// ends. A null route gives "[]".
std::string routeJson(const rtg::Route* route) {
  std::string json;
  for (uint32_t leg = 0; route != nullptr && leg < route->legCount(); ++leg) {
    for (const RouteItem& item : route->leg(leg).items()) {
      json += (json.empty() ? "{" : ", {") + std::string("\"map\": ") + std::to_string(item.mapId) +
              ", \"parcel\": " + std::to_string(item.parcel) + ", \"edge\": " + std::to_string(item.edge) +
              ", \"direction\": " + std::to_string(item.direction) + ", \"length\": " + std::to_string(item.length) +
              "}";
    }
  }
  return "[" + json + "]";
}

}  // namespace

void NavigationGui::setDumped(NavigationGui* gui) {
  // A controller that is not the shown one must not clear the section, or its teardown would hide
  // another that has taken its place.
  if (gui == nullptr && dumpedNavigation != this) return;
  dumpedNavigation = gui;
  // The callback captures nothing and reads the pointer when the dump is made, so after clearing
  // it answers "null" instead of reaching into a deleted controller.
  platform::registerDumpSection("navigation",
                                [] { return dumpedNavigation != nullptr ? dumpedNavigation->dumpJson() : "null"; });
}

std::string NavigationGui::dumpJson() {
  std::string avoided;
  for (const AvoidedLink& link : avoidedLinks_) {
    // An element that has no link id text stays in the list with an empty id, so the count still
    // matches avoidedLinks_.
    const std::u16string id = formatLinkId(link.element).value_or(u"");
    avoided += (avoided.empty() ? "{" : ", {") + std::string("\"name\": ") +
               platform::jsonString(platform::utf16ToUtf8(link.name)) +
               ", \"id\": " + platform::jsonString(platform::utf16ToUtf8(id)) + "}";
  }
  const rtg::Route* route = currentRoute();
  // stepJson() is spliced in as bare members after a comma and before the closing brace, so it has
  // to give at least one member, with no comma at either end.
  return "{\"mode\": " + std::to_string(mode_) + ", \"routeType\": " + std::to_string(routeType_) +
         ", \"vehicle\": " + std::to_string(vehicle_) + ", \"navigating\": " + flag(isNavigating()) +
         ", \"autoZoom\": " + flag(autoZoom_) + ", \"autoZoomLimit\": " + std::to_string(autoZoomLimit_) +
         ", \"view3d\": " + flag(view3d_) + ", \"plannedRouteValid\": " + flag(plannedRouteValid_) +
         ", \"routeFlags\": " + std::to_string(routeFlags_) + ", \"routingPoints\": " + pointsJson(routingPoints()) +
         ", \"route\": " + routeJson(route) + ", \"highlight\": " + flag(isRouteShown()) +
         ", \"avoided\": [" + avoided + "], " + stepJson() + "}";
}

}  // namespace korvane

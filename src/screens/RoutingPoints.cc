// The navigation controller's routing points: the user objects of the set
// "myRtgSet", placed on the nearest road by the routing-point profile.
#include "app/AKorvaneApplication.h"
#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/logger.h"
#include "foundation/site_log.h"
#include "mapview/map_view.h"
#include "screens/ActiveOwner.h"
#include "screens/NavigationGui.h"
#include "screens/RouteViewPreload.h"
#include "screens/RtgProxy.h"
#include "screens/SaveFailureMessage.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"
#include "userobjects/rtg_point_profile.h"
#include "userobjects/tube.h"
#include "userobjects/user_object_manager.h"

namespace korvane {
namespace {

using kanagom::attribute;

constexpr uint32_t kDepartureName = 156;
constexpr uint32_t kDestinationName = 157;
constexpr uint32_t kTypeName = 158;
constexpr uint32_t kWaypointName = 162;
constexpr uint32_t kPointsMessageTitle = 168;
constexpr uint32_t kNotPlacedText = 334;

// A missing attribute reads as an empty string, so callers test for emptiness alone.
std::u16string wideOf(const kanagom::usrObject& object, const char* name) {
  return object.hasAttribute(name) ? object.attpByName(name).valueWstring(u"") : std::u16string();
}

}  // namespace

// Builds the point through the routing-point profile, names it, puts it in the tube and returns
// its "_id"; 0 means that it got no position. A kNavigateTo call deletes the present points before
// it builds the new one, so setRoutingPoint asks canPlaceRoutingPoint first.
uint32_t NavigationGui::routingPointObject(int kind, TmPoint<int> position,
                                           const std::vector<magma::MpvIds>& objects, const std::u16string& chosen) {
  kanagom::tube& tube = context_.userObjects()->tube();
  if (kind == kNavigateTo) {
    kanagom::usrObjectLoose pattern;
    // This is the same "type_id" that each point is built with below, so the pattern matches
    // departure, waypoints and destination alike.
    pattern.attrOrCreate("type_id") = attribute::fromString("Routing points");
    tube.deleteMatching(pattern);
  }
  // kNavigateTo has no type of its own: it falls through to "destination", here and in the default
  // name.
  const char* type = kind == kDeparture ? "departure" : kind == kWaypoint ? "waypoint" : "destination";
  const uint32_t defaultName = kind == kDeparture  ? kDepartureName
                               : kind == kWaypoint ? kWaypointName
                                                   : kDestinationName;
  const TranslatorRC& translator = *context_.translator();
  attribute sources;
  sources.setMpvArray(objects);
  // The coordinate is given latitude first, so y comes before x. With kMissingPoint as the
  // position, "conversion" is "mpv2mpv" and the map ids in "source_mpv_data" are what the point
  // can be placed by.
  kanagom::usrObject point = kanagom::usrObject::build(
      &pointProfile(), {{"type", 7, {profileRtgPoint::typeEnumText(), std::string(type)}},
                        {"type_id", 8, {std::string("Routing points")}},
                        {"type_name", 9, {translator.translateId(kTypeName)}},
                        {"name", 9, {std::u16string()}},
                        {"description", 9, {std::u16string(u"description")}},
                        {"unsnapped_coordinate", 10, {int64_t{position.y}, int64_t{position.x}}},
                        {"turn_back_disabled", 5, {int64_t{1}}},
                        {"source_mpv_data", 27, {&sources}},
                        {"conversion", 8, {std::string(position == kMissingPoint ? "mpv2mpv" : "")}},
                        {"rtg_points_set_name", 9, {std::u16string(kRoutingPointSet)}}});
  // An absent "position" and one equal to kMissingPoint both count as not placed. The test comes
  // before tube.put, so such a point is not put there.
  if (!point.hasAttribute("position") || point.attpByName("position").valueCoord(kMissingPoint) == kMissingPoint) {
    point.clear();
    return 0;
  }
  // The snapped road serves routing; it names only a point the driver did
  // not name by choosing it.
  std::u16string name = chosen;
  if (name.empty()) {
    const std::u16string town = wideOf(point, "town");
    // "name" was built empty, so text found here was filled in while the point was built.
    const std::u16string street = wideOf(point, "name");
    // Town "Ostby" and street "Mill Lane" give "Ostby, Mill Lane"; with one of them empty the
    // other stands alone, and with both empty the translated default name is used below.
    name = !town.empty() && !street.empty() ? town + u", " + street : town.empty() ? street : town;
  }
  if (name.empty()) name = translator.translateId(defaultName);
  kanagom::usrObject named;
  named.attrOrCreate("name").setWstring(name);
  point.tryApply("set_name", &named);
  point.attrOrCreate("icon_visible") = attribute::fromBool(true);
  tube.put(point);
  point.tryApply("show", nullptr);
  return point.attpByName("_id").valueUint(0);
}

// Places the point, saves the default set, then updates the map and the route. False means that
// the point was not placed or not saved, and in both cases the driver has already been told.
bool NavigationGui::setRoutingPoint(int kind, TmPoint<int> position, const std::vector<magma::MpvIds>& objects,
                                    bool centre, const std::u16string& name) {
  // A new point replaces the set's point of its type, and navigate to
  // replaces them all: a point that would find no road changes nothing.
  uint32_t id = 0;
  if (canPlaceRoutingPoint(position, objects)) {
    id = routingPointObject(kind, position, objects, name);
    // saveRoutingPointsNow has by now gone back to the saved points and shown its own message, so
    // the message below is not shown as well.
    if (id != 0 && !saveRoutingPointsNow()) return false;
  }
  if (id == 0) {
    MessageDialog message(context_, Dialog::kNextOnly, 0);
    message.setTextIds(kPointsMessageTitle, kNotPlacedText);
    // Over the screen that asked (a search or favourites screen, or the
    // map), so that it takes the input and OK returns to that screen.
    message.showModal(activeOwner(context_));
    return false;
  }
  // Navigate to switches to mode 2 and ignores centre.
  if (kind == kNavigateTo) {
    setNavigationMode(2, false);
  } else if (centre) {
    // The snapped position is used because the one passed in is kMissingPoint when the point came
    // from map ids. Changing a copy of the current state leaves the rest of the view, such as its
    // scale, as it was.
    const TmPoint<int> at = context_.userObjects()->snappedPosition(id);
    if (at != kMissingPoint) {
      ViewState view = context_.mapView()->viewState();
      view.centreX = at.x;
      view.centreY = at.y;
      context_.mapView()->setViewState(view);
    }
  }
  routeAgain();
  preloadRouteView();
  return true;
}

// Starts loading the view that the current points suggest. The old preload is dropped first, so
// that the early returns also end work begun for earlier points.
void NavigationGui::preloadRouteView() {
  preload_->drop();
  if (mode_ == 2) return;
  const std::vector<kanagom::usrObject> points = routingPoints();
  // A single point makes no route, so there is no route view to guess.
  if (points.size() < 2) return;
  geometry::Rect box;
  for (const kanagom::usrObject& point : points) {
    const TmPoint<int> at =
        point.hasAttribute("position") ? point.attpByName("position").valueCoord(kMissingPoint) : kMissingPoint;
    // Each point joins as a box without extent, its own position being both corners. A point
    // without a position is left out, as kMissingPoint would stretch the box to a place that is
    // not on the route.
    if (at != kMissingPoint) box.uniteBox(geometry::Box{at.x, at.y, at.x, at.y});
  }
  preload_->start(box);
}

bool NavigationGui::setRoutingPointAt(int kind, TmPoint<int> position, bool centre, const std::u16string& name) {
  return setRoutingPoint(kind, position, {}, centre, name);
}

bool NavigationGui::canPlaceRoutingPoint(TmPoint<int> position) { return pointProfile().canSnap(position); }

bool NavigationGui::canPlaceRoutingPoint(TmPoint<int> position, const std::vector<magma::MpvIds>& objects) {
  // A given position is tested as it is; kMissingPoint is first replaced by the position of the
  // map ids, which setRoutingPointHere relies on.
  return canPlaceRoutingPoint(position == kMissingPoint ? pointProfile().positionOfMapIds(objects) : position);
}

bool NavigationGui::setRoutingPointHere(int kind, const std::vector<magma::MpvIds>& objects, bool centre,
                                        const std::u16string& name) {
  return setRoutingPoint(kind, kMissingPoint, objects, centre, name);
}

int64_t NavigationGui::departureId() { return pointIdOfType("departure"); }
int64_t NavigationGui::destinationId() { return pointIdOfType("destination"); }

// Gives the id of the first point of the type, or -1 when the set has none.
int64_t NavigationGui::pointIdOfType(const char* type) {
  const std::vector<kanagom::usrObject> points = pointProfile().pointsOfSet(kRoutingPointSet, false, type);
  if (points.empty()) return -1;
  return points.front().attpByName("_id").valueUint(0);
}

// Saves the default set or, when that fails, brings the points in memory back to what the document
// holds, so that the map does not show a point that would be gone at the next run.
bool NavigationGui::saveRoutingPointsNow() {
  const std::u16string failure = saveFailureReason([this] { saveRoutingPoints(routingPointsPath_); });
  if (failure.empty()) return true;
  // Cleared before the load because loadRoutingPoints returns early on an empty default set and
  // adds waypoints to those present; the unsaved points would otherwise remain. Without a file the
  // set stays empty.
  clearRoutingPoints();
  if (fileExists(routingPointsPath_, false)) {
    const std::u16string unread = saveFailureReason([this] { loadRoutingPoints(routingPointsPath_); });
    // A load that failed part way may have placed some of the points; half a set is not kept.
    if (!unread.empty()) clearRoutingPoints();
  }
  // The message gives the reason the save failed, even when reading back failed too.
  showSaveFailure(context_, activeOwner(context_), kPointsNotSavedText, failure);
  return false;
}

void NavigationGui::clearRoutingPoints() {
  for (const usr::RoutingPointEntry& entry : context_.userObjects()->routingPointsLayer()) {
    context_.userObjects()->removeObject(context_.userObjects()->objectById(entry.id));
  }
}

}  // namespace korvane

/*
 * Runs the route menu and the navigation menu modally and carries out their items on the
 * navigation controller. Each menu gets tools built on the stack just before it; an item calls its
 * tool, which changes the route display, opens a screen or edits the avoided links. The road item
 * of the map point and the avoided streets screen work on the same controller list. What the
 * navigation menu leaves to its caller comes back as the modal result.
 */
#include "screens/NavigationTools.h"

#include <vector>

#include "app/AKorvaneApplication.h"
#include "app/ResourceContainer.h"
#include "app/ScreenEvents.h"
#include "mapdata/MpvData.h"
#include "mapview/map_view.h"
#include "render/view_core.h"
#include "routing/ARtgCore.h"
#include "routing_core/MapEdgeKey.h"
#include "screens/ManoeuvreDisplay.h"
#include "userobjects/rtg_point_profile.h"

namespace korvane {
namespace {

// Drawn entities of every kind.
constexpr int32_t kAllKinds = 0;
constexpr uint16_t kRoadCategory = 1;

}  // namespace

void NavigationGui::ShowHideRouteTools::handle(platform::WindowHandle pageWindow) {
  showRoute(false);
  closeMenuAndOwner(pageWindow);
}

NavigationGui::EnableForRoutingTools::EnableForRoutingTools(NavigationGui& navigation, TmPoint<int> position)
    : navigation_(navigation) {
  crust::ViewCore& view = navigation_.context_.mapView()->viewCore();
  // Converts the point in place to the screen units collectVisible is given. The parameter is a
  // copy, so the caller's point stays in map units for a favourite or routing point.
  view.projectionQuery(position, crust::ViewCore::kMapToScreen);
  std::vector<magma::MpvIdsEx> drawn;
  view.collectVisible(position, drawn, kAllKinds);
  for (const magma::MpvIdsEx& entity : drawn) {
    if (entity.category != kRoadCategory) continue;
    hasElement_ = true;
    // Sheet, plot and entity become mapId, parcel and edge; showLinkOnMap maps them back the same
    // way.
    element_ = {entity.sheet, entity.plot, entity.entity};
  }
}

void NavigationGui::EnableForRoutingTools::handle(platform::WindowHandle pageWindow) {
  if (isEnabledForRouting()) {
    disable();
  } else {
    enable();
  }
  endScreenOfPage(pageWindow, kRoadToolResult);
}

void NavigationGui::EnableForRoutingTools::disable() {
  rtg::EdgeTexts texts;
  const MapEdgeKey key{element_.mapId, element_.parcel, element_.edge, 0};
  std::u16string name = u"-";
  if (navigation_.pointProfile().edgeDescription(key, texts.streetName, texts.roadNumber, texts.roadClass,
                                                 texts.areaName)) {
    name = edgeDisplayName(texts);
  }
  navigation_.addDisabledLink(name, element_);
}

void NavigationGui::ItineraryRouteTools::handle(platform::WindowHandle pageWindow) {
  // Null until setItinerary has been called.
  if (itinerary_ == nullptr) return;
  itinerary_->avoidSelected();
  itinerary_->onBack(platform::getParent(pageWindow));
}

const AvoidedLink* NavigationGui::DisabledStreetsGuiTools::linkOf(const std::string& key) const {
  const std::vector<AvoidedLink>& links = navigation_.avoidedLinks();
  // Compares texts instead of parsing the key: with three links "2" finds the third, while "3" and
  // "02" find none. The returned pointer goes into the controller's list, so it must not be kept
  // across a change of that list.
  for (size_t i = 0; i < links.size(); ++i) {
    if (key == std::to_string(i)) return &links[i];
  }
  return nullptr;
}

void NavigationGui::DisabledStreetsGuiTools::deleteLink(const std::string& key) {
  if (const AvoidedLink* link = linkOf(key)) navigation_.removeDisabledLink(link->element);
}

void NavigationGui::DisabledStreetsGuiTools::showLinkOnMap(const std::string& key) {
  const AvoidedLink* link = linkOf(key);
  if (link == nullptr) return;
  magma::MpvIds ids;
  ids.category = kRoadCategory;
  ids.sheet = link->element.mapId;
  ids.plot = link->element.parcel;
  ids.entity = link->element.edge;
  navigation_.context_.application()->showSearchResults({ids});
}

std::vector<DisabledStreetsGui::Row> NavigationGui::DisabledStreetsGuiTools::rows() {
  std::vector<DisabledStreetsGui::Row> rows;
  const std::vector<AvoidedLink>& links = navigation_.avoidedLinks();
  // linkOf matches exactly this text. A removal can shift the later positions, so the rows must be
  // read again after one.
  for (size_t i = 0; i < links.size(); ++i) rows.push_back({std::to_string(i), links[i].name});
  return rows;
}

void NavigationGui::showNavigationMenu(TmPoint<int> position) {
  for (;;) {
    // Built anew on each pass, so the menu that reopens after adding a favourite looks the road up
    // again.
    EnableForRoutingTools tools(*this, position);
    NavigationMenu menu(context_, tools);
    const int result = static_cast<int>(menu.doModal(context_.mainWindow()));
    if (result == NavigationMenu::kAddToFavorites) {
      context_.application()->addFavourite(context_.mainWindow(), u"", position, {});
      continue;
    }
    // The result is passed on unchanged as the kind of routing point, so both must keep the same
    // numbering.
    if (result >= kNavigateTo && result <= kWaypoint) setRoutingPoint(result, position, {}, false);
    return;
  }
}

bool NavigationGui::showRouteTools(platform::WindowHandle parent) {
  // The tools are declared before the menu that uses them and so outlive it.
  ScreenTools<RouteMenu::AItineraryTools> itinerary(*this, &NavigationGui::showItinerary);
  ShowHideRouteTools route(*this);
  ScreenTools<RouteMenu::ARoutingPointTools> routingPoints(*this, &NavigationGui::showRoutingPoints);
  ScreenTools<RouteMenu::ADisabledStreetsTools> disabledStreets(*this, &NavigationGui::showDisabledStreets);
  RouteMenu menu(context_, itinerary, route, routingPoints, disabledStreets);
  return menu.doModal(parent) != 0;
}

}  // namespace korvane

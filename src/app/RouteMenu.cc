/*
 * Fills the route tools menu and handles its map and traffic items. createPages ties each item to
 * a tool object, whose handle later receives the page window. The route's state is read while the
 * pages are built, so the enabled items show how it stood then.
 */
#include "app/RouteMenu.h"

#include "app/AKorvaneApplication.h"
#include "app/MenuBuilder.h"
#include "app/ResourceContainer.h"
#include "app/SettingReader.h"
#include "platform_gui/dialogs.h"
#include "platform/message_box.h"

namespace korvane {

// The menu and its owner end whatever showRouteOnMap answers.
void RouteMenu::AShowHideRouteTools::ShowRouteOnMapEvent::handle(platform::WindowHandle pageWindow) {
  tools_.showRouteOnMap();
  closeMenuAndOwner(pageWindow);
}

void RouteMenu::AShowHideRouteTools::closeMenuAndOwner(platform::WindowHandle pageWindow) {
  const platform::WindowHandle menu = platform::getParent(pageWindow);
  // Read before the menu ends: its owner is the screen it runs over.
  const platform::WindowHandle owner = platform::getOwner(menu);
  platform::endDialog(menu, platform::kIdOk);
  if (owner != platform::kNoWindow) platform::endDialog(owner, platform::kIdOk);
}

void RouteMenu::TmcTools::handle(platform::WindowHandle pageWindow) {
  context_.application()->showTmcMessages(pageWindow);
}

void RouteMenu::createPages() {
  MenuBuilder builder(context(), *this);
  builder.setTitleId(160);
  builder.addItemIds(&itinerary_, 170, 223, 0, 0, 0);
  builder.addItemIds(&routingPoints_, 158, 285, 0, 0, 0);
  builder.addItemIds(&disabledStreets_, 394, 412, 0, 0, 0);
  const bool hasRoute = route_.hasRoute();
  // addItemIds tells which page the item landed on and its place there, so enabling works however
  // the items are paged.
  const auto [routePage, routeItem] = builder.addItemIds(&route_, 392, 415, 0, 0, 0);
  // With a route that exists but is hidden, this item is disabled and the next one stays enabled.
  builder.page(routePage).enableItem(routeItem, hasRoute && route_.isRouteVisible());
  const auto [mapPage, mapItem] = builder.addItemIds(&route_.showRouteOnMapEvent(), 142, 267, 0, 0, 0);
  builder.page(mapPage).enableItem(mapItem, hasRoute);
  if (hasFeature(context(), kHasTmc)) builder.addItemIds(&tmcTools_, 397, 416, 0, 0, 0);
}

}  // namespace korvane

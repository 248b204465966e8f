// The screens the navigation controller opens: the itinerary, the routing
// points and the navigation settings.
#include <mutex>

#include "app/AKorvaneApplication.h"
#include "app/ResourceContainer.h"
#include "routing/NavigationCore.h"
#include "routing/Route.h"
#include "screens/DisabledStreetsGui.h"
#include "screens/ItineraryGui.h"
#include "screens/NavigationGui.h"
#include "screens/NavigationScreen.h"
#include "screens/NavigationSettings.h"
#include "screens/NavigationTools.h"
#include "screens/RoutingPointsGui.h"
#include "screens/RtgProxy.h"

namespace korvane {

bool NavigationGui::showItinerary(platform::WindowHandle parent) {
  const uint32_t routeId =
      guidance_->isNavigating() || plannedRoute_ == 0 ? guidance_->currentRouteHandle() : plannedRoute_;
  ItineraryRouteTools tools(*this);
  {
    std::lock_guard<std::mutex> hold(itineraryLock_);
    itinerary_ = std::make_unique<ItineraryGui>(context_, *core_, routeId, manoeuvreThreshold(), tools);
    tools.setItinerary(itinerary_.get());
  }
  const intptr_t result = itinerary_->doModal(parent);
  uint32_t leg = 0;
  uint32_t point = 0;
  rtg::Route* route = core_->routeById(routeId);
  if (route != nullptr && itinerary_->itinerarySelectedStep(leg, point)) {
    // The destination is shown as such; any other manoeuvre by its arrow.
    if (!route->isLastPoint(leg, point)) {
      context_.application()->stopFollowingGps();
      showManoeuvreArrow(routeId, leg, point, true);
    } else {
      const int64_t destination = destinationId();
      if (destination != -1) context_.application()->showHighlight(static_cast<uint32_t>(destination));
      clearArrows();
    }
  }
  std::lock_guard<std::mutex> hold(itineraryLock_);
  itinerary_.reset();
  return result != 0;
}

void NavigationGui::updateItinerary(uint32_t route, uint32_t leg, uint32_t point,
                                    navigation::SnappedRoutePosition* position) {
  std::lock_guard<std::mutex> hold(itineraryLock_);
  if (itinerary_) itinerary_->update(route, leg, point, position);
}

bool NavigationGui::showRoutingPoints(platform::WindowHandle parent) {
  RoutingPointsGui screen(context_, *this);
  const intptr_t result = screen.doModal(parent);
  if (screen.changed()) {
    // A planned route through the points as they were (reversed, say) is
    // no longer the one to drive: it goes until Find route computes it.
    if (!guidance_->isNavigating()) removePlannedRoute();
    routeAgain();
  }
  return result != 0;
}

void NavigationGui::showNavigationSettings(platform::WindowHandle parent) {
  NavigationSettings screen(context_, *this);
  screen.doModal(parent);
  if (screen_) {
    screen_->setPaneKinds(paneKindOf(context_.setting(u"/NAV/pane1", u"")),
                          paneKindOf(context_.setting(u"/NAV/pane2", u"")));
  }
}

bool NavigationGui::showDisabledStreets(platform::WindowHandle parent) {
  DisabledStreetsGuiTools tools(*this);
  DisabledStreetsGui screen(context_, tools);
  return screen.doModal(parent) != 0;
}

}  // namespace korvane

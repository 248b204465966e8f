// The navigation controller's planned route and its modes: finding the
// route, its failures and warnings, starting and stopping navigation.
#include <string>

#include "app/AKorvaneApplication.h"
#include "app/MessageDialog.h"
#include "app/ProgressBar.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "foundation/site_log.h"
#include "mapview/map_view.h"
#include "render/accessor_arrows.h"
#include "render/view_core.h"
#include "routing/NavigationCore.h"
#include "routing/Route.h"
#include "routing_core/ARouting.h"
#include "screens/ActiveOwner.h"
#include "screens/AGpsTmcGui.h"
#include "screens/NavigationGui.h"
#include "screens/NavigationScreen.h"
#include "screens/RouteViewPreload.h"
#include "screens/RouteWarnings.h"
#include "screens/RtgProxy.h"
#include "screens/ScoutGui.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"
#include "userobjects/rtg_point_profile.h"
#include "userobjects/tube.h"
#include "userobjects/user_object_manager.h"

namespace korvane {
namespace {

constexpr uint32_t kNoDestinationText = 151;
constexpr uint32_t kNoRouteText = 153;
constexpr uint32_t kRouteGroupText = 159;
constexpr uint32_t kRouteHighlightText = 160;
constexpr uint32_t kNoDepartureText = 163;
constexpr uint32_t kMessageTitle = 168;
constexpr uint32_t kRouteWarningsTitle = 227;
constexpr uint32_t kNoRouteHint = 372;
constexpr unsigned kDonePercent = 100;
// Failure codes for routeFailure, which gives the departure text for a code that is neither
// kNoRoute nor kNoDestination.
constexpr int kNoDeparture = 3;
constexpr int kNoDestination = 2;
constexpr int kNoRoute = 0;

// Holds back the loading of the user categories that change while it
// lives, which then load once, each as it is when the hold ends, rather than
// after each change.
class HeldRedraw {
 public:
  explicit HeldRedraw(usr::AUserObjectManager& userObjects) : userObjects_(userObjects) {
    userObjects_.blockRedraw(true);
  }
  // An exception leaving a destructor would end the program, so a failed release is caught and
  // logged here.
  ~HeldRedraw() {
    try {
      userObjects_.blockRedraw(false);
    } catch (const std::exception& e) {
      NOLT_LOG_CAUGHT("std::exception& e", e.what());
    }
  }
  HeldRedraw(const HeldRedraw&) = delete;
  HeldRedraw& operator=(const HeldRedraw&) = delete;

 private:
  usr::AUserObjectManager& userObjects_;
};

// Gives an empty string for a point without the attribute, so such a point fails both the
// departure and the destination test.
std::string typeOf(const kanagom::usrObject& point) {
  return point.hasAttribute("type") ? point.attpByName("type").valueString("") : std::string();
}

}  // namespace

// Checks the points, replaces the planned route and tells the outcome, by dialog when interactive
// and through statusMessage_ otherwise. While navigating, an interactive call hands over to
// routeAgain and returns true whatever came of it. Both point checks run before anything is
// removed, so a failed check leaves the earlier route and its highlight in place.
bool NavigationGui::findRoute(bool interactive) {
  if (interactive && mode_ == 2) {
    routeAgain();
    return true;
  }
  const std::vector<kanagom::usrObject> points = routingPoints();
  // The test for emptiness has to come first, as front() on an empty vector is undefined.
  if (points.empty() || typeOf(points.front()) != "departure") {
    routeFailure(kNoDeparture, interactive);
    return false;
  }
  // A lone departure is both first and last: it passes the test above and fails here.
  if (typeOf(points.back()) != "destination") {
    routeFailure(kNoDestination, interactive);
    return false;
  }
  // The route's own frame loads what the preload has not reached.
  preload_->drop();
  platform::setCursor(platform::Cursor::kWait);
  statusMessage_.clear();
  const TranslatorRC& translator = *context_.translator();
  ProgressBar bar(context_);
  startRouteBar(bar, context_);
  rtg::Route* route = nullptr;
  {
    // The old route's removal (its highlight and connector lines), the
    // new route's copies of the routing points, its connector lines and
    // its highlight each change user categories; no frame is drawn before
    // the route's, so each changed category is loaded once, at the end.
    HeldRedraw held(*context_.userObjects());
    // The old route goes before the search, so a search that finds nothing leaves plannedRoute_ at
    // 0 and not at a route for earlier points.
    removePlannedRoute();
    clearArrows();
    core_->attachBar(&bar);
    const uint32_t id = core_->computeRoute(points, routeType_, vehicle_, rtg::RtgCore::kNoHeading);
    if (routing::ARouting* provider = routingProvider()) provider->releaseCache();
    // The bar is a local of this call, so the core has to let go of it before the call returns.
    core_->attachBar(nullptr);
    bar.setPercent(kSearchedPercent);
    // Handle 0 means no route was found. The route stays with the core; the pointer is only
    // borrowed for the highlight and the warnings.
    route = id != 0 ? core_->routeById(id) : nullptr;
    if (route != nullptr) {
      route->drawHighlight(translator.translateId(kRouteGroupText), translator.translateId(kRouteHighlightText),
                           routeColour_, true);
      plannedRoute_ = id;
      plannedRouteValid_ = true;
    }
  }
  bar.setPercent(kDonePercent);
  platform::setCursor(platform::Cursor::kArrow);
  if (route == nullptr) {
    routeFailure(kNoRoute, interactive);
  } else if (interactive) {
    // The hold has ended by now, so the warnings come up after the changed categories were
    // released for loading. A call that is not interactive does not collect them.
    const std::u16string warning = routeWarningText(collectRouteFlags(*route), vehicle_ == 2, translator);
    if (!warning.empty()) showMessage(kRouteWarningsTitle, warning);
  }
  bar.hide();
  return route != nullptr;
}

// Turns a code into its text and delivers it. The hint on a second line is added only for kNoRoute
// in a dialog; statusMessage_ gets the bare text.
void NavigationGui::routeFailure(int code, bool interactive) {
  const TranslatorRC& translator = *context_.translator();
  std::u16string text;
  if (code == kNoRoute) {
    text = translator.translateId(kNoRouteText);
    if (interactive) text += u"\n" + translator.translateId(kNoRouteHint);
  } else {
    text = translator.translateId(code == kNoDestination ? kNoDestinationText : kNoDepartureText);
  }
  if (interactive) {
    showMessage(kMessageTitle, text);
  } else {
    statusMessage_ = text;
  }
}

void NavigationGui::showMessage(uint32_t title, const std::u16string& text) {
  MessageDialog message(context_, Dialog::kNextOnly, 0);
  message.setTexts(context_.translator()->translateId(title), text);
  message.showModal(activeOwner(context_));
}

// The highlight is reached through the route object, so it must go before the core drops the
// route. The lookup may give null when the core no longer has the route; the handle is zeroed all
// the same. plannedRouteValid_ is left as it was, which is why users of the flag test the handle
// too.
void NavigationGui::removePlannedRoute() {
  if (plannedRoute_ == 0) return;
  if (rtg::Route* route = core_->routeById(plannedRoute_)) route->removeHighlight();
  core_->removeRoute(plannedRoute_);
  plannedRoute_ = 0;
}

void NavigationGui::clearArrows() {
  arrows_->clearArrows();
  arrowIds_.clear();
}

// Moves between stopped (0), navigating (2) and the state between them (1), which takes away the
// GPS listener but keeps the screen and the guidance. mode_ is assigned only at the end, so the
// branches below still read the mode being left. Asking for the present mode changes nothing.
int NavigationGui::setNavigationMode(int mode, bool wait) {
  if (mode == mode_) return mode_;
  storedFix_ = clearedGpsFix();
  carry_.restart();
  AKorvaneApplication& application = *context_.application();
  if (mode == 0) {
    if (scout_) scout_->deactivate();
    application.showButtons(true, false);
    // The listener is added only on entering mode 2, so it is removed only when leaving that mode;
    // coming from mode 1 it is already gone.
    if (mode_ == 2) gps_.removeGpsListener(&gpsListener_, wait);
    screen_.reset();
    context_.mapView()->viewCore().setTilted(false);
    // Undoes only what the start switched on, and only while both are still on. With savedCentred_
    // false and savedRotate_ true, just the centring is toggled back. If either was switched off
    // during navigation, both stay as they are.
    if (gps_.isCentred() && gps_.isRotateMap()) {
      if (!savedCentred_) gps_.toggleCentred();
      if (!savedRotate_) gps_.toggleRotateMap();
    }
    guidance_->reset(true);
    clearArrows();
    initialZoomDone_ = false;
  } else if (mode == 1) {
    if (mode_ == 2) gps_.removeGpsListener(&gpsListener_, wait);
  } else {
    // Navigating routes from the car: no route view to load ahead.
    preload_->drop();
    if (scout_) scout_->activate();
    initialZoomDone_ = false;
    plausibility_.reset();
    application.showButtons(false, true);
    gps_.addGpsListener(&gpsListener_);
    context_.mapView()->viewCore().setTilted(view3d_);
    createNavigationScreen();
    // Both states must be saved before the toggles below, or the stop would take navigation's own
    // settings for the earlier ones.
    savedCentred_ = gps_.isCentred();
    savedRotate_ = gps_.isRotateMap();
    if (!savedCentred_) gps_.toggleCentred();
    if (!savedRotate_) gps_.toggleRotateMap();
    if (application.gpsState() == 0) application.connectGps(true);
    // The core may have dropped the planned route meanwhile; forgetting the stale handle sends the
    // start to the routing points instead.
    if (plannedRoute_ != 0 && core_->routeById(plannedRoute_) == nullptr) {
      plannedRoute_ = 0;
      plannedRouteValid_ = false;
    }
    // A valid planned route is driven as it stands. After routeAgain has cleared the flag,
    // guidance gets the points and routes from the current position.
    if (plannedRoute_ != 0 && plannedRouteValid_) {
      guidance_->startWithRoute(plannedRoute_, manoeuvreThreshold());
    } else {
      followRoutingPoints();
    }
  }
  mode_ = mode;
  if (mode == 1) return mode;
  application.updateGpsStatus();
  return mode_;
}

// The destination is checked before any state changes, so a refused start leaves the mode alone.
// After an arrival routeAgain runs first: it marks the planned route invalid, so that the finished
// route is not started a second time.
bool NavigationGui::setNavigationActive(bool on) {
  if (!on) {
    setNavigationMode(0, false);
    return true;
  }
  if (destinationId() == -1) {
    routeFailure(kNoDestination, true);
    return false;
  }
  if (arrived_) routeAgain();
  arrived_ = false;
  setNavigationMode(2, false);
  return true;
}

// Clears the valid flag even when nothing is being navigated, so the next start routes afresh.
// During navigation it resets guidance and hands it the present points; without a destination it
// reports the failure and stops navigation.
void NavigationGui::routeAgain() {
  plannedRouteValid_ = false;
  if (!guidance_ || !guidance_->isNavigating()) return;
  guidance_->reset(true);
  if (!followRoutingPoints()) {
    routeFailure(kNoDestination, true);
    setNavigationMode(0, false);
  }
}

// The routing points without a leading departure to the guidance loop,
// which routes from the current position; false without a destination.
bool NavigationGui::followRoutingPoints() {
  std::vector<kanagom::usrObject> points = routingPoints();
  if (!points.empty() && typeOf(points.front()) == "departure") points.erase(points.begin());
  // Checked again after the erase: a list that held only a departure is empty by now.
  if (points.empty() || typeOf(points.back()) != "destination") return false;
  guidance_->setRoutePoints(points, routeType_, vehicle_, manoeuvreThreshold(), true);
  return true;
}

bool NavigationGui::isNavigating() const { return guidance_->isNavigating(); }

// While navigating, the route is the one guidance holds, which may differ from the planned one.
// Null when there is no handle or the core does not know it, so callers must test the result.
rtg::Route* NavigationGui::currentRoute() {
  const uint32_t id = guidance_->isNavigating() ? guidance_->currentRouteHandle() : plannedRoute_;
  return id != 0 ? core_->routeById(id) : nullptr;
}

bool NavigationGui::showRouteOnMap() {
  if (currentRoute() == nullptr) return false;
  drawRoute(false, true);
  return true;
}

// Without keep, the old highlight is removed before the new one is drawn. Without display, the
// highlight is still created and then hidden, so it exists as an object that can be made visible
// later.
void NavigationGui::drawRoute(bool keep, bool display) {
  rtg::Route* route = currentRoute();
  if (route == nullptr) return;
  if (!keep) route->removeHighlight();
  const TranslatorRC& translator = *context_.translator();
  route->drawHighlight(translator.translateId(kRouteGroupText), translator.translateId(kRouteHighlightText),
                       routeColour_, display);
  if (display || !route->hasHighlight()) return;
  // The pattern carries nothing but the id, so the hide command reaches the highlight's object
  // alone.
  kanagom::usrObjectLoose group;
  group.attrOrCreate("_id") = kanagom::attribute::fromUint(route->highlightId());
  context_.userObjects()->tube().applyToMatching(group, "hide", nullptr);
}

// A highlight object without the "visible" attribute counts as not shown.
bool NavigationGui::isRouteShown() {
  rtg::Route* route = currentRoute();
  if (route == nullptr || !route->hasHighlight()) return false;
  const kanagom::usrObject group = context_.userObjects()->objectById(route->highlightId());
  return group.hasAttribute("visible") && group.attpByName("visible").valueBool(false);
}

std::vector<kanagom::usrObject> NavigationGui::routingPoints() {
  return pointProfile().sortedByOrder(kRoutingPointSet, false, nullptr);
}

// The cast is to a reference, so a profile of another type throws std::bad_cast instead of giving
// null.
profileRtgPoint& NavigationGui::pointProfile() { return dynamic_cast<profileRtgPoint&>(*core_->pointProfile()); }

}  // namespace korvane

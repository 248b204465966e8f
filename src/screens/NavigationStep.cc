// The navigation controller's per-fix step: the fix through the guidance
// loop, the manoeuvre shown on the navigation screen (a passed roundabout
// kept until its length is driven), the manoeuvre arrows, the automatic
// zoom and the traffic diversion.
#include <algorithm>
#include <cmath>

#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "foundation/geometry/vector.h"
#include "mapview/map_view.h"
#include "platform/text_codec.h"
#include "platform_gui/display.h"
#include "render/accessor_arrows.h"
#include "render/view_core.h"
#include "routing/NavigationCore.h"
#include "routing/Route.h"
#include "routing/RouteGeometry.h"
#include "routing/RoutePointInfo.h"
#include "screens/AGpsTmcGui.h"
#include "screens/NavigationGui.h"
#include "screens/NavigationScreen.h"
#include "screens/RtgProxy.h"
#include "screens/ScoutGui.h"

namespace korvane {
namespace {

constexpr uint32_t kStepNoRouteText = 153;
constexpr uint32_t kArrivedText = 155;
constexpr uint32_t kWaitingText = 347;
constexpr uint32_t kStepNoDataText = 324;
constexpr uint32_t kStepRoundabout = 5;
constexpr uint32_t kStepWithoutDirection = 6;
constexpr uint32_t kFullWeight = 255;
constexpr int32_t kInitialZoomPercent = 30;
constexpr int32_t kCentredScale = 2000;
constexpr int64_t kFarVisible = 1000;
constexpr double kDefaultSpeed = 60.0;
constexpr double kLookAheadSeconds = 7.0;

// The street text of a manoeuvre: the area name, " - " and the street name
// (or the road number when the street has none); either alone when the
// other is empty.
std::u16string streetText(const rtg::EdgeTexts& texts) {
  const std::u16string& name = texts.streetName.empty() ? texts.roadNumber : texts.streetName;
  if (texts.areaName.empty()) return name;
  return name.empty() ? texts.areaName : texts.areaName + u" - " + name;
}

}  // namespace

// A fix far from where the car can be (FixPlausibility) is not given to
// the guidance loop: it must not move the car along the route, speak, or
// lower the remaining distance that the wrong-way test compares with. A
// fix without a speed goes on with the speed of the fixes before it, so
// that placing, announcing and zooming look as far ahead as with one.
void NavigationGui::onGpsData(const GpsFixRecord& received) {
  if (!plausibility_.accept(received)) return;
  GpsFixRecord fix = received;
  if (fix.speed == GpsFixRecord::kNoSpeed) fix.speed = plausibility_.speed();
  context_.mapView()->viewCore().setTilted(view3d_);
  const int result = guidance_->onGpsData(fix);
  if (result == NavigationCore::kArrived) {
    setNavigationMode(0, false);
    return;
  }
  if (result == NavigationCore::kIdle || result == NavigationCore::kLeftRoute ||
      result == NavigationCore::kNotReady || result == NavigationCore::kNoRoutingPoints) {
    return;
  }
  const TranslatorRC& translator = *context_.translator();
  if (screen_ && (!statusMessage_.empty() || result == NavigationCore::kNoRoadPosition)) {
    showText(statusMessage_.empty() ? translator.translateId(kWaitingText) : statusMessage_, fix);
    return;
  }
  if (result == NavigationCore::kRecalculationFailed) {
    if (screen_) showText(translator.translateId(kStepNoRouteText), fix);
    return;
  }
  const uint32_t handle = guidance_->currentRouteHandle();
  rtg::Route* route = handle != 0 ? core_->routeById(handle) : nullptr;
  if (route == nullptr) return;
  ManoeuvreAhead record = nextManoeuvre(*route);
  const bool routeChanged = core_->takeRouteComputed();
  if (routeChanged) {
    clearArrows();
    carry_.restart();
  }
  const uint32_t kind = record.kind;
  if (carry_.apply(record) && kind != kStepWithoutDirection) {
    showManoeuvreArrow(handle, static_cast<uint32_t>(record.key) >> 16, record.key & 0xFFFF, false);
  }
  if (result == NavigationCore::kProcessed) {
    autoZoomFor(record, fix);
    if (screen_) {
      gpsFixMerge(storedFix_, fix);
      showRecord(record, storedFix_);
    }
  } else if (guidance_->snappedPosition().remainingRouteDistance() == 0) {
    arrived_ = true;
    if (screen_) {
      ManoeuvreAhead arrival;
      arrival.kind = kStepWithoutDirection;
      arrival.words[2] = kFullWeight;
      arrival.text = translator.translateId(kArrivedText);
      showRecord(arrival, fix);
    }
  }
  if (record.key >= 0) {
    navigation::SnappedRoutePosition position = guidance_->snappedPosition();
    updateItinerary(handle, static_cast<uint32_t>(record.key) >> 16, record.key & 0xFFFF, &position);
  }
  if (scout_) scout_->check(fix);
  if (divertor_) divertor_->update(routeChanged, route);
}

ManoeuvreAhead NavigationGui::nextManoeuvre(rtg::Route& route) {
  ManoeuvreAhead record;
  navigation::SnappedRoutePosition position = guidance_->snappedPosition();
  if (position.route() == nullptr) return record;
  const int threshold = manoeuvreThreshold();
  const rtg::RoutePosition next = position.routePosition(threshold);
  record.distance = position.metresToManoeuvre(threshold);
  record.time = position.secondsToManoeuvre(threshold);
  uint32_t leg = position.leg();
  uint32_t point = position.item();
  const std::vector<rtg::ManeuverSummary> steps = route.distanceToManeuver(leg, point, 1, threshold);
  if (!steps.empty()) {
    const rtg::ManeuverSummary& step = steps.front();
    record.kind = step.maneuver.kind;
    record.words[0] = step.maneuver.a;
    record.words[1] = step.maneuver.b;
    record.words[2] = step.maneuver.weight;
    record.text = streetText(step.texts);
  }
  if (const uint32_t hint = manoeuvreHintTextId(record); hint != 0) {
    record.text += u" - " + context_.translator()->translateId(hint);
  }
  record.key = static_cast<int32_t>((next.leg() << 16) + next.item());
  record.remainingDistance = position.remainingRouteDistance();
  record.remainingTime = position.remainingRouteSeconds();
  return record;
}

// Once per navigation the map goes to 30 percent; then it zooms out when
// the road ahead (7 seconds at the speed, 60 km/h without one, plus the way
// to the manoeuvre) leaves the visible part above the panel, and in when
// twice that fits or the scale is beyond the limit.
void NavigationGui::autoZoomFor(const ManoeuvreAhead& record, const GpsFixRecord& fix) {
  if (!autoZoom_ || !gps_.isCentred()) return;
  mapview::AMapView& view = *context_.mapView();
  int32_t width = 0;
  int32_t height = 0;
  const TmPoint<int> keepCentre{INT32_MAX, INT32_MAX};
  if (!initialZoomDone_ && view.zoomPercent() >= kInitialZoomPercent) {
    view.zoomTo(mapview::MapView::kZoomPercent, &width, &height, kInitialZoomPercent, keepCentre);
    initialZoomDone_ = true;
  }
  crust::ViewCore& core = view.viewCore();
  const double metresPerPixel = core.viewState().scale / 1000.0;
  const int64_t visible =
      static_cast<int64_t>(std::trunc((core.viewportHeight() - navigationPanelHeight()) * metresPerPixel));
  const int64_t lookAhead = lookAheadMetres(fix.speed, record.distance);
  if (lookAhead > visible && visible < kFarVisible && record.distance < carry_.carry()) {
    view.zoomTo(mapview::MapView::kZoomOut, &width, &height, 0, keepCentre);
    autoZoomLimit_ = std::max(autoZoomLimit_, core.viewState().scale);
    return;
  }
  const int64_t extra = record.kind == kStepRoundabout ? record.words[1] & 0xFFFF : 0;
  if ((extra + lookAhead) * 2 < visible || autoZoomLimit_ / 1000.0 < metresPerPixel) {
    view.zoomTo(mapview::MapView::kZoomIn, &width, &height, 0, keepCentre);
  }
}

int64_t NavigationGui::lookAheadMetres(int16_t speed, uint32_t distance) {
  const double kmh = speed != GpsFixRecord::kNoSpeed ? speed : kDefaultSpeed;
  return static_cast<int64_t>(std::trunc(kmh / 3.6 * kLookAheadSeconds + distance));
}

uint32_t NavigationGui::showManoeuvreArrow(uint32_t routeHandle, uint32_t leg, uint32_t point, bool centre) {
  if (centre) clearArrows();
  rtg::Route* route = core_->routeById(routeHandle);
  if (route == nullptr) return 0;
  if (arrowIds_.size() >= 2) {
    arrows_->removeArrow(arrowIds_.front());
    arrowIds_.front() = arrowIds_.back();
    arrowIds_.resize(1);
  }
  geometry::Vector polyline;
  RouteGeometry::build(*route, polyline, leg, point, manoeuvreThreshold());
  const int32_t id = arrows_->addArrow(polyline, arrowWidth_, arrowColour_, arrowOpacity_);
  if (id >= 0) arrowIds_.push_back(id);
  if (centre && polyline.count() > 0) {
    // The manoeuvre's junction: the end of the item that ends at it.
    TmPoint<int> middle = polyline[polyline.count() / 2];
    RoutePointInfo* info = route->pointInfo(leg, point);
    if (info != nullptr && info->ensureGeometry() && info->geometry.count() > 0) {
      middle = info->geometry[info->geometry.count() - 1];
    }
    crust::ViewCore& core = context_.mapView()->viewCore();
    context_.mapView()->setViewState(ViewState{middle.x, middle.y, kCentredScale, 0.0});
    core.setRedrawLevel(std::max(core.redrawLevel(), 2));
    core.draw();
  }
  return polyline.count();
}

void NavigationGui::showText(const std::u16string& text, const GpsFixRecord& fix) {
  ManoeuvreAhead record;
  record.text = text;
  showRecord(record, fix);
}

void NavigationGui::showRecord(const ManoeuvreAhead& record, const GpsFixRecord& fix) {
  shown_ = record;
  screen_->update(record, fix);
}

void NavigationGui::createNavigationScreen() {
  screen_ = std::make_unique<NavigationScreen>(context_);
  showText(context_.translator()->translateId(kWaitingText), clearedGpsFix());
}

void NavigationGui::showNoGpsData() {
  if (!screen_) return;
  guidance_->receiverSilent();
  storedFix_ = clearedGpsFix();
  showText(context_.translator()->translateId(kStepNoDataText), storedFix_);
}

void NavigationGui::recreateNavigationScreen() {
  if (!screen_) return;
  screen_.reset();
  screen_ = std::make_unique<NavigationScreen>(context_);
}

std::string NavigationGui::stepJson() {
  const ManoeuvreAhead& r = shown_;
  std::string json = "{\"kind\": " + std::to_string(r.kind) + ", \"words\": [" + std::to_string(r.words[0]) + ", " +
                     std::to_string(r.words[1]) + ", " + std::to_string(r.words[2]) +
                     "], \"distance\": " + std::to_string(r.distance) + ", \"time\": " + std::to_string(r.time) +
                     ", \"text\": " + platform::jsonString(platform::utf16ToUtf8(r.text)) +
                     ", \"remainingDistance\": " + std::to_string(r.remainingDistance) +
                     ", \"remainingTime\": " + std::to_string(r.remainingTime) + "}";
  return "\"record\": " + json + ", \"key\": " + std::to_string(carry_.key()) +
         ", \"carry\": " + std::to_string(carry_.carry()) + ", \"extraLength\": " +
         std::to_string(carry_.extraLength()) + ", \"arrows\": " + std::to_string(arrowIds_.size()) +
         ", \"screen\": " + (screen_ ? screen_->dumpJson() : std::string("null")) +
         ", \"divertorMode\": " + std::to_string(divertor_ ? divertorMode_ : 0);
}

}  // namespace korvane

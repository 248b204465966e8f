/*
 * Ties a vehicle tracking client to one tour on the map, which serves as the trail of one vehicle
 * at a time. A request runs from the choice of a vehicle through the client's start to a modal
 * wait, while the client's callbacks deliver positions and the end of the request. Positions
 * extend the trail and make the map follow; an end is either kept for the waiting request or, when
 * none waits, shown at once. The tour is added in the constructor and removed in the destructor.
 */
#include "screens/CarTrackingGui.h"

#include "app/AKorvaneApplication.h"
#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "app/Aurora.h"
#include "foundation/geometry/box.h"
#include "foundation/user_folders.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/ViewBase.h"
#include "mapview/map_view.h"
#include "render/tour_list.h"
#include "render/view_core.h"
#include "screens/CarTrackingCarsManager.h"
#include "screens/CarTrackingCarsMenu.h"
#include "screens/CarTrackingSettings.h"
#include "screens/ToursDump.h"
#include "screens/TrackingProgress.h"
#include "foundation/logger.h"
#include "tracking/Tracking.h"

namespace korvane {

namespace {

// The trail's look: ring capacity (the tour's kind) and colours.
constexpr int32_t kTourKind = 1000;

// Message texts: the title, no vehicle.
constexpr uint32_t kTrackingTitle = 303;
constexpr uint32_t kNoVehicles = 304;
// How long a request may take from its start to its settling (connected
// for tracking, the position shown for a locate).
constexpr uint32_t kRequestLimit = 40000;

// The message naming why a request failed.
uint32_t failureMessage(int cause) {
  // Serves both the results of startTracking and the causes given to the end callback. A cause
  // without a case of its own gets 309, and so would kTrackingStarted, so callers must rule that
  // one out first.
  switch (cause) {
    case tracking::kServerUnreachable: return 482;
    case tracking::kConnectionFailed: return 308;
    case tracking::kSettingsMissing: return 485;
    case tracking::kInvalidUnitId: return 486;
    case tracking::kLoginRefused: return 483;
    case tracking::kNoAnswer: return 307;
    case tracking::kUnitUnknown: return 484;
    case tracking::kLineClosed: return 487;
    case tracking::kNoPosition: return 488;
    case tracking::kUnreadableReply: return 494;
    default: return 309;
  }
}

std::unique_ptr<tracking::ATracking> createClient(ResourceContainer& context) {
  std::u16string userPath;
  settingsFilePair(context.atlas()->appSetting(u"veh_settings"), userPath);
  return tracking::createTracking(*context.settingsDocument(), userPath,
                                  context.atlas()->appSetting(u"veh_settings_def"));
}

void showMessage(ResourceContainer& context, platform::WindowHandle window, uint32_t messageId) {
  MessageDialog dialog(context, Dialog::kNextOnly, 0);
  dialog.setTextIds(kTrackingTitle, messageId);
  dialog.showModal(window);
}

}  // namespace

CarTrackingGui::CarTrackingGui(ResourceContainer& context) : CarTrackingGui(context, createClient(context)) {}

CarTrackingGui::CarTrackingGui(ResourceContainer& context, std::unique_ptr<tracking::ATracking> client)
    : context_(context), client_(std::move(client)) {
  // Both callbacks are lambdas without captures that reach this object through the void pointer,
  // so it must stay at its address as long as client_ lives.
  client_->setPositionCallback(this, [](const GpsTrackPoint& point, uint32_t, void* gui) {
    static_cast<CarTrackingGui*>(gui)->showPosition(point);
  });
  client_->setEndCallback(this, [](int cause, void* gui) { static_cast<CarTrackingGui*>(gui)->requestEnded(cause); });
  ptolemaios::TourList& tours = context_.mapView()->tourList();
  // The tour is added before its properties are set, and stays hidden until showPosition gets a
  // first position.
  tours.addTour(kTrackedVehicleTour, kTourKind);
  tours.setTourProperty(kTrackedVehicleTour, "TourTailColour", u"a040c0");
  tours.setTourProperty(kTrackedVehicleTour, "TourHeadColour", u"8030a0");
  tours.setTourProperty(kTrackedVehicleTour, "TourHeadOpacity", u"200");
  tours.setTourVisible(kTrackedVehicleTour, false);
  dumpTours(&tours);
}

CarTrackingGui::~CarTrackingGui() {
  dumpTours(nullptr);
  context_.mapView()->tourList().removeTour(kTrackedVehicleTour);
  // Destroyed here, while the other members still exist, because its callbacks point at this
  // object.
  client_.reset();
}

void CarTrackingGui::showCarsManager(platform::WindowHandle window) {
  CarTrackingCarsManager manager(context_, *this);
  manager.doModal(window);
}

void CarTrackingGui::showTrackingSettings(platform::WindowHandle window) {
  CarTrackingSettings settings(context_);
  settings.doModal(window);
}

int CarTrackingGui::chooseCar(platform::WindowHandle window) {
  // Only vehicles with a name are offered: one left nameless by a cancelled
  // Add has no item, so it does not count.
  std::vector<int32_t> ids = client_->vehicleIds(false);
  std::erase_if(ids, [this](int32_t id) { return client_->vehicleName(id).empty(); });
  if (ids.empty()) {
    showMessage(context_, window, kNoVehicles);
    return -1;
  }
  CarTrackingCarsMenu menu(context_, *client_, ids);
  // Callers take a result below 1 as no choice, so a vehicle needs a positive id to be selectable.
  return static_cast<int>(menu.doModal(window));
}

bool CarTrackingGui::requestPositions(bool repeat, platform::WindowHandle window) {
  const int id = chooseCar(window);
  if (id < 1) return false;
  // Another request for the same vehicle goes on with the trail as it stands.
  if (id != trailVehicle_) {
    // The trail is one vehicle's: another vehicle starts a new one.
    ptolemaios::TourList& tours = context_.mapView()->tourList();
    tours.setTourVisible(kTrackedVehicleTour, false);
    tours.clearTourPositions(kTrackedVehicleTour);
    trailVehicle_ = id;
  }
  const int result = client_->startTracking(repeat, id);
  // A refused start returns before any waiting; for a new vehicle the old trail is already gone by
  // then.
  if (result != tracking::kTrackingStarted) {
    showMessage(context_, window, failureMessage(result));
    return false;
  }
  // A track has settled once connected, a locate once its position came
  // (or it ended).
  awaitedEnd_ = kNoEnd;
  // Set before the progress runs, so that an end reported meanwhile lands in awaitedEnd_ instead
  // of opening a message of its own over the progress.
  awaiting_ = true;
  TrackingProgress progress(
      context_,
      [this, repeat] {
        const tracking::RequestPhase phase = client_->requestPhase();
        // An end settles either kind of request, and so does the running phase. The waiting phase
        // settles only a track: with repeat true kWaiting is enough, with repeat false the
        // progress goes on until kRunning or an end.
        return awaitedEnd_ != kNoEnd || phase == tracking::RequestPhase::kRunning ||
               (repeat && phase == tracking::RequestPhase::kWaiting);
      },
      kRequestLimit);
  const TrackingProgress::End end = progress.run(window);
  awaiting_ = false;
  // Looked at before the progress result, because a failure also makes the condition above true
  // and would otherwise pass as settled. An end with kTrackingStarted is no failure and falls
  // through to that result.
  if (awaitedEnd_ != kNoEnd && awaitedEnd_ != tracking::kTrackingStarted) {
    showMessage(context_, window, failureMessage(awaitedEnd_));
    return false;
  }
  if (end == TrackingProgress::End::kSettled) return true;
  // What is left is a wait that ran out or was broken off. Both stop the client and clear the
  // trail, so no request goes on unseen; only the timeout is logged and told.
  hideTrackedCars();
  if (end == TrackingProgress::End::kTimedOut) {
    logWarning(Logger::instance(), false, u"CarTrackingGui - request for vehicle %d ended: no answer within %u ms",
               id, kRequestLimit);
    showMessage(context_, window, failureMessage(tracking::kNoAnswer));
  }
  return false;
}

void CarTrackingGui::requestEnded(int cause) {
  // requestPositions reads the cause once its progress has returned, and shows the message itself.
  if (awaiting_) {
    awaitedEnd_ = cause;
    return;
  }
  // No request is waiting, so there is no window from a caller and the main window owns the
  // message.
  if (cause != tracking::kTrackingStarted) showMessage(context_, context_.mainWindow(), failureMessage(cause));
}

// trailVehicle_ is kept, so a later request for the same vehicle simply adds to the emptied trail.
void CarTrackingGui::hideTrackedCars() {
  clearTrail();
  client_->stopTracking();
}

void CarTrackingGui::clearTrail() {
  ptolemaios::TourList& tours = context_.mapView()->tourList();
  tours.setTourVisible(kTrackedVehicleTour, false);
  tours.clearTourPositions(kTrackedVehicleTour);
  crust::ViewCore& core = context_.mapView()->viewCore();
  // Raised only when below 1, so a higher level already asked for is not lowered.
  if (core.redrawLevel() < 1) core.setRedrawLevel(1);
  core.draw();
}

void CarTrackingGui::showPosition(const GpsTrackPoint& point) {
  const TmPoint<int> position{point.fix.longitude, point.fix.latitude};
  // A fix with neither coordinate leaves the trail and the map as they are.
  if (position.x == GpsFixRecord::kNoCoordinate && position.y == GpsFixRecord::kNoCoordinate) return;
  ptolemaios::TourList& tours = context_.mapView()->tourList();
  // Repeated for each position because the tour starts hidden and clearTrail hides it again.
  tours.setTourVisible(kTrackedVehicleTour, true);
  tours.addPosition(kTrackedVehicleTour, position, 0, 0, 1);
  crust::ViewCore& core = context_.mapView()->viewCore();
  const int32_t width = core.viewportWidth();
  const int32_t height = core.viewportHeight();
  // The middle 30 percent of the view each way: at 800 by 480 pixels it spans 280 to 520 across
  // and 168 to 312 down. Multiplying before dividing keeps the integer results from losing more
  // than a fraction of a pixel.
  geometry::Box keep{width * 7 / 20, height * 7 / 20, width * 13 / 20, height * 13 / 20};
  // Following puts a position that left the rectangle as far beyond its
  // opposite side, which may be off the rectangle again (or off the
  // screen): such a position is brought to the rectangle's centre instead.
  TmPoint<int> shown = position;
  core.projectionQuery(shown, magma::ViewBase::kMapToScreen);
  // A point on the edge still counts as inside. At 800 by 480, a position shown at x 600 is past
  // 520, so the box shrinks to the single point 400, 240.
  if (shown.x < keep.minX || shown.y < keep.minY || shown.x > keep.maxX || shown.y > keep.maxY) {
    keep = geometry::Box{width / 2, height / 2, width / 2, height / 2};
  }
  // Takes the map position, not shown, which has been converted to pixels by now.
  core.followPosition(position, keep, magma::ViewBase::kKeepRotation);
  if (core.redrawLevel() < 1) core.setRedrawLevel(1);
  context_.application()->refreshMap();
}

}  // namespace korvane

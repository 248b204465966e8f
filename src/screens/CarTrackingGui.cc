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
#include "tracking/Tracking.h"

namespace korvane {

namespace {

// The trail's look: ring capacity (the tour's kind) and colours.
constexpr int32_t kTourKind = 1000;

// Message texts: the title, no vehicle, and why a request failed.
constexpr uint32_t kTrackingTitle = 303;
constexpr uint32_t kNoVehicles = 304;
constexpr uint32_t kServerUnreachable = 307;
constexpr uint32_t kLoginFailed = 308;
constexpr uint32_t kTrackFailed = 309;
constexpr uint32_t kLocateFailed = 310;

std::unique_ptr<tracking::ATracking> createClient(ResourceContainer& context) {
  std::u16string userPath;
  settingsFilePair(context.atlas->appSetting(u"veh_settings"), userPath);
  return tracking::createTracking(*context.settingsDocument, userPath, context.atlas->appSetting(u"veh_settings_def"));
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
  client_->setPositionCallback(this, [](const GpsTrackPoint& point, uint32_t, void* gui) {
    static_cast<CarTrackingGui*>(gui)->showPosition(point);
  });
  ptolemaios::TourList& tours = context_.mapView->tourList();
  tours.addTour(kTrackedVehicleTour, kTourKind);
  tours.setTourProperty(kTrackedVehicleTour, "TourTailColour", u"a040c0");
  tours.setTourProperty(kTrackedVehicleTour, "TourHeadColour", u"8030a0");
  tours.setTourProperty(kTrackedVehicleTour, "TourHeadOpacity", u"200");
  tours.setTourVisible(kTrackedVehicleTour, false);
  dumpTours(&tours);
}

CarTrackingGui::~CarTrackingGui() {
  dumpTours(nullptr);
  context_.mapView->tourList().removeTour(kTrackedVehicleTour);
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
  const std::vector<int32_t> ids = client_->vehicleIds(false);
  if (ids.empty()) {
    showMessage(context_, window, kNoVehicles);
    return -1;
  }
  CarTrackingCarsMenu menu(context_, *client_, ids);
  return static_cast<int>(menu.doModal(window));
}

bool CarTrackingGui::requestPositions(bool repeat, platform::WindowHandle window) {
  const int id = chooseCar(window);
  if (id < 1) return false;
  context_.aurora->showWaitCursor();
  const int result = client_->startTracking(repeat, id);
  context_.aurora->showArrowCursor();
  if (result == tracking::kTrackingStarted) return true;
  uint32_t message = repeat ? kTrackFailed : kLocateFailed;
  if (result == tracking::kServerUnreachable) message = kServerUnreachable;
  if (result == tracking::kConnectionFailed) message = kLoginFailed;
  showMessage(context_, window, message);
  return false;
}

void CarTrackingGui::hideTrackedCars() {
  ptolemaios::TourList& tours = context_.mapView->tourList();
  tours.setTourVisible(kTrackedVehicleTour, false);
  tours.clearTourPositions(kTrackedVehicleTour);
  crust::ViewCore& core = context_.mapView->viewCore();
  if (core.redrawLevel() < 1) core.setRedrawLevel(1);
  core.draw();
  client_->stopTracking();
}

void CarTrackingGui::showPosition(const GpsTrackPoint& point) {
  const TmPoint<int> position{point.fix.longitude, point.fix.latitude};
  if (position.x == GpsFixRecord::kNoCoordinate && position.y == GpsFixRecord::kNoCoordinate) return;
  ptolemaios::TourList& tours = context_.mapView->tourList();
  tours.setTourVisible(kTrackedVehicleTour, true);
  tours.addPosition(kTrackedVehicleTour, position, 0, 0, 1);
  crust::ViewCore& core = context_.mapView->viewCore();
  const int32_t width = core.viewportWidth();
  const int32_t height = core.viewportHeight();
  geometry::Box keep{width * 7 / 20, height * 7 / 20, width * 13 / 20, height * 13 / 20};
  // Following puts a position that leaves the rectangle as far beyond its
  // opposite side: one not on screen at all would stay off it, so it is
  // brought to the rectangle's centre instead.
  TmPoint<int> shown = position;
  core.projectionQuery(shown, magma::ViewBase::kMapToScreen);
  if (shown.x < 0 || shown.y < 0 || shown.x >= width || shown.y >= height) {
    keep = geometry::Box{width / 2, height / 2, width / 2, height / 2};
  }
  core.followPosition(position, keep, magma::ViewBase::kKeepRotation);
  if (core.redrawLevel() < 1) core.setRedrawLevel(1);
  context_.application->refreshMap();
}

}  // namespace korvane

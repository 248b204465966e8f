// The vehicle-tracking controller: it owns the tracking client for the whole
// run, shows the located vehicle as tour 42 (a purple trail kept in view)
// and runs the tracking screens. GUI thread only.
#ifndef AMBREL_SCREENS_CAR_TRACKING_GUI_H_
#define AMBREL_SCREENS_CAR_TRACKING_GUI_H_

#include <cstdint>
#include <memory>

#include "platform/window.h"
#include "tracking/ATracking.h"

namespace korvane {

class ResourceContainer;

// The map tour of the tracked vehicle.
constexpr int32_t kTrackedVehicleTour = 42;

class CarTrackingGui {
 public:
  // The client over the settings document and the atlas's "veh_settings"
  // (per user) and "veh_settings_def" documents; tour 42 added, hidden.
  explicit CarTrackingGui(ResourceContainer& context);
  // For tests: the client given.
  CarTrackingGui(ResourceContainer& context, std::unique_ptr<tracking::ATracking> client);
  // Removes tour 42, then deletes the client (which saves the vehicles).
  virtual ~CarTrackingGui();
  CarTrackingGui(const CarTrackingGui&) = delete;
  CarTrackingGui& operator=(const CarTrackingGui&) = delete;

  void showCarsManager(platform::WindowHandle window);
  void showTrackingSettings(platform::WindowHandle window);
  // The vehicle chosen in the cars menu; -1 (after message 303/304) without
  // vehicles, the menu's own result when closed without a choice.
  int chooseCar(platform::WindowHandle window);
  // Locates the chosen vehicle once, or tracks it, behind the progress
  // screen (Cancel, 40 s at most); true when tracking runs or the located
  // position is shown. A failure ends the request and shows a message
  // (title 303) naming its cause.
  bool requestPositions(bool repeat, platform::WindowHandle window);
  // Hides and clears the trail, draws the map at once, then stops tracking.
  void hideTrackedCars();
  // Hides and clears the trail and draws the map at once; tracking goes on
  // and its next position starts the trail again.
  void clearTrail();
  bool isTracking() { return client_->isTracking(); }

  // A position of the tracked vehicle, from the client's tick.
  void showPosition(const GpsTrackPoint& point);
  // The client's request ended by itself (TrackingResult); a failure while
  // no progress screen waits is shown at once.
  void requestEnded(int cause);

  tracking::ATracking& client() { return *client_; }

 private:
  static constexpr int kNoEnd = -1;

  ResourceContainer& context_;
  std::unique_ptr<tracking::ATracking> client_;
  // While the progress screen waits: the end the client told, or kNoEnd.
  bool awaiting_ = false;
  int awaitedEnd_ = kNoEnd;
  // The vehicle whose positions tour 42 holds.
  int trailVehicle_ = 0;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_CAR_TRACKING_GUI_H_

// The tracking client: it owns the ZQB hardware and the vehicles manager,
// lists and edits the vehicles, and locates one vehicle through the tracking
// server on a TrackingThread, which also connects. A 500 ms timer on the GUI
// thread hands each changed position to the callback and, once the thread
// has ended (a locate done, a failure, a line closed), ends the request,
// logs a failure in one line and tells the end callback.
//
// The tracked vehicle's use (counted by the search that found it) is held
// while a thread may act on it and given back after the thread was joined,
// so the vehicle cannot be removed under the thread.
//
// Every change of the vehicles (added, renamed, given a unit id, removed)
// writes the vehicles document at once, replacing the file atomically, so
// that a run cut short keeps it.
//
// Settings read when tracking starts: "/TRACKING/server_ip_name",
// "/TRACKING/server_port", "/TRACKING/server_user_name" and
// "/TRACKING/server_password" (PasswordScramble.h); a missing or empty one
// answers kSettingsMissing before anything changes, as a vehicle whose unit
// id does not read answers kInvalidUnitId.
#ifndef AMBREL_TRACKING_TRACKING_H_
#define AMBREL_TRACKING_TRACKING_H_

#include <memory>
#include <string>

#include "foundation/utility/timer.h"
#include "tracking/ATracking.h"
#include "tracking/TrackingThread.h"

namespace beacon {
class Doc;
}
namespace thd {
class TrackingHardwareAction;
}
namespace thd_nolt {
class TrackingHardwareNolt;
}
namespace vehicles {
class Vehicle;
class VehiclesManager;
}  // namespace vehicles

namespace tracking {

class Tracking : public ATracking {
 public:
  // The vehicles document is read from `userPath`, else from `defaultPath`;
  // history folders are named from `historyFolder` (an absolute text the
  // vehicle folder names are appended to). Throws nolt::exception when
  // neither document opens.
  Tracking(beacon::Doc& settings, std::u16string userPath, std::u16string defaultPath,
           std::u16string historyFolder, DeviceOpener opener = openServerConnection);
  ~Tracking() override;

  std::vector<int32_t> vehicleIds(bool includeUnused) override;
  std::u16string vehicleName(int32_t id) override;
  std::u16string vehicleUnitId(int32_t id) override;
  int32_t addVehicle() override;
  bool removeVehicle(int32_t id) override;
  void renameVehicle(int32_t id, std::u16string_view name) override;
  bool setVehicleUnitId(int32_t id, std::u16string_view text) override;
  std::u16string saveFailure() override { return saveFailure_; }
  bool isTracking() override;
  int32_t trackedVehicle() override;
  int startTracking(bool repeat, int32_t id) override;
  RequestPhase requestPhase() override;
  void stopTracking() override;
  void setPositionCallback(void* userData, PositionCallback callback) override;
  void setEndCallback(void* userData, EndCallback callback) override;

  vehicles::VehiclesManager& manager() { return *manager_; }

 private:
  class Tick : public utility::ATickEvent {
   public:
    explicit Tick(Tracking& owner) : owner_(owner) {}
    // Reports a changed position; ends the request once the thread has
    // ended.
    void tick() override;
    void forget() { reported_ = GpsTrackPoint(); }
    bool hasReported() const;

   private:
    Tracking& owner_;
    GpsTrackPoint reported_;
  };

  // Saves the vehicles document after a change; false (saveFailure_ set)
  // when it could not be written.
  bool saveVehicles();
  // Reads the "/TRACKING" keys; false when one is missing or empty.
  bool readConnection(TrackingConnection& connection);
  // The thread has ended: stops tracking, logs a failure, tells the end
  // callback.
  void endRequest();

  beacon::Doc& settings_;
  DeviceOpener opener_;
  std::unique_ptr<thd_nolt::TrackingHardwareNolt> hardware_;
  std::unique_ptr<vehicles::VehiclesManager> manager_;
  std::unique_ptr<TrackingThread> thread_;
  std::unique_ptr<utility::Timer> timer_;
  Tick tick_{*this};
  std::unique_ptr<thd::TrackingHardwareAction> action_;
  // Holds one use while tracked.
  vehicles::Vehicle* tracked_ = nullptr;
  // Whether the request under way repeats.
  bool repeat_ = false;
  PositionCallback callback_ = nullptr;
  void* callbackData_ = nullptr;
  EndCallback endCallback_ = nullptr;
  void* endCallbackData_ = nullptr;
  std::u16string saveFailure_;
};

// The client over the settings document and the two vehicles documents,
// with history folders below the per-user folder ("<per-user>/vhl...").
std::unique_ptr<Tracking> createTracking(beacon::Doc& settings, const std::u16string& userPath,
                                         const std::u16string& defaultPath);

}  // namespace tracking

#endif  // AMBREL_TRACKING_TRACKING_H_

// The tracking client as the vehicle-tracking screens see it: the vehicles
// to choose from and edit, and one vehicle located through the tracking
// server, once or every 5 s. Vehicle ids are the vehicles manager's. GUI
// thread only; the connection and the locates run on a worker thread, and
// positions and the end of a request come back through the callbacks on the
// GUI thread.
#ifndef AMBREL_TRACKING_ATRACKING_H_
#define AMBREL_TRACKING_ATRACKING_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tracking_core/GpsTrackPoint.h"

namespace tracking {

// startTracking's answers, and the causes that end a request.
enum TrackingResult : int {
  kTrackingStarted = 0,
  // The line to the server could not be opened.
  kServerUnreachable = 1,
  // The server refused the request (the unit's registration).
  kConnectionFailed = 2,
  kUnknownVehicle = 3,
  // A "/TRACKING" key is missing or empty.
  kSettingsMissing = 4,
  // The vehicle's "__UNIT_ID" is no unit serial number.
  kInvalidUnitId = 5,
  kLoginRefused = 6,
  // The server did not answer in time.
  kNoAnswer = 7,
  // The server does not know the unit (it never connected).
  kUnitUnknown = 8,
  // The server closed the line while tracking.
  kLineClosed = 9,
  // The unit had no position to give.
  kNoPosition = 10,
  // The server's reply was no frame: junk on the line.
  kUnreadableReply = 11,
};

// Where the request started last stands.
enum class RequestPhase {
  kNone,        // no request
  kConnecting,  // opening the line and logging in
  kWaiting,     // connected; no position reported yet
  kRunning,     // a position has been reported
};

class ATracking {
 public:
  // `sequence`: how many positions of the vehicle the locate run had handed
  // over before this one.
  using PositionCallback = void (*)(const GpsTrackPoint& point, uint32_t sequence, void* userData);
  // A request ended by itself: `cause` kTrackingStarted for an ordinary
  // end (a locate done), else the TrackingResult of its failure.
  using EndCallback = void (*)(int cause, void* userData);

  virtual ~ATracking() = default;

  // Every vehicle of the tree in tree order; without `includeUnused` those
  // named "Unused" are left out.
  virtual std::vector<int32_t> vehicleIds(bool includeUnused) = 0;
  // Empty for an unknown id.
  virtual std::u16string vehicleName(int32_t id) = 0;
  // The "__UNIT_ID" property; empty for an unknown id.
  virtual std::u16string vehicleUnitId(int32_t id) = 0;
  // A new vehicle with an empty name, attached to the tracking hardware;
  // 0 when no id is free.
  // Each change of the vehicles below saves the vehicles document at once.
  // A save that fails undoes an add, a removal, a rename and a unit id in
  // memory and leaves saveFailure() wording the system's reason.
  virtual int32_t addVehicle() = 0;
  // False for an unknown vehicle or one in use (the tracked one).
  virtual bool removeVehicle(int32_t id) = 0;
  virtual void renameVehicle(int32_t id, std::u16string_view name) = 0;
  // False unless `text` reads as a unit serial number "%d-%d-%d-%hs" (and
  // after a failed save). Another unit for the tracked vehicle ends the
  // request under way and starts one for the new unit (its positions are
  // reported afresh).
  virtual bool setVehicleUnitId(int32_t id, std::u16string_view text) = 0;
  // Why the last change above was not saved; empty when it was (or when
  // it changed nothing).
  virtual std::u16string saveFailure() = 0;
  virtual bool isTracking() = 0;
  // The id of the vehicle being tracked; 0 when none.
  virtual int32_t trackedVehicle() = 0;
  // kTrackingStarted when the request was started (it connects on the
  // worker; requestPhase follows it), else kUnknownVehicle,
  // kSettingsMissing or kInvalidUnitId with nothing started. Tracking the
  // vehicle already tracked changes nothing.
  virtual int startTracking(bool repeat, int32_t id) = 0;
  virtual RequestPhase requestPhase() = 0;
  // Returns within about a second whatever the server does.
  virtual void stopTracking() = 0;
  virtual void setPositionCallback(void* userData, PositionCallback callback) = 0;
  virtual void setEndCallback(void* userData, EndCallback callback) = 0;
};

}  // namespace tracking

#endif  // AMBREL_TRACKING_ATRACKING_H_

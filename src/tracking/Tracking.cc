/*
 * Edits the vehicles, undoing in memory what cannot be saved, and runs at most one locate request
 * at a time. startTracking makes its checks, ends the request under way, moves the vehicle's use
 * to tracked_ and starts the thread and the timer. Each tick passes on a changed position and
 * calls endRequest once the thread has ended. That goes through stopTracking, where the thread
 * goes before the use is given back. No lock guards this state, so callers belong on the timer's
 * thread.
 */
#include "tracking/Tracking.h"

#include <new>
#include <utility>

#include "foundation/filedriver/file_path.h"
#include "foundation/logger.h"
#include "foundation/settings/r_operator.h"
#include "foundation/number_text.h"
#include "foundation/text_conversion.h"
#include "foundation/user_folders.h"
#include "tracking/PasswordScramble.h"
#include "tracking/TrackingHardwareAction.h"
#include "tracking/TrackingHardwareNolt.h"
#include "tracking/Vehicle.h"
#include "tracking/VehiclesManager.h"
#include "tracking/ZqbPayload.h"

namespace tracking {

namespace {

constexpr uint32_t kTickMilliseconds = 500;
constexpr int kTrackingPriority = 2;
constexpr uint32_t kRepeatedRounds = 2147483647;
constexpr std::u16string_view kUnusedName = u"Unused";

// A vehicle found by id, holding the use the search counted until it goes.
class FoundVehicle {
 public:
  FoundVehicle(vehicles::VehiclesManager& manager, int32_t id)
      : vehicle_(manager.findVehicle(vehicles::vehicleIdEquals, id)) {}
  ~FoundVehicle() {
    if (vehicle_ != nullptr) vehicle_->giveBack();
  }
  // A copy would give the same use back twice.
  FoundVehicle(const FoundVehicle&) = delete;
  FoundVehicle& operator=(const FoundVehicle&) = delete;

  vehicles::Vehicle* get() const { return vehicle_; }
  // The vehicle with its use, which the caller now holds.
  vehicles::Vehicle* release() { return std::exchange(vehicle_, nullptr); }

 private:
  vehicles::Vehicle* vehicle_;
};

// Reaches collectId as an address in the search's intptr_t argument; it is a local of vehicleIds,
// good only during that search.
struct IdCollection {
  std::vector<int32_t> ids;
  bool includeUnused;
};

// Accepts no vehicle, so the search walks the whole tree.
bool collectId(vehicles::Vehicle& vehicle, intptr_t collection) {
  auto* into = reinterpret_cast<IdCollection*>(collection);
  if (into->includeUnused || vehicle.name() != kUnusedName) into->ids.push_back(vehicle.id());
  return false;
}

// The cause's name for the log.
const char16_t* failureName(int cause) {
  switch (cause) {
    case kServerUnreachable: return u"server unreachable";
    case kConnectionFailed: return u"refused by the server";
    case kInvalidUnitId: return u"invalid unit id";
    case kLoginRefused: return u"user name or password refused";
    case kNoAnswer: return u"no answer from the server";
    case kUnitUnknown: return u"unit unknown to the server";
    case kLineClosed: return u"the server closed the line";
    case kNoPosition: return u"no position from the unit";
    case kUnreadableReply: return u"unreadable reply from the server";
    default: return u"failed";
  }
}

// Either coordinate set.
bool hasPosition(const GpsTrackPoint& point) {
  return point.fix.longitude != GpsFixRecord::kNoCoordinate || point.fix.latitude != GpsFixRecord::kNoCoordinate;
}

}  // namespace

Tracking::Tracking(beacon::Doc& settings, std::u16string userPath, std::u16string defaultPath,
                   std::u16string historyFolder, DeviceOpener opener)
    : settings_(settings),
      opener_(std::move(opener)),
      hardware_(std::make_unique<thd_nolt::TrackingHardwareNolt>()),
      manager_(std::make_unique<vehicles::VehiclesManager>(std::move(defaultPath), std::move(userPath),
                                                           std::move(historyFolder))) {
  manager_->initialise({hardware_.get()});
}

Tracking::~Tracking() {
  // Ends the thread while the vehicle, the action and the hardware it works with still exist. The
  // hardware goes last, because the manager and its vehicles were given plain pointers to it.
  stopTracking();
  action_.reset();
  timer_.reset();
  thread_.reset();
  manager_.reset();
  hardware_.reset();
}

std::vector<int32_t> Tracking::vehicleIds(bool includeUnused) {
  IdCollection collection{{}, includeUnused};
  manager_->findVehicle(collectId, reinterpret_cast<intptr_t>(&collection));
  return collection.ids;
}

std::u16string Tracking::vehicleName(int32_t id) {
  FoundVehicle vehicle(*manager_, id);
  return vehicle.get() != nullptr ? vehicle.get()->name() : std::u16string();
}

std::u16string Tracking::vehicleUnitId(int32_t id) {
  FoundVehicle vehicle(*manager_, id);
  return vehicle.get() != nullptr ? vehicle.get()->property(u"__UNIT_ID") : std::u16string();
}

// The editing methods clear saveFailure_ before their first early return, so a change refused
// before the save never shows the text of an older failure.
bool Tracking::saveVehicles() {
  if (manager_->saveDocument()) {
    saveFailure_.clear();
    return true;
  }
  saveFailure_ = manager_->saveFailure();
  return false;
}

int32_t Tracking::addVehicle() {
  saveFailure_.clear();
  vehicles::Vehicle* vehicle = manager_->newVehicle(*manager_, u"");
  if (vehicle == nullptr) return 0;
  vehicle->setHardware(hardware_.get());
  if (saveVehicles()) return vehicle->id();
  // Otherwise the list would show a vehicle that the document lacks. The answer 0 also stands for
  // a vehicle that could not be made.
  manager_->removeChild(vehicle);
  return 0;
}

bool Tracking::removeVehicle(int32_t id) {
  vehicles::Vehicle* vehicle;
  {
    FoundVehicle found(*manager_, id);
    vehicle = found.get();
  }
  saveFailure_.clear();
  if (vehicle == nullptr) return false;
  // Keeps the node, with what putBack needs, until the save has been tried. A null node means that
  // the tree did not hand the vehicle out, and no save follows.
  vehicles::VehiclesGroup::TakenNode taken = manager_->takeChild(vehicle);
  if (taken.node == nullptr) return false;
  // Back in the tree it is written again by the next save.
  if (!saveVehicles()) manager_->putBack(std::move(taken));
  return true;
}

void Tracking::renameVehicle(int32_t id, std::u16string_view name) {
  saveFailure_.clear();
  FoundVehicle vehicle(*manager_, id);
  if (vehicle.get() == nullptr) return;
  const std::u16string before = vehicle.get()->name();
  // Serves the change and its undo. The vehicle's lock covers only setName and is free again
  // before the save; as nothing is returned, a caller learns of a failed save from saveFailure().
  const auto rename = [&](std::u16string_view to) {
    synchronization::MutexHold hold(vehicle.get()->lock());
    vehicle.get()->setName(to);
  };
  rename(name);
  if (!saveVehicles()) rename(before);
}

bool Tracking::setVehicleUnitId(int32_t id, std::u16string_view text) {
  saveFailure_.clear();
  uint8_t address[thd_nolt::kUnitAddressSize];
  // Only the check counts here: the decoded address is dropped and the text itself is stored, to
  // be read again by startTracking.
  if (!thd_nolt::readUnitAddress(text, address)) return false;
  // This use keeps the vehicle while stopTracking gives back the one that tracked_ holds.
  FoundVehicle vehicle(*manager_, id);
  if (vehicle.get() == nullptr) return false;
  const std::u16string before = vehicle.get()->property(u"__UNIT_ID");
  // The request under way asks for the old unit and may hold one of its
  // positions not yet reported: it ends before the unit changes, and a new
  // one starts for the unit the vehicle then has, so that no trail joins two
  // units (a change that cannot be saved is undone first).
  const bool restart = vehicle.get() == tracked_ && before != text;
  if (restart) stopTracking();
  bool set = vehicle.get()->setProperty(u"__UNIT_ID", text);
  if (set && !saveVehicles()) {
    vehicle.get()->setProperty(u"__UNIT_ID", before);
    set = false;
  }
  // repeat_ outlasts stopTracking, so the new request repeats as the old one did. It starts even
  // when the change was refused, then for the old unit.
  if (restart) startTracking(repeat_, id);
  return set;
}

// Stays true after the thread has ended by itself, until the next tick ends the request.
bool Tracking::isTracking() { return tracked_ != nullptr; }

int32_t Tracking::trackedVehicle() { return tracked_ != nullptr ? tracked_->id() : 0; }

bool Tracking::readConnection(TrackingConnection& connection) {
  beacon::ROperator root(settings_, u"/");
  std::u16string host = root.getString(u"/TRACKING/server_ip_name", std::nothrow);
  std::u16string port = root.getString(u"/TRACKING/server_port", std::nothrow);
  std::u16string user = root.getString(u"/TRACKING/server_user_name", std::nothrow);
  std::u16string password = root.getString(u"/TRACKING/server_password", std::nothrow);
  if (host.empty() || port.empty() || user.empty() || password.empty()) return false;
  connection.host = nolt::toNarrow(host);
  connection.port = nolt::parseWideUInt(port);
  connection.userName = nolt::toNarrow(user);
  connection.password = bytesFromSetting(password);
  return true;
}

int Tracking::startTracking(bool repeat, int32_t id) {
  FoundVehicle found(*manager_, id);
  if (found.get() == nullptr) return kUnknownVehicle;
  // The request under way goes on with its own repeat_, whatever `repeat` says, and found gives
  // the extra use back.
  if (found.get() == tracked_) return kTrackingStarted;
  TrackingConnection connection;
  if (!readConnection(connection)) {
    logWarning(Logger::instance(), false, u"Tracking - request not started: the tracking server settings are missing");
    return kSettingsMissing;
  }
  uint8_t address[thd_nolt::kUnitAddressSize];
  if (!thd_nolt::readUnitAddress(found.get()->property(u"__UNIT_ID"), address)) {
    logWarning(Logger::instance(), false, u"Tracking - request not started: vehicle %d has no valid unit id", id);
    return kInvalidUnitId;
  }
  // A start that fails above leaves the request under way running. The old thread must be gone
  // before action_ is replaced, because it was given a plain pointer to it.
  stopTracking();
  repeat_ = repeat;
  // The counted use moves to tracked_; stopTracking gives it back.
  tracked_ = found.release();
  tracked_->setRecording(false);
  action_ = std::make_unique<thd::TrackingHardwareAction>(*hardware_->findActionDefinition("locate"),
                                                          thd::nextRequestId(), 0, 0);
  // A single locate gets 1 round, a repeated one 2147483647, which is a very large count and not
  // an endless loop.
  thread_ = std::make_unique<TrackingThread>(tracked_, action_.get(), std::move(connection),
                                             repeat ? kRepeatedRounds : 1, opener_);
  thread_->start(kTrackingPriority);
  // One timer for the client's life: an end callback may start the next
  // request from inside the timer's own tick.
  if (timer_ == nullptr) {
    timer_ = utility::Timer::create();
    timer_->setTickEvent(&tick_);
  }
  timer_->start(kTickMilliseconds);
  return kTrackingStarted;
}

RequestPhase Tracking::requestPhase() {
  if (thread_ == nullptr) return RequestPhase::kNone;
  // Once a position was reported the request counts as running, whatever phase the thread is in,
  // until stopTracking calls forget().
  if (tick_.hasReported()) return RequestPhase::kRunning;
  return thread_->phase();
}

void Tracking::endRequest() {
  std::u16string text;
  // Cause, text and id are read now, because stopTracking destroys the thread and lets the vehicle
  // go.
  const int cause = thread_->outcome(text);
  const int32_t id = tracked_ != nullptr ? tracked_->id() : 0;
  stopTracking();
  if (cause != kTrackingStarted) {
    // The hardware's texts name units and vehicles, never a password.
    logWarning(Logger::instance(), false, u"Tracking - request for vehicle %d ended: %ls (%ls)", id,
               failureName(cause), text.c_str());
  }
  // Called last, with no request left, so the callback may start the next one and nothing here
  // touches that one's state afterwards.
  if (endCallback_ != nullptr) endCallback_(cause, endCallbackData_);
}

void Tracking::stopTracking() {
  // Stopped first, so that no tick reports or ends a request that is being taken down.
  if (timer_ != nullptr) timer_->stop();
  // Aborting the thread's device ends a wait for the server at its next
  // look at the device, so the join takes at most one of the thread's sleeps.
  if (thread_ != nullptr) thread_->finish();
  thread_.reset();
  // Without this the next request would count as having reported, and a first position equal to
  // the old one would be held back.
  tick_.forget();
  if (tracked_ != nullptr) std::exchange(tracked_, nullptr)->giveBack();
}

void Tracking::setPositionCallback(void* userData, PositionCallback callback) {
  callback_ = callback;
  callbackData_ = userData;
}

void Tracking::setEndCallback(void* userData, EndCallback callback) {
  endCallback_ = callback;
  endCallbackData_ = userData;
}

bool Tracking::Tick::hasReported() const { return hasPosition(reported_); }

void Tracking::Tick::tick() {
  if (owner_.thread_ == nullptr) return;
  // Asked first, so that a last position kept before the end is reported.
  const bool ended = !owner_.thread_->isActive();
  uint32_t sequence = 0;
  GpsTrackPoint latest = owner_.thread_->lastPosition(sequence);
  // Only the coordinates are compared: a unit standing still is not reported again, even under a
  // new sequence number.
  if (latest.fix.longitude != reported_.fix.longitude || latest.fix.latitude != reported_.fix.latitude) {
    // Kept before the callback, which may call stopTracking; set afterwards, it would undo the
    // forget() there.
    reported_ = latest;
    if (owner_.callback_ != nullptr) owner_.callback_(latest, sequence, owner_.callbackData_);
  }
  // The callback may have stopped tracking, and then there is no thread to ask for an outcome.
  if (ended && owner_.thread_ != nullptr) owner_.endRequest();
}

std::unique_ptr<Tracking> createTracking(beacon::Doc& settings, const std::u16string& userPath,
                                         const std::u16string& defaultPath) {
  std::u16string perUser = userAppDataFolder(filedriver::FilePath(userPath).directory(), true);
  // No separator follows "vhl", so it is a prefix: a vehicle folder name "7" gives
  // "<per-user>/vhl7".
  return std::make_unique<Tracking>(settings, userPath, defaultPath, perUser + u"vhl");
}

}  // namespace tracking

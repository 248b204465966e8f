#include "tracking/TrackingThread.h"

#include <algorithm>
#include <utility>

#include "gps/linux_win32/TcpIpDevice.h"
#include "platform/clock.h"
#include "tracking/TrackingHardwareAction.h"
#include "tracking/Vehicle.h"
#include "tracking/ZqbExchange.h"

namespace tracking {

using synchronization::MutexHold;

namespace {

// The actions take a device aborted with this reason as stopped on request.
constexpr int kStoppedOnRequest = 2;
constexpr int kWaitSteps = 10;
constexpr uint32_t kWaitStepMilliseconds = 500;
constexpr uint32_t kJoinPollMilliseconds = 5;
// Rounds in a row that may bring no position (the unit has none, or none
// that can be taken) before a track ends; a round that times out ends it at
// once.
constexpr uint32_t kRoundsWithoutPosition = 3;
// A server that takes longer than an acknowledgement to take the line is
// taken as unreachable.
constexpr uint32_t kOpenMilliseconds = thd_nolt::kAckSeconds * 1000;

thd::ATrackingHardware* hardwareOf(vehicles::Vehicle& vehicle) {
  MutexHold hold(vehicle.lock());
  return vehicle.hardware();
}

bool endsWith(std::u16string_view text, std::u16string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::unique_ptr<device::ADevice> openServerConnection(const TrackingConnection& connection,
                                                      const std::function<bool()>& giveUp) {
  auto device = std::make_unique<device::TcpIpDevice>();
  if (connection.port > 0xFFFF) return nullptr;
  const uint32_t start = platform::tickCount();
  const bool opened = device->open({connection.host, static_cast<uint16_t>(connection.port)}, [&] {
    return giveUp() || platform::tickCount() - start >= kOpenMilliseconds;
  });
  return opened ? std::move(device) : nullptr;
}

int causeOfHardwareError(std::u16string_view text) {
  if (endsWith(text, u"Invalid user name or password")) return kLoginRefused;
  if (text == u"Timeout" || endsWith(text, u"Failed to retrieve ZQB firmware version")) return kNoAnswer;
  if (endsWith(text, u"has not connected with the server yet.")) return kUnitUnknown;
  if (endsWith(text, u"Invalid unit serial number")) return kInvalidUnitId;
  if (endsWith(text, u"No data from the unit yet")) return kNoPosition;
  if (text == u"Unreadable reply") return kUnreadableReply;
  return kConnectionFailed;
}

TrackingThread::TrackingThread(vehicles::Vehicle* vehicle, thd::TrackingHardwareAction* action,
                               TrackingConnection connection, uint32_t rounds, DeviceOpener opener)
    : connection_(std::move(connection)),
      opener_(std::move(opener)),
      vehicle_(vehicle),
      action_(action),
      rounds_(rounds) {}

TrackingThread::~TrackingThread() {
  // The thread must not run the worker's code once the members go.
  finish();
}

RequestPhase TrackingThread::phase() {
  MutexHold hold(stateLock_);
  return phase_;
}

int TrackingThread::outcome(std::u16string& text) {
  MutexHold hold(stateLock_);
  text = errorText_;
  return outcome_;
}

GpsTrackPoint TrackingThread::lastPosition(uint32_t& sequence) {
  MutexHold hold(positionLock_);
  sequence = sequence_;
  return position_;
}

void TrackingThread::finish() {
  stop(0);
  {
    MutexHold hold(stateLock_);
    if (device_ != nullptr) device_->abort(kStoppedOnRequest);
  }
  // Thread::stop would look only every 250 ms.
  while (isActive()) synchronization::sleep(kJoinPollMilliseconds);
  stop(kWaitForever);
}

void TrackingThread::setDevice(std::unique_ptr<device::ADevice> device) {
  MutexHold hold(stateLock_);
  device_ = std::move(device);
  // A stop requested while the line opened found no device to abort.
  if (device_ != nullptr && stopRequested()) device_->abort(kStoppedOnRequest);
}

void TrackingThread::keepFirstPosition(const std::vector<thd::PositionChange>& changes, void* thread) {
  if (changes.empty()) return;
  auto* self = static_cast<TrackingThread*>(thread);
  MutexHold hold(self->positionLock_);
  self->position_ = changes.front().point;
  self->sequence_ = changes.front().sequence;
  ++self->positionsKept_;
}

void TrackingThread::keepError(const thd::TrackingHardwareAction&, std::u16string_view text, void* thread) {
  auto* self = static_cast<TrackingThread*>(thread);
  MutexHold hold(self->stateLock_);
  self->errorText_ = text;
}

void TrackingThread::run() {
  thd::ATrackingHardware* hardware = hardwareOf(*vehicle_);
  int outcome = kConnectionFailed;
  if (hardware != nullptr) {
    hardware->setErrorCallback(&TrackingThread::keepError, this);
    outcome = connect(*hardware);
    if (outcome == kTrackingStarted) outcome = runRounds(*hardware);
    hardware->setErrorCallback(nullptr, nullptr);
  }
  if (stopRequested()) outcome = kTrackingStarted;
  MutexHold hold(stateLock_);
  if (device_ != nullptr) device_->close();
  outcome_ = outcome;
}

int TrackingThread::connect(thd::ATrackingHardware& hardware) {
  setDevice(opener_(connection_, [this] { return stopRequested(); }));
  device::ADevice* device;
  {
    MutexHold hold(stateLock_);
    device = device_.get();
  }
  if (device == nullptr) return kServerUnreachable;
  if (!hardware.connect(*action_, *device, vehicle_, false, &connection_)) {
    if (!device->isOpen()) return kNoAnswer;
    MutexHold hold(stateLock_);
    return causeOfHardwareError(errorText_);
  }
  MutexHold hold(stateLock_);
  phase_ = RequestPhase::kWaiting;
  return kTrackingStarted;
}

int TrackingThread::runRounds(thd::ATrackingHardware& hardware) {
  hardware.setPositionsCallback(&TrackingThread::keepFirstPosition, this);
  const std::vector<vehicles::Vehicle*> listed = {vehicle_};
  // A locate ends with its one round; a track after a few rounds in a row
  // without a position, so that an old position is not shown as current.
  const uint32_t roundsWithoutLimit = std::min(rounds_, kRoundsWithoutPosition);
  uint32_t roundsWithout = 0;
  int outcome = kTrackingStarted;
  while (rounds_ > 0 && !stopRequested()) {
    const uint32_t keptBefore = positionsKept();
    {
      // The round's own error text tells why it brought no position.
      MutexHold hold(stateLock_);
      errorText_.clear();
    }
    const std::vector<bool> done = hardware.runAction(*action_, *device_, listed);
    if (stopRequested()) break;
    if (junkReceived()) {
      outcome = kUnreadableReply;
      break;
    }
    if (!device_->isOpen()) {
      outcome = kLineClosed;
      break;
    }
    if (positionsKept() != keptBefore) {
      roundsWithout = 0;
    } else {
      ++roundsWithout;
      const int cause = causeOfRoundWithoutPosition(!done.empty() && done.front());
      // A round that timed out means a silent line: waiting for the next
      // one would only wait again.
      if (cause == kNoAnswer || roundsWithout == roundsWithoutLimit) {
        outcome = cause;
        break;
      }
    }
    if (--rounds_ == 0 || waitBetweenRounds()) break;
  }
  hardware.setPositionsCallback(nullptr, nullptr);
  return outcome;
}

int TrackingThread::causeOfRoundWithoutPosition(bool succeeded) {
  MutexHold hold(stateLock_);
  // A round that ended well brought an answer without a position.
  return errorText_.empty() || succeeded ? kNoPosition : causeOfHardwareError(errorText_);
}

uint32_t TrackingThread::positionsKept() {
  MutexHold hold(positionLock_);
  return positionsKept_;
}

bool TrackingThread::junkReceived() {
  MutexHold hold(stateLock_);
  return causeOfHardwareError(errorText_) == kUnreadableReply;
}

bool TrackingThread::waitBetweenRounds() {
  for (int step = 0; step < kWaitSteps; ++step) {
    if (stopRequested()) return true;
    synchronization::sleep(kWaitStepMilliseconds);
  }
  return stopRequested();
}

}  // namespace tracking

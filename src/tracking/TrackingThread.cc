#include "tracking/TrackingThread.h"

#include <utility>

#include "gps/linux_win32/TcpIpDevice.h"
#include "tracking/TrackingHardwareAction.h"
#include "tracking/Vehicle.h"

namespace tracking {

using synchronization::MutexHold;

namespace {

// The actions take a device aborted with this reason as stopped on request.
constexpr int kStoppedOnRequest = 2;
constexpr int kWaitSteps = 10;
constexpr uint32_t kWaitStepMilliseconds = 500;
constexpr uint32_t kJoinPollMilliseconds = 5;

thd::ATrackingHardware* hardwareOf(vehicles::Vehicle& vehicle) {
  MutexHold hold(vehicle.lock());
  return vehicle.hardware();
}

}  // namespace

std::unique_ptr<device::ADevice> openServerConnection(const TrackingConnection& connection) {
  auto device = std::make_unique<device::TcpIpDevice>();
  if (connection.port > 0xFFFF || !device->open({connection.host, static_cast<uint16_t>(connection.port)})) {
    return nullptr;
  }
  return device;
}

TrackingThread::TrackingThread(vehicles::Vehicle* vehicle, thd::TrackingHardwareAction* action,
                               TrackingConnection connection, uint32_t rounds, const DeviceOpener& opener)
    : connection_(std::move(connection)), vehicle_(vehicle), action_(action), rounds_(rounds) {
  device_ = opener(connection_);
  int result = kConnected;
  if (device_ == nullptr) {
    result = kNotOpened;
  } else {
    thd::ATrackingHardware* hardware = hardwareOf(*vehicle_);
    if (hardware == nullptr || !hardware->connect(*action_, *device_, vehicle_, false, &connection_)) {
      device_->close();
      result = kRefused;
    }
  }
  MutexHold hold(resultLock_);
  result_ = result;
}

TrackingThread::~TrackingThread() {
  // The thread must not run the worker's code once the members go.
  finish();
}

int TrackingThread::result() {
  MutexHold hold(resultLock_);
  return result_;
}

GpsTrackPoint TrackingThread::lastPosition(uint32_t& sequence) {
  MutexHold hold(positionLock_);
  sequence = sequence_;
  return position_;
}

void TrackingThread::finish() {
  stop(0);
  if (device_ != nullptr) device_->abort(kStoppedOnRequest);
  // Thread::stop would look only every 250 ms.
  while (isActive()) synchronization::sleep(kJoinPollMilliseconds);
  stop(kWaitForever);
}

void TrackingThread::keepFirstPosition(const std::vector<thd::PositionChange>& changes, void* thread) {
  if (changes.empty()) return;
  auto* self = static_cast<TrackingThread*>(thread);
  MutexHold hold(self->positionLock_);
  self->position_ = changes.front().point;
  self->sequence_ = changes.front().sequence;
}

void TrackingThread::run() {
  thd::ATrackingHardware* hardware = hardwareOf(*vehicle_);
  if (hardware != nullptr) {
    hardware->setPositionsCallback(&TrackingThread::keepFirstPosition, this);
    const std::vector<vehicles::Vehicle*> listed = {vehicle_};
    while (rounds_ > 0 && !stopRequested()) {
      hardware->runAction(*action_, *device_, listed);
      if (--rounds_ == 0 || waitBetweenRounds()) break;
    }
    hardware->setPositionsCallback(nullptr, nullptr);
  }
  device_->close();
}

bool TrackingThread::waitBetweenRounds() {
  for (int step = 0; step < kWaitSteps; ++step) {
    if (stopRequested()) return true;
    synchronization::sleep(kWaitStepMilliseconds);
  }
  return stopRequested();
}

}  // namespace tracking

// The worker that locates one vehicle through the tracking server: its
// constructor connects on the calling (GUI) thread; run repeats the locate
// action for the rounds asked, 5 s apart, and keeps the first position of
// each round the hardware hands over for the GUI thread's tick.
//
// A stop request is seen between rounds and during the wait between them
// (every 500 ms); the owner ends a round that waits for the server by
// aborting the device with reason 2 (requestStop), which the actions take
// as an ordinary end.
#ifndef AMBREL_TRACKING_TRACKING_THREAD_H_
#define AMBREL_TRACKING_TRACKING_THREAD_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/synchronization/mutex.h"
#include "foundation/synchronization/thread.h"
#include "gps/linux_win32/Device.h"
#include "tracking/ATrackingHardware.h"
#include "tracking/TrackingConnection.h"
#include "tracking_core/GpsTrackPoint.h"

namespace thd {
class TrackingHardwareAction;
}
namespace vehicles {
class Vehicle;
}

namespace tracking {

// An open device to the server of `connection`; null when it cannot be
// opened.
using DeviceOpener = std::function<std::unique_ptr<device::ADevice>(const TrackingConnection& connection)>;

// A TCP connection to the connection's host and port.
std::unique_ptr<device::ADevice> openServerConnection(const TrackingConnection& connection);

class TrackingThread : public synchronization::Thread {
 public:
  // The connection result.
  enum Result : int { kConnected = 0, kNotOpened = 1, kRefused = 2 };

  // Opens the device and runs the hardware's connection sequence for
  // `vehicle` (a use the caller holds while the thread lives). `action` is
  // the caller's and outlives the thread.
  TrackingThread(vehicles::Vehicle* vehicle, thd::TrackingHardwareAction* action, TrackingConnection connection,
                 uint32_t rounds, const DeviceOpener& opener);
  ~TrackingThread() override;

  int result();
  // The last position kept and its sequence number.
  GpsTrackPoint lastPosition(uint32_t& sequence);

  // Asks the thread to stop and aborts its device with reason 2, so a wait
  // for the server ends at its next look at the device; then waits for the
  // thread, looking every 5 ms, and joins it.
  void finish();

 protected:
  void run() override;

 private:
  static void keepFirstPosition(const std::vector<thd::PositionChange>& changes, void* thread);
  // Up to 10 x 500 ms; true when a stop was requested.
  bool waitBetweenRounds();
  bool stopRequested() { return state() == kStopRequested; }

  TrackingConnection connection_;
  std::unique_ptr<device::ADevice> device_;
  vehicles::Vehicle* vehicle_;
  thd::TrackingHardwareAction* action_;
  uint32_t rounds_;
  synchronization::Mutex positionLock_;
  GpsTrackPoint position_;
  uint32_t sequence_ = 0;
  synchronization::Mutex resultLock_;
  int result_ = kConnected;
};

}  // namespace tracking

#endif  // AMBREL_TRACKING_TRACKING_THREAD_H_

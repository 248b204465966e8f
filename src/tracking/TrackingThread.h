// The worker that locates one vehicle through the tracking server. Its run
// opens the line and runs the hardware's connection sequence, then repeats
// the locate action for the rounds asked, 5 s apart, and keeps the first
// position of each round the hardware hands over for the GUI thread's tick.
// Nothing of it runs on the GUI thread, which only reads its phase and
// outcome.
//
// A silent line ends the run: a round whose acknowledgement (15 s) or reply
// (30 s) does not come ends it with kNoAnswer, and three rounds in a row
// answered without a position end a track with the round's cause.
//
// A stop request ends the connect and every wait for the server within a
// poll step: it is seen between rounds and during the wait between them
// (every 500 ms), the opening of the line gives up at its next poll
// (100 ms), and a wait for the server ends when finish aborts the device
// with reason 2, which the actions take as an ordinary end.
#ifndef AMBREL_TRACKING_TRACKING_THREAD_H_
#define AMBREL_TRACKING_TRACKING_THREAD_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/synchronization/mutex.h"
#include "foundation/synchronization/thread.h"
#include "gps/linux_win32/Device.h"
#include "tracking/ATracking.h"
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
// opened or `giveUp` answered true while opening.
using DeviceOpener = std::function<std::unique_ptr<device::ADevice>(const TrackingConnection& connection,
                                                                     const std::function<bool()>& giveUp)>;

// A TCP connection to the connection's host and port, given up after 15 s.
std::unique_ptr<device::ADevice> openServerConnection(const TrackingConnection& connection,
                                                      const std::function<bool()>& giveUp);

// The TrackingResult a hardware error text stands for.
int causeOfHardwareError(std::u16string_view text);

class TrackingThread : public synchronization::Thread {
 public:
  // `vehicle` is a use the caller holds while the thread lives; `action` is
  // the caller's and outlives the thread. Nothing runs before start.
  TrackingThread(vehicles::Vehicle* vehicle, thd::TrackingHardwareAction* action, TrackingConnection connection,
                 uint32_t rounds, DeviceOpener opener);
  ~TrackingThread() override;

  // kConnecting until the connection sequence succeeded, then kWaiting.
  RequestPhase phase();
  // Once the thread has ended: kTrackingStarted for an ordinary end (the
  // rounds done, or stopped on request), else the TrackingResult of the
  // failure; `text` the hardware's last error text (may be empty).
  int outcome(std::u16string& text);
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
  static void keepError(const thd::TrackingHardwareAction& action, std::u16string_view text, void* thread);
  // Opens the line and connects; the outcome on failure, else 0.
  int connect(thd::ATrackingHardware& hardware);
  // The rounds; the outcome.
  int runRounds(thd::ATrackingHardware& hardware);
  // Why a round that kept no position ended: kNoAnswer for a time-out,
  // kNoPosition for an answer without one.
  int causeOfRoundWithoutPosition(bool succeeded);
  uint32_t positionsKept();
  // True when the hardware reported junk on the line: the request ends,
  // as the conversation can no longer be followed.
  bool junkReceived();
  // Up to 10 x 500 ms; true when a stop was requested.
  bool waitBetweenRounds();
  bool stopRequested() { return state() == kStopRequested; }
  void setDevice(std::unique_ptr<device::ADevice> device);

  TrackingConnection connection_;
  DeviceOpener opener_;
  vehicles::Vehicle* vehicle_;
  thd::TrackingHardwareAction* action_;
  uint32_t rounds_;
  synchronization::Mutex positionLock_;
  GpsTrackPoint position_;
  uint32_t sequence_ = 0;
  // Positions kept in the whole run: a round that adds none brought none.
  uint32_t positionsKept_ = 0;
  // Guards the device pointer (set by the thread, aborted by finish), the
  // phase, the outcome and the error text.
  synchronization::Mutex stateLock_;
  std::unique_ptr<device::ADevice> device_;
  RequestPhase phase_ = RequestPhase::kConnecting;
  int outcome_ = kTrackingStarted;
  std::u16string errorText_;
};

}  // namespace tracking

#endif  // AMBREL_TRACKING_TRACKING_THREAD_H_

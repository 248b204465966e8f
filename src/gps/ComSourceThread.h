// The reader thread of a serial source: opens the port, decodes what it
// brought every 250 ms, hands fixes to the GPS poster and records to the
// tuner. A port that fails while read (a receiver unplugged) is opened
// again every 3 s until it opens, with one warning when it is lost and one
// when it is back. It owns everything it reads with; only it touches them between
// init and cleanup.
#ifndef AMBREL_GPS_COM_SOURCE_THREAD_H_
#define AMBREL_GPS_COM_SOURCE_THREAD_H_

#include <cstdint>
#include <memory>

#include "foundation/synchronization/thread.h"
#include "gps/linux_win32/COMDevice.h"

struct SourceSettings;
class GpsPoster;

namespace protocol {
class Protocols;
class ProtocolsDecoder;
class NmeaDecoder;
class GSatDecoder;
}  // namespace protocol

namespace gpstmc {

class ATuner;

// The most fills of one reader pass: 64 KB, over ten times what a 10 Hz
// receiver sends in a pass.
constexpr int kMaxFillsPerPass = 64;

// One reader pass: decodes what the device brings (waiting at most its
// first-byte timeout), then what is ready without waiting, until nothing
// more is or kMaxFillsPerPass fills were made, so a fast receiver never
// falls behind. The pass's fixes go merged to `poster` as one; every
// record of `tmcDecoder` goes to `tuner`, which gets one record of kind 2
// when the pass brought none. Null parts are not used.
void readerPass(protocol::ProtocolsDecoder& decoders, GpsPoster* poster, protocol::GSatDecoder* tmcDecoder,
                ATuner* tuner);

class ComSourceThread : public synchronization::Thread {
 public:
  static constexpr uint32_t kPassInterval = 250;  // ms between passes
  static constexpr int kReadTimeout = 100;        // ms for a read's first byte
  static constexpr uint32_t kReopenInterval = 3000;  // ms between tries to reopen a lost port

  // `settings` (the source's, with its window) must outlive the thread.
  explicit ComSourceThread(const SourceSettings* settings);
  ~ComSourceThread() override;

 protected:
  // Opens the port (posting cannot-connect when it fails) and makes the
  // decoders, the poster and the tuner; false when a wanted part is missing.
  bool init() override;
  void run() override;
  // Deletes the poster, the tuner (which may still write to the receiver),
  // the decoder set, the decoders and the device, in that order.
  void cleanup() override;

 private:
  // The port is closed: tries to open it again when kReopenInterval has
  // passed since it was lost or last tried; true when it is open.
  bool reopen();

  std::unique_ptr<device::COMDevice> device_;
  std::unique_ptr<protocol::Protocols> decoderSet_;
  std::unique_ptr<protocol::NmeaDecoder> nmeaDecoder_;
  // A GSat or Open TMC decoder.
  std::unique_ptr<protocol::GSatDecoder> tmcDecoder_;
  std::unique_ptr<ATuner> tuner_;
  std::unique_ptr<GpsPoster> poster_;
  const SourceSettings* settings_;
  device::SerialSettings serial_;
  bool lost_ = false;
  uint32_t lastTry_ = 0;
};

}  // namespace gpstmc

#endif  // AMBREL_GPS_COM_SOURCE_THREAD_H_

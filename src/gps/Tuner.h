// The tuners behind a serial source's TMC decoder. The reader thread gives
// a tuner every decoded record; the tuner decides which RDS groups to pass
// on, logs each passed group to the TMC group log when one is configured and
// posts it to the source window. Tuners run on the reader thread.
#ifndef AMBREL_GPS_TUNER_H_
#define AMBREL_GPS_TUNER_H_

#include <memory>
#include <string>

#include "gps/RdsGroup.h"
#include "gps/TunerRecord.h"
#include "platform/window.h"

namespace protocol {
class ProtocolsDecoder;
}

namespace gpstmc {

class TmcGroupLogWriter;

class ATuner {
 public:
  // With a non-empty `logPath` the group log is created there (a failure is
  // logged as a warning and the tuner goes on without a log).
  ATuner(platform::WindowHandle window, const std::u16string& logPath);
  virtual ~ATuner();
  ATuner(const ATuner&) = delete;
  ATuner& operator=(const ATuner&) = delete;

  virtual void onDecoded(const TunerRecord* record) = 0;
  // Logs the group when a log is open, then posts it when a window is set.
  virtual void emitGroup(const RdsGroup* group);

 private:
  platform::WindowHandle window_;
  std::unique_ptr<TmcGroupLogWriter> log_;
};

// Open TMC receivers: every group is passed on, without detection.
class OpenTmcTuner : public ATuner {
 public:
  // The decoder set and the frequency are not used: the receiver takes no
  // commands.
  OpenTmcTuner(protocol::ProtocolsDecoder* decoderSet, platform::WindowHandle window, int frequency,
               const std::u16string& logPath);
  void onDecoded(const TunerRecord* record) override;
};

}  // namespace gpstmc

#endif  // AMBREL_GPS_TUNER_H_

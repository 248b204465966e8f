// The tuners of serial GSat receivers. They steer the receiver with ASCII
// commands: tune to the configured frequency, switch RDS output, and step to
// the next station when the current one carries no TMC or sends no data for
// more than 10 s. Groups are passed on only once the TMC detector has
// accepted the station.
#ifndef AMBREL_GPS_GSAT_TUNER_H_
#define AMBREL_GPS_GSAT_TUNER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "gps/Tuner.h"

namespace rdstmc {
class TmcDetector;
}

namespace gpstmc {

class GsatTuner : public ATuner {
 public:
  static constexpr int kLowestFrequency = 87500;   // kHz
  static constexpr int kHighestFrequency = 105000;  // kHz
  static constexpr uint32_t kDataTimeout = 10000;  // ms

  // Tunes to `frequency` (kHz; 0: stays where it is; outside the band:
  // the band's lowest) and switches RDS output off and on. These first
  // commands go to the receiver directly, unwrapped.
  GsatTuner(protocol::ProtocolsDecoder* decoderSet, platform::WindowHandle window, int frequency,
            const std::u16string& logPath);
  // Switches RDS output off (directly, unwrapped).
  ~GsatTuner() override;

  void onDecoded(const TunerRecord* record) override;
  // Writes a command to the receiver; true when all of it was written.
  virtual bool sendCommand(std::string_view text);

 protected:
  // Writes `text` through the decoder set without a time limit.
  bool writeDirect(std::string_view text);

  std::string command_;

 private:
  void dataTimeout();
  void stepUp();

  protocol::ProtocolsDecoder* decoderSet_;
  std::unique_ptr<rdstmc::TmcDetector> detector_;
  uint32_t lastDataTick_ = 0;
  bool found_ = false;
};

// The "btt100" kind: later commands travel wrapped in "$PSRF153,".
class BttGsatTuner : public GsatTuner {
 public:
  using GsatTuner::GsatTuner;
  bool sendCommand(std::string_view text) override;
};

}  // namespace gpstmc

#endif  // AMBREL_GPS_GSAT_TUNER_H_

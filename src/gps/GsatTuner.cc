/*
 * Steers the receiver with text commands and reacts to the records decoded from it. In onDecoded,
 * found_ says whether the station was accepted and lastDataTick_ times the silence. A step up
 * turns RDS off, and the next frequency record turns it on again.
 */
#include "gps/GsatTuner.h"

#include <cstdio>

#include "foundation/logger.h"
#include "gps/ProtocolsDecoder.h"
#include "gps/TmcDetector.h"
#include "gps/linux_win32/Device.h"
#include "platform/clock.h"

namespace gpstmc {

GsatTuner::GsatTuner(protocol::ProtocolsDecoder* decoderSet, platform::WindowHandle window,
                     int frequency, const std::u16string& logPath)
    : ATuner(window, logPath),
      decoderSet_(decoderSet),
      detector_(std::make_unique<rdstmc::TmcDetector>()) {
  if (frequency != 0) {
    if (frequency < kLowestFrequency || frequency > kHighestFrequency) frequency = kLowestFrequency;
    char tune[32];
    std::snprintf(tune, sizeof tune, "frq %u\r\n", static_cast<unsigned>(frequency));
    writeDirect(tune);
  }
  // A virtual sendCommand called during construction would run GsatTuner's version, not the
  // override.
  writeDirect("rds0\r\n");
  writeDirect("rds2\r\n");
}

GsatTuner::~GsatTuner() { writeDirect("rds0\r\n"); }

bool GsatTuner::writeDirect(std::string_view text) {
  return decoderSet_ != nullptr &&
         decoderSet_->write(text.data(), static_cast<uint32_t>(text.size()), device::kNoTimeLimit);
}

bool GsatTuner::sendCommand(std::string_view text) {
  command_ = text;
  return writeDirect(command_);
}

void GsatTuner::onDecoded(const TunerRecord* record) {
  uint32_t now = platform::tickCount();
  switch (record->kind) {
    case TunerRecord::kFrequency:
      logDump(Logger::instance(), u"TMC: New Frequency: %.2f MHz", record->frequency);
      sendCommand("rds2\r\n");
      break;
    case TunerRecord::kNothing:
      // Zero means no clock is running, so the first empty record only starts it. The unsigned
      // difference survives a wrap of the tick count: 0xFFFFFFF0 to 5 gives 21 ms.
      if (lastDataTick_ == 0) {
        lastDataTick_ = now;
      } else if (now - lastDataTick_ > kDataTimeout) {
        dataTimeout();
        lastDataTick_ = 0;
      }
      break;
    case TunerRecord::kGroup:
      if (found_) {
        emitGroup(&record->group);
      } else {
        int verdict = detector_->check(record->group);
        // The accepting group itself is not emitted; passing on begins with the next one.
        if (verdict == rdstmc::ATmcDetector::kTmc) found_ = true;
        if (verdict == rdstmc::ATmcDetector::kNoTmc) stepUp();
      }
      lastDataTick_ = now;
      break;
    default:
      break;
  }
}

void GsatTuner::dataTimeout() {
  logDump(Logger::instance(), u"TMC: Data timeout");
  // The next station must pass the detector before its groups go out.
  found_ = false;
  stepUp();
}

void GsatTuner::stepUp() {
  logDump(Logger::instance(), u"TMC: Tuning: Step up");
  sendCommand("rds0\r\n");
  sendCommand(">|\r\n");
}

// "rds0" travels as "$PSRF153,rds0", its line end kept.
bool BttGsatTuner::sendCommand(std::string_view text) {
  command_ = "$PSRF153,";
  command_ += text;
  return writeDirect(command_);
}

}  // namespace gpstmc

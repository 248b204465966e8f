// The line decoder of Open TMC receivers: "$PLTTM" lines with six decimal
// numbers that make blocks B, C and D of one RDS group (no block A).
#ifndef AMBREL_GPS_OPEN_TMC_DECODER_H_
#define AMBREL_GPS_OPEN_TMC_DECODER_H_

#include "gps/GSatDecoder.h"

namespace protocol {

class OpenTmcDecoder : public GSatDecoder {
 public:
  // The programme identification the receiver leaves out.
  static constexpr uint16_t kBlockA = 0x2000;

  OpenTmcDecoder() : GSatDecoder('$') {}

  std::string protocolName() const override { return "OPENTMC"; }
  bool parseLine(std::string_view line, TunerRecord& record) override;
};

}  // namespace protocol

#endif  // AMBREL_GPS_OPEN_TMC_DECODER_H_

// The line decoder of serial GSat TMC receivers: lines from '%' to CR LF,
// "%BLK" lines with one RDS group and "%PL" lines with the tuned frequency.
// The Open TMC decoder reads its "$PLTTM" lines through the same framing.
#ifndef AMBREL_GPS_GSAT_DECODER_H_
#define AMBREL_GPS_GSAT_DECODER_H_

#include <string_view>
#include <vector>

#include "gps/Decoder.h"
#include "gps/TunerRecord.h"

namespace protocol {

using TunerRecordList = std::vector<TunerRecord>;

class GSatDecoder : public ADecoder {
 public:
  GSatDecoder() : GSatDecoder('%') {}

  std::string protocolName() const override { return "GSAT"; }
  // Answers the address of the list of records of this call, or null when
  // the list is empty.
  const void* decode(const unsigned char* buffer, uint32_t length, RangeList& ranges,
                     uint32_t& doneOffset) override;

  // Fills `record` from one complete line (start character to LF); false
  // when the line is not one of the protocol's.
  virtual bool parseLine(std::string_view line, TunerRecord& record);
  // The next complete line from `offset`: the line and its range, with the
  // offset moved past its LF. Without one, false, with the offset at the
  // start character of an unfinished line, else at the length.
  virtual bool nextLine(const unsigned char* buffer, uint32_t length, ConsumedRange& range,
                        uint32_t& offset);

 protected:
  explicit GSatDecoder(char startCharacter) : startCharacter_(startCharacter) {}

 private:
  char startCharacter_;
  TunerRecordList result_;
};

}  // namespace protocol

#endif  // AMBREL_GPS_GSAT_DECODER_H_

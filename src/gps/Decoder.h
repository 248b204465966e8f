// A line decoder: reads complete lines of one protocol from the start of a
// receive buffer and reports which bytes it used.
#ifndef AMBREL_GPS_DECODER_H_
#define AMBREL_GPS_DECODER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// Bytes of the receive buffer a decoder used, both offsets inclusive.
struct ConsumedRange {
  uint32_t first;
  uint32_t last;

  friend bool operator==(const ConsumedRange&, const ConsumedRange&) = default;
};

using RangeList = std::vector<ConsumedRange>;

class ADecoder {
 public:
  virtual ~ADecoder() = default;
  // "NMEA", "GSAT", "OPENTMC": the key of the decoder in a decoder set.
  virtual std::string protocolName() const = 0;
  // Decodes from the start of `buffer`: appends the ranges of the lines it
  // used, sets `doneOffset` to where an unfinished line begins (the length
  // when none does) and answers its result, or null when it decoded
  // nothing. The result stays valid until the next call.
  virtual const void* decode(const unsigned char* buffer, uint32_t length, RangeList& ranges,
                             uint32_t& doneOffset) = 0;
};

}  // namespace protocol

#endif  // AMBREL_GPS_DECODER_H_

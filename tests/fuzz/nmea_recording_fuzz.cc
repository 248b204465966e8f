// A journey's NMEA sentences replayed through the decoder and recorded by
// the NMEA writer, fix by fix: every sentence the writer writes must be read
// back by the decoder, to a fix that is written the same again (so a
// recorded journey replays as it was recorded).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_files.h"
#include "gps/NmeaDecoder.h"
#include "gps/NmeaWriter.h"
#include "gps_core/GpsFixRecord.h"

namespace {

// Every sentence of `text` merged into one fix; null when none is read.
const GpsFixRecord* decodeAll(protocol::NmeaDecoder& decoder, const std::string& text) {
  protocol::RangeList ranges;
  std::uint32_t done = 0;
  return static_cast<const GpsFixRecord*>(decoder.decode(reinterpret_cast<const unsigned char*>(text.data()),
                                                         static_cast<std::uint32_t>(text.size()), ranges, done));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  protocol::NmeaDecoder replay(true);
  protocol::NmeaDecoder check(true);
  const auto length = static_cast<std::uint32_t>(size);
  std::uint32_t at = 0;
  // One pass per line, as the replay hands the fixes on.
  replay.setAllSentences(false);
  while (at < length) {
    protocol::RangeList ranges;
    std::uint32_t done = 0;
    const auto* fix = static_cast<const GpsFixRecord*>(replay.decode(data + at, length - at, ranges, done));
    if (fix != nullptr) {
      const std::string written = NmeaWriter::buildSentences(*fix);
      if (!written.empty()) {
        const GpsFixRecord* back = decodeAll(check, written);
        if (back == nullptr) fuzzfiles::fail("a recorded fix does not read back");
        if (NmeaWriter::buildSentences(*back) != written) fuzzfiles::fail("a recorded fix reads back as another");
      }
    }
    if (done == 0 || done > length - at) break;
    at += done;
  }
  return 0;
}

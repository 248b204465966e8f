// Bytes from a GPS or TMC receiver through each line decoder (NMEA checking
// checksums, NMEA taking every sentence unchecked, both tuner protocols), as a receive buffer is read:
// every pass starts where the previous one left the first unfinished line.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "gps/GSatDecoder.h"
#include "gps/NmeaDecoder.h"
#include "gps/OpenTmcDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::unique_ptr<protocol::ADecoder>> decoders;
  decoders.push_back(std::make_unique<protocol::NmeaDecoder>(true));
  auto everySentence = std::make_unique<protocol::NmeaDecoder>(false);
  everySentence->setAllSentences(true);
  decoders.push_back(std::move(everySentence));
  decoders.push_back(std::make_unique<protocol::GSatDecoder>());
  decoders.push_back(std::make_unique<protocol::OpenTmcDecoder>());
  const auto length = static_cast<std::uint32_t>(size);
  for (const auto& decoder : decoders) {
    std::uint32_t at = 0;
    while (at < length) {
      protocol::RangeList ranges;
      std::uint32_t done = 0;
      decoder->decode(data + at, length - at, ranges, done);
      if (done == 0 || done > length - at) break;
      at += done;
    }
  }
  return 0;
}

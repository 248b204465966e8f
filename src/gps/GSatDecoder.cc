/*
 * Walks the receive buffer from its start: nextLine cuts out one framed line at a time and
 * parseLine tries it as a group line, then as a frequency line. A framed line that neither parser
 * accepts is stepped over and leaves no range. nextLine and parseLine are virtual, so a derived
 * decoder can change them and keep the loop in decode.
 */
#include "gps/GSatDecoder.h"

namespace protocol {
namespace {

constexpr size_t kGroupLineLength = 16;
constexpr size_t kFrequencyLineMinimum = 9;

// High byte first: 0x12 0x34 gives 0x1234. The casts keep bytes above 0x7F from being
// sign-extended.
uint16_t block(std::string_view line, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(line[at]) << 8 |
                               static_cast<unsigned char>(line[at + 1]));
}

// A digit as the receiver writes them: digits and upper-case letters.
uint32_t digitValue(char c) {
  unsigned char code = static_cast<unsigned char>(c);
  // '7' (55) gives 7 and 'A' (65) gives 10.
  return code <= 64 ? code - 48u : code - 55u;
}

bool parseGroupLine(std::string_view line, TunerRecord& record) {
  if (line.size() != kGroupLineLength || line.substr(0, 4) != "%BLK" || line[13] != '#' ||
      line[14] != '\r' || line[15] != '\n') {
    return false;
  }
  unsigned char status = static_cast<unsigned char>(line[12]);
  // The status byte holds four 2-bit fields, and a 3 in one of them rejects the line: 0x0C has it
  // in the second.
  for (int shift = 0; shift < 8; shift += 2) {
    if (((status >> shift) & 3) == 3) return false;
  }
  // The first block on the line, at offset 4, goes into the last field of RdsGroup.
  record.group = RdsGroup{block(line, 6), block(line, 8), block(line, 10), block(line, 4)};
  record.kind = TunerRecord::kGroup;
  return true;
}

bool parseFrequencyLine(std::string_view line, TunerRecord& record) {
  if (line.size() < kFrequencyLineMinimum || line.substr(0, 3) != "%PL") return false;
  uint32_t value = 0;
  // Six hex digits, high byte first: "%PL0186A0" gives 100000, stored as 100.0.
  for (size_t i = 3; i < 9; i += 2) {
    value = value << 8 | ((digitValue(line[i]) * 16 + digitValue(line[i + 1])) & 0xFF);
  }
  record.frequency = value / 1000.0;
  record.kind = TunerRecord::kFrequency;
  return true;
}

}  // namespace

bool GSatDecoder::nextLine(const unsigned char* buffer, uint32_t length, ConsumedRange& range,
                           uint32_t& offset) {
  uint32_t start = offset;
  while (start < length && buffer[start] != static_cast<unsigned char>(startCharacter_)) ++start;
  if (start >= length) {
    offset = length;
    return false;
  }
  uint32_t cr = start + 1;
  while (cr + 1 < length && !(buffer[cr] == '\r' && buffer[cr + 1] == '\n')) ++cr;
  // A CR in the last byte counts as unfinished, since its LF is still to come.
  if (cr + 1 >= length) {
    offset = start;
    return false;
  }
  range = {start, cr + 1};
  offset = cr + 2;
  return true;
}

bool GSatDecoder::parseLine(std::string_view line, TunerRecord& record) {
  return parseGroupLine(line, record) || parseFrequencyLine(line, record);
}

const void* GSatDecoder::decode(const unsigned char* buffer, uint32_t length, RangeList& ranges,
                                uint32_t& doneOffset) {
  result_.clear();
  uint32_t offset = 0;
  ConsumedRange range{};
  while (offset < length && nextLine(buffer, length, range, offset)) {
    // The view points into the caller's buffer; the + 1 is there because range.last is inclusive.
    std::string_view line(reinterpret_cast<const char*>(buffer) + range.first, range.last - range.first + 1);
    TunerRecord record;
    if (parseLine(line, record)) {
      ranges.push_back(range);
      result_.push_back(record);
    }
  }
  doneOffset = offset;
  return result_.empty() ? nullptr : &result_;
}

}  // namespace protocol

/*
 * Turns one "$PLTTM" text line into an RDS group record by cutting out its comma-separated numbers
 * and putting two of them into each 16-bit block.
 */
#include "gps/OpenTmcDecoder.h"

#include <vector>

#include "foundation/number_text.h"

namespace protocol {
namespace {

// "$PLTTM," and the checksum with CR LF ("*hh\r\n") around the numbers.
constexpr size_t kNumbersStart = 7;
constexpr size_t kTailLength = 5;
// The sum of the start and the tail, so the length computed for the numbers can't wrap below zero.
constexpr size_t kShortestLine = 12;

}  // namespace

bool OpenTmcDecoder::parseLine(std::string_view line, TunerRecord& record) {
  if (line.size() < kShortestLine || line.substr(0, 6) != "$PLTTM") return false;
  std::string_view numbers = line.substr(kNumbersStart, line.size() - kNumbersStart - kTailLength);
  std::vector<uint32_t> values;
  size_t pos = 0;
  while (pos <= numbers.size()) {
    size_t comma = numbers.find(',', pos);
    if (comma == std::string_view::npos) comma = numbers.size();
    // Empty fields are skipped, not counted as zero, and only the low byte is kept: 258 becomes 2.
    if (comma > pos) values.push_back(nolt::parseUIntNarrow(numbers.substr(pos, comma - pos)) & 0xFF);
    pos = comma + 1;
  }
  if (values.size() != 6) return false;
  record.group.b = static_cast<uint16_t>(values[0] << 12 | values[1]);
  // For example, 18 and 52 give 18 * 256 + 52 = 4660, or 0x1234.
  record.group.c = static_cast<uint16_t>(values[2] << 8 | values[3]);
  record.group.d = static_cast<uint16_t>(values[4] << 8 | values[5]);
  record.group.a = kBlockA;
  record.kind = TunerRecord::kGroup;
  return true;
}

}  // namespace protocol

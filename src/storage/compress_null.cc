#include <bit>
#include <cstring>

#include "storage/compress.h"
#include "storage/little_endian.h"

namespace tie_engine {
namespace {

static_assert(std::endian::native == std::endian::little, "decodeInto copies stored units as they lie");

// The next multiple of 32 at or after `position`.
std::uint32_t wholeWord(std::uint32_t position) { return (position + 31u) & ~31u; }

}  // namespace

ACompress::~ACompress() = default;

void CompressNull::init(const std::u16string&, bool) {}

void CompressNull::encode(CodeBuffer& buffer, std::u16string_view text, std::uint32_t& position) {
  position = wholeWord(position);
  buffer.resize(position / 8, 0);
  auto appendUnit = [&](char16_t unit) {
    buffer.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    buffer.push_back(static_cast<std::uint8_t>(unit >> 8));
    position += 16;
  };
  for (char16_t unit : text) appendUnit(unit);
  appendUnit(0);
  while (position % 32 != 0) {
    buffer.push_back(0);
    position += 8;
  }
}

void CompressNull::decodeInto(const CodeBuffer& buffer, std::uint32_t& position, std::u16string& text) {
  const std::uint32_t start = wholeWord(position);
  // The whole units the buffer holds from the start; the string ends at the
  // first 0 unit among them, or with them.
  const std::size_t available = start / 8 < buffer.size() ? (buffer.size() - start / 8) / 2 : 0;
  const std::uint8_t* units = available != 0 ? buffer.data() + start / 8 : nullptr;
  std::size_t count = 0;
  // Four units at a time while four remain, up to the four that hold the
  // first 0 unit (the test answers non-zero exactly when one of the four is
  // 0), then unit by unit.
  constexpr std::uint64_t kLow = 0x0001000100010001u;
  constexpr std::uint64_t kHigh = 0x8000800080008000u;
  for (std::uint64_t four; count + 4 <= available; count += 4) {
    std::memcpy(&four, units + 2 * count, sizeof four);
    if (((four - kLow) & ~four & kHigh) != 0) break;
  }
  while (count < available && le::load16(units + 2 * count) != 0) ++count;
  text.resize(count);
  // Little-endian units, as the host holds them: one copy.
  if (count != 0) std::memcpy(text.data(), units, 2 * count);
  // Past the units read, the 0 unit included.
  const std::size_t read = count < available ? count + 1 : count;
  position = wholeWord(start + static_cast<std::uint32_t>(16 * read));
}

}  // namespace tie_engine

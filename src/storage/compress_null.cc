#include <cstring>

#include "storage/compress.h"

namespace tie_engine {
namespace {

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
  position = wholeWord(position);
  text.clear();
  std::size_t at = position / 8;
  while (at + 2 <= buffer.size()) {
    char16_t unit = static_cast<char16_t>(buffer[at] | (buffer[at + 1] << 8));
    at += 2;
    position += 16;
    if (unit == 0) break;
    text.push_back(unit);
  }
  position = wholeWord(position);
}

}  // namespace tie_engine

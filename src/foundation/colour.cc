/*
 * Does the arithmetic on packed colour words that the header does not inline. Most operations take
 * the word apart at the shifts 0, 8 and 16, change each channel and mask it back to eight bits so
 * that nothing spills into a neighbour. The flags in the top byte are carried separately from the
 * channels.
 */
#include "foundation/colour.h"

#include <cstddef>

namespace nolt {
namespace {

constexpr uint32_t kFlagMask = 0xFF000000;
constexpr int kChannelShifts[] = {0, 8, 16};

uint32_t channel(uint32_t word, int shift) { return (word >> shift) & 0xFF; }

int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return 0;
}

}  // namespace

Colour Colour::fromRgb(int red, int green, int blue) {
  // The masks wrap out-of-range values: 256 becomes 0 and -1 becomes 255.
  return Colour((static_cast<uint32_t>(red) & 0xFF) << 16 |
                (static_cast<uint32_t>(green) & 0xFF) << 8 | (static_cast<uint32_t>(blue) & 0xFF));
}

Colour Colour::parseHex(std::u16string_view text, Colour fallback) {
  if (text.size() != 6) return fallback;
  uint32_t rgb = 0;
  for (char16_t c : text) rgb = rgb << 4 | static_cast<uint32_t>(hexDigit(c));
  return Colour(rgb);
}

std::u16string Colour::toHexText() const {
  // As "%06X" of the red, green and blue bytes, without a formatter's run:
  // the route's highlight writes colours as model parameters many times.
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string text(6, u'0');
  // Digit 0 comes from bits 20-23 and digit 5 from bits 0-3, so the flags are never reached.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = kDigits[(word_ >> (20 - 4 * i)) & 0xF];
  return text;
}

void Colour::setFadeFlag(bool on) {
  if (on) {
    word_ |= kFadeAllowedFlag;
  } else {
    word_ &= ~kFadeAllowedFlag;
  }
}

uint16_t Colour::toRgb555() const {
  return static_cast<uint16_t>((red() >> 3) << 10 | (green() >> 3) << 5 | blue() >> 3);
}

Colour Colour::scaled(uint32_t alpha) const {
  uint32_t result = word_ & kFlagMask;
  for (int shift : kChannelShifts) {
    result |= ((channel(word_, shift) * alpha / 255) & 0xFF) << shift;
  }
  return Colour(result);
}

Colour Colour::add(Colour other) const {
  // Adding 0x000001 to 0x0000FF gives 0x000100: blue's carry moves into green.
  uint32_t sum = (word_ & 0xFFFFFF) + (other.word_ & 0xFFFFFF);
  return Colour(((word_ | other.word_) & kFlagMask) | (sum & 0xFFFFFF));
}

void Colour::toggleFade() {
  bool faded = (word_ & kFadedFlag) != 0;
  uint32_t result = faded ? (word_ & kFlagMask & ~kFadedFlag) : (word_ & kFlagMask) | kFadedFlag;
  for (int shift : kChannelShifts) {
    uint32_t c = channel(word_, shift);
    // A channel of 100 fades to 178 and returns to 100, but 101 also fades to 178 and so comes
    // back as 100.
    uint32_t changed = faded ? 2 * c - 256 : c / 2 + 128;
    result |= (changed & 0xFF) << shift;
  }
  word_ = result;
}

}  // namespace nolt

// The 32-bit colour word of the renderer, the styles and the screens:
// blue in bits 0-7, green in 8-15, red in 16-23, flags in the top byte
// (0x80000000 transparent, 0x40000000 fade allowed, 0x20000000 faded).
// Documents write a colour as six upper-case hexadecimal digits "RRGGBB".
#ifndef AMBREL_FOUNDATION_COLOUR_H_
#define AMBREL_FOUNDATION_COLOUR_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace nolt {

class Colour {
 public:
  static constexpr uint32_t kTransparentFlag = 0x80000000;
  static constexpr uint32_t kFadeAllowedFlag = 0x40000000;
  static constexpr uint32_t kFadedFlag = 0x20000000;
  // The transparent flag on black.
  static constexpr uint32_t kTransparentKey = kTransparentFlag;

  // The transparent colour key.
  constexpr Colour() = default;
  Colour(const Colour&) = default;
  Colour& operator=(const Colour&) = default;

  static Colour transparent() { return Colour(); }
  // A whole word, flags included.
  static Colour fromRaw(uint32_t word) { return Colour(word); }
  // Each channel taken modulo 256; no flags.
  static Colour fromRgb(int red, int green, int blue);
  // A 0xRRGGBB word; the top byte is cleared.
  static Colour fromRgbValue(uint32_t rgb) { return Colour(rgb & 0xFFFFFF); }
  // Exactly six hexadecimal digits RRGGBB give that colour without flags (a
  // character that is no hexadecimal digit counts as 0); a text of any other
  // length gives `fallback` unchanged, flags and all.
  static Colour parseHex(std::u16string_view text, Colour fallback);

  // As fromRgb, on this colour.
  void setRgb(int red, int green, int blue) { word_ = fromRgb(red, green, blue).word_; }
  // Stores a raw word, flags included.
  void storeFirstWord(uint32_t word) { word_ = word; }

  // "%06X" of the low 24 bits; flags are never written.
  std::u16string toHexText() const;

  uint32_t value() const { return word_; }
  uint8_t red() const { return static_cast<uint8_t>(word_ >> 16); }
  uint8_t green() const { return static_cast<uint8_t>(word_ >> 8); }
  uint8_t blue() const { return static_cast<uint8_t>(word_); }

  void setFadeFlag(bool on);
  bool hasFadeFlag() const { return (word_ & kFadeAllowedFlag) != 0; }

  // 16-bit pixels from the top bits of each channel: red in 10-14, green in
  // 5-9, blue in 0-4; or red in 11-15, green (six bits) in 5-10, blue in 0-4.
  uint16_t toRgb555() const;
  uint16_t toRgb565() const {
    return static_cast<uint16_t>((red() >> 3) << 11 | (green() >> 2) << 5 | blue() >> 3);
  }

  // Pixel arithmetic. Alphas run from 0 to 255; divisions truncate.
  // Each channel c becomes c * alpha / 255; the flags are kept.
  Colour scaled(uint32_t alpha) const;
  // The two 24-bit values added as one number (a channel's carry enters the
  // next higher one, red's is dropped); the flags of both are ORed.
  Colour add(Colour other) const;
  // Each channel (c * (255 - alpha) + o * alpha) / 255; flags ORed.
  // Inline: the renderer calls it once per pixel.
  // Red and blue are mixed together as two 16-bit lanes of one word.
  Colour blend(Colour other, uint32_t alpha) const {
    const uint32_t inverse = 255 - alpha;
    const uint32_t redBlue = (word_ & 0x00FF00FF) * inverse + (other.word_ & 0x00FF00FF) * alpha;
    const uint32_t green = ((word_ >> 8) & 0xFF) * inverse + ((other.word_ >> 8) & 0xFF) * alpha;
    return Colour(((word_ | other.word_) & 0xFF000000) | divideLanesBy255(redBlue) | divideLanesBy255(green) << 8);
  }
  // `other` plus this colour scaled by alpha, channel by channel on the
  // packed words: channel s of (other + (this & 0xFF << s) * alpha / 255), so
  // the fraction bits of a higher channel's scaled value may carry one unit
  // into it from below; flags ORed. Inline: the renderer calls it once per
  // pixel.
  Colour addScaled(Colour other, uint32_t alpha) const {
    uint32_t result = (word_ | other.word_) & 0xFF000000;
    for (int shift = 0; shift <= 16; shift += 8) {
      uint32_t mask = 0xFFu << shift;
      // 0xFF0000 * 255 still fits in 32 bits (alphas above 255 are not
      // alphas; their high bits are ignored).
      result |= (other.word_ + (word_ & mask) * (alpha & 0xFF) / 255) & mask;
    }
    return Colour(result);
  }
  // Switches the faded look of the night-mode fade: a colour that is not
  // faded gets every channel c / 2 + 128 and the faded flag; a faded one gets
  // 2c - 256 back and loses the flag (exact for even channels).
  void toggleFade();

  friend bool operator==(Colour a, Colour b) { return a.word_ == b.word_; }

 private:
  // floor(x / 255) in each 16-bit lane, each lane at most 255 * 255:
  // (x + 1 + (x >> 8)) >> 8 is exact there and carries nothing across lanes.
  static uint32_t divideLanesBy255(uint32_t lanes) {
    return ((lanes + 0x00010001 + ((lanes >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
  }
  explicit constexpr Colour(uint32_t word) : word_(word) {}

  uint32_t word_ = kTransparentKey;
};

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_COLOUR_H_

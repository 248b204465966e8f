/*
 * Checks a colour packed into one 32-bit word, with red, green and blue in the low three bytes and
 * flags in the top byte. The cases follow that word through construction, hex text, 16-bit pixels
 * and arithmetic. Most expectations compare the whole word, so a change to the flags fails them as
 * much as a wrong channel does.
 */
#include "foundation/colour.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <utility>

namespace {

using nolt::Colour;

TEST(ColourTest, DefaultIsTheTransparentKey) {
  EXPECT_EQ(Colour().value(), 0x80000000u);
  EXPECT_EQ(Colour::transparent().value(), 0x80000000u);
  Colour copy(Colour::fromRaw(0x40123456));
  EXPECT_EQ(copy.value(), 0x40123456u);
}

TEST(ColourTest, MakersAndParts) {
  // Each part keeps only its low eight bits: 0x112 becomes 0x12 and -1 becomes 0xFF.
  EXPECT_EQ(Colour::fromRgb(0x112, -1, 0x34).value(), 0x12FF34u);
  EXPECT_EQ(Colour::fromRgbValue(0xFF123456).value(), 0x123456u);
  Colour c = Colour::fromRaw(0xE0A1B2C3);
  EXPECT_EQ(c.red(), 0xA1);
  EXPECT_EQ(c.green(), 0xB2);
  EXPECT_EQ(c.blue(), 0xC3);
  // Setting the channels also clears the top byte, here 0xE0.
  c.setRgb(1, 2, 3);
  EXPECT_EQ(c.value(), 0x010203u);
  c.storeFirstWord(0x80FFFFFF);
  EXPECT_EQ(c.value(), 0x80FFFFFFu);

  // The fade flag is bit 0x40000000, so the neighbouring 0x80000000 must survive both calls.
  c.setFadeFlag(true);
  EXPECT_TRUE(c.hasFadeFlag());
  EXPECT_EQ(c.value(), 0xC0FFFFFFu);
  c.setFadeFlag(false);
  EXPECT_FALSE(c.hasFadeFlag());
  EXPECT_EQ(c.value(), 0x80FFFFFFu);
}

// Only a text of exactly six characters is read, and the result then takes nothing from the
// fallback, not even its 0x40 flag.
TEST(ColourTest, ReadsSixHexDigitsElseKeepsTheFallback) {
  const Colour fallback = Colour::fromRaw(0x40ABCDEF);
  struct Case {
    const char16_t* text;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {u"00ff80", 0x0000FF80u},
      {u"A0b1C2", 0x00A0B1C2u},
      {u"x0ff8z", 0x000FF80u},  // a character that is no digit counts as 0
      {u"00ff8", 0x40ABCDEFu},   // five digits
      {u"00ff800", 0x40ABCDEFu}, // seven digits
      {u"", 0x40ABCDEFu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Colour::parseHex(c.text, fallback).value(), c.expected) << std::u16string_view(c.text).size();
  }
}

TEST(ColourTest, WritesSixUpperCaseHexDigitsWithoutTheFlags) {
  const std::pair<std::uint32_t, const char16_t*> cases[] = {
      {0x80FF0000, u"FF0000"}, {0x000a0b0c, u"0A0B0C"}, {0xFF9DE1F7, u"9DE1F7"}};
  for (const auto& [raw, text] : cases) EXPECT_EQ(Colour::fromRaw(raw).toHexText(), text) << raw;
}

// The low bits are cut off, not rounded: 0x44 gives 0x11 in six bits and 0x08 in five.
TEST(ColourTest, SixteenBitPixels) {
  const Colour white = Colour::fromRgb(255, 255, 255);
  EXPECT_EQ(white.toRgb565(), 0xFFFF);
  EXPECT_EQ(white.toRgb555(), 0x7FFF);
  const Colour c = Colour::fromRgb(0x88, 0x44, 0x22);  // top bits 10001, 010001, 00100
  EXPECT_EQ(c.toRgb565(), (0x11 << 11) | (0x11 << 5) | 0x04);
  EXPECT_EQ(c.toRgb555(), (0x11 << 10) | (0x08 << 5) | 0x04);
}

TEST(ColourTest, Arithmetic) {
  EXPECT_EQ(Colour::fromRaw(0x0000FF).add(Colour::fromRaw(0x000001)).value(), 0x000100u);
  // The flags are combined apart from the channels. A carry passes from blue up to red, but one
  // out of red is dropped, so it cannot alter the flags.
  EXPECT_EQ(Colour::fromRaw(0x40FFFFFF).add(Colour::fromRaw(0x80000001)).value(), 0xC0000000u);

  // Channels are multiplied by 128/255 and cut: 255 gives 128, 128 gives 64 and 1 gives 0.
  EXPECT_EQ(Colour::fromRaw(0x40FF8001).scaled(128).value(), 0x40804000u);

  const Colour a = Colour::fromRaw(0x40102030);
  const Colour b = Colour::fromRaw(0x20F0E0D0);
  EXPECT_EQ(a.blend(b, 0).value(), 0x60102030u);
  EXPECT_EQ(a.blend(b, 255).value(), 0x60F0E0D0u);
  // Red is 16 + 224 * 128 / 255, which is 128 after cutting. The flags 0x40 and 0x20 are joined
  // whatever the weight.
  EXPECT_EQ(a.blend(b, 128).value(), 0x60808080u);

  // Each channel of `other` plus this channel scaled by 128/255.
  EXPECT_EQ(Colour::fromRaw(0x40102030).addScaled(Colour::fromRaw(0x20010101), 128).value(),
            0x60091119u);
  // Green 0x10 scaled by 128/255 is 0x808 on the packed word: its fraction byte 0x08 meets
  // the other's blue 0xF8 and carries one unit into green (0x08 + 1).
  EXPECT_EQ(Colour::fromRaw(0x001000).addScaled(Colour::fromRaw(0x0000F8), 128).value(),
            0x0009F8u);
}

// Fading halves each channel and adds 0x80, so 0x20 becomes 0x90, and sets bit 0x20000000. The
// next toggle sees the bit and reverses this. Halving loses the lowest bit, so 1, 255 and 3 come
// back as 0, 254 and 2.
TEST(ColourTest, FadeToggleRestoresEvenChannels) {
  Colour c = Colour::fromRaw(0x40204060);
  c.toggleFade();
  EXPECT_EQ(c.value(), 0x6090A0B0u);
  c.toggleFade();
  EXPECT_EQ(c.value(), 0x40204060u);

  Colour odd = Colour::fromRgb(1, 255, 3);
  odd.toggleFade();
  EXPECT_EQ(odd.value(), 0x2080FF81u);
  odd.toggleFade();
  EXPECT_EQ(odd.value(), 0x0000FE02u);
}

}  // namespace

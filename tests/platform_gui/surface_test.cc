// 16-bit surfaces: packing, drawing, blits and DCs. Expected words come
// from surface_oracle.py, which computes them from the rules and from PIL
// and ImageMagick.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "platform/dc.h"
#include "platform_gui/fonts.h"
#include "platform_gui/surface.h"
#include "support/surface_oracle.h"
#include "support/test_support.h"

namespace {

using namespace platform;

using testsupport::rowsOf;

// The argument strings name only part of a test's setup. "blit 5 128" gives flags and opacity but
// no sizes, seeds or positions, so changing those in a test means changing the oracle with it.
std::vector<std::vector<uint16_t>> oracle(const std::string& arguments) { return testsupport::surfaceOracle(arguments); }

// The oracle's test pattern (surface_oracle.py, pattern_rgb).
Surface pattern(int width, int height, int seed = 0) {
  Surface surface(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Green runs from 40 to 239, so its packed value is at least 10, while the key has no green.
      // The pattern therefore never holds the key by chance, and keyed blits skip only the pixels
      // a test plants.
      uint32_t r = (x * 37 + y * 11 + seed) & 0xFF, g = (x * 5 + y * 23 + seed) % 200 + 40,
               b = (x * 13 + y * 7 + seed * 3) & 0xFF;
      surface.row(y)[x] = pack565(r << 16 | g << 8 | b);
    }
  }
  return surface;
}

TEST(SurfaceTest, PacksAndUnpacksByTheRules) {
  struct Case {
    uint32_t rgb;
    uint16_t word;
  };
  // Packing keeps the top 5, 6 and 5 bits. 0xFF8008 gives 31, 32 and 1, which is 0xF800 | 0x0400 |
  // 0x0001. The dropped bits also mean that 0xF803F8 becomes the key, just as 0xFF00FF does.
  for (const Case& c : {Case{0xFF8008, 0xFC01}, Case{0x102030, 0x1106}, Case{0xFF00FF, 0xF81F},
                        Case{0xFFFFFF, 0xFFFF}, Case{0xF803F8, kColourKey565}}) {
    EXPECT_EQ(pack565(c.rgb), c.word) << std::hex << c.rgb;
  }
  // Each word must survive unpacking and packing; other tests build surfaces from unpacked words
  // and rely on it. The counter is 32 bits wide because a 16-bit one would wrap to 0 and never end
  // the loop.
  for (uint32_t word = 0; word <= 0xFFFF; ++word) {
    ASSERT_EQ(pack565(unpack565(static_cast<uint16_t>(word))), word);
  }
  // Green 20 of 63 widens to 0x51 and blue 16 of 31 to 0x84. Shifting alone would give 0x50 and
  // 0x80, so the low bits are filled as well.
  EXPECT_EQ(unpack565(0x0290), 0x005184u);
}

// The row unpacking a present and a surface's DC use gives each word what
// unpack565 gives it: every word in one long row, and rows of every length
// up to past two vector steps at several offsets, so that the vector steps
// and the pixels left after them are both checked.
TEST(SurfaceTest, UnpacksRowsWordByWord) {
  std::vector<uint16_t> words(0x10000);
  // Multiplying by an odd number modulo 65536 reaches each word exactly once, in scattered order.
  // Neighbouring pixels thus differ widely, and a vector step that mixes up its lanes is noticed.
  for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint16_t>(i * 40503u);
  std::vector<uint32_t> out(words.size());
  unpack565Row(words.data(), static_cast<int>(words.size()), out.data());
  for (size_t i = 0; i < words.size(); ++i) ASSERT_EQ(out[i], unpack565(words[i])) << std::hex << words[i];
  for (int offset : {0, 1, 5}) {
    for (int length = 1; length <= 40; ++length) {
      // The extra element at the end is a marker. Rounding the length up to a whole vector step
      // would overwrite it.
      std::vector<uint32_t> row(static_cast<size_t>(length) + 1, 0xDEADBEEF);
      unpack565Row(words.data() + offset, length, row.data());
      for (int x = 0; x < length; ++x) {
        ASSERT_EQ(row[x], unpack565(words[offset + x])) << "offset " << offset << " length " << length << " at " << x;
      }
      EXPECT_EQ(row[length], 0xDEADBEEFu) << "offset " << offset << " length " << length;
    }
  }
}

// A part holds the key when one of its pixels is the key, wherever in a
// row long enough for the vector code; pixels beside the part, and the
// share of the part outside the surface, do not count.
TEST(SurfaceTest, TellsWhetherAPartHoldsTheKey) {
  struct Case {
    const char* name;
    Point key;
    Rect part;
    bool holds;
  };
  // A Rect is left, top, right, bottom, with right and bottom outside it: {3, 1, 37, 2} is columns
  // 3 to 36 of row 1. Keys at (37, 1) and (10, 2) are therefore just beyond it. The part {30, -5,
  // 90, 9} shrinks to columns 30 to 39 of all three rows and still holds (39, 2).
  const Case cases[] = {
      {"inside, first pixel", {0, 0}, {0, 0, 40, 3}, true},
      {"inside, last pixel of a long row", {39, 2}, {0, 0, 40, 3}, true},
      {"inside, past a vector step", {21, 1}, {3, 1, 37, 2}, true},
      {"right of the part", {37, 1}, {3, 1, 37, 2}, false},
      {"below the part", {10, 2}, {3, 1, 37, 2}, false},
      {"the part reaching past the surface", {39, 2}, {30, -5, 90, 9}, true},
      {"an empty part", {5, 1}, {5, 1, 5, 2}, false},
  };
  for (const Case& c : cases) {
    Surface surface(40, 3, 0xFFFFFF);
    // The same surface is asked before and after the key is planted, so an answer remembered from
    // the first call would fail the second.
    EXPECT_FALSE(surface.holdsKey(c.part)) << c.name << ": no key pixel";
    surface.row(c.key.y)[c.key.x] = kColourKey565;
    EXPECT_EQ(surface.holdsKey(c.part), c.holds) << c.name;
  }
}

TEST(SurfaceTest, MatchesTheOraclePattern) {
  // The oracle comparisons of pattern blits rest on both sides building the same picture. If this
  // fails, look here before looking at the blits.
  EXPECT_EQ(rowsOf(pattern(5, 3)), oracle("pattern 5 3"));
}

TEST(SurfaceTest, FillsAndOutlinesHalfOpenRectangles) {
  Surface surface(6, 5);
  surface.fillRect(0x0000FF);
  // Columns 1 to 3 and rows 1 to 2 turn white, since right and bottom are left out.
  surface.fillRect(Rect{1, 1, 4, 3}, 0xFFFFFF);
  // The outline lies inside its rectangle: its right side is column 5 and its bottom row 4.
  surface.drawRect(Rect{0, 0, 6, 5}, 0xFF0000);
  // Drawn from right to left with both ends included, so columns 1 to 4 of row 3 turn green.
  surface.drawLine(4, 3, 1, 3, 0x00FF00);
  const uint16_t B = 0x001F, W = 0xFFFF, R = 0xF800, G = 0x07E0;
  EXPECT_EQ(rowsOf(surface), (std::vector<std::vector<uint16_t>>{{R, R, R, R, R, R},
                                                                {R, W, W, W, B, R},
                                                                {R, W, W, W, B, R},
                                                                {R, G, G, G, G, R},
                                                                {R, R, R, R, R, R}}));
}

TEST(SurfaceTest, BltFastCopiesKeysAndBlendsAsTheRulesSay) {
  Surface source = pattern(6, 4, 5);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      // Slanting lines of key pixels put keyed and plain pixels side by side in each row.
      if ((x + y) % 3 == 0) source.row(y)[x] = kColourKey565;
    }
  }
  struct Case {
    uint32_t flags;
    int opacity;
  };
  // Opacities 255 and 0 are the ends of the blend. With (s x o + d x (255 - o) + 127) / 255 they
  // give exactly s and exactly d, so rounding must not shift either.
  for (const Case& c : {Case{0, 255}, Case{1, 255}, Case{5, 128}, Case{5, 255}, Case{5, 0}}) {
    Surface target = pattern(8, 6, 9);
    // The 6 by 4 source at (1, 1) leaves a border one pixel wide in the 8 by 6 target, where a
    // stray write would show.
    target.bltFast(1, 1, source, c.flags, BltEffects{c.opacity, 0});
    EXPECT_EQ(rowsOf(target), oracle("blit " + std::to_string(c.flags) + " " + std::to_string(c.opacity)))
        << c.flags << " " << c.opacity;
  }
}

// Rows long enough for the vector code, over every pair of channel values:
// each blended channel is (s x o + d x (255 - o) + 127) / 255 and key
// pixels leave the destination.
TEST(SurfaceTest, WideBlendsFollowTheRuleForEveryChannelPair) {
  Surface source(64, 64);
  Surface destination(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // The source changes only along x and the destination only along y, so pixel (x, y) blends
      // source value x over destination value y. Green has 64 levels; red and blue have 32, hence
      // the shift by one.
      source.row(y)[x] = static_cast<uint16_t>((x >> 1) << 11 | x << 5 | (x >> 1));
      destination.row(y)[x] = static_cast<uint16_t>((y >> 1) << 11 | y << 5 | (y >> 1));
    }
  }
  // No word of the ramp equals the key, since full red and blue come with a green of 62 or 63.
  // This pixel is the only one to be skipped.
  source.row(7)[9] = kColourKey565;
  // Adding 127 rounds to the nearest value. For s = 31, d = 0 and o = 128 the sum is 3968 + 127 =
  // 4095, which gives 16, where plain division would give 15.
  auto channel = [](uint32_t s, uint32_t d, uint32_t o) { return (s * o + d * (255 - o) + 127) / 255; };
  for (int opacity : {1, 77, 128, 200, 254}) {
    // The target is a copy, so destination keeps the old pixels that the expected values are
    // worked out from.
    Surface target(destination);
    target.bltFast(0, 0, source, kBltKeySource | kBltOpacity, BltEffects{opacity, 0});
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const uint16_t s = source.pixel(x, y), d = destination.pixel(x, y);
        const uint32_t o = static_cast<uint32_t>(opacity);
        const uint16_t expected =
            s == kColourKey565
                ? d
                : static_cast<uint16_t>(channel(s >> 11, d >> 11, o) << 11 |
                                        channel((s >> 5) & 0x3F, (d >> 5) & 0x3F, o) << 5 | channel(s & 0x1F, d & 0x1F, o));
        ASSERT_EQ(target.pixel(x, y), expected) << x << "," << y << " at " << opacity;
      }
    }
  }
}

// Keyed and translucent rows of every length up to past two vector steps,
// from sources at several offsets: each pixel is the one a single pixel's
// rule gives, in the vector steps and in the pixels left after them.
TEST(SurfaceTest, RowsOfAnyLengthKeyAndBlendPixelByPixel) {
  const Surface source = pattern(48, 1, 7);
  const Surface destination = pattern(48, 1, 90);
  auto channel = [](uint32_t s, uint32_t d, uint32_t o) { return (s * o + d * (255 - o) + 127) / 255; };
  for (int opacity : {255, 77}) {
    // At 255 the opacity flag is left out, which tests keyed copying without blending. The formula
    // below still fits, because at 255 it gives s unchanged.
    const uint32_t flags = opacity == 255 ? kBltKeySource : kBltKeySource | kBltOpacity;
    for (int offset : {0, 1, 3}) {
      for (int length = 1; length + offset <= 48; ++length) {
        Surface row(length, 1);
        // Every fifth pixel is the key, starting with the third. Five shares no factor with a
        // vector width that is a power of two, so the key falls on different lanes from one step
        // to the next.
        for (int x = 0; x < length; ++x) row.row(0)[x] = x % 5 == 2 ? kColourKey565 : source.pixel(x + offset, 0);
        Surface target(destination);
        target.bltFast(offset, 0, row, flags, BltEffects{opacity, 0});
        for (int x = 0; x < 48; ++x) {
          const uint16_t d = destination.pixel(x, 0);
          uint16_t expected = d;
          // Pixels before the offset and after the row's end must keep the destination, which
          // catches writes running over on either side.
          if (x >= offset && x < offset + length && row.pixel(x - offset, 0) != kColourKey565) {
            const uint16_t s = row.pixel(x - offset, 0);
            const uint32_t o = static_cast<uint32_t>(opacity);
            expected = static_cast<uint16_t>(channel(s >> 11, d >> 11, o) << 11 |
                                             channel((s >> 5) & 0x3F, (d >> 5) & 0x3F, o) << 5 |
                                             channel(s & 0x1F, d & 0x1F, o));
          }
          ASSERT_EQ(target.pixel(x, 0), expected) << "opacity " << opacity << " offset " << offset << " length "
                                                  << length << " at " << x;
        }
      }
    }
  }
}

// A blit from a word alone leaves every pixel a blit of a picture holding
// only that word leaves: each flag set and opacity, the key and black at
// half opacity (each channel halved) among the words, on rows long enough
// for the vector code, across the surface's edges and inside a clipper.
TEST(SurfaceTest, PlainBlitsEqualBlitsOfAPictureOfOneWord) {
  const Surface destination = pattern(70, 9, 4);
  struct Case {
    uint32_t flags;
    int opacity;
  };
  const Case cases[] = {{0, 255},
                        {kBltKeySource, 255},
                        {kBltOpacity, 128},
                        {kBltKeySource | kBltOpacity, 128},
                        {kBltKeySource | kBltOpacity, 77},
                        {kBltKeySource | kBltOpacity, 254},
                        {kBltKeySource | kBltOpacity, 0}};
  for (uint16_t word : {uint16_t{0}, uint16_t{0xFFFF}, kColourKey565, pack565(0x3366CC)}) {
    // The constructor takes a 24-bit colour, so the word is unpacked first and packed back to
    // itself. That matters most for the key, which has to arrive as exactly the key. Where the
    // word is the key and kBltKeySource is set, both blits must leave the destination alone.
    const Surface picture(66, 7, unpack565(word));
    for (const Case& c : cases) {
      // The 66 by 7 picture fits the 70 by 9 surface at (0, 0), is cut on the left at (-5, 2), at
      // the top at (3, -4), and on the right and bottom at (40, 5).
      for (const Point at : {Point{0, 0}, Point{-5, 2}, Point{3, -4}, Point{40, 5}}) {
        for (bool clipped : {false, true}) {
          Surface expected(destination);
          Surface actual(destination);
          if (clipped) {
            expected.setClipper(Rect{2, 1, 61, 8});
            actual.setClipper(Rect{2, 1, 61, 8});
          }
          expected.bltFast(at.x, at.y, picture, c.flags, BltEffects{c.opacity, 0});
          actual.bltPlain(at.x, at.y, picture.width(), picture.height(), word, c.flags, BltEffects{c.opacity, 0});
          ASSERT_EQ(rowsOf(actual), rowsOf(expected)) << std::hex << word << std::dec << " flags " << c.flags
                                                      << " opacity " << c.opacity << " at " << at.x << "," << at.y
                                                      << (clipped ? " clipped" : "");
        }
      }
    }
  }
}

// With a clipper, every drawing operation changes exactly the pixels inside
// it that it changes without one, and nothing else.
TEST(SurfaceTest, AClipperKeepsEachOperationInsideItUnchanged) {
  const Surface source = pattern(30, 20, 3);
  AlphaSurface alpha(30, 20);
  for (int y = 0; y < 20; ++y) {
    // The largest value is 29 * 8 + 19 = 251, so nothing wraps in the 8-bit alpha.
    for (int x = 0; x < 30; ++x) alpha.row(y)[x] = static_cast<uint8_t>(x * 8 + y);
  }
  struct Case {
    const char* name;
    std::function<void(Surface&)> draw;
  };
  // The shapes reach past the clipper, and many past the surface too. The outline's sides lie
  // wholly outside the clipper, so nothing of it may show there: shrinking the rectangle to the
  // clipper before drawing would wrongly put sides along the clipper's edges.
  const Case cases[] = {
      {"fill", [](Surface& s) { s.fillRect(0x123456); }},
      {"fill rectangle", [](Surface& s) { s.fillRect(Rect{-3, 2, 35, 17}, 0xFF0000); }},
      {"outline", [](Surface& s) { s.drawRect(Rect{1, 1, 31, 23}, 0x00FF00); }},
      {"line", [](Surface& s) { s.drawLine(-4, 25, 40, -2, 0xFFFFFF); }},
      {"copy", [&](Surface& s) { s.bltFast(-5, 3, source, 0); }},
      {"keyed", [&](Surface& s) { s.bltFast(4, -2, source, kBltKeySource); }},
      {"translucent", [&](Surface& s) { s.bltFast(2, 5, source, kBltKeySource | kBltOpacity, BltEffects{128, 0}); }},
      {"rotated",
       [&](Surface& s) {
         // Angles count hundredths of a degree, a quarter turn being 9000, so this is a turn of 33
         // degrees. Its destination rectangle also reaches over all four sides of the surface.
         s.blt(Rect{-2, -4, 34, 26}, source, Rect{0, 0, 30, 20}, kBltKeySource | kBltOpacity | kBltRotation,
               BltEffects{200, 3300});
       }},
      {"stretched", [&](Surface& s) { s.blt(Rect{-7, 1, 40, 23}, source, Rect{2, 3, 20, 14}, kBltStretch); }},
      {"alpha", [&](Surface& s) { s.alphaBltFast(-6, 1, source, alpha, 180); }},
  };
  const Rect clip{5, 4, 23, 15};
  for (const Case& c : cases) {
    const Surface before = pattern(32, 24, 11);
    Surface whole(before);
    c.draw(whole);
    Surface clipped(before);
    clipped.setClipper(clip);
    c.draw(clipped);
    clipped.clearClipper();
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 32; ++x) {
        // Inside the clipper the result must equal the unclipped drawing pixel for pixel. A
        // clipped stretch or rotation thus has to pick the same source pixels as the whole one and
        // may not start again from the clipper's corner.
        const uint16_t expected = clip.contains(x, y) ? whole.pixel(x, y) : before.pixel(x, y);
        ASSERT_EQ(clipped.pixel(x, y), expected) << c.name << " at " << x << "," << y;
      }
    }
    // An operation that draws nothing would pass the loop above without testing anything.
    EXPECT_NE(rowsOf(whole), rowsOf(before)) << c.name << " draws something";
  }
  // A clipper reaching outside the surface keeps to the surface, and
  // clearing it draws everywhere again.
  Surface surface(8, 6);
  // On the surface this leaves rows 3 to 5 at full width. (0, 2) lies just above them and (7, 5)
  // is their last pixel.
  surface.setClipper(Rect{-100, 3, 100, 100});
  surface.fillRect(0xFFFFFF);
  EXPECT_EQ(surface.pixel(0, 2), 0);
  EXPECT_EQ(surface.pixel(7, 5), 0xFFFF);
  surface.clearClipper();
  surface.fillRect(0xFFFFFF);
  EXPECT_EQ(surface.pixel(0, 0), 0xFFFF);
}

TEST(SurfaceTest, KeyedBlitOfASkinLeavesTheDestinationUnderTheKey) {
  Surface skin(3, 1);
  // 0xFF00FF packs to the key, so this pixel of the skin is a hole and the target's green, 0x07E0,
  // stays.
  skin.row(0)[0] = pack565(0xFF00FF);
  skin.row(0)[1] = pack565(0x102030);
  skin.row(0)[2] = pack565(0xFFFFFF);
  Surface target(3, 1);
  target.fillRect(0x00FF00);
  target.bltFast(0, 0, skin, kBltKeySource);
  EXPECT_EQ(rowsOf(target), (std::vector<std::vector<uint16_t>>{{0x07E0, 0x1106, 0xFFFF}}));
}

TEST(SurfaceTest, AlphaBlendsByAlphaTimesOpacity) {
  Surface colour(2, 1);
  colour.fillRect(0xC86432);  // (200, 100, 50)
  AlphaSurface alpha(2, 1);
  alpha.row(0)[0] = 128;
  alpha.row(0)[1] = 0;
  Surface target(2, 1);
  target.alphaBltFast(0, 0, colour, alpha, 255);
  // The colour packs to 25, 25 and 6. At alpha 128 over black these become (25 * 128 + 127) / 255
  // = 13 for red and green, and (6 * 128 + 127) / 255 = 3 for blue: 0x6800 | 0x01A0 | 0x0003.
  EXPECT_EQ(target.pixel(0, 0), 0x69A3);
  EXPECT_EQ(target.pixel(1, 0), 0x0000);
  Surface faded(2, 1);
  // Alpha is scaled by the opacity, so at opacity 0 even the pixel of alpha 128 leaves the target
  // black.
  faded.alphaBltFast(0, 0, colour, alpha, 0);
  EXPECT_EQ(faded.pixel(0, 0), 0x0000);
}

TEST(SurfaceTest, RotatedBlitsEqualPil) {
  const Surface source = pattern(40, 20);
  struct Case {
    int angle;
    int width;
    int height;
  };
  // Quarter turns swap the sides, so the 40 by 20 source fills 20 by 40; the half turn keeps its
  // shape.
  for (const Case& c : {Case{9000, 20, 40}, Case{18000, 40, 20}, Case{27000, 20, 40}}) {
    Surface target(c.width, c.height);
    // The pattern holds no key and the opacity is full, so a difference from the oracle can only
    // come from where the turn puts each pixel.
    target.blt(Rect{0, 0, c.width, c.height}, source, Rect{0, 0, 40, 20}, kBltKeySource | kBltOpacity | kBltRotation,
               BltEffects{255, c.angle});
    EXPECT_EQ(rowsOf(target), oracle("rotate " + std::to_string(c.angle))) << c.angle;
  }
}

TEST(SurfaceTest, StretchedBlitEqualsImageMagickSample) {
  const Surface source = pattern(7, 5);
  Surface target(16, 11);
  // Neither scale is whole, 16 / 7 and 11 / 5, so the comparison depends on how each source
  // position is rounded. Sampling picks one source pixel and mixes none.
  target.blt(Rect{0, 0, 16, 11}, source, Rect{0, 0, 7, 5}, kBltStretch);
  EXPECT_EQ(rowsOf(target), oracle("sample"));
}

TEST(SurfaceTest, BlitsOutsideTheSurfaceDrawNothing) {
  const Surface source = pattern(40, 20);
  AlphaSurface alpha(40, 20);
  Surface target(10, 8);
  target.fillRect(0x123456);
  const auto before = rowsOf(target);
  target.bltFast(-1000, -1000, source, 0);
  target.bltFast(1000, 1000, source, kBltKeySource);
  target.blt(Rect{-1000, -1000, -960, -980}, source, Rect{0, 0, 40, 20}, 0x105, BltEffects{255, 3000});
  target.blt(Rect{-1000, -1000, -900, -900}, source, Rect{0, 0, 40, 20}, kBltStretch);
  // The part of the source rectangle that does exist, columns 30 to 39 and rows 10 to 19, is not
  // drawn either: a stretch from a rectangle reaching past its source is dropped whole.
  target.blt(Rect{0, 0, 10, 8}, source, Rect{30, 10, 50, 30}, kBltStretch);  // source rectangle outside
  target.alphaBltFast(-1000, -1000, source, alpha, 255);
  target.fillRect(Rect{-1000, -1000, -1, -1}, 0);
  // The line passes over the surface's columns but stays five rows above it, so checking only the
  // x range would not be enough.
  target.drawLine(-1000, -5, 1000, -5, 0);
  EXPECT_EQ(rowsOf(target), before);
  // Partly outside: only the inside part is written (the sanitizer watches).
  target.bltFast(-35, -15, source, 0);
  // Source pixel (35, 15) lands on the corner, and the source covers only columns and rows 0 to 4.
  // (5, 5) is the first pixel on the diagonal that must stay as it was.
  EXPECT_EQ(target.pixel(0, 0), source.pixel(35, 15));
  EXPECT_EQ(target.pixel(5, 5), before[5][5]);
}

TEST(SurfaceTest, LockedBufferDescribesThePixels) {
  Surface surface(5, 3);
  SurfaceBuffer buffer = surface.lockBuffer();
  EXPECT_EQ(buffer.width, 5);
  EXPECT_EQ(buffer.height, 3);
  // Pitches are in bytes: two to a pixel, and 5 * 2 = 10 to a row with no padding.
  EXPECT_EQ(buffer.xPitch, 2);
  EXPECT_EQ(buffer.yPitch, 10);
  EXPECT_EQ(buffer.format, kPixelFormat565);
  // The pointer counts words and not bytes, so pixel (4, 2) is index 14. Using yPitch as an index
  // step here would need halving it first.
  buffer.pixels[2 * 5 + 4] = 0xABCD;
  surface.unlockBuffer();
  EXPECT_EQ(surface.pixel(4, 2), 0xABCD);
  // A copied surface must carry over what was written through the locked buffer.
  EXPECT_EQ(Surface(surface).pixel(4, 2), 0xABCD);
}

TEST(SurfaceTest, DcDrawsPackedAndCopiesToBitmaps) {
  Surface surface(40, 20);
  Dc* dc = surface.getDc();
  ASSERT_NE(dc, nullptr);
  // Brush colours hold red in the lowest byte, so 0x845100 is the RGB colour 0x005184, which packs
  // to 0x0290.
  std::unique_ptr<Brush> brush = createSolidBrush(0x845100);
  dc->fillRect(Rect{0, 0, 40, 20}, brush.get());
  Dc bitmapDc;
  std::unique_ptr<Bitmap> bitmap = createBitmap(40, 20);
  bitmapDc.selectBitmap(bitmap.get());
  bitmapDc.bitBlt(0, 0, 40, 20, *dc, 0, 0);
  // The copy to the bitmap needs the surface's DC and so comes before the release; the surface's
  // own pixels are looked at after it.
  surface.releaseDc();
  EXPECT_EQ(surface.pixel(7, 7), 0x0290);
  // The bitmap holds 24-bit colours. 0x005184 survives packing to 0x0290 and unpacking again, so
  // the comparison can be exact.
  EXPECT_EQ(bitmap->pixels()[0], 0x005184u);
}

TEST(SurfaceTest, DcTextOnASurfaceEqualsTextOnABitmapPacked) {
  std::unique_ptr<Font> font = createFont(16, kFwBold, u"tahoma");
  ASSERT_NE(font, nullptr);
  std::unique_ptr<Brush> brush = createSolidBrush(0x845100);
  // Both DCs go through the same calls, so a difference can only come from what lies behind them.
  auto draw = [&](Dc& dc) {
    dc.fillRect(Rect{0, 0, 60, 20}, brush.get());
    dc.selectFont(font.get());
    dc.setBkMode(kTransparent);
    dc.setTextColor(0xFFFFFF);
    dc.textOut(2, 1, u"TEXT");
  };
  Surface surface(60, 20);
  draw(*surface.getDc());
  surface.releaseDc();
  std::unique_ptr<Bitmap> bitmap = createBitmap(60, 20);
  Dc bitmapDc;
  // The bitmap must be selected before draw runs, since it is what the DC draws on.
  bitmapDc.selectBitmap(bitmap.get());
  draw(bitmapDc);
  int inked = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 60; ++x) {
      // Packing the finished 24-bit pixel must give the surface's word. Soft letter edges blended
      // from words already packed could round differently.
      ASSERT_EQ(surface.pixel(x, y), pack565(bitmap->pixels()[y * 60 + x])) << x << "," << y;
      inked += surface.pixel(x, y) != 0x0290;
    }
  }
  // Without this count the test would pass if neither DC drew any text.
  EXPECT_GT(inked, 20);
}

}  // namespace

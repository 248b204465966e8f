/*
 * Exercises the keyed, alpha and rotated copies of PixmapData, and its hit test, on buffers small
 * enough to write out by hand. In the copy tests an Image supplies the source and another the
 * target; the source's pixmap copies itself into the target, and the target's words are then
 * compared, often as a whole vector so that a stray write fails too. A word holds a 24-bit colour
 * under a byte of flags, and 0x80000000 is the key that marks a hole. The rotated copy is checked
 * against the plain copy, against exact coordinates and against PIL.
 */
#include "render/pixmap_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace ptolemaios {
namespace {

// A buffer that owns its words.
struct Image {
  // words is declared before pixmap, so it is already filled when data() is taken; swapping the
  // two members would break both constructors. Writes to words later show through pixmap, as long
  // as the vector is not resized.
  Image(int w, int h, std::uint32_t fill) : words(static_cast<std::size_t>(w) * h, fill), pixmap(w, h, words.data()) {}
  Image(int w, int h, std::vector<std::uint32_t> list) : words(std::move(list)), pixmap(w, h, words.data()) {}
  std::uint32_t at(int x, int y) const { return words[static_cast<std::size_t>(y) * pixmap.width + x]; }
  std::vector<std::uint32_t> words;
  PixmapData pixmap;
};

// An image whose every pixel differs, with no flags.
Image numbered(int w, int h) {
  std::vector<std::uint32_t> words;
  // The product is taken before the mask. The factor is odd, so products modulo 2^24 do not repeat
  // in an image this small: 0x010203, 0x020406 and so on. The mask keeps the flag byte zero.
  for (int i = 0; i < w * h; ++i) words.push_back(0x00010203u * static_cast<std::uint32_t>(i + 1) & 0xFFFFFF);
  return Image(w, h, words);
}

TEST(PixmapBlitTest, KeyedAndTranslucentCopies) {
  // A white with one flag set, so a case can tell a replaced word from a blended one. At opacity 0
  // the flags combine as 0x10 | 0x40 = 0x50 while the white stays.
  const std::uint32_t below = 0x10FFFFFF;
  struct Case {
    const char* name;
    std::vector<std::uint32_t> source;  // 2 x 1
    int x, y;
    std::uint32_t opacity;
    std::vector<std::uint32_t> expected;  // the 3 x 2 target
  };
  // Target words run row by row, so (x, y) is element y * 3 + x. In the first case the key would
  // land on element 4 and is skipped, while 0xC0000000 lands on 5 and is copied: a word with
  // further flags beside the key's bit is not the key.
  std::vector<Case> cases{
      {"the key never reaches the target", {0x80000000, 0xC0000000}, 1, 1, 255,
       {below, below, below, below, below, 0xC0000000}},
      {"opacity 255 is the keyed copy", {0x00123456, 0x80000000}, 0, 0, 255, {0x00123456, below, below, below, below, below}},
      {"opacity 0 keeps the channels, ORs the flags", {0x40000000, 0x20123456}, 0, 0, 0,
       {0x50FFFFFF, 0x30FFFFFF, below, below, below, below}},
      {"opacity 128", {0x00000000, 0x80000000}, 2, 1, 128, {below, below, below, below, below, 0x107F7F7F}},
      {"negative x reads inside the source", {0x00000001, 0x00000002}, -1, 0, 255, {0x00000002, below, below, below, below, below}},
      {"negative y", {0x00000001, 0x00000002}, 0, -1, 255, {below, below, below, below, below, below}},
      {"wholly outside", {0x00000001, 0x00000002}, 3, 0, 255, {below, below, below, below, below, below}},
      {"left of it", {0x00000001, 0x00000002}, -2, 1, 100, {below, below, below, below, below, below}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image source(2, 1, c.source);
    Image target(3, 2, below);
    source.pixmap.blitAlpha(target.pixmap, c.x, c.y, c.opacity);
    EXPECT_EQ(target.words, c.expected);
  }
  // Empty buffers on either side do nothing.
  Image target(3, 2, below);
  PixmapData empty;
  empty.blitKeyed(target.pixmap, 0, 0);
  // The temporary image lives until the end of this statement, so its words are still there during
  // the call.
  numbered(2, 2).pixmap.blitRotated(empty, 0, 0, 255, 1.0);
  EXPECT_EQ(target.words, std::vector<std::uint32_t>(6, below));
}

TEST(PixmapBlitTest, TurnedCopies) {
  const std::uint32_t below = 0x00FFFFFF;
  Image source = numbered(8, 4);
  {
    SCOPED_TRACE("below 0.001 rad: the centred plain copy");
    Image turned(20, 16, below), plain(20, 16, below);
    source.pixmap.blitRotated(turned.pixmap, 10, 7, 200, 0.0009);
    // The centre (10, 7) less half of 8 x 4 gives the corner (6, 5). Opacity 200 makes the two
    // calls agree on blending as well as on position.
    source.pixmap.blitAlpha(plain.pixmap, 6, 5, 200);
    EXPECT_EQ(turned.words, plain.words);
    // At 0.001 rad the turn still lands on whole pixels, but a sampled
    // colour carries no flags where a copied word keeps them.
    Image flagged(2, 2, 0x40123456);
    Image copied(3, 3, below), sampled(3, 3, below);
    flagged.pixmap.blitRotated(copied.pixmap, 1, 1, 255, 0.0009);
    flagged.pixmap.blitRotated(sampled.pixmap, 1, 1, 255, 0.001);
    EXPECT_EQ(copied.at(1, 1), 0x40123456u);
    EXPECT_EQ(sampled.at(1, 1), 0x00123456u);
  }
  {
    // A quarter turn lands on whole source pixels: (cx + dx, cy + dy) shows
    // source (dy + 4, 2 - dx), clockwise.
    SCOPED_TRACE("pi / 2");
    Image target(20, 16, below);
    const int cx = 10, cy = 7;
    source.pixmap.blitRotated(target.pixmap, cx, cy, 255, std::numbers::pi / 2);
    int compared = 0;
    for (int dy = -cy; dy < 16 - cy; ++dy) {
      for (int dx = -cx; dx < 20 - cx; ++dx) {
        // The inverse mapping, from target back to source: dx = 2, dy = -4 gives source (0, 0),
        // and dx = -1, dy = 3 gives (7, 3). The 8 x 4 image therefore stands 4 wide and 8 high.
        int sx = dy + 4, sy = 2 - dx;
        if (sx < 0 || sx >= 8 || sy < 0 || sy >= 4) continue;
        EXPECT_EQ(target.at(cx + dx, cy + dy), source.at(sx, sy)) << dx << "," << dy;
        ++compared;
      }
    }
    // 8 * 4 pixels: the whole turned image fits in the target, so no source pixel went unchecked.
    EXPECT_EQ(compared, 32);
    // dx = -2 would need source row 4, one past the last.
    EXPECT_EQ(target.at(cx - 2, cy - 4), below);  // outside the turned image
  }
  {
    // The border's neighbours are holes: its pixels come out translucent.
    SCOPED_TRACE("holes");
    Image holes(3, 3, 0x80000000);
    // Element 4 is the middle of the 3 x 3 image, a single black pixel surrounded by key. Turned
    // over white it must come out neither white nor black.
    holes.words[4] = 0x00000000;
    Image target(9, 9, below);
    holes.pixmap.blitRotated(target.pixmap, 4, 4, 255, 0.3);
    EXPECT_NE(target.at(4, 4), below);
    EXPECT_NE(target.at(4, 4), 0u);  // never fully covered after a turn
    EXPECT_EQ(target.at(0, 0), below);
  }
}

// At 30 degrees every pixel whose four samples lie inside the source equals
// PIL's bilinear affine transform with the same 1/64 sine and cosine.
TEST(PixmapBlitTest, TurnMatchesPil) {
  const int w = 31, h = 29, tw = 60, th = 50, cx = 27, cy = 23;
  // A fixed seed yields the same words on every run, so a mismatch can be reproduced.
  std::mt19937 random(109);
  std::vector<std::uint32_t> words;
  for (int i = 0; i < w * h; ++i) words.push_back(random() & 0xFFFFFF);
  Image source(w, h, words);
  Image target(tw, th, 0x00000000);
  double angle = std::numbers::pi / 6;
  source.pixmap.blitRotated(target.pixmap, cx, cy, 255, angle);
  // Rounds to the nearest 1/64: cos 30° * 64 = 55.4 gives 55, and sin 30° * 64 gives 32. The
  // script receives these integers, not the angle, so both sides turn by the same amounts.
  int c = static_cast<int>(std::floor(std::cos(angle) * 64 + 0.5));
  int s = static_cast<int>(std::floor(std::sin(angle) * 64 + 0.5));
  std::ostringstream input;
  input << w << " " << h << " " << tw << " " << th << " " << cx << " " << cy << " " << c << " " << s << "\n";
  for (std::uint32_t v : words) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X ", v);
    input << text;
  }
  std::istringstream expected(
      testsupport::runPython(testsupport::readFile(AMBREL_TEST_DATA_DIR "/pil_turn.py"), input.str()));
  int compared = 0, differing = 0;
  // Reads triples of x, y and six hex digits until a coordinate fails to parse. A script that
  // printed nothing would end the loop at once, which the minimum of 500 comparisons below turns
  // into a failure.
  for (int x, y; expected >> x >> y;) {
    std::string theirs;
    expected >> theirs;
    char ours[16];
    std::snprintf(ours, sizeof ours, "%06X", target.at(x, y));
    // The counter rises on a mismatch alone, and the first ten are printed; the total is checked
    // after the loop.
    if (theirs != ours && ++differing <= 10) ADD_FAILURE() << x << "," << y << " ours " << ours << " PIL " << theirs;
    ++compared;
  }
  EXPECT_GT(compared, 500);
  EXPECT_EQ(differing, 0);
}

TEST(PixmapDataTest, IsOpaqueAt) {
  Image image(4, 3, 0x00000000);
  // Element 5 is (1, 1) in a 4 x 3 image and holds the key; its neighbour (2, 1) differs from the
  // key by one bit and counts as opaque.
  image.words[5] = 0x80000000;
  image.words[6] = 0x80000001;
  struct Case {
    TmPoint<int> point;
    bool fromCentre;
    bool expected;
  };
  for (Case c : {Case{{0, 0}, false, true}, Case{{1, 1}, false, false}, Case{{2, 1}, false, true},
                 Case{{4, 0}, false, false}, Case{{0, 3}, false, false}, Case{{-1, 0}, false, false},
                 Case{{-1, 0}, true, false}, Case{{0, 0}, true, true}, Case{{-2, -1}, true, true},
                 Case{{2, 0}, true, false}}) {
    // From the centre, the point is shifted by (4 / 2, 3 / 2) = (2, 1): (-1, 0) becomes the hole
    // at (1, 1), (-2, -1) the top left pixel, and (2, 0) falls at x = 4, outside.
    EXPECT_EQ(image.pixmap.isOpaqueAt(c.point, c.fromCentre), c.expected)
        << c.point.x << "," << c.point.y << (c.fromCentre ? " from the centre" : "");
  }
  EXPECT_FALSE(PixmapData().isOpaqueAt({0, 0}, false));
}

}  // namespace
}  // namespace ptolemaios

#include "render/text_atom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "render/font_fixture.h"
#include "render/pixmap.h"
#include "render/pool_font.h"
#include "support/test_support.h"

namespace ptolemaios {
namespace {

using rendertest::fontFolders;
using testsupport::shellQuote;

class TextAtomTest : public testing::Test {
 protected:
  void SetUp() override {
    rendertest::scanFolders(pool_, {fontFolders().dejavu});
    atom_.setPool(&pool_);
  }
  std::int32_t face(std::int32_t size) { return pool_.selectFont(u"DejaVu Sans", u"Book", size); }
  std::int32_t oraclePen(std::int32_t size, const std::string& text) {
    return std::stoi(rendertest::ftOracle("layout " + shellQuote(fontFolders().sans) + " " + std::to_string(size) +
                                          " " + shellQuote(text)));
  }

  PoolFont pool_;
  TextAtom atom_;
};

std::uint32_t flags(std::uint32_t horizontal, std::uint32_t vertical, std::uint32_t surround) {
  return horizontal << text_flags::kHorizontalShift | vertical << text_flags::kVerticalShift |
         surround << text_flags::kSurroundShift;
}

// The box against the pen FreeType's Python binding computes: hinted
// advances plus unfitted kerning ("AV" and "VA" kern, "have" does not).
TEST_F(TextAtomTest, LaysTextOutWithKerningAsPythonFreetype) {
  for (const std::string text : {"AVA", "have"}) {
    const TextAtom::Corners box = atom_.loadText(face(14), std::u16string(text.begin(), text.end()), {10, 30}, 0, nullptr);
    EXPECT_EQ(box.bottomLeft, (TmPoint<int>{10, 30})) << text;
    EXPECT_EQ(box.bottomRight, (TmPoint<int>{10 + (oraclePen(14, text) >> 6), 30})) << text;
    const std::int32_t height = pool_.faceAscent(face(14)) - pool_.faceDescent(face(14));
    EXPECT_EQ(box.topLeft, (TmPoint<int>{10, (30 * 64 - height) >> 6})) << text;
  }
  std::int32_t plain = 0;
  for (char c : std::string("have")) plain += pool_.charAdvance(face(14), c);
  EXPECT_EQ(oraclePen(14, "have"), plain);
  EXPECT_LT(oraclePen(14, "AVA"), pool_.charAdvance(face(14), 'A') * 2 + pool_.charAdvance(face(14), 'V'));
}

TEST_F(TextAtomTest, GeometryTable) {
  const TmPoint<int> left{-5, 0};
  const TmPoint<int> right{5, 0};
  const std::int32_t pen = oraclePen(20, "Map");  // 26.6
  const std::int32_t height = pool_.faceAscent(face(20)) - pool_.faceDescent(face(20));
  constexpr std::int32_t kX = 100 * 64;
  constexpr std::int32_t kY = 50 * 64;

  // Corners in 26.6 before the shift to pixels.
  struct Case {
    const char* name;
    std::u16string_view text;
    std::uint32_t flags;
    const TmPoint<int>* direction;
    std::int32_t left, right, bottom, top;
  } cases[] = {
      {"no direction", u"Map", 0, nullptr, kX, kX + pen, kY, kY - height},
      {"leftwards reads left to right", u"Map", 0, &left, kX, kX + pen, kY, kY - height},
      {"rightwards", u"Map", 0, &right, kX, kX + pen, kY, kY - height},
      {"fixed ratio 32 ignores kerning", u"AVA", 32, nullptr, kX, kX + 30 * 64, kY, kY - height},
      {"ABC at ratio 32", u"ABC", 32, nullptr, kX, kX + 30 * 64, kY, kY - height},
      {"centred", u"Map", flags(2, 0, 0), nullptr, kX - pen / 2, kX - pen / 2 + pen, kY, kY - height},
      {"right", u"Map", flags(3, 0, 0), nullptr, kX - pen, kX, kY, kY - height},
      {"top", u"Map", flags(0, 1, 0), nullptr, kX, kX + pen, kY + height, kY},
      {"middle", u"Map", flags(0, 2, 0), nullptr, kX, kX + pen, kY + height / 2, kY + height / 2 - height},
      {"box margins", u"Map", flags(0, 0, 2), nullptr, kX, kX + pen + 6 * 64, kY, kY - height - 128},
      {"bubble margins", u"Map", flags(0, 0, 4), nullptr, kX, kX + pen + 6 * 64, kY, kY - height - 128},
      {"empty with a box", u"", flags(0, 0, 2), nullptr, kX, kX + 6 * 64, kY, kY - height - 128},
      {"empty", u"", 0, nullptr, kX, kX, kY, kY - height},
  };
  for (const Case& c : cases) {
    const TextAtom::Corners box = atom_.loadText(face(20), c.text, {100, 50}, c.flags, c.direction);
    EXPECT_EQ(box.bottomLeft, (TmPoint<int>{c.left >> 6, c.bottom >> 6})) << c.name;
    EXPECT_EQ(box.bottomRight, (TmPoint<int>{c.right >> 6, c.bottom >> 6})) << c.name;
    EXPECT_EQ(box.topLeft, (TmPoint<int>{c.left >> 6, c.top >> 6})) << c.name;
  }

  // Turned a quarter upwards: the text runs up the screen.
  const TmPoint<int> up{0, -10};
  const TextAtom::Corners turned = atom_.loadText(face(20), u"Map", {100, 50}, 0, &up);
  EXPECT_EQ(turned.bottomLeft, (TmPoint<int>{100, 50}));
  EXPECT_EQ(turned.bottomRight, (TmPoint<int>{100, (kY - pen) >> 6}));
  EXPECT_EQ(turned.topLeft, (TmPoint<int>{(kX - height) >> 6, 50}));
}

TEST_F(TextAtomTest, EmptyTextDrawsNothingAndAnInvalidFaceThrows) {
  Pixmap target;
  target.resize(40, 20);
  target.fill(nolt::Colour::fromRgbValue(0xFFFFFF));
  atom_.loadText(face(14), u"", {2, 18}, flags(0, 0, 2), nullptr);
  atom_.draw(target, nolt::Colour::fromRgbValue(0), nolt::Colour::fromRgbValue(0));
  for (std::int32_t i = 0; i < 40 * 20; ++i) ASSERT_EQ(target.pixels[i], 0xFFFFFFu);

  const TextAtom::Corners before = atom_.corners();
  try {
    atom_.loadText(PoolFont::kInvalidFace, u"x", {0, 0}, 0, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const nolt::exception& e) {
    EXPECT_NE(std::string(e.what()).find("TextAtom::loadText - can't retrieve font from the cache."),
              std::string::npos);
  }
  EXPECT_EQ(atom_.corners().bottomRight, before.bottomRight);
}

// Every pixel of "Map 123" as FreeType's Python binding renders the same
// glyphs, within 1 per channel.
TEST_F(TextAtomTest, GlyphPixelsMatchPythonFreetype) {
  Pixmap target;
  target.resize(200, 40);
  target.fill(nolt::Colour::fromRgbValue(0xFFFFFF));
  atom_.loadText(face(14), u"Map 123", {4, 30}, 0, nullptr);
  atom_.draw(target, nolt::Colour::fromRgbValue(0), nolt::Colour::fromRgbValue(0));
  std::istringstream oracle(
      rendertest::ftOracle("render " + shellQuote(fontFolders().sans) + " 14 'Map 123' 4 30 200 40"));
  int inked = 0;
  for (std::int32_t y = 0; y < 40; ++y) {
    for (std::int32_t x = 0; x < 200; ++x) {
      int grey = -1;
      ASSERT_TRUE(oracle >> grey);
      const std::uint32_t pixel = target.pixels[y * 200 + x];
      for (int shift : {0, 8, 16}) {
        ASSERT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), grey, 1) << x << "," << y;
      }
      inked += grey < 128;
    }
  }
  EXPECT_GT(inked, 50);
}

TEST_F(TextAtomTest, OutlineIsDrawnUnderTheFillAndUnderlineLiesBelowTheBaseline) {
  Pixmap target;
  target.resize(80, 30);
  const nolt::Colour white = nolt::Colour::fromRgbValue(0xFFFFFF);
  const nolt::Colour red = nolt::Colour::fromRgbValue(0xFF0000);
  const nolt::Colour black = nolt::Colour::fromRgbValue(0);
  auto count = [&](std::uint32_t word) {
    int n = 0;
    for (std::int32_t i = 0; i < 80 * 30; ++i) n += target.pixels[i] == word;
    return n;
  };
  for (std::uint32_t radius : {0u, 64u}) {
    target.fill(white);
    atom_.loadText(face(16), u"Hi", {4, 26}, flags(0, 0, 3) | radius << text_flags::kOutlineRadiusShift, nullptr);
    atom_.draw(target, black, red);
    EXPECT_EQ(count(red.value()) > 0, radius != 0) << radius;
    EXPECT_GT(count(black.value()), 10) << radius;
  }

  const TextAtom::Corners box = atom_.loadText(face(16), u"Hi", {4, 26}, 0, nullptr);
  TmPoint<int> ends[2];
  const std::int32_t thickness = atom_.underline(ends);
  EXPECT_GT(thickness, 0);
  EXPECT_EQ(ends[0].x, box.bottomLeft.x);
  EXPECT_EQ(ends[1].x, box.bottomRight.x);
  EXPECT_LT(ends[0].y, box.bottomLeft.y);  // above the box's bottom edge
  EXPECT_GT(ends[0].y, box.topLeft.y);
}

// Bitmaps kept from the previous frame, also moved by whole pixels, draw
// exactly what rendering the glyphs afresh draws: turned and straight, with
// and without the outline stroke. "Stream 12" has the glyphs of the first
// text at other pen offsets, and no glyph twice.
TEST_F(TextAtomTest, KeptBitmapsDrawWhatFreshRenderingDraws) {
  const TmPoint<int> turned{3, -2};
  struct Case {
    const TmPoint<int>* direction;
    std::uint32_t flags;
    TmPoint<int> move;
  };
  const std::uint32_t outlined = flags(0, 2, 3) | 80u << text_flags::kOutlineRadiusShift;
  const Case cases[] = {{nullptr, 0, {0, 0}},         {&turned, 0, {0, 0}},        {&turned, 0, {7, -3}},
                        {nullptr, outlined, {-2, 5}}, {&turned, outlined, {0, 0}}, {&turned, outlined, {5, 4}}};
  const nolt::Colour white = nolt::Colour::fromRgbValue(0xFFFFFF);
  const nolt::Colour ink = nolt::Colour::fromRgbValue(0x102030);
  const nolt::Colour halo = nolt::Colour::fromRgbValue(0xE0C000);
  auto drawn = [&](TextAtom& atom, TmPoint<int> anchor, const Case& c, std::u16string_view text = u"Map Street 12") {
    Pixmap target;
    target.resize(120, 80);
    target.fill(white);
    atom.loadText(face(15), text, anchor, c.flags, c.direction);
    atom.draw(target, ink, halo);
    return std::vector<std::uint32_t>(target.pixels, target.pixels + 120 * 80);
  };
  for (const Case& c : cases) {
    const TmPoint<int> anchor{10, 50};
    const TmPoint<int> moved{anchor.x + c.move.x, anchor.y + c.move.y};
    TextAtom fresh;
    fresh.setPool(&pool_);
    const std::vector<std::uint32_t> expected = drawn(fresh, moved, c);
    atom_.startFrame();
    drawn(atom_, anchor, c);
    atom_.startFrame();
    EXPECT_EQ(drawn(atom_, moved, c), expected) << c.flags << " " << c.move.x << "," << c.move.y;
    TextAtom other;
    other.setPool(&pool_);
    EXPECT_EQ(drawn(atom_, moved, c, u"Stream 12"), drawn(other, moved, c, u"Stream 12")) << c.flags;
  }
}

// A map turning with the car: one atom draws labels frame after frame at
// angles a degree apart and back, a fraction of a degree off, nearly and
// exactly straight, with other texts of the same glyphs and other halo
// radii; each frame draws exactly what a fresh atom draws, so that no
// bitmap or stroke kept for one angle, place, text or radius serves
// another.
TEST_F(TextAtomTest, TurningLabelsDrawWhatAFreshAtomDraws) {
  struct Frame {
    double degrees;  // NaN: no direction
    std::u16string_view text;
    std::uint32_t radius;  // of the outline surround, 0 for none
    TmPoint<int> anchor;
  };
  const double kStraight = std::nan("");
  const Frame frames[] = {
      {20, u"Map Street 12", 0, {20, 70}},  {21, u"Map Street 12", 0, {20, 70}},   {20, u"Map Street 12", 0, {20, 70}},
      {20.3, u"Map Street 12", 0, {20, 70}}, {20, u"Stream 12", 0, {23, 69}},      {20, u"Map Street 12", 80, {20, 70}},
      {21, u"Map Street 12", 80, {21, 70}},  {20, u"Map Street 12", 80, {20, 70}}, {20, u"Map Street 12", 96, {20, 70}},
      {0.05, u"Map Street 12", 80, {20, 70}}, {kStraight, u"Map Street 12", 80, {20, 70}},
      {90, u"Map Street 12", 80, {60, 110}}, {-135, u"Map Street 12", 80, {100, 20}}};
  const nolt::Colour white = nolt::Colour::fromRgbValue(0xFFFFFF);
  const nolt::Colour ink = nolt::Colour::fromRgbValue(0x102030);
  const nolt::Colour halo = nolt::Colour::fromRgbValue(0xE0C000);
  auto drawn = [&](TextAtom& atom, const Frame& frame) {
    Pixmap target;
    target.resize(130, 120);
    target.fill(white);
    const double radians = frame.degrees * std::numbers::pi / 180;
    const TmPoint<int> direction{static_cast<int>(std::lround(1000 * std::cos(radians))),
                                 static_cast<int>(std::lround(-1000 * std::sin(radians)))};
    const std::uint32_t style =
        frame.radius != 0 ? flags(0, 2, 3) | frame.radius << text_flags::kOutlineRadiusShift : 0;
    atom.loadText(face(15), frame.text, frame.anchor, style, std::isnan(frame.degrees) ? nullptr : &direction);
    atom.draw(target, ink, halo);
    return std::vector<std::uint32_t>(target.pixels, target.pixels + 130 * 120);
  };
  std::vector<std::uint32_t> first;
  for (const Frame& frame : frames) {
    TextAtom fresh;
    fresh.setPool(&pool_);
    atom_.startFrame();
    const std::vector<std::uint32_t> pixels = drawn(atom_, frame);
    EXPECT_EQ(pixels, drawn(fresh, frame)) << frame.degrees << " " << frame.radius;
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), white.value()), 130 * 120) << frame.degrees;
    if (first.empty()) first = pixels;
  }
  // A degree turns the label visibly.
  EXPECT_NE(drawn(atom_, frames[1]), first);
}

// Glyphs reaching past the target's edges are drawn as far as they lie
// inside it, and a text wholly outside leaves it as it was (the sanitizer
// build reports any write outside the pixel buffer).
TEST_F(TextAtomTest, GlyphsOutsideTheTargetAreClipped) {
  const std::uint32_t white = nolt::Colour::fromRgbValue(0xFFFFFF).value();
  Pixmap target;
  target.resize(30, 10);
  target.fill(nolt::Colour::fromRgbValue(0xFFFFFF));
  auto pixels = [&] { return std::vector<std::uint32_t>(target.pixels, target.pixels + 30 * 10); };
  atom_.loadText(face(14), u"WWWWWW", {-10, 14}, 0, nullptr);
  atom_.draw(target, nolt::Colour::fromRgbValue(0), nolt::Colour::fromRgbValue(0));
  const std::vector<std::uint32_t> clipped = pixels();
  EXPECT_NE(std::count(clipped.begin(), clipped.end(), white), 30 * 10);
  atom_.loadText(face(14), u"W", {500, 500}, 0, nullptr);
  atom_.draw(target, nolt::Colour::fromRgbValue(0), nolt::Colour::fromRgbValue(0));
  EXPECT_EQ(pixels(), clipped);
}

// A text laid out again (its kept glyphs) is placed as a fresh atom places
// it, in proportional and in fixed spacing; after the pool scans other
// fonts the kept glyphs of the old files are not used.
TEST_F(TextAtomTest, KeptRunsLayOutAsFreshOnes) {
  auto box = [&](TextAtom& atom, std::int32_t face, std::uint32_t layout) {
    const TextAtom::Corners& corners = atom.loadText(face, u"AVA Way", {7, 30}, layout, nullptr);
    return std::pair(corners.bottomRight, atom.glyphCount());
  };
  const std::uint32_t fixed = 40;  // advance ratio
  for (std::uint32_t layout : {0u, fixed, 0u}) {
    TextAtom fresh;
    fresh.setPool(&pool_);
    EXPECT_EQ(box(atom_, face(14), layout), box(fresh, face(14), layout)) << layout;
  }
  // Every old file's runs, in faces whose glyphs are wider than Tahoma's.
  box(atom_, pool_.selectFont(u"DejaVu Sans", u"Bold", 14), 0);
  box(atom_, face(14), fixed);
  rendertest::scanFolders(pool_, {fontFolders().tahoma});
  const std::int32_t tahoma = pool_.selectFont(u"Tahoma", u"Regular", 14);
  TextAtom fresh;
  fresh.setPool(&pool_);
  EXPECT_EQ(box(atom_, tahoma, 0), box(fresh, tahoma, 0));
  EXPECT_EQ(box(atom_, tahoma, fixed), box(fresh, tahoma, fixed));
}

// Kept rows are padded to whole groups of four pixels: a glyph ending at
// any column near the right edge of the last rows blends its padding only
// where the target has pixels (Asan reports a write past the buffer), and
// draws what a wider target draws in the same columns.
TEST_F(TextAtomTest, PaddedRowsStopAtTheTargetsRightEdge) {
  const nolt::Colour white = nolt::Colour::fromRgbValue(0xFFFFFF);
  const nolt::Colour ink = nolt::Colour::fromRgbValue(0x102030);
  for (std::int32_t x = 14; x < 30; ++x) {
    Pixmap narrow;
    narrow.resize(30, 12);
    narrow.fill(white);
    Pixmap wide;
    wide.resize(40, 12);
    wide.fill(white);
    for (Pixmap* target : {&narrow, &wide}) {
      atom_.loadText(face(14), u"lW", {x - 14, 12}, 0, nullptr);
      atom_.draw(*target, ink, white);
    }
    for (std::int32_t row = 0; row < 12; ++row) {
      for (std::int32_t column = 0; column < 30; ++column) {
        ASSERT_EQ(narrow.pixels[row * 30 + column], wide.pixels[row * 40 + column]) << x << " " << row << "," << column;
      }
    }
  }
}

TEST(TextToolTest, WritesAPictureThatPngcheckAccepts) {
  const std::string picture = std::string(AMBREL_TEST_PICTURE_DIR) + "/text.png";
  const std::uint32_t box = 2u << text_flags::kSurroundShift;
  const std::uint32_t outline = 3u << text_flags::kSurroundShift | 64u << text_flags::kOutlineRadiusShift;
  const std::string command = std::string(AMBREL_DEV_TOOL) + " text " + shellQuote(fontFolders().dejavu) + " " +
                              shellQuote(picture) + " 240 160 '14:4:30:0:0:0:Map 123' '14:20:120:0:3:-1:turned line'" +
                              " '16:120:40:" + std::to_string(box) + ":0:0:box surround'" + " '18:10:80:" +
                              std::to_string(outline) + ":0:0:Outlined'";
  ASSERT_EQ(testsupport::runCommand(command).exitCode, 0) << command;
  EXPECT_EQ(testsupport::runCommand("pngcheck -q " + shellQuote(picture)).exitCode, 0);
}

}  // namespace
}  // namespace ptolemaios

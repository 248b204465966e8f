/*
 * Checks how pattern texts become cell grids and how those grids edit the bytes of a Renderer. R
 * texts spell their cells out, while V texts describe shapes that are drawn in one or more turned
 * variants. FontPool hands out built-in stamps and adds new ones by text, so the order of look-ups
 * decides the indices. On a drawn byte a cell of 0 clears, 1 leaves it alone and 2 adds 0x40;
 * bytes of 0 stay 0. Expected results come from hand-worked grids, from a Python decoder and, for
 * the variants of stampAlong, from stampAt.
 */
#include "render/embosser.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_codec.h"
#include "render/font_pool.h"
#include "render/renderer.h"
#include "support/test_support.h"

namespace ptolemaios {
namespace {

// A buffer whose every byte holds `value`, all of it dirty.
void fillRenderer(Renderer& renderer, std::int32_t width, std::int32_t height, std::uint8_t value) {
  renderer.setSize(width, height);
  for (std::int32_t y = 0; y < height; ++y) std::fill_n(renderer.bytePointer(0, y), width, value);
  renderer.addDirtyBox({0, 0}, {width - 1, height - 1});
}

std::vector<std::uint8_t> grid(const Embosser& e, std::int32_t variant = 0) {
  return std::vector<std::uint8_t>(e.cells(variant), e.cells(variant) + e.width() * e.height());
}

TEST(StampIndexTest, NamesTextsAndUnreadableTexts) {
  FontPool pool;
  ASSERT_EQ(pool.stampCount(), 13);
  const std::u16string dotText = u"R,8,8,00000850413041304130085000000000";
  struct Case {
    std::u16string_view text;
    std::int32_t index;
    std::int32_t count;
  } cases[] = {
      {u"dot", 12, 13},        {dotText, 12, 13},   {u"solid", 0, 13},  {u"I", 0, 13},
      {u"Dot", 0, 13},         {u"", 0, 13},        {u"R,8", 13, 14},   {u"V,4,10,4,1,X,1", 14, 15},
      {u"r;2;2;86", 15, 16},   {u"r;2;2;86", 15, 16},
  };
  // The cases share one pool and depend on their order. An unknown name such as Dot falls back to
  // index 0 and adds nothing, while a text that begins like a pattern is added even when it cannot
  // be read: R,8 takes index 13 and the count becomes 14. The repeated last text finds index 15
  // again.
  for (const Case& c : cases) {
    EXPECT_EQ(pool.stampIndex(c.text), c.index) << platform::utf16ToUtf8(c.text);
    EXPECT_EQ(pool.stampCount(), c.count) << platform::utf16ToUtf8(c.text);
  }
  EXPECT_EQ(pool.stampAt(13).name(), u"I");
  EXPECT_EQ(pool.stampAt(13).kind(), Embosser::kIdentity);
  EXPECT_EQ(pool.stampAt(14).name(), u"I");
  EXPECT_EQ(pool.stampAt(15).kind(), Embosser::kRaster);
  // Each digit gives two cells, its place in 024613578 divided by 3 and the remainder: 8 is at
  // place 8 and gives 2, 2; 6 is at place 3 and gives 1, 0.
  EXPECT_EQ(grid(pool.stampAt(15)), (std::vector<std::uint8_t>{2, 2, 1, 0}));
}

TEST(EmbosserParseTest, UnreadableAndShortTexts) {
  struct Case {
    std::u16string_view text;
    bool isPattern;
    Embosser::Kind kind;
  } cases[] = {
      {u"", false, Embosser::kIdentity},          {u"X,1,1,0", false, Embosser::kIdentity},
      {u"i", true, Embosser::kIdentity},          {u"R,0,8,00", true, Embosser::kIdentity},
      {u"R,-2,8,00", true, Embosser::kIdentity},  {u"R,8,8", true, Embosser::kIdentity},
      {u"R,,8,00", true, Embosser::kIdentity},    // a missing number reads 0: no width
      {u"V,4,0,4,1", true, Embosser::kIdentity},  {u"V,4,10,0,1", true, Embosser::kIdentity},
      {u"V,4,10,4", true, Embosser::kIdentity},   {u"V,4,10,4,1,L,1,2,0,0", true, Embosser::kIdentity},
      {u"R,100000,100000,0", true, Embosser::kIdentity},
      {u"v,4,10,4,1,l,1,2,0,-3,0,3,b,0,-1,-1,1,1,c,2,0,0,3", true, Embosser::kVector},
  };
  // parse returns true for an unusable R or V text too, so the kind has to be checked as well:
  // R,8,8 gives true and kIdentity.
  for (const Case& c : cases) {
    Embosser e;
    EXPECT_EQ(e.parse(c.text), c.isPattern) << platform::utf16ToUtf8(c.text);
    EXPECT_EQ(e.kind(), c.kind) << platform::utf16ToUtf8(c.text);
    if (c.isPattern && c.kind == Embosser::kIdentity && c.text != u"i") {
      EXPECT_EQ(e.name(), u"I") << platform::utf16ToUtf8(c.text);
    }
  }

  // A short cell text and an odd cell count leave the missing cells 0.
  Embosser odd;
  ASSERT_TRUE(odd.parse(u"R,3,3,8"));
  EXPECT_EQ(grid(odd), (std::vector<std::uint8_t>{2, 2, 0, 0, 0, 0, 0, 0, 0}));
  // Three cells hold one whole pair, so just the first 8 is used: it fills two cells and the third
  // stays 0 although more digits follow. The new parse also replaces the 3 x 3 grid from before.
  ASSERT_TRUE(odd.parse(u"R,3,1,8888888"));
  EXPECT_EQ(grid(odd), (std::vector<std::uint8_t>{2, 2, 0}));
}

// The built-in grids as Python decodes their texts from the code table.
TEST(EmbosserParseTest, BuiltInGridsMatchPython) {
  FontPool pool;
  std::string texts;
  // The names of stamps 1 to 12 are their pattern texts. They go out one per line in index order,
  // so the decoded grids come back in that order too.
  for (std::int32_t i = 1; i < 13; ++i) texts += platform::utf16ToUtf8(pool.stampAt(i).name()) + "\n";
  const std::string decoded = testsupport::runPython(R"(
import sys
for line in sys.stdin.read().split():
    kind, w, h, cells = line.split(',')
    out = []
    for ch in cells:
        k = '024613578'.find(ch)
        out += [k // 3, k % 3]
    print(' '.join(str(c) for c in out[:int(w) * int(h)]))
)",
                                                     texts);
  std::istringstream lines(decoded);
  for (std::int32_t i = 1; i < 13; ++i) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream cells(line);
    std::vector<std::uint8_t> expected;
    // Read as int, since extracting a std::uint8_t would take a character: 2 would become 50.
    for (int cell; cells >> cell;) expected.push_back(static_cast<std::uint8_t>(cell));
    EXPECT_EQ(grid(pool.stampAt(i)), expected) << i;
  }
  const std::vector<std::uint8_t> dot = grid(pool.stampAt(12));
  const std::vector<std::uint8_t> rim = {0, 0, 2, 2, 2, 0, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(dot.begin() + 8, dot.begin() + 16), rim);
  EXPECT_EQ(std::vector<std::uint8_t>(dot.begin() + 40, dot.begin() + 48), rim);
  const std::vector<std::uint8_t> horizontal = grid(pool.stampAt(2));
  for (int row = 0; row < 8; ++row) {
    const std::uint8_t cell = row == 0 || row == 4 ? 1 : 0;
    for (int x = 0; x < 8; ++x) EXPECT_EQ(horizontal[row * 8 + x], cell) << row;
  }
}

TEST(EmbosserParseTest, VectorGridSideAndTurnedVariants) {
  const struct {
    std::u16string_view text;
    std::int32_t side;
  } sides[] = {{u"V,4,10,4,1", 12}, {u"V,3,4,1,1", 6}, {u"V,0,10,1,1", 12}, {u"V,5,12,2,1", 14}, {u"V,1,1,1,1", 2}};
  // The second number sets the side here: 10, 4 and 12 each give 2 more, and 1 gives 2. The first
  // number does not change it, as 4 and 0 both give 12 when the second is 10.
  for (const auto& c : sides) {
    Embosser e;
    ASSERT_TRUE(e.parse(c.text));
    EXPECT_EQ(e.width(), c.side) << platform::utf16ToUtf8(c.text);
    EXPECT_EQ(e.height(), c.side) << platform::utf16ToUtf8(c.text);
  }

  // A marked disc above the centre; variant 1 of 4 has it on the right.
  Embosser e;
  // The grid is 12 wide with its centre at (6, 6), and y counts upwards in the text, so the disc
  // at (0, 3) lands on row 6 - 3 = 3. Each variant turns it a quarter clockwise: (6, 3), (9, 6),
  // (6, 9), (3, 6). Cells outside the disc hold 1.
  ASSERT_TRUE(e.parse(u"V,0,10,4,1,C,2,0,3,2"));
  ASSERT_EQ(e.variants(), 4);
  auto cell = [&](std::int32_t variant, std::int32_t x, std::int32_t y) { return e.cells(variant)[y * 12 + x]; };
  EXPECT_EQ(cell(0, 6, 3), 2);
  EXPECT_EQ(cell(0, 9, 6), 1);
  EXPECT_EQ(cell(1, 9, 6), 2);
  EXPECT_EQ(cell(1, 6, 3), 1);
  EXPECT_EQ(cell(2, 6, 9), 2);
  EXPECT_EQ(cell(3, 3, 6), 2);
}

TEST(EmbosserStampTest, TilingIsAnchoredAtTheBufferOrigin) {
  FontPool pool;
  const Embosser& dot = pool.stampAt(pool.stampIndex(u"dot"));
  Renderer renderer(Renderer::kMaskMode);
  renderer.setSize(40, 30);
  // Two adjoining areas of bit 0 and one of bit 1, at odd places.
  for (std::int32_t y = 3; y < 27; ++y) {
    for (std::int32_t x = 5; x < 37; ++x) *renderer.bytePointer(x, y) = x < 21 ? 1 : (y < 15 ? 1 : 2);
  }
  renderer.addDirtyBox({5, 3}, {36, 26});
  dot.tile(renderer, 0);
  for (std::int32_t y = 0; y < 30; ++y) {
    for (std::int32_t x = 0; x < 40; ++x) {
      const bool inside = y >= 3 && y < 27 && x >= 5 && x < 37;
      const std::uint8_t before = !inside ? 0 : x < 21 ? 1 : (y < 15 ? 1 : 2);
      std::uint8_t expected = before;
      if (before == 1) {
        // The cell follows from the buffer position alone: pixel (5, 3), the corner of the first
        // area, takes cell 3 * 8 + 5 = 29 and not cell 0. That lets adjoining areas join without a
        // seam.
        const std::uint8_t c = dot.cells(0)[(y % 8) * 8 + x % 8];
        expected = c == 0 ? 0 : c == 2 ? 0x41 : 1;
      }
      ASSERT_EQ(*renderer.bytePointer(x, y), expected) << x << "," << y;
    }
  }
}

TEST(EmbosserStampTest, StampAtEditsOnlyDrawnBytes) {
  Embosser e;
  ASSERT_TRUE(e.parse(u"R,4,4,00558877"));  // rows 0 0 0 0 / 2 0 2 0 / 2 2 2 2 / 2 1 2 1
  Renderer renderer(Renderer::kIndexMode);
  fillRenderer(renderer, 6, 6, 0);
  for (std::int32_t x = 0; x < 6; ++x) *renderer.bytePointer(x, 3) = 5;
  // Half the side is taken off the point: (2, 3) gives (0, 1). Only row 3 is drawn, so each stamp
  // shows one of its rows: 5 becomes 0x45 under a 2, and column 5 becomes 0 under a 0 of the
  // second stamp.
  e.stampAt(renderer, {2, 3}, e.cells(0));  // grid from (0, 1): row 2 on row 3
  e.stampAt(renderer, {6, 4}, e.cells(0));  // grid from (4, 2): row 1 on row 3, clipped
  const std::uint8_t expected[6][6] = {
      {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},
      {0x45, 0x45, 0x45, 0x45, 0x45, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},
  };
  for (std::int32_t y = 0; y < 6; ++y) {
    for (std::int32_t x = 0; x < 6; ++x) EXPECT_EQ(*renderer.bytePointer(x, y), expected[y][x]) << x << "," << y;
  }
}

// The marked 2 x 2 blocks that stampAlong leaves, by their lower-right pixel.
std::set<std::pair<int, int>> stampsAlong(const Embosser& e, std::vector<TmPoint<int>> line) {
  Renderer renderer(Renderer::kIndexMode);
  fillRenderer(renderer, 80, 80, 1);
  e.stampAlong(renderer, line.data(), static_cast<std::int32_t>(line.size()));
  std::set<std::pair<int, int>> marks;
  for (std::int32_t y = 1; y < 80; ++y) {
    for (std::int32_t x = 1; x < 80; ++x) {
      // In a marked 2 x 2 block just the lower-right pixel has a marked upper-left neighbour, so a
      // block is counted once. The loops start at 1 to keep that neighbour inside the buffer.
      if ((*renderer.bytePointer(x, y) & Renderer::kStampBit) != 0 &&
          (*renderer.bytePointer(x - 1, y - 1) & Renderer::kStampBit) != 0) {
        marks.insert({x, y});
      }
    }
  }
  return marks;
}

TEST(EmbosserStampTest, StampsFollowTheSpacingAcrossSegments) {
  Embosser e;
  ASSERT_TRUE(e.parse(u"V,0,10,1,1,C,2,0,0,2"));  // marks the 2 x 2 pixels up and left of the point
  using Marks = std::set<std::pair<int, int>>;
  // The first stamp comes after half the spacing of 10, at x = 15, and the distance runs on round
  // the corner. The corner, 35 along, gets a single stamp; the end of the line, 75 along, gets
  // none although it falls on the spacing too.
  EXPECT_EQ(stampsAlong(e, {{10, 20}, {45, 20}, {45, 60}}),
            (Marks{{15, 20}, {25, 20}, {35, 20}, {45, 20}, {45, 30}, {45, 40}, {45, 50}}));
  // Segments shorter than the carry get nothing; the carry shrinks.
  EXPECT_EQ(stampsAlong(e, {{10, 20}, {13, 20}, {20, 20}, {40, 20}}), (Marks{{15, 20}, {25, 20}, {35, 20}}));
  // Nothing drawn, nothing stamped.
  Renderer clean(Renderer::kIndexMode);
  clean.setSize(20, 20);
  const TmPoint<int> line[] = {{0, 5}, {19, 5}};
  e.stampAlong(clean, line, 2);
  for (std::int32_t y = 0; y < 20; ++y) EXPECT_EQ(*clean.bytePointer(5, y), 0);
}

// One stamp, 5 pixels along a segment of 8, in the variant of its direction.
TEST(EmbosserStampTest, TheVariantFollowsTheSegment) {
  Embosser e;
  ASSERT_TRUE(e.parse(u"V,0,10,4,1,C,2,0,3,2"));
  const struct {
    TmPoint<int> to;
    std::int32_t variant;
  } cases[] = {{{38, 30}, 1}, {{30, 22}, 0}, {{22, 30}, 3}, {{30, 38}, 2}};
  for (const auto& c : cases) {
    const TmPoint<int> line[] = {{30, 30}, c.to};
    Renderer along(Renderer::kIndexMode);
    fillRenderer(along, 60, 60, 1);
    e.stampAlong(along, line, 2);
    // Half the spacing is 5, and a second stamp would need a length of 15. For the segment to (38,
    // 30) this gives (35, 30).
    const TmPoint<int> at{30 + (c.to.x - 30) * 5 / 8, 30 + (c.to.y - 30) * 5 / 8};
    bool found = false;  // the point may round by a pixel
    for (std::int32_t dy = -1; dy <= 1 && !found; ++dy) {
      for (std::int32_t dx = -1; dx <= 1 && !found; ++dx) {
        // A new buffer for each try, since stampAt edits the bytes. All 60 rows must agree, so an
        // extra stamp elsewhere fails as well.
        Renderer reference(Renderer::kIndexMode);
        fillRenderer(reference, 60, 60, 1);
        e.stampAt(reference, {at.x + dx, at.y + dy}, e.cells(c.variant));
        found = true;
        for (std::int32_t y = 0; y < 60 && found; ++y) {
          found = std::equal(along.bytePointer(0, y), along.bytePointer(0, y) + 60, reference.bytePointer(0, y));
        }
      }
    }
    EXPECT_TRUE(found) << "variant " << c.variant;
  }
}

TEST(StampToolTest, WritesAPictureThatPngcheckAccepts) {
  const std::string picture = std::string(AMBREL_TEST_PICTURE_DIR) + "/stamp.png";
  // The exit code is asserted first, so pngcheck does not judge a picture left by an earlier run
  // when the tool fails.
  ASSERT_EQ(testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " stamp " + testsupport::shellQuote(picture)).exitCode,
            0);
  EXPECT_EQ(testsupport::runCommand("pngcheck -q " + testsupport::shellQuote(picture)).exitCode, 0);
}

}  // namespace
}  // namespace ptolemaios

/*
 * Draws shapes, blocks and text into small bitmaps in memory and compares the exact set of pixels
 * that hold the ink colour, so a missing pixel fails a test just as a stray one does. pixelsOf()
 * collects what was drawn and block() builds the expected area. A Dc draws into a selected bitmap,
 * or into a raw pixel buffer given with its stride, origin and clip. A font that inks whole cells
 * makes text layout countable.
 */
#include "platform/dc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

using platform::Bitmap;
using platform::Brush;
using platform::Dc;
using platform::Rect;

constexpr uint32_t kInk = 0x0000FF;  // GDI red
// The same red as a pixel word: GDI keeps red in the low byte, a pixel has it in the third, so the
// two outer bytes swap.
constexpr uint32_t kInkWord = 0xFF0000;

// The pixels of the bitmap that hold `word`, as (x, y).
std::set<std::pair<int, int>> pixelsOf(const Bitmap& b, uint32_t word) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      if (b.pixels()[y * b.width() + x] == word) out.insert({x, y});
    }
  }
  return out;
}

// Right and bottom are exclusive, as in Rect: block(1, 1, 5, 2) is the four pixels x 1 to 4 of row
// 1.
std::set<std::pair<int, int>> block(int left, int top, int right, int bottom) {
  std::set<std::pair<int, int>> out;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) out.insert({x, y});
  }
  return out;
}

// A fixed-pitch font: 10 pixels a character, cells 20 high, each character
// drawn as its whole cell.
class BlockFont : public platform::Font {
 public:
  int cellHeight() const override { return 20; }
  int baseline() const override { return 16; }
  // Counts UTF-16 units, a line feed among them if it reaches the font.
  int advance(std::u16string_view text) override { return 10 * static_cast<int>(text.size()); }
  void draw(uint32_t* pixels, int stride, const Rect& clip, int x, int top,
            std::u16string_view text, uint32_t rgb) override {
    // The clip keeps the writes inside the buffer; with no overlap the loops do not run.
    Rect cell = platform::intersect(Rect{x, top, x + advance(text), top + 20}, clip);
    for (int y = cell.top; y < cell.bottom; ++y) {
      // `rgb` is stored as it comes, so the Dc has to have turned the GDI text colour into a pixel
      // word already.
      for (int px = cell.left; px < cell.right; ++px) pixels[y * stride + px] = rgb;
    }
  }
};

// Each case gets a fresh one, so nothing selected or drawn carries over. The Dc is given the
// address of the bitmap beside it, which is declared first and so outlives it.
struct Drawing {
  Bitmap bitmap{12, 12};
  Dc dc;
  Brush ink{false, kInk};
  std::unique_ptr<platform::Pen> pen = platform::createPen(kInk);
  Drawing() { dc.selectBitmap(&bitmap); }
};

TEST(DcTest, RightAndBottomEdgesAreExclusive) {
  struct Case {
    const char* name;
    void (*draw)(Drawing&);
    std::set<std::pair<int, int>> expected;
  };
  std::set<std::pair<int, int>> frame = block(2, 3, 6, 8);
  // Takes the inside out of the 4 x 5 block: 20 pixels less 6 leave an outline of 14, one pixel
  // wide.
  for (const auto& inner : block(3, 4, 5, 7)) frame.erase(inner);
  const Case cases[] = {
      {"fillRect", [](Drawing& d) { d.dc.fillRect(Rect{2, 3, 6, 8}, &d.ink); }, block(2, 3, 6, 8)},
      {"rectangle outline",
       [](Drawing& d) {
         d.dc.selectPen(d.pen.get());
         // The null brush leaves the inside untouched, so only the pen's outline remains.
         d.dc.selectBrush(platform::stockBrush(platform::StockBrush::kNull));
         d.dc.rectangle(2, 3, 6, 8);
       },
       frame},
      {"rectangle without pen",
       [](Drawing& d) {
         // Without a pen the right column and bottom row that it would have drawn stay empty: the
         // fill ends at x 4 and y 6, one short of fillRect with the same edges.
         d.dc.selectPen(platform::nullPen());
         d.dc.selectBrush(&d.ink);
         d.dc.rectangle(2, 3, 6, 8);
       },
       block(2, 3, 5, 7)},
      {"horizontal line",
       [](Drawing& d) {
         d.dc.selectPen(d.pen.get());
         d.dc.moveTo(1, 1);
         d.dc.lineTo(5, 1);
       },
       block(1, 1, 5, 2)},
      {"vertical line upwards",
       [](Drawing& d) {
         d.dc.selectPen(d.pen.get());
         d.dc.moveTo(4, 9);
         // The end point is left out in whichever direction the line runs: from y 9 towards 5 it
         // inks 9, 8, 7 and 6.
         d.dc.lineTo(4, 5);
       },
       block(4, 6, 5, 10)},
      {"diagonal", [](Drawing& d) {
         d.dc.selectPen(d.pen.get());
         d.dc.moveTo(0, 0);
         d.dc.lineTo(3, 3);
       },
       {{0, 0}, {1, 1}, {2, 2}}},
      {"clipped to the bitmap", [](Drawing& d) { d.dc.fillRect(Rect{-5, 10, 3, 40}, &d.ink); },
       block(0, 10, 3, 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drawing d;
    c.draw(d);
    EXPECT_EQ(pixelsOf(d.bitmap, kInkWord), c.expected);
  }
}

TEST(DcTest, ColoursAreGdiValuesWhateverThePixelsHold) {
  Drawing d;
  d.dc.setPixel(1, 2, 0x123456);
  // 0x123456 is red 0x56, green 0x34, blue 0x12, hence the word 0x563412. getPixel turns it back.
  EXPECT_EQ(d.bitmap.pixels()[2 * 12 + 1], 0x563412u);
  EXPECT_EQ(d.dc.getPixel(1, 2), 0x123456u);
  // x 12 is one past the last column. Reading outside the bitmap, or with none selected, answers
  // 0xFFFFFFFF, which no 24-bit colour can equal.
  EXPECT_EQ(d.dc.getPixel(12, 0), 0xFFFFFFFFu);
  platform::Dc unselected;
  EXPECT_EQ(unselected.getPixel(0, 0), 0xFFFFFFFFu);
  unselected.fillRect(Rect{0, 0, 5, 5}, &d.ink);  // draws nowhere, harmlessly
}

TEST(DcTest, BitBltCopiesTheOverlapOfBothAreas) {
  Drawing source, target;
  source.dc.fillRect(Rect{0, 0, 4, 4}, &source.ink);
  target.dc.bitBlt(9, 1, 6, 6, source.dc, 1, 1);
  // Source block (1,1)-(7,7) holds ink at (1..3, 1..3); it lands at x 9..11.
  EXPECT_EQ(pixelsOf(target.bitmap, kInkWord), block(9, 1, 12, 4));
}

// A block written row by row lands where bitBlt puts the same block from a
// DC, each pixel the block's own: in a DC with a logical origin and a clip,
// for blocks inside, across the clip's edges and outside it.
TEST(DcTest, WriteBlockLandsWhereBitBltPutsTheSameBlock) {
  constexpr int kBlockWidth = 16;
  constexpr int kBlockHeight = 12;
  std::vector<uint32_t> blockPixels(kBlockWidth * kBlockHeight);
  for (int row = 0; row < kBlockHeight; ++row) {
    for (int column = 0; column < kBlockWidth; ++column) {
      // Gives each pixel a value of its own: column 5, row 3 holds 0x504. The + 1 keeps the first
      // one from being 0, the value of untouched pixels in the buffers below.
      blockPixels[row * kBlockWidth + column] = static_cast<uint32_t>(column << 8 | row) + 1;
    }
  }
  const Dc source(blockPixels.data(), kBlockWidth, platform::Point{}, Rect{0, 0, kBlockWidth, kBlockHeight});
  // The largest of these is 16 x 12, exactly the source block, so the source never runs short.
  for (const Rect at : {Rect{3, 2, 9, 7}, Rect{-4, -3, 5, 4}, Rect{10, 8, 26, 20}, Rect{40, 40, 44, 44}}) {
    std::vector<uint32_t> blitted(20 * 16, 0);
    std::vector<uint32_t> written(20 * 16, 0);
    Dc blitting(blitted.data(), 20, platform::Point{2, 3}, Rect{1, 1, 17, 14});
    Dc writing(written.data(), 20, platform::Point{2, 3}, Rect{1, 1, 17, 14});
    blitting.bitBlt(at.left, at.top, at.width(), at.height(), source, 0, 0);
    // The callback is asked for `count` pixels from a column and row of the block, not of the
    // target. When the clip cuts off the left side, the column starts above 0.
    writing.writeBlock(at.left, at.top, at.width(), at.height(), [&](int column, int row, int count, uint32_t* out) {
      std::copy_n(blockPixels.begin() + row * kBlockWidth + column, count, out);
    });
    EXPECT_EQ(written, blitted) << at.left << "," << at.top;
  }
}

TEST(DcTest, DrawTextPlacesLinesByFormat) {
  BlockFont font;
  struct Case {
    const char* name;
    const char16_t* text;
    uint32_t format;
    Rect expected;  // the inked area
  };
  using namespace platform;
  // "ab" is 20 wide in a 100 x 60 rectangle: centred it starts at (100 - 20) / 2 = 40, on the
  // right at 80, and vertically centred at (60 - 20) / 2 = 20. The long text would be 140 wide.
  const Case cases[] = {
      {"left", u"ab", kDtSingleLine, Rect{0, 0, 20, 20}},
      {"centre", u"ab", kDtSingleLine | kDtCenter, Rect{40, 0, 60, 20}},
      {"right", u"ab", kDtSingleLine | kDtRight, Rect{80, 0, 100, 20}},
      {"vertical centre", u"ab", kDtSingleLine | kDtVCenter, Rect{0, 20, 20, 40}},
      {"clipped to the rectangle", u"abcdefghijklmn", kDtSingleLine, Rect{0, 0, 100, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wider than the text rectangle, so that the long text is seen to stop at the rectangle's edge
    // and not at the bitmap's.
    Bitmap bitmap(120, 60);
    Dc dc;
    dc.selectBitmap(&bitmap);
    dc.selectFont(&font);
    dc.setBkMode(kTransparent);
    dc.setTextColor(kInk);
    Rect rect{0, 0, 100, 60};
    EXPECT_EQ(dc.drawText(c.text, rect, c.format), 20);
    EXPECT_EQ(pixelsOf(bitmap, kInkWord),
              block(c.expected.left, c.expected.top, c.expected.right, c.expected.bottom));
  }
}

TEST(DcTest, WordBreakWrapsAtSpacesAndCalcRectMeasures) {
  BlockFont font;
  Bitmap bitmap(100, 100);
  Dc dc;
  dc.selectBitmap(&bitmap);
  dc.selectFont(&font);
  // "aaa bb" is 60 wide: at 55 "bb" goes to a second line, "aaa" first.
  Rect measured{5, 5, 60, 5};
  // The result is the height of both lines. kDtCalcRect keeps the left and top and moves the other
  // edges: 5 + 50 = 55 and 5 + 40 = 45.
  EXPECT_EQ(dc.drawText(u"aaa bb cc", measured, platform::kDtWordBreak | platform::kDtCalcRect), 40);
  EXPECT_EQ(measured, (Rect{5, 5, 55, 45}));  // "bb cc" is the widest line
  Rect single{0, 0, 10, 0};
  // A single line is not wrapped at the width of 10; the rectangle grows to the text's 60.
  dc.drawText(u"aaa bb", single, platform::kDtCalcRect | platform::kDtSingleLine);
  EXPECT_EQ(single, (Rect{0, 0, 60, 20}));
  EXPECT_EQ(pixelsOf(bitmap, kInkWord).size(), 0u);  // measuring draws nothing
  EXPECT_EQ(dc.getTextExtent(u"abc").cx, 30);
  EXPECT_EQ(dc.getTextExtent(u"abc").cy, 20);
}

// A line feed starts a new line unless the text is one line; "\r\n"
// counts as one, and two feeds leave an empty line between.
TEST(DcTest, LineFeedsBreakLinesUnlessSingleLine) {
  BlockFont font;
  Bitmap bitmap(100, 100);
  Dc dc;
  dc.selectBitmap(&bitmap);
  dc.selectFont(&font);
  struct Case {
    std::u16string text;
    uint32_t format;
    Rect expected;
  } cases[] = {
      {u"aa\n\nbbb", platform::kDtWordBreak, {0, 0, 30, 60}},
      {u"aa\r\nbbb", 0, {0, 0, 30, 40}},
      {u"aa bb\ncc", platform::kDtWordBreak, {0, 0, 20, 60}},
      {u"aa\nb", platform::kDtSingleLine, {0, 0, 40, 20}},
  };
  for (const Case& c : cases) {
    // 25 holds two characters. "bbb" has no space to break at, so it widens the rectangle to 30.
    // In the single-line case the feed counts as a character: 4 x 10 = 40.
    Rect rect{0, 0, 25, 0};
    dc.drawText(c.text, rect, c.format | platform::kDtCalcRect);
    EXPECT_EQ(rect, c.expected) << c.format;
  }
}

TEST(DcTest, OpaqueTextFillsItsCellWithTheBackgroundColour) {
  // Keeps the measurements but draws no characters, so the coloured pixels can only come from the
  // background.
  class NoInk : public BlockFont {
    void draw(uint32_t*, int, const Rect&, int, int, std::u16string_view, uint32_t) override {}
  } font;
  Bitmap bitmap(50, 30);
  Dc dc;
  dc.selectBitmap(&bitmap);
  dc.selectFont(&font);
  dc.setBkColor(kInk);
  // No background mode was set: a new Dc starts out opaque. Two characters make a cell of 20 x 20
  // from (3, 4).
  dc.textOut(3, 4, u"ab");
  EXPECT_EQ(pixelsOf(bitmap, kInkWord), block(3, 4, 23, 24));
}

}  // namespace

// Text fitted into rectangles, measured and drawn by a font of 10 pixels
// per character and cell height 20 that records its draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TextFitting.h"

namespace {

using korvane::TextRange;

struct Draw {
  int x;
  int top;
  std::u16string text;
  uint32_t rgb;
  bool operator==(const Draw&) const = default;
};

// Lets a failed comparison print the draws readably. Each UTF-16 unit is narrowed to a char, which
// is enough for the ASCII texts used here.
std::ostream& operator<<(std::ostream& out, const Draw& d) {
  return out << "(" << d.x << ", " << d.top << ", " << std::string(d.text.begin(), d.text.end()) << ", " << std::hex
             << d.rgb << std::dec << ")";
}

// Fixed widths make each expected position simple arithmetic. draw() ignores the pixels and the
// clip rectangle, so the tests see what was asked for and not what would be visible.
class RecordingFont : public platform::Font {
 public:
  int cellHeight() const override { return 20; }
  int baseline() const override { return 16; }
  int advance(std::u16string_view text) override { return 10 * static_cast<int>(text.size()); }
  void draw(uint32_t*, int, const platform::Rect&, int x, int top, std::u16string_view text, uint32_t rgb) override {
    draws.push_back({x, top, std::u16string(text), rgb});
  }
  std::vector<Draw> draws;
};

class TextFittingTest : public ::testing::Test {
 protected:
  TextFittingTest() : bitmap_(300, 100) {
    dc_.selectBitmap(&bitmap_);
    dc_.selectFont(&font_);
  }
  bool fit(std::u16string_view text, int width, int height, const std::vector<TextRange>& ranges = {}) {
    return korvane::drawTextFitted(dc_, text, platform::Rect{0, 0, width, height}, 0xFFFFFF, false, ranges);
  }

  platform::Bitmap bitmap_;
  platform::Dc dc_;
  RecordingFont font_;
};

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGreen = 0x00C000;  // rgb(0, 192, 0)

TEST_F(TextFittingTest, LinesBreakAtBlanksWithEqualGaps) {
  // "aaa bbb" takes 70 pixels and a third word would make 110, over the 100 allowed. Three lines
  // of 20 leave 10 of the 70 rows; shared among four gaps that is 2 each, hence the tops 2, 24 and
  // 46.
  EXPECT_TRUE(fit(u"aaa bbb ccc ddd eee", 100, 70));
  EXPECT_EQ(font_.draws, (std::vector<Draw>{{0, 2, u"aaa bbb", kWhite}, {0, 24, u"ccc ddd", kWhite},
                                            {0, 46, u"eee", kWhite}}));
}

TEST_F(TextFittingTest, WhatDoesNotFitIsLeftOut) {
  struct Case {
    const char16_t* text;
    int height;
    bool placed;
    std::vector<std::u16string> lines;
  };
  // The result tells whether the whole text was placed; lines that fit are drawn even when it is
  // false. Empty text counts as placed at a height too small for a line, and a word wider than the
  // rectangle gets a line of its own, uncut.
  const Case cases[] = {
      {u"aaa bbb ccc ddd eee", 40, false, {u"aaa bbb", u"ccc ddd"}},
      {u"aaa bbb ccc ddd eee", 19, false, {}},
      {u"", 19, true, {}},
      {u"aaaaaaaaaaaa bb", 70, true, {u"aaaaaaaaaaaa", u"bb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    font_.draws.clear();
    EXPECT_EQ(fit(c.text, 100, c.height), c.placed);
    std::vector<std::u16string> lines;
    for (const Draw& d : font_.draws) lines.push_back(d.text);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(TextFittingTest, RangesAreDrawnGreenPieceByPiece) {
  // A range excludes its end: 4 to 7 is "bbb", and the pieces start at 4 * 10 and 7 * 10.
  EXPECT_TRUE(fit(u"aaa bbb ccc", 200, 20, {{4, 7}}));
  EXPECT_EQ(font_.draws, (std::vector<Draw>{{0, 0, u"aaa ", kWhite}, {40, 0, u"bbb", kGreen}, {70, 0, u" ccc", kWhite}}));

  font_.draws.clear();
  // Ranges count from the start of the text, not of the line. 5 to 10 crosses the break: "bb"
  // closes the first line, the blank at 7 is not drawn, and "cc" opens the second line at x 0.
  EXPECT_TRUE(fit(u"aaa bbb ccc ddd eee", 100, 70, {{5, 10}}));
  EXPECT_EQ(font_.draws, (std::vector<Draw>{{0, 2, u"aaa b", kWhite}, {50, 2, u"bb", kGreen}, {0, 24, u"cc", kGreen},
                                            {20, 24, u"c ddd", kWhite}, {0, 46, u"eee", kWhite}}));
}

}  // namespace

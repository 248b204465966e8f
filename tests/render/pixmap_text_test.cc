/*
 * Checks text and line drawing into pixmaps by repeating the work with lower-level classes. For
 * text, a separate TextAtom measures the box of a line, and the image PixmapText produces must
 * have the size those boxes predict. For shapes, PixmapVect draws into its index renderer, and a
 * second Renderer, fed by hand through ThickSegment and VectAtom, must end up with the same bytes.
 * The text fixture shares one font pool between drawing and measuring, and the pool has to be set
 * before a font is selected.
 */
#include "render/pixmap_text.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/font_fixture.h"
#include "render/pixmap_vect.h"
#include "render/pool_font.h"
#include "render/renderer.h"
#include "render/text_atom.h"
#include "render/thick_segment.h"
#include "render/vect_atom.h"

namespace ptolemaios {
namespace {

constexpr std::uint32_t kTop = 1u << text_flags::kVerticalShift;
// The shift binds tighter than the |, so this is kTop with 2 in the surround field; both constants
// place the text alike vertically.
constexpr std::uint32_t kBox = 2u << text_flags::kSurroundShift | kTop;
const nolt::Colour kBack = nolt::Colour::fromRgbValue(0x20C0E0);

class PixmapTextTest : public testing::Test {
 protected:
  void SetUp() override {
    rendertest::scanFolders(pool_, {rendertest::fontFolders().dejavu});
    text_.setPool(&pool_);
    // Needs the pool set above: without one, the selection leaves the face at kInvalidFace.
    text_.selectFont(nullptr, nullptr, 16);
    text_.backColour = kBack;
    measure_.setPool(&pool_);
  }
  // The box of one line laid out at `anchor`.
  TextAtom::Corners box(std::u16string_view line, TmPoint<int> anchor, std::uint32_t flags) {
    // The face comes from text_, and it means the same font to measure_ because both use pool_.
    return measure_.loadText(text_.face(), line, anchor, flags, nullptr);
  }
  std::vector<std::uint32_t> pixels(const Pixmap& p) {
    return std::vector<std::uint32_t>(p.pixels, p.pixels + p.width * p.height);
  }

  // Declared first, so it is destroyed after the two members that were given its address.
  PoolFont pool_;
  PixmapText text_;
  TextAtom measure_;
};

TEST_F(PixmapTextTest, BoxedLinesOverlapByFourPixelsAndFillTheirUnion) {
  const TextAtom::Corners first = box(u"Wide first line", {0, 0}, kBox);
  const std::int32_t lineHeight = first.bottomLeft.y - first.topLeft.y;
  const TextAtom::Corners second = box(u"Ab", {0, lineHeight - 4}, kBox);
  // The check of the bottom right pixel needs a second line shorter than the first.
  ASSERT_GT(first.bottomRight.x, second.bottomRight.x);

  text_.drawText(u"Wide first line\nAb", {0, 0}, kBox);
  EXPECT_EQ(text_.width, first.bottomRight.x);
  EXPECT_EQ(text_.height, second.bottomRight.y);
  EXPECT_EQ(text_.height, 2 * lineHeight - 4);
  for (std::uint32_t word : pixels(text_)) ASSERT_NE(word, PixmapData::kKey);
  EXPECT_EQ(text_.pixels[text_.height * text_.width - 1], kBack.value());  // right of the short line

  // A wider second line grows the image in the background colour.
  text_.drawText(u"Ab\nA much wider second line", {0, 0}, kBox);
  EXPECT_EQ(text_.width, box(u"A much wider second line", {0, 0}, kBox).bottomRight.x);
  EXPECT_EQ(text_.pixels[text_.width - 1], kBack.value());  // right of the short first line
}

TEST_F(PixmapTextTest, EmptyLinesAreDropped) {
  text_.drawText(u"a\nb", {0, 0}, kBox);
  const std::vector<std::uint32_t> twoLines = pixels(text_);
  const std::int32_t height = text_.height;
  // Covers doubled, leading and trailing breaks. Each text must give the same picture as the two
  // plain lines, not merely the same height.
  for (std::u16string_view text : {u"a\n\nb\n", u"\n\na\nb", u"a\n\n\nb\n\n"}) {
    text_.drawText(text, {0, 0}, kBox);
    EXPECT_EQ(text_.height, height);
    EXPECT_EQ(pixels(text_), twoLines);
  }
}

TEST_F(PixmapTextTest, WithoutASurroundTheFirstBoxSizesTheImage) {
  const TextAtom::Corners first = box(u"Ab", {0, 0}, kTop);
  text_.textColour = nolt::Colour::fromRgbValue(0x000000);
  // Without a surround, the longer second line is cut at the first line's box instead of widening
  // the image.
  text_.drawText(u"Ab\nA much wider second line", {0, 0}, kTop);
  EXPECT_EQ(text_.width, first.bottomRight.x);
  EXPECT_EQ(text_.height, first.bottomRight.y);
  // A later text draws into the image without growing it.
  text_.drawText(u"Another long text", {0, 0}, kTop);
  EXPECT_EQ(text_.width, first.bottomRight.x);
}

TEST_F(PixmapTextTest, NothingWithoutAPoolOrAFace) {
  PixmapText bare;
  bare.resize(4, 4);
  bare.fill(kBack);
  bare.selectFont(nullptr, nullptr, 12);
  EXPECT_EQ(bare.face(), PoolFont::kInvalidFace);
  bare.drawText(u"text", {0, 0}, kBox);
  EXPECT_EQ(bare.width, 4);
  for (std::uint32_t word : pixels(bare)) EXPECT_EQ(word, kBack.value());

  rendertest::LogCapture log;  // the failed selection is logged
  // The face chosen in SetUp was valid, so the empty image shows that a failed selection does not
  // fall back to the earlier font.
  text_.selectFont(u"NoSuch", nullptr, 12);
  text_.drawText(u"text", {0, 0}, kBox);
  EXPECT_TRUE(text_.isEmpty());
}

TEST(PixmapVectTest, AWidePolylineIsAQuadAndTwoDiscs) {
  const TmPoint<int> line[] = {{5, 6}, {25, 14}};
  PixmapVect vect;
  vect.resize(32, 24);
  vect.drawPolyline(line, 2, 4, 6);

  Renderer expected(Renderer::kIndexMode);
  expected.setSize(32, 24);
  VectAtom atom(&expected);
  atom.setLayer(6);
  ThickSegment segment(32, 24, 0, 0);
  ASSERT_TRUE(segment.build(5, 6, 25, 14, 4));
  TmPoint<int> corners[4];
  segment.corners(corners);
  // The body of the line is a quad from the segment's corners; the discs at both end points, as
  // wide as the line, round off its ends.
  atom.addPolygon(corners, 4);
  atom.flush();
  atom.fillDisc(line[0], 4);
  atom.fillDisc(line[1], 4);

  int written = 0;
  for (std::int32_t y = 0; y < 24; ++y) {
    for (std::int32_t x = 0; x < 32; ++x) {
      ASSERT_EQ(*vect.renderer().bytePointer(x, y), *expected.bytePointer(x, y)) << x << "," << y;
      // Index 6 is stored as byte 7, one higher. The count guards against two blank renderers
      // agreeing.
      written += *expected.bytePointer(x, y) == 7;
    }
  }
  EXPECT_GT(written, 60);
  EXPECT_FALSE(vect.renderer().isDirtyEmpty());
  // Half the width of 4 reaches past the end points: 5 - 2 = 3 on the left and 14 + 2 = 16 at the
  // largest y.
  EXPECT_EQ(vect.renderer().dirty().minX, 3);
  EXPECT_EQ(vect.renderer().dirty().maxY, 16);
}

TEST(PixmapVectTest, ShapesAndSizes) {
  PixmapVect vect;
  vect.resize(10, 10);
  const TmPoint<int> two[] = {{1, 1}, {8, 8}};
  // The three refused calls come before any real drawing, since the dirty area can prove that
  // nothing was drawn only while it is still empty.
  vect.fillPolygon(two, 2, 3);        // too few points
  vect.drawPolyline(two, 1, 2, 3);    // too few points
  vect.drawPolyline(two, 2, 0, 3);    // no width
  EXPECT_TRUE(vect.renderer().isDirtyEmpty());
  vect.drawPolyline(two, 2, 1, 3);    // the thin brush
  // (4, 4) lies on the diagonal from (1, 1) to (8, 8), and index 3 is stored as 4.
  EXPECT_EQ(*vect.renderer().bytePointer(4, 4), 4);
  vect.fillDisc({5, 5}, 4, 9);
  EXPECT_EQ(*vect.renderer().bytePointer(5, 5), 10);

  vect.resizeKeeping(12, 12, nolt::Colour::fromRgbValue(0x123456));
  EXPECT_EQ(vect.renderer().width(), 12);
  // The renderer follows the new size, but the added corner holds the key and not the colour
  // passed in.
  EXPECT_EQ(vect.pixels[12 * 12 - 1], PixmapData::kKey);
  // Releasing the pixels also shrinks the renderer to width 0, so the two stay in step.
  vect.release();
  EXPECT_EQ(vect.renderer().width(), 0);
  EXPECT_TRUE(vect.isEmpty());
}

}  // namespace
}  // namespace ptolemaios

// The kept outline strokes: a kept stroke moved into place is, point for
// point, the stroke FreeType makes of the glyph moved there first.
#include "render/text_atom_strokes.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "render/font_fixture.h"
#include "render/pool_font.h"

#include FT_STROKER_H

namespace ptolemaios {
namespace {

using rendertest::fontFolders;

using Points = std::tuple<std::vector<FT_Pos>, std::vector<int>, std::vector<int>, int>;

// The outline's points (x, y in turn), tags and contour ends, and flags.
Points pointsOf(FT_Glyph glyph) {
  Points points;
  const FT_Outline& outline = reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
  for (int i = 0; i < outline.n_points; ++i) {
    std::get<0>(points).push_back(outline.points[i].x);
    std::get<0>(points).push_back(outline.points[i].y);
    std::get<1>(points).push_back(outline.tags[i]);
  }
  for (int i = 0; i < outline.n_contours; ++i) std::get<2>(points).push_back(outline.contours[i]);
  std::get<3>(points) = outline.flags;
  return points;
}

class GlyphStrokesTest : public testing::Test {
 protected:
  void SetUp() override {
    rendertest::scanFolders(pool_, {fontFolders().dejavu});
    source_ = pool_.glyphSource(pool_.selectFont(u"DejaVu Sans", u"Book", 15));
    ASSERT_NE(source_.file, nullptr);
  }

  // The kept stroke of glyph `index`, moved by `move`.
  Points kept(FT_UInt index, std::int32_t radius, FT_Vector move) {
    FT_Glyph glyph = strokes_.copy(source_, index, radius);
    EXPECT_NE(glyph, nullptr);
    if (glyph == nullptr) return {};
    FT_Glyph_Transform(glyph, nullptr, &move);
    Points points = pointsOf(glyph);
    FT_Done_Glyph(glyph);
    return points;
  }
  // What TextAtom stroked before strokes were kept: the glyph moved by
  // `move`, then stroked.
  Points stroked(FT_UInt index, std::int32_t radius, FT_Vector move) {
    FT_Stroker stroker = nullptr;
    EXPECT_EQ(FT_Stroker_New(source_.library, &stroker), 0);
    FT_Stroker_Set(stroker, radius, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    FT_Glyph glyph = nullptr;
    EXPECT_EQ(FT_Glyph_Copy(source_.glyph(index), &glyph), 0);
    FT_Glyph_Transform(glyph, nullptr, &move);
    EXPECT_EQ(FT_Glyph_Stroke(&glyph, stroker, 1), 0);
    Points points = pointsOf(glyph);
    FT_Done_Glyph(glyph);
    FT_Stroker_Done(stroker);
    return points;
  }

  PoolFont pool_;
  GlyphSource source_;
  GlyphStrokes strokes_;
};

// Glyphs reaching below the baseline and left of the origin, whose curves
// start between two off-curve points, at every radius and at places on a
// target with odd and even 26.6 coordinates: the stroker's truncated
// midpoints of the glyph at its origin would be off by one unit.
TEST_F(GlyphStrokesTest, KeptStrokeMovedIsTheStrokeOfTheMovedGlyph) {
  const FT_Vector moves[] = {{10 * 64, 30 * 64}, {3 * 64 + 1, 20 * 64 + 37}, {517 * 64 + 63, 401 * 64 + 2}};
  for (const char16_t code : std::u16string(u"gjyQSo@")) {
    const FT_UInt index = source_.glyphIndex(code);
    for (const std::int32_t radius : {64, 80, 150}) {
      for (const FT_Vector& move : moves) {
        const Points expected = stroked(index, radius, move);
        ASSERT_FALSE(std::get<0>(expected).empty());
        EXPECT_EQ(kept(index, radius, move), expected)
            << static_cast<int>(code) << " " << radius << " " << move.x << "," << move.y;
      }
    }
  }
  EXPECT_EQ(strokes_.size(), 7u * 3u);
}

// One stroke past the limit drops all; strokes kept again after that are
// still the glyphs'.
TEST_F(GlyphStrokesTest, KeepingOneMoreThanTheLimitDropsAll) {
  const FT_Vector move{5 * 64 + 9, 40 * 64 + 3};
  for (FT_UInt index = 1; index <= GlyphStrokes::kMaxStrokes; ++index) kept(index, 64, move);
  EXPECT_EQ(strokes_.size(), GlyphStrokes::kMaxStrokes);
  EXPECT_EQ(kept(source_.glyphIndex(u'g'), 65, move), stroked(source_.glyphIndex(u'g'), 65, move));
  EXPECT_EQ(strokes_.size(), 1u);
}

}  // namespace
}  // namespace ptolemaios

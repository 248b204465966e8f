// A placed outline equals FreeType's own copy and transform of the glyph,
// point for point, and renders to the same bitmap, for the turns the text
// atom uses and moves of either sign, over many glyphs and sizes of DejaVu
// Sans; its arrays are reused by glyphs of more and of fewer points.
#include "render/placed_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "font_fixture.h"

namespace ptolemaios {
namespace {

// The glyphs of one face at one size, as the font pool's image cache gives
// them (outlines, no embedded bitmaps).
class FaceGlyphs {
 public:
  FaceGlyphs(const std::string& path, FT_F26Dot6 size) {
    EXPECT_EQ(FT_Init_FreeType(&library_), 0);
    EXPECT_EQ(FT_New_Face(library_, path.c_str(), 0, &face_), 0);
    EXPECT_EQ(FT_Set_Char_Size(face_, size, size, 0, 0), 0);
  }
  ~FaceGlyphs() {
    for (FT_Glyph glyph : glyphs_) FT_Done_Glyph(glyph);
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  // Null when the face has no outline for the index.
  FT_Glyph glyph(FT_UInt index) {
    FT_Glyph glyph = nullptr;
    if (FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP) != 0 || FT_Get_Glyph(face_->glyph, &glyph) != 0) return nullptr;
    glyphs_.push_back(glyph);
    return glyph->format == FT_GLYPH_FORMAT_OUTLINE ? glyph : nullptr;
  }
  FT_Long glyphCount() const { return face_->num_glyphs; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  std::vector<FT_Glyph> glyphs_;
};

// Equal outlines and equal rendered bitmaps (a copy of each is rendered, so
// that both stay as they are).
void expectSameGlyph(FT_Glyph expected, FT_Glyph placed, const char* what) {
  const FT_Outline& a = reinterpret_cast<FT_OutlineGlyph>(expected)->outline;
  const FT_Outline& b = reinterpret_cast<FT_OutlineGlyph>(placed)->outline;
  ASSERT_EQ(a.n_points, b.n_points) << what;
  ASSERT_EQ(a.n_contours, b.n_contours) << what;
  EXPECT_EQ(a.flags & ~FT_OUTLINE_OWNER, b.flags) << what;
  for (int i = 0; i < a.n_points; ++i) {
    ASSERT_EQ(a.points[i].x, b.points[i].x) << what << " point " << i;
    ASSERT_EQ(a.points[i].y, b.points[i].y) << what << " point " << i;
    ASSERT_EQ(a.tags[i], b.tags[i]) << what << " point " << i;
  }
  for (int i = 0; i < a.n_contours; ++i) ASSERT_EQ(a.contours[i], b.contours[i]) << what;
  EXPECT_EQ(expected->advance.x, placed->advance.x) << what;
  EXPECT_EQ(expected->advance.y, placed->advance.y) << what;
  FT_Glyph left = expected, right = placed;
  ASSERT_EQ(FT_Glyph_To_Bitmap(&left, FT_RENDER_MODE_NORMAL, nullptr, 0), 0) << what;
  ASSERT_EQ(FT_Glyph_To_Bitmap(&right, FT_RENDER_MODE_NORMAL, nullptr, 0), 0) << what;
  const auto* l = reinterpret_cast<FT_BitmapGlyph>(left);
  const auto* r = reinterpret_cast<FT_BitmapGlyph>(right);
  EXPECT_EQ(l->left, r->left) << what;
  EXPECT_EQ(l->top, r->top) << what;
  ASSERT_EQ(l->bitmap.rows, r->bitmap.rows) << what;
  ASSERT_EQ(l->bitmap.width, r->bitmap.width) << what;
  for (unsigned row = 0; row < l->bitmap.rows; ++row) {
    ASSERT_EQ(std::memcmp(l->bitmap.buffer + row * l->bitmap.pitch, r->bitmap.buffer + row * r->bitmap.pitch,
                          l->bitmap.width),
              0)
        << what << " row " << row;
  }
  FT_Done_Glyph(left);
  FT_Done_Glyph(right);
}

TEST(PlacedOutlineTest, EqualsFreeTypesCopyAndTransform) {
  std::mt19937 random(165);
  std::uniform_int_distribution<FT_Pos> move(-800 * 64, 800 * 64);
  std::uniform_int_distribution<int> degree(0, 359);
  PlacedOutline placed;
  int compared = 0;
  for (FT_F26Dot6 size : {9 * 64, 13 * 64, 26 * 64}) {
    FaceGlyphs face(rendertest::fontFolders().sans, size);
    // Every seventh glyph of the face, so that glyphs of many point counts
    // follow each other through the same arrays.
    for (FT_Long index = 0; index < face.glyphCount(); index += 7) {
      const FT_Glyph source = face.glyph(static_cast<FT_UInt>(index));
      if (source == nullptr) continue;
      // The identity (a straight text's) and turns by whole degrees (a
      // turned one's, as the text atom rounds them), the quarter turns
      // among them.
      const double radians = (index % 5 == 0 ? 90 * (index % 4) : degree(random)) * std::numbers::pi / 180;
      const FT_Fixed cosine = std::lround(std::cos(radians) * 0x10000);
      const FT_Fixed sine = std::lround(std::sin(radians) * 0x10000);
      for (const FT_Matrix& matrix : {FT_Matrix{0x10000, 0, 0, 0x10000}, FT_Matrix{cosine, -sine, sine, cosine}}) {
        const FT_Vector delta{move(random), move(random)};
        FT_Glyph expected = nullptr;
        ASSERT_EQ(FT_Glyph_Copy(source, &expected), 0);
        ASSERT_EQ(FT_Glyph_Transform(expected, &matrix, &delta), 0);
        const FT_Glyph got = placed.place(source, matrix, delta);
        ASSERT_NE(got, nullptr);
        const std::string what = "size " + std::to_string(size) + " glyph " + std::to_string(index);
        expectSameGlyph(expected, got, what.c_str());
        FT_Done_Glyph(expected);
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 1000);
}

// A glyph that is not an outline cannot be placed.
TEST(PlacedOutlineTest, RefusesAGlyphWithoutAnOutline) {
  FaceGlyphs face(rendertest::fontFolders().sans, 12 * 64);
  FT_Glyph source = face.glyph(36);
  ASSERT_NE(source, nullptr);
  FT_Glyph bitmap = source;
  ASSERT_EQ(FT_Glyph_To_Bitmap(&bitmap, FT_RENDER_MODE_NORMAL, nullptr, 0), 0);
  PlacedOutline placed;
  EXPECT_EQ(placed.place(bitmap, FT_Matrix{0x10000, 0, 0, 0x10000}, {}), nullptr);
  EXPECT_EQ(placed.place(nullptr, FT_Matrix{0x10000, 0, 0, 0x10000}, {}), nullptr);
  FT_Done_Glyph(bitmap);
}

}  // namespace
}  // namespace ptolemaios

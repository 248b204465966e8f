// The kept glyph bitmaps: found again by their whole key, dropped by the
// first sweep after kIdleFrames frames pass without them, all dropped at the
// limit.
#include "render/glyph_bitmaps.h"

#include <gtest/gtest.h>

#include <vector>

namespace ptolemaios {
namespace {

GlyphKey keyOf(std::uint32_t index, std::int32_t fractionX = 0) {
  return GlyphKey{.file = nullptr, .size = 14, .index = index, .pen = 0, .cosine = 0x10000, .sine = 0,
                  .fractionX = fractionX, .fractionY = 0};
}

// A glyph kept under its key, told by its stroke radius.
void keep(GlyphBitmaps& bitmaps, const GlyphKey& key, std::int32_t mark) {
  bitmaps.makeRoom(1);
  bitmaps.lookUp(key).stroke = mark;
}

TEST(GlyphBitmapsTest, KeptByTheWholeKeyUntilFramesPassWithoutThem) {
  GlyphBitmaps bitmaps;
  // Enough glyphs that the index grows several times over.
  for (std::uint32_t i = 0; i < 500; ++i) keep(bitmaps, keyOf(i), static_cast<std::int32_t>(i) + 1);
  keep(bitmaps, keyOf(7, 32), 1000);  // another fraction: another glyph
  EXPECT_EQ(bitmaps.size(), 501u);
  bitmaps.makeRoom(3);
  EXPECT_EQ(bitmaps.lookUp(keyOf(7)).stroke, 8);
  EXPECT_EQ(bitmaps.lookUp(keyOf(7, 32)).stroke, 1000);
  EXPECT_EQ(bitmaps.lookUp(keyOf(7, 16)).stroke, 0);  // new, empty

  // Every glyph was looked up in the frame before the first, three again
  // in frame kSweepFrames. The sweeps up to frame kIdleFrames keep all; the
  // next one, kSweepFrames frames later, keeps only those three, found
  // again.
  for (std::uint32_t frame = 1; frame < GlyphBitmaps::kIdleFrames + GlyphBitmaps::kSweepFrames; ++frame) {
    bitmaps.startFrame();
    if (frame == GlyphBitmaps::kSweepFrames) {
      bitmaps.makeRoom(3);
      for (std::uint32_t i : {3u, 250u, 499u}) bitmaps.lookUp(keyOf(i));
    }
    EXPECT_EQ(bitmaps.size(), 502u) << frame;
  }
  bitmaps.startFrame();
  EXPECT_EQ(bitmaps.size(), 3u);
  bitmaps.makeRoom(4);
  for (std::uint32_t i : {3u, 250u, 499u}) EXPECT_EQ(bitmaps.lookUp(keyOf(i)).stroke, static_cast<std::int32_t>(i) + 1);
  EXPECT_EQ(bitmaps.lookUp(keyOf(4)).stroke, 0);
  EXPECT_EQ(bitmaps.size(), 4u);
}

// The references of one text's look-ups hold while the text is drawn, and
// room for more than the limit drops everything first.
TEST(GlyphBitmapsTest, ATextsReferencesHoldAndTheLimitDropsAll) {
  GlyphBitmaps bitmaps;
  for (std::uint32_t i = 0; i < 100; ++i) keep(bitmaps, keyOf(i), 1);
  bitmaps.makeRoom(300);
  std::vector<KeptGlyph*> text;
  for (std::uint32_t i = 50; i < 350; ++i) text.push_back(&bitmaps.lookUp(keyOf(i)));
  for (std::uint32_t i = 50; i < 350; ++i) text[i - 50]->stroke = static_cast<std::int32_t>(i);
  for (std::uint32_t i = 50; i < 350; ++i) EXPECT_EQ(bitmaps.lookUp(keyOf(i)).stroke, static_cast<std::int32_t>(i));

  bitmaps.makeRoom(GlyphBitmaps::kMaxGlyphs - 350);  // just room
  EXPECT_EQ(bitmaps.size(), 350u);
  bitmaps.makeRoom(GlyphBitmaps::kMaxGlyphs - 349);
  EXPECT_EQ(bitmaps.size(), 0u);
  EXPECT_EQ(bitmaps.lookUp(keyOf(60)).stroke, 0);
  bitmaps.clear();
  EXPECT_EQ(bitmaps.size(), 0u);
  keep(bitmaps, keyOf(60), 5);
  EXPECT_EQ(bitmaps.lookUp(keyOf(60)).stroke, 5);
}

// A text's look-ups together find what one by one would: kept glyphs,
// new ones (a key twice in the text is one glyph), in an empty index and
// in one that grows.
TEST(GlyphBitmapsTest, LookingUpATextTogetherFindsWhatOneByOneDoes) {
  GlyphBitmaps bitmaps;
  std::vector<KeptGlyph*> out(1);
  const std::vector<GlyphKey> alone = {keyOf(1)};
  bitmaps.lookUpAll(alone, out);  // no room made: the index is empty
  EXPECT_EQ(bitmaps.size(), 1u);
  out.resize(3);
  const std::vector<GlyphKey> first = {keyOf(1), keyOf(2), keyOf(1)};
  bitmaps.makeRoom(first.size());
  bitmaps.lookUpAll(first, out);
  EXPECT_EQ(out[0], out[2]);
  EXPECT_NE(out[0], out[1]);
  out[0]->stroke = 1;
  out[1]->stroke = 2;
  EXPECT_EQ(bitmaps.size(), 2u);
  for (std::uint32_t i = 3; i < 200; ++i) keep(bitmaps, keyOf(i), static_cast<std::int32_t>(i));
  std::vector<GlyphKey> text;
  for (std::uint32_t i : {2u, 150u, 900u, 1u, 900u, 199u, 901u}) text.push_back(keyOf(i));
  bitmaps.makeRoom(text.size());
  out.resize(text.size());
  bitmaps.lookUpAll(text, out);
  EXPECT_EQ(out[0]->stroke, 2);
  EXPECT_EQ(out[1]->stroke, 150);
  EXPECT_EQ(out[2]->stroke, 0);
  EXPECT_EQ(out[3]->stroke, 1);
  EXPECT_EQ(out[4], out[2]);
  EXPECT_EQ(out[5]->stroke, 199);
  EXPECT_EQ(out[6]->stroke, 0);
  EXPECT_NE(out[6], out[2]);
  EXPECT_EQ(bitmaps.size(), 201u);
  EXPECT_EQ(&bitmaps.lookUp(keyOf(900)), out[2]);
}

}  // namespace
}  // namespace ptolemaios

/*
 * Exercises Pixmap, which manages its own pixel storage, and the two classes that hold many of
 * them: ImageList, which places images in a shared pool, and PixmapSet, which loads PNG files by
 * name and tint and hands out list indexes. Results are flattened to word vectors or '#' pictures
 * and compared whole, and pixel pointers are compared where it matters whether storage was kept or
 * replaced. Several tests rely on resize clearing to the key, since that is what makes unpainted
 * pixels recognisable. Bad indexes lead to the built-in image rather than to an error.
 */
#include "render/pixmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "png/png_writer.h"
#include "render/image_list.h"
#include "render/pixmap_set.h"
#include "support/test_support.h"

namespace ptolemaios {
namespace {

constexpr std::uint32_t kKey = PixmapData::kKey;
const nolt::Colour kRed = nolt::Colour::fromRaw(0xFF0000);

std::uint32_t at(const PixmapData& p, int x, int y) { return p.pixels[y * p.width + x]; }

// Returns a copy, so a result stays valid when the pixmap later changes its storage. The early
// return keeps pointer arithmetic away from an image without pixels.
std::vector<std::uint32_t> wordsOf(const PixmapData& p) {
  if (p.isEmpty()) return {};
  return {p.pixels, p.pixels + p.width * p.height};
}

// The pixels painted (not the key) as a picture of '#' and '.', row by row.
std::string painted(const Pixmap& p) {
  // The newline after each row makes the shape part of the comparison: 4 x 2 and 2 x 4 give
  // different text.
  std::string out;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) out += at(p, x, y) == kKey ? '.' : '#';
    out += '\n';
  }
  return out;
}

TEST(PixmapTest, ResizeKeepsStorageOfTheSameAreaAndClearsToTheKey) {
  Pixmap p;
  p.resize(4, 8);
  // Painted first so that the clearing by the next resize can be seen; 4 x 8 and 8 x 4 both take
  // 32 words, so the block is reused.
  p.fill(kRed);
  std::uint32_t* storage = p.pixels;
  p.resize(8, 4);
  EXPECT_EQ(p.pixels, storage);
  EXPECT_EQ(wordsOf(p), std::vector<std::uint32_t>(32, kKey));
  // One zero side is enough to make the image empty and drop its storage.
  p.resize(0, 5);
  EXPECT_TRUE(p.isEmpty());
  EXPECT_EQ(p.pixels, nullptr);
  p.fill(kRed);  // nothing to paint
  p.resize(2, 1);
  p.release();
  EXPECT_EQ(p.pixels, nullptr);
  EXPECT_EQ(p.width, 0);
}

TEST(PixmapTest, ResizeKeepingKeepsTheOverlapTopLeft) {
  // The first two words are width and height, followed by the pixels row by row.
  const std::uint32_t table[] = {2, 2, 1, 2, 3, 4};
  Pixmap p(table);
  // The rows 1 2 and 3 4 must move to the new stride, from offsets 0 and 2 to 0 and 3; the cells
  // gained on the right and below take the 9.
  p.resizeKeeping(3, 3, nolt::Colour::fromRaw(9));
  EXPECT_EQ(wordsOf(p), (std::vector<std::uint32_t>{1, 2, 9, 3, 4, 9, 9, 9, 9}));
  // Shrinking to one column keeps 1 and 3. No cell is new, so the 7 appears nowhere.
  p.resizeKeeping(1, 2, nolt::Colour::fromRaw(7));
  EXPECT_EQ(wordsOf(p), (std::vector<std::uint32_t>{1, 3}));
  p.resizeKeeping(0, 3, nolt::Colour::fromRaw(7));  // ignored
  EXPECT_EQ(wordsOf(p), (std::vector<std::uint32_t>{1, 3}));
  Pixmap empty;
  empty.resizeKeeping(2, 1, nolt::Colour::fromRaw(5));
  EXPECT_EQ(wordsOf(empty), (std::vector<std::uint32_t>{5, 5}));
}

TEST(PixmapTest, ShapesPaintTheirPixels) {
  struct Case {
    int width, height;
    // A pointer to member lets one table drive the fills and the outlines, which share this
    // signature.
    void (Pixmap::*paint)(nolt::Colour);
    const char* picture;
  } cases[] = {
      {1, 1, &Pixmap::fillEllipse, "#\n"},
      {1, 1, &Pixmap::drawEllipse, "#\n"},
      {4, 4, &Pixmap::fillEllipse, ".##.\n####\n####\n.##.\n"},
      {4, 4, &Pixmap::drawEllipse, ".##.\n#..#\n#..#\n.##.\n"},
      {6, 2, &Pixmap::drawEllipse, "######\n######\n"},
      {4, 3, &Pixmap::drawBorder, "####\n#..#\n####\n"},
      {3, 1, &Pixmap::drawBorder, "###\n"},
      {2, 2, &Pixmap::fill, "##\n##\n"},
  };
  for (const Case& c : cases) {
    Pixmap p;
    // Also clears to the key, which painted() shows as '.'.
    p.resize(c.width, c.height);
    (p.*c.paint)(kRed);
    EXPECT_EQ(painted(p), c.picture) << c.width << "x" << c.height;
  }
}

TEST(PixmapTest, TintRunsFromBlackThroughTheTintToWhite) {
  // A 6 x 1 image. The fifth pixel is white with a flag: it must tint exactly like the plain
  // white, its own flag being dropped, while the key stays a hole.
  const std::uint32_t table[] = {6, 1, 0xFFFFFF, 0x000000, 0x808080, kKey, 0x20FFFFFF, 0x404040};
  Pixmap source(table);
  nolt::Colour fadingRed = kRed;
  // The fade flag is 0x40000000 in the expected words; it travels from the tint to the coloured
  // pixels but not to the key, which would otherwise stop being a hole.
  fadingRed.setFadeFlag(true);
  struct Case {
    nolt::Colour tint;
    std::int32_t level;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      // White (255, 254, 254) by the integer division; luminance 32768 is the tint.
      {kRed, 128, {0xFFFEFE, 0x000000, 0xFF0000, kKey, 0xFFFEFE, 0x7F0000}},
      {fadingRed, 128, {0x40FFFEFE, 0x40000000, 0x40FF0000, kKey, 0x40FFFEFE, 0x407F0000}},
      // Levels are clamped to 0..255: at 0 black is the tint, at 255 white.
      {kRed, -5, {0xFFFFFF, 0xFF0000, 0xFF8080, kKey, 0xFFFFFF, 0xFF4040}},
      {kRed, 300, {0xFF0000, 0x000000, 0x800000, kKey, 0xFF0000, 0x400000}},
      // The key as tint copies the words unchanged.
      {nolt::Colour::fromRaw(kKey), 128, {0xFFFFFF, 0x000000, 0x808080, kKey, 0x20FFFFFF, 0x404040}},
  };
  for (const Case& c : cases) {
    Pixmap tinted(source, c.tint, c.level);
    EXPECT_EQ(wordsOf(tinted), c.expected) << std::hex << c.tint.value() << " level " << std::dec << c.level;
  }
  Pixmap empty;
  Pixmap tintedEmpty(empty, kRed, 128);
  EXPECT_TRUE(tintedEmpty.isEmpty());
}

TEST(PixmapTest, BuiltInImageIsTheSmallBall) {
  const Pixmap& ball = Pixmap::builtIn();
  ASSERT_EQ(ball.width, 8);
  ASSERT_EQ(ball.height, 8);
  EXPECT_EQ(at(ball, 0, 0), kKey);
  EXPECT_EQ(at(ball, 7, 7), kKey);
  EXPECT_EQ(at(ball, 2, 2), 0xF6AF84u);
  EXPECT_EQ(at(ball, 2, 3), 0xF49C66u);
  EXPECT_EQ(at(ball, 6, 5), 0xD65B10u);
  EXPECT_EQ(at(ball, 0, 4), 0xCE5810u);
  int keys = 0;
  for (std::uint32_t w : wordsOf(ball)) keys += w == kKey;
  // Of the 64 pixels 52 are coloured; the count catches a changed outline that the six samples
  // above would miss.
  EXPECT_EQ(keys, 12);
}

// Images of distinct pixels stay intact while the pool grows under them.
TEST(ImageListTest, ImagesKeepTheirPixelsWhenThePoolMoves) {
  ImageList list;
  // Image i holds (i + 1) * 20 pixels, from 20 to 800, about 16400 in all, so that the pool has to
  // grow on the way.
  std::vector<Pixmap> sources(40);
  for (int i = 0; i < 40; ++i) {
    sources[i].resize(i + 1, 20);
    // k stays below 800, so i * 10000 + k is unique across all the images and a pixel read from
    // the wrong block cannot match by chance.
    for (int k = 0; k < (i + 1) * 20; ++k) sources[i].pixels[k] = static_cast<std::uint32_t>(i * 10000 + k);
    EXPECT_EQ(list.addCopy(sources[i]), i);
  }
  // Compared after the last addition, because a later growth could damage images that were right
  // when added.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(wordsOf(list.at(i)), wordsOf(sources[i])) << i;

  // A smaller size keeps the block; a larger one takes a new block.
  const std::uint32_t* block = list.at(5).pixels;
  list.setSize(5, 3, 40);  // 120 pixels, the block of 128 holds them
  EXPECT_EQ(list.at(5).pixels, block);
  // 13 * 10 = 130 pixels no longer fit in the block of 128.
  list.setSize(5, 13, 10);
  EXPECT_NE(list.at(5).pixels, block);
  // Takes over the size of the source as well, 40 x 20 here.
  list.setPixels(5, sources[39]);
  EXPECT_EQ(wordsOf(list.at(5)), wordsOf(sources[39]));
  for (int i = 0; i < 40; ++i) {
    if (i != 5) {
      EXPECT_EQ(wordsOf(list.at(i)), wordsOf(sources[i])) << i;
    }
  }

  // The copy has pixel storage of its own, at other addresses but with equal content.
  ImageList copy(list);
  EXPECT_EQ(copy.count(), 40);
  EXPECT_NE(copy.at(7).pixels, list.at(7).pixels);
  EXPECT_EQ(wordsOf(copy.at(7)), wordsOf(sources[7]));

  // Outside the list: the built-in image, and nothing changes.
  EXPECT_EQ(&list.at(40), &Pixmap::builtIn());
  EXPECT_EQ(&list.at(-1), &Pixmap::builtIn());
  list.setSize(40, 1, 1);
  EXPECT_EQ(list.count(), 40);
  // A block the pool could not hold without its end passing 2^30 cells
  // (65536 x 65536 would wrap 32 bits): the image keeps no pixels, the others
  // keep theirs.
  list.setSize(6, 65536, 65536);
  EXPECT_TRUE(list.at(6).isEmpty());
  EXPECT_EQ(list.at(6).width * list.at(6).height, 0);
  // Image 7 was added right after the one that failed, so it would show a write past the
  // neighbour's block.
  EXPECT_EQ(wordsOf(list.at(7)), wordsOf(sources[7]));

  list.clearAll();
  EXPECT_EQ(list.count(), 0);
  // Indexes start again at 0 after clearing, and an image without area still takes up an entry.
  EXPECT_EQ(list.add(0, 3), 0);
  EXPECT_TRUE(list.at(0).isEmpty());
}

class PixmapSetTest : public ::testing::Test {
 protected:
  // The loading tests put files in images/poi and ask for them by bare name, so the folder set
  // here must be its parent, with the closing slash.
  PixmapSetTest() {
    set_.setFolder(std::u16string(dir_.path().begin(), dir_.path().end()) + u"/images/");
    std::filesystem::create_directories(dir_.file("images/poi"));
  }
  // Writes a 2 x 2 picture whose top right pixel is the key, which must survive both the file and
  // the tint. A failed assertion leaves this helper but does not stop the calling test.
  void writeImage(const std::string& path, std::uint32_t colour) {
    std::uint32_t words[] = {colour, kKey, colour, colour};
    ASSERT_TRUE(png::writePngFile(path, 2, 2, words));
  }
  testsupport::TempDir dir_;
  PixmapSet set_;
};

TEST_F(PixmapSetTest, LoadsEachNameAndTintOnce) {
  writeImage(dir_.file("images/poi/x.png"), 0xFFFFFF);
  EXPECT_EQ(&set_.imageAt(-1), &Pixmap::builtIn());
  EXPECT_EQ(set_.imageIndex(u"x.png", kRed), 0);
  // The repeated request must return the same index without adding an image, hence the count of 1
  // below.
  EXPECT_EQ(set_.imageIndex(u"x.png", kRed), 0);
  EXPECT_EQ(set_.images().count(), 1);
  EXPECT_EQ(wordsOf(set_.imageAt(0)), (std::vector<std::uint32_t>{0xFFFEFE, kKey, 0xFFFEFE, 0xFFFEFE}));
  // Another tint (here only a flag apart) is another image.
  EXPECT_EQ(set_.imageIndex(u"x.png", nolt::Colour::fromRaw(0x40FF0000)), 1);
  EXPECT_EQ(set_.images().count(), 2);
  EXPECT_EQ(at(set_.imageAt(1), 0, 0), 0x40FFFEFEu);
  // Cached images stay even when the file changes.
  writeImage(dir_.file("images/poi/x.png"), 0);
  EXPECT_EQ(set_.imageIndex(u"x.png", kRed), 0);
  EXPECT_EQ(at(set_.imageAt(0), 0, 0), 0xFFFEFEu);
}

TEST_F(PixmapSetTest, MissingFilesAreTriedAgainAndPathsUsedAsGiven) {
  // A failure returns -1 and is not remembered: once the file exists, the same request succeeds
  // and gets the first index.
  EXPECT_EQ(set_.imageIndex(u"later.png", kRed), -1);
  EXPECT_EQ(set_.images().count(), 0);
  writeImage(dir_.file("images/poi/later.png"), 0);
  EXPECT_EQ(set_.imageIndex(u"later.png", kRed), 0);

  writeImage(dir_.file("elsewhere.png"), 0);
  const std::u16string folder(dir_.path().begin(), dir_.path().end());
  EXPECT_EQ(set_.imageIndex(folder + u"/elsewhere.png", kRed), 1);
  // A bare name is looked up in images/poi, so the file just loaded through its full path is not
  // found this way.
  EXPECT_EQ(set_.imageIndex(u"elsewhere.png", kRed), -1);  // not in poi
  EXPECT_EQ(set_.imageIndex(u"images\\poi\\later.png", kRed), -1);  // relative to the working folder
}

}  // namespace
}  // namespace ptolemaios

// The preview zoom of a sprite against ImageMagick's crop and -sample.
#include <gtest/gtest.h>

#include <vector>

#include "app/layer_fixture.h"
#include "png/png_writer.h"
#include "support/test_support.h"

namespace {

using testsupport::runCommand;
using testsupport::shellQuote;

// Pictures pass through files in a temporary directory: p.png is the untouched pattern, z.png the
// zoomed sprite and r.png ImageMagick's answer. patterned() has to run before sampleCrop(), which
// reads p.png.
class SpriteZoomTest : public apptest::LayerTest {
 protected:
  // An 800 x 480 sprite of a pattern of 565-exact colours, saved as p.png.
  korvane::Sprite& patterned() {
    korvane::Sprite& sprite = **layer_->createSprite(800, 480, 0);
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 800; ++x) {
        // Red moves by 37 from column to column and by 11 from row to row, modulo 256. Both steps
        // exceed the 8 that 565 drops, so a sample taken one pixel off shows.
        const uint32_t rgb = static_cast<uint32_t>((x * 37 + y * 11) & 0xFF) << 16 |
                             static_cast<uint32_t>((x * 5 + y * 23) % 200 + 40) << 8 | ((x * 13 + y * 7) & 0xFF);
        sprite.fillRect(platform::Rect{x, y, x + 1, y + 1}, platform::unpack565(platform::pack565(rgb)));
      }
    }
    save(sprite, "p.png");
    return sprite;
  }
  void save(const korvane::Sprite& sprite, const std::string& name) {
    const platform::Surface& surface = sprite.surface();
    std::vector<uint32_t> words;
    for (int y = 0; y < surface.height(); ++y) {
      for (int x = 0; x < surface.width(); ++x) words.push_back(platform::unpack565(surface.pixel(x, y)));
    }
    // The ASSERT macros need a function returning void; a failure leaves this helper but not its
    // caller.
    ASSERT_TRUE(png::writePngFile(dir_.file(name), surface.width(), surface.height(), words.data()));
  }
  // The count of pixels that differ between two files, by `compare`.
  std::string differences(const std::string& a, const std::string& b) {
    // compare prints the count on standard error, hence the redirection; null: discards the
    // difference picture.
    return runCommand("compare -metric AE " + shellQuote(dir_.file(a)) + " " + shellQuote(dir_.file(b)) +
                      " null: 2>&1")
        .output;
  }
  // ImageMagick's crop of p.png sampled back to 800 x 480.
  void sampleCrop(const std::string& geometry, const std::string& name) {
    // +repage forgets the crop's offset, and the exclamation mark forces 800 x 480 whatever the
    // crop's proportions. -sample picks existing pixels and mixes no new colours.
    ASSERT_EQ(runCommand("convert " + shellQuote(dir_.file("p.png")) + " -crop " + geometry +
                         " +repage -sample 800x480! " + shellQuote(dir_.file(name)))
                  .exitCode,
              0);
  }

  testsupport::TempDir dir_;
};

TEST_F(SpriteZoomTest, CentreIsStretchedLikeImageMagickSamples) {
  struct Case {
    int width, height;
    const char* crop;
  };
  // The crop is centred: (800 - 400) / 2 = 200. For the odd width half of 457 is rounded down, so
  // the left edge is 400 - 228 = 172.
  for (const Case& c : {Case{400, 240, "400x240+200+120"}, Case{457, 274, "457x274+172+103"}}) {
    SCOPED_TRACE(c.crop);
    korvane::Sprite& sprite = patterned();
    sprite.zoom(c.width, c.height, 0);
    save(sprite, "z.png");
    sampleCrop(c.crop, "r.png");
    EXPECT_EQ(differences("r.png", "z.png"), "0");
  }
}

TEST_F(SpriteZoomTest, RatiosUpToOneHundredLeaveThePicture) {
  for (int width : {800, 1600}) {
    SCOPED_TRACE(width);
    korvane::Sprite& sprite = patterned();
    sprite.zoom(width, width * 480 / 800, 0x102030);
    save(sprite, "z.png");
    EXPECT_EQ(differences("p.png", "z.png"), "0");
  }
  korvane::Sprite& sprite = patterned();
  // A size of zero fills the sprite with the given colour: 0x102030 packs to channels 2, 8 and 6,
  // which is 0x1106.
  sprite.zoom(0, 0, 0x102030);
  EXPECT_EQ(sprite.surface().pixel(0, 0), 0x1106);
  EXPECT_EQ(sprite.surface().pixel(799, 479), 0x1106);
}

}  // namespace

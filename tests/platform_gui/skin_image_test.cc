// Skin images decoded into surfaces, and the skins' font strips drawn,
// compared with words computed by python3 and PIL (surface_oracle.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform_gui/bitmap_font.h"
#include "platform_gui/skin_library.h"
#include "platform_gui/surface.h"
#include "support/surface_oracle.h"
#include "support/test_support.h"

namespace {

using namespace platform;
using testsupport::runCommand;
using testsupport::shellQuote;
using testsupport::TempDir;
using testsupport::writeFile;

// A skin folder of the given images, each made by an ImageMagick command
// line that writes to "%s".
std::unique_ptr<SkinLibrary> skinOf(const TempDir& dir, const std::vector<std::pair<int, std::string>>& images) {
  // These two files are the least that SkinLibrary::open needs here: a version of three parts and
  // a dialogs root, which may be empty.
  writeFile(dir.file("skin.xml"), "<skin version=\"1.0.0\"/>");
  writeFile(dir.file("dialogs.xml"), "<dialogs/>");
  std::filesystem::create_directories(dir.file("png"));
  for (const auto& [id, command] : images) {
    std::string line = command;
    // Each command must contain "%s". Without it find returns npos, and replace throws
    // std::out_of_range. Only the first one is replaced.
    line.replace(line.find("%s"), 2, shellQuote(dir.file("png/" + std::to_string(id) + ".png")));
    // EXPECT is used because gtest's ASSERT macros return without a value, which this function
    // cannot do. Callers therefore check the result for null themselves.
    EXPECT_EQ(runCommand(line).exitCode, 0) << line;
  }
  std::string error;
  std::unique_ptr<SkinLibrary> skin = SkinLibrary::open(dir.path(), error);
  EXPECT_NE(skin, nullptr) << error;
  return skin;
}

TEST(SkinImageTest, LoadsColourAndAlphaSurfaces) {
  TempDir dir;
  // Image 7 is three pixels joined from left to right: the key colour, a dark blue and white.
  // Image 8 is half transparent, and color-type=6 makes the file store its alpha channel.
  std::unique_ptr<SkinLibrary> skin =
      skinOf(dir, {{7, "convert -size 1x1 xc:'#FF00FF' xc:'#102030' xc:white +append %s"},
                   {8, "convert -size 2x1 xc:'rgba(200,100,50,0.5)' -define png:color-type=6 %s"}});
  ASSERT_NE(skin, nullptr);
  const SkinImage* image = skin->image(7);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(skin->image(7), image);  // cached
  std::unique_ptr<Surface> colour = Surface::fromSkin(*image);
  ASSERT_EQ(colour->width(), 3);
  EXPECT_EQ(colour->pixel(0, 0), 0xF81F);
  // Red 0x10 keeps 2, green 0x20 keeps 8 and blue 0x30 keeps 6, so the word is 2 << 11 | 8 << 5 |
  // 6.
  EXPECT_EQ(colour->pixel(1, 0), 0x1106);
  EXPECT_EQ(colour->pixel(2, 0), 0xFFFF);
  std::unique_ptr<AlphaSurface> opaque = AlphaSurface::fromSkin(*image);
  // Alpha is 255 for the key coloured pixel too: the key matters only to keyed blits and does not
  // turn into transparency here.
  for (int x = 0; x < 3; ++x) EXPECT_EQ(opaque->at(x, 0), 255);

  Surface target(3, 1);
  target.fillRect(0x00FF00);
  target.bltFast(0, 0, *colour, kBltKeySource);
  // The green shows through where the source holds the key, while its neighbour is overwritten.
  EXPECT_EQ(target.pixel(0, 0), 0x07E0);
  EXPECT_EQ(target.pixel(1, 0), 0x1106);

  const SkinImage* translucent = skin->image(8);
  ASSERT_NE(translucent, nullptr);
  std::unique_ptr<AlphaSurface> alpha = AlphaSurface::fromSkin(*translucent);
  // Half of 255 is 127.5, so the tolerance accepts rounding either way.
  EXPECT_NEAR(alpha->at(0, 0), 128, 1);
  // The colour is kept as (200, 100, 50) and not already multiplied by its alpha.
  EXPECT_EQ(Surface::fromSkin(*translucent)->pixel(1, 0), pack565(0xC86432));
}

TEST(SkinImageTest, ImagesThatDoNotDecodeOrAreTooLargeAreMissing) {
  TempDir dir;
  // 4096 is the longest side accepted: image 9 is one pixel too wide, image 10 one too tall, and
  // image 11 sits exactly on the limit.
  std::unique_ptr<SkinLibrary> skin = skinOf(dir, {{9, "convert -size 4097x1 xc:white %s"},
                                                   {10, "convert -size 1x4097 xc:white %s"},
                                                   {11, "convert -size 4096x1 xc:white %s"}});
  ASSERT_NE(skin, nullptr);
  // Image 12 has a correct PNG signature followed by rubbish, 13 is an empty file and 14 does not
  // exist; all of them answer null alike.
  writeFile(dir.file("png/12.png"), "\x89PNG\r\n\x1a\nnot really");
  writeFile(dir.file("png/13.png"), "");
  for (int id : {9, 10, 12, 13, 14}) EXPECT_EQ(skin->image(id), nullptr) << id;
  ASSERT_NE(skin->image(11), nullptr);
  EXPECT_EQ(skin->image(11)->width, 4096);
}

using testsupport::oracleFont;
using testsupport::rowsOf;

TEST(SkinImageTest, SkinFontStripDrawsItsGlyphColumns) {
  const std::string folder = std::string(AMBREL_PROGRAM_DIR) + "/gfxVGA";
  std::string error;
  std::unique_ptr<SkinLibrary> skin = SkinLibrary::open(folder, error);
  ASSERT_NE(skin, nullptr) << error;
  const SkinImage* strip = skin->image(142);
  ASSERT_NE(strip, nullptr);
  // The strip's glyph-x must hold 191 edges for the 190 characters of glyphString(0), or this is
  // null.
  std::unique_ptr<BitmapFont> font = BitmapFont::fromSkin(*strip, glyphString(0));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->height(), strip->height);
  const std::vector<int>& x = font->edges();
  // "A" is glyph 33 and "b" glyph 66, so the width is x[34] - x[33] + x[67] - x[66].
  EXPECT_EQ(font->stringWidth(u"Ab"), x['A' - 0x20 + 1] - x['A' - 0x20] + x['b' - 0x20 + 1] - x['b' - 0x20]);
  Surface target(64, 40);
  // The oracle is told neither the background nor the surface's size, so this colour and the 64 by
  // 40 size have to match what it uses.
  target.fillRect(0x005184);
  font->drawText(target, 3, 4, u"Ab");
  EXPECT_EQ(rowsOf(target), oracleFont(folder + "/png/142.png", 3, 4, "Ab"));
  Surface untouched(64, 40);
  untouched.fillRect(0x005184);
  // A character without a glyph must leave the same picture as drawing an empty text.
  font->drawText(untouched, 3, 4, u"\u20AC");
  EXPECT_EQ(rowsOf(untouched), oracleFont(folder + "/png/142.png", 3, 4, ""));
}

TEST(SkinImageTest, EveryFontStripOfBothSkinsMakesAFont) {
  struct Case {
    int id;
    int codePage;
  };
  for (const char* name : {"gfxVGA", "gfxQVGA"}) {
    std::string error;
    std::unique_ptr<SkinLibrary> skin = SkinLibrary::open(std::string(AMBREL_PROGRAM_DIR) + "/" + name, error);
    ASSERT_NE(skin, nullptr) << error;
    // Each image id is paired with the code page whose characters its strip must hold. The glyph
    // counts have to agree: code page 3 has 184 characters, so images 176 and 177 need 185 edges,
    // and pairing them with page 0 would give null.
    for (const Case& c : {Case{100, 0}, Case{101, 1}, Case{178, 2}, Case{176, 3}, Case{142, 0}, Case{143, 1},
                          Case{179, 2}, Case{177, 3}, Case{181, 4}, Case{144, 0}}) {
      const SkinImage* strip = skin->image(c.id);
      ASSERT_NE(strip, nullptr) << name << " " << c.id;
      EXPECT_NE(BitmapFont::fromSkin(*strip, glyphString(c.codePage)), nullptr) << name << " " << c.id;
    }
  }
}

}  // namespace

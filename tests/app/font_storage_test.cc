// The bitmap fonts of both skins by kind and code page, their widths and
// heights against the strips' glyph-x chunks read by glyph_strips.py, and
// text drawn on a sprite against surface_oracle.py's composition (PIL).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "app/FontStorage.h"
#include "app/layer_fixture.h"
#include "platform_gui/bitmap_font.h"
#include "platform_gui/surface_display.h"
#include "support/surface_oracle.h"
#include "support/test_support.h"

namespace {

using korvane::FontStorage;
using testsupport::runCommand;
using testsupport::shellQuote;

// A strip's size and the x positions that bound its glyphs: glyph i spans edges[i] to edges[i +
// 1], so n glyphs need n + 1 edges.
struct Strip {
  int width = 0;
  int height = 0;
  std::vector<int> edges;
};

// Every strip of the skin folder by id, as glyph_strips.py reads them.
std::map<int, Strip> readStrips(const std::string& folder) {
  // These ids must include each one the tests look up: strips_[id] would otherwise add an empty
  // Strip and compare the font with that.
  testsupport::CommandResult result =
      runCommand("/usr/bin/python3 " + shellQuote(std::string(AMBREL_TEST_DATA_DIR) + "/glyph_strips.py") + " " +
                 shellQuote(folder) + " 100 101 142 143 144 176 177 178 179 181");
  EXPECT_EQ(result.exitCode, 0);
  std::map<int, Strip> strips;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    int id = 0;
    Strip strip;
    // A line holds id, width and height, then as many edges as the strip has, so the loop below
    // reads until the words run out.
    words >> id >> strip.width >> strip.height;
    for (int edge; words >> edge;) strip.edges.push_back(edge);
    strips[id] = strip;
  }
  return strips;
}

// The width of one glyph on code page 1, as the distance between its two edges. The glyph's place
// in glyphString(1) is its index in the strip, so `code` must be in that string and `strip` must
// be a page 1 strip such as 101 or 143.
int glyphWidth(const Strip& strip, char16_t code) {
  const std::u16string glyphs = platform::glyphString(1);
  const size_t i = glyphs.find(code);
  return strip.edges[i + 1] - strip.edges[i];
}

// Runs each test once per skin; the parameter is the skin's folder name. The system font is made
// once for the whole suite and owned here: storages get the bare pointer, and it is deleted after
// the last test.
class FontStorageTest : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { systemFont_ = platform::makeSystemFontBorder().release(); }
  static void TearDownTestSuite() {
    delete systemFont_;
    systemFont_ = nullptr;
  }
  void SetUp() override {
    // Set again for each test, because FontsByKindAndCodePage ends with a work area of 480 x 272,
    // which changes the fonts chosen.
    apptest::useWideScreen();
    folder_ = std::string(AMBREL_PROGRAM_DIR) + "/" + GetParam();
    skin_ = apptest::openSkin(GetParam());
    strips_ = readStrips(folder_);
  }
  // Whether `font` is the strip of that id.
  ::testing::AssertionResult isStrip(const platform::BitmapFont* font, int id) {
    if (font == nullptr) return ::testing::AssertionFailure() << "no font, not strip " << id;
    const Strip& strip = strips_[id];
    if (font->strip().width() == strip.width && font->height() == strip.height && font->edges() == strip.edges) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "not strip " << id;
  }

  static platform::BitmapFont* systemFont_;
  std::string folder_;
  std::unique_ptr<platform::SkinLibrary> skin_;
  std::map<int, Strip> strips_;
};

platform::BitmapFont* FontStorageTest::systemFont_ = nullptr;

TEST_P(FontStorageTest, FontsByKindAndCodePage) {
  FontStorage fonts(*skin_, systemFont_);
  // Strip ids indexed by code page. Kinds 1 and 2 share strip 181 on page 4; kind 0 is the system
  // font and kind 3 strip 144 on all five pages.
  const int kind1[] = {100, 101, 178, 176, 181};
  const int kind2[] = {142, 143, 179, 177, 181};
  for (int page = 0; page < 5; ++page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(fonts.font(0, page), systemFont_);
    EXPECT_TRUE(isStrip(fonts.font(1, page), kind1[page]));
    EXPECT_TRUE(isStrip(fonts.font(2, page), kind2[page]));
    EXPECT_TRUE(isStrip(fonts.font(3, page), 144));
  }
  // A kind or page out of range gives null, not the system font as a substitute.
  EXPECT_EQ(fonts.font(5, 0), nullptr);
  EXPECT_EQ(fonts.font(2, 5), nullptr);
  // The calls without a page argument answer for page 1, hence strips 101 and 143 for kinds 1 and
  // 2.
  EXPECT_EQ(fonts.height(1), strips_[101].height);
  EXPECT_EQ(fonts.height(2), strips_[143].height);
  EXPECT_EQ(fonts.height(3), strips_[144].height);
  EXPECT_EQ(fonts.textWidth(2, u"Ab"), glyphWidth(strips_[143], u'A') + glyphWidth(strips_[143], u'b'));
  // Only 'ó' and 'd' count towards the measured width; 'Ł' and 'ź' add nothing here, although
  // drawText does draw them.
  EXPECT_EQ(fonts.textWidth(1, u"Łódź"), glyphWidth(strips_[101], u'ó') + glyphWidth(strips_[101], u'd'));

  // The same storage gave strip 176 for this kind and page a moment ago, so the screen size is
  // consulted on each call and a font already handed out does not fix the choice.
  korvane::setWorkArea(platform::Rect{0, 0, 480, 272}, false);
  EXPECT_EQ(fonts.font(1, 3), systemFont_) << "a small screen";
}

TEST_P(FontStorageTest, HeightsOfTheSkin) {
  FontStorage fonts(*skin_, systemFont_);
  const bool vga = std::string(GetParam()) == "gfxVGA";
  EXPECT_EQ(fonts.height(1), vga ? 28 : 20);
  EXPECT_EQ(fonts.height(2), vga ? 22 : 14);
  EXPECT_EQ(fonts.height(3), vga ? 30 : 22);
}

TEST_P(FontStorageTest, SpriteTextIsMappedToItsCodePage) {
  korvane::Aurora layer(*skin_);
  struct Case {
    const char16_t* text;
    const char* latin1;  // the codes the oracle draws
  };
  // Letters are drawn by their code in the page, 'Ł' as 0xA3 and 'ź' as 0xBC. A character the page
  // lacks ends the text: after '€' the 'b' is not drawn either. The literal is split before 'd'
  // because that is a hex digit and would be taken into the \xF3 escape.
  for (const Case& c : {Case{u"Łódź", "\xA3\xF3" "d\xBC"}, Case{u"a€b", "a"}}) {
    korvane::Sprite& sprite = **layer.createSprite(64, 40, 0);
    sprite.fillRect(platform::unpack565(0x0290));
    sprite.drawText(3, 4, c.text, 2);
    // Latin-1 maps each byte to the code point of the same number, so the oracle receives 0xA3 as
    // U+00A3, the strip's own code, and not as the Unicode letter 'Ł'.
    const std::string text = testsupport::runPython("import sys; sys.stdout.buffer.write(sys.stdin.buffer.read()"
                                                    ".decode('latin-1').encode('utf-8'))",
                                                    c.latin1);
    EXPECT_EQ(testsupport::rowsOf(sprite.surface()), testsupport::oracleFont(folder_ + "/png/143.png", 3, 4, text));
  }
}

TEST_P(FontStorageTest, MissingStripLeavesItsFontOut) {
  testsupport::TempDir copy;
  std::filesystem::copy_file(folder_ + "/skin.xml", copy.file("skin.xml"));
  std::filesystem::copy_file(folder_ + "/dialogs.xml", copy.file("dialogs.xml"));
  std::filesystem::create_directory(copy.file("png"));
  // Links all images but strip 143, the kind 2 font of page 1, into the copy. The skin must still
  // open without it.
  for (const auto& entry : std::filesystem::directory_iterator(folder_ + "/png")) {
    if (entry.path().filename() != "143.png") {
      std::filesystem::create_symlink(entry.path(), copy.file("png/" + entry.path().filename().string()));
    }
  }
  std::unique_ptr<platform::SkinLibrary> partial;
  {
    std::string error;
    partial = platform::SkinLibrary::open(copy.path(), error);
    ASSERT_NE(partial, nullptr) << error;
  }
  korvane::Aurora layer(*partial);
  EXPECT_EQ(layer.fontStorage().font(2, 1), nullptr);
  korvane::Sprite& sprite = **layer.createSprite(64, 40, 0);
  sprite.drawText(3, 4, u"Łódź", 2);
  // With its font missing, drawText changes nothing: the new sprite keeps the colour key in all 64
  // x 40 pixels.
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 64; ++x) ASSERT_EQ(sprite.surface().pixel(x, y), platform::kColourKey565);
  }
}

// A strip is read when its font is first asked for, not when the storage is
// built: one removed in between is missing.
TEST_P(FontStorageTest, StripsAreReadAtTheirFirstUse) {
  testsupport::TempDir copy;
  std::filesystem::copy_file(folder_ + "/skin.xml", copy.file("skin.xml"));
  std::filesystem::copy_file(folder_ + "/dialogs.xml", copy.file("dialogs.xml"));
  std::filesystem::copy(folder_ + "/png", copy.file("png"));
  std::string error;
  std::unique_ptr<platform::SkinLibrary> library = platform::SkinLibrary::open(copy.path(), error);
  ASSERT_NE(library, nullptr) << error;
  FontStorage fonts(*library, systemFont_);
  EXPECT_TRUE(isStrip(fonts.font(2, 0), 142));
  std::filesystem::remove(copy.file("png/142.png"));
  std::filesystem::remove(copy.file("png/143.png"));
  EXPECT_TRUE(isStrip(fonts.font(2, 0), 142)) << "kept once read";
  EXPECT_EQ(fonts.font(2, 1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothSkins, FontStorageTest, ::testing::Values("gfxVGA", "gfxQVGA"));

}  // namespace

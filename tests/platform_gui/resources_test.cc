// Bitmap fonts, the display's system font, skin folders and language files.
#include <gtest/gtest.h>

#include "platform_gui/bitmap_font.h"
#include "platform_gui/language_library.h"
#include "platform_gui/skin_library.h"
#include "platform_gui/surface_display.h"
#include "support/test_support.h"

namespace {

using namespace platform;
using testsupport::TempDir;
using testsupport::writeFile;

// A strip of three glyphs "A", "b", "c" of widths 2, 3 and 1, each column
// its own colour, the first pixel of "b" the key.
std::unique_ptr<BitmapFont> smallFont() {
  // Six columns by two rows, so each glyph is two pixels high and the font's height comes out as
  // 2.
  auto strip = std::make_unique<Surface>(6, 2);
  for (int y = 0; y < 2; ++y) {
    // Column x holds 0x100 * (x + 1) + y, from 0x100 at the top left to 0x601 at the bottom right.
    // No word is zero, so a zero in a target below means that nothing was drawn there.
    for (int x = 0; x < 6; ++x) strip->row(y)[x] = static_cast<uint16_t>(0x100 * (x + 1) + y);
  }
  // Column 2 is where "b" begins, so its top left pixel becomes the hole that the drawing test
  // looks for.
  strip->row(0)[2] = kColourKey565;
  // The edges number one more than the glyphs: glyph i covers the columns from edges[i] up to but
  // not including edges[i + 1], and the last edge is the strip's width. Here that gives 2 - 0, 5 -
  // 2 and 6 - 5.
  return std::make_unique<BitmapFont>(std::move(strip), u"Abc", std::vector<int>{0, 2, 5, 6});
}

TEST(BitmapFontTest, DrawsGlyphColumnsKeyedAndSkipsUnknownCharacters) {
  std::unique_ptr<BitmapFont> font = smallFont();
  EXPECT_EQ(font->height(), 2);
  EXPECT_EQ(font->stringWidth(u"Ab"), 5);
  // The euro sign is not among the font's characters, so it adds no width: 2 + 3 is still 5.
  EXPECT_EQ(font->stringWidth(u"A\u20ACb"), 5);
  Surface target(10, 4);
  font->drawText(target, 3, 1, u"A\u20ACb");
  Surface expected(10, 4);
  for (int y = 0; y < 2; ++y) {
    // "A" and "b" lie side by side in the strip as they do in the text, so strip columns 0 to 4
    // land unbroken in target columns 3 to 7. A gap left for the unknown character would shift "b"
    // and show here.
    for (int x = 0; x < 5; ++x) expected.row(y + 1)[x + 3] = static_cast<uint16_t>(0x100 * (x + 1) + y);
  }
  // The key at strip pixel (2, 0) falls on (2 + 3, 0 + 1). A new surface is all zeros, so the
  // skipped pixel stays 0.
  expected.row(1)[5] = 0;  // under the key
  for (int y = 0; y < 4; ++y) {
    EXPECT_TRUE(std::equal(target.row(y), target.row(y) + 10, expected.row(y))) << y;
  }
  Surface untouched(10, 4);
  font->drawText(untouched, 0, 0, u"\u20AC?");
  for (int y = 0; y < 4; ++y) EXPECT_EQ(std::count(untouched.row(y), untouched.row(y) + 10, 0), 10);
}

TEST(BitmapFontTest, GlyphStringsFollowTheirCodePages) {
  // 95 characters from 0x20 to 0x7E and 95 from 0xA1 to 0xFF make 190.
  EXPECT_EQ(glyphString(0).size(), 190u);
  EXPECT_EQ(glyphString(4).size(), 190u);
  const std::u16string greek = glyphString(3);
  EXPECT_EQ(greek.size(), 184u);
  // Six characters fewer than the 190 above leave 184, and these are the six that must not appear.
  for (char16_t absent : {0xA4, 0xA5, 0xAA, 0xAE, 0xD2, 0xFF}) EXPECT_EQ(greek.find(absent), std::u16string::npos);
  // Index 94 is "~" (0x7E - 0x20) and the next entry is already 0xA1. Up to "~" a character's
  // index is therefore its code less 0x20, which the edge lookups in the font tests depend on.
  EXPECT_EQ(glyphString(0).substr(94, 2), u"~\u00A1");
}

TEST(BitmapFontTest, SkinStripNeedsAWellFormedGlyphX) {
  SkinImage image;
  image.width = 6;
  image.height = 1;
  // The picture stays the same opaque white row in each case, so only the glyph-x text can decide
  // whether a font is made.
  image.rgba.assign(6 * 4, 255);
  struct Case {
    const char* glyphX;
    bool usable;
  };
  // Three glyphs need exactly four whole numbers, none negative, strictly rising and none past the
  // width of 6. The failing cases break this one at a time: too few, too many, falling, a glyph of
  // no width (2 2), an edge at 7, a negative start, a letter, and no text.
  for (const Case& c : {Case{"0 2 5 6", true}, Case{"0 2 5", false}, Case{"0 2 5 6 6", false},
                        Case{"0 3 2 6", false}, Case{"0 2 2 6", false}, Case{"0 2 5 7", false},
                        Case{"-1 2 5 6", false}, Case{"0 2 x 6", false}, Case{"", false}}) {
    image.text = {{"glyph-x", c.glyphX}};
    EXPECT_EQ(BitmapFont::fromSkin(image, u"Abc") != nullptr, c.usable) << c.glyphX;
  }
  image.text.clear();
  EXPECT_EQ(BitmapFont::fromSkin(image, u"Abc"), nullptr);
}

TEST(DisplayTest, BackBufferAndBorderedSystemFont) {
  Display display(80, 48);
  EXPECT_EQ(display.backBuffer().width(), 80);
  display.resize(40, 30);
  EXPECT_EQ(display.backBuffer().width(), 40);
  EXPECT_EQ(display.backBuffer().height(), 30);
  const BitmapFont* font = display.systemFontBorder();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->height(), 16);
  // One edge more than the 190 glyphs, as in the small font above.
  EXPECT_EQ(font->edges().size(), 191u);
  EXPECT_EQ(font->edges().back(), font->strip().width());
  // White ink ringed by black on the key.
  int white = 0, black = 0, key = 0, other = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < font->strip().width(); ++x) {
      const uint16_t word = font->strip().pixel(x, y);
      // Each comparison adds 0 or 1, so the row is sorted into counts without branches.
      white += word == 0xFFFF, black += word == 0, key += word == kColourKey565;
      other += word != 0xFFFF && word != 0 && word != kColourKey565;
    }
  }
  EXPECT_GT(white, 500);
  EXPECT_GT(black, white / 2);
  EXPECT_GT(key, white);
  // Keyed drawing leaves out only the exact key word. A shade mixed from ink and key would be
  // drawn as a coloured fringe, so no fourth colour may exist.
  EXPECT_EQ(other, 0);
  Surface target(100, 20);
  target.fillRect(0x0000FF);
  font->drawText(target, 2, 2, u"Hi");
  // The width of a character is the difference of two neighbouring edges; "H" is 0x48, so its
  // edges are numbers 40 and 41.
  EXPECT_EQ(font->stringWidth(u"Hi"), font->edges()['H' - 0x20 + 1] - font->edges()['H' - 0x20] +
                                          font->edges()['i' - 0x20 + 1] - font->edges()['i' - 0x20]);
  // The text starts at (2, 2), so the corner must keep the blue fill, 0x0000FF packed to 0x001F.
  EXPECT_EQ(target.pixel(0, 0), 0x001F);
}

TEST(LanguageLibraryTest, ReadsTextsWithEscapesAndAnswersLikeLoadString) {
  TempDir dir;
  std::string longText(300, 'x');
  writeFile(dir.file("en.strings"), "#version 1.2.3\n"
                                    "# a comment\n"
                                    "\n"
                                    "114\ta\\tb\\\\n\n"
                                    "115\t" + longText + "\n"
                                    "116\t\xC5\x81\xC3\xB3\x64\xC5\xBA \xF0\x9F\x9A\x97\r\n"
                                    "117\tfirst\n"
                                    "117\tsecond\n"
                                    "118\tline\\none\n");
  std::string error;
  std::unique_ptr<LanguageLibrary> library = LanguageLibrary::open(dir.file("en"), error);
  ASSERT_NE(library, nullptr) << error;
  EXPECT_EQ(library->version(), "1.2.3");
  char16_t buffer[255];
  struct Case {
    int id;
    int size;
    std::u16string text;
  };
  // The size counts the closing zero, so 255 leaves room for 254 characters and 4 for three. Text
  // 116 is seven UTF-16 units long, and size 7 keeps six of them, which cuts the surrogate pair
  // and leaves 0xD83D alone. The first of two equal ids wins, and an unknown id gives an empty
  // string.
  for (const Case& c : {Case{114, 255, u"a\tb\\n"}, Case{115, 255, std::u16string(254, u'x')},
                        Case{115, 4, u"xxx"}, Case{116, 255, u"\u0141\u00F3d\u017A \U0001F697"},
                        Case{116, 7, u"\u0141\u00F3d\u017A \xD83D"}, Case{117, 255, u"first"},
                        Case{118, 255, u"line\none"}, Case{119, 255, u""}, Case{0, 255, u""}}) {
    // Filling with "#" first means that a closing zero found afterwards was written by this call
    // and is not left from an earlier one.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    const int count = library->loadString(c.id, buffer, c.size);
    EXPECT_EQ(count, static_cast<int>(c.text.size())) << c.id;
    EXPECT_EQ(std::u16string(buffer, count), c.text) << c.id;
    EXPECT_EQ(buffer[count], 0) << c.id;
  }
  EXPECT_FALSE(library->resource("QMM", kQmmResourceId));
  // The length is given because the content holds zero bytes, at which a plain literal would end.
  // The file appears after the library was opened and after a failed lookup, so a miss must not be
  // remembered.
  writeFile(dir.file("en.qmm"), std::string("qmm\x01\x00\x00", 6));
  EXPECT_EQ(library->resource("QMM", kQmmResourceId), std::string("qmm\x01\x00\x00", 6));
  EXPECT_FALSE(library->resource("QMM", 194));
}

TEST(LanguageLibraryTest, AByteOrderMarkIsNoText) {
  TempDir dir;
  // The three bytes EF BB BF stand before "#version". Taken as text, they would hide the version
  // line and the file would be refused.
  writeFile(dir.file("bom.strings"), "\xEF\xBB\xBF#version 1.2.3\n118\tAmbrel\n");
  std::string error;
  std::unique_ptr<LanguageLibrary> library = LanguageLibrary::open(dir.file("bom"), error);
  ASSERT_NE(library, nullptr) << error;
  EXPECT_EQ(library->version(), "1.2.3");
  ASSERT_NE(library->text(118), nullptr);
  EXPECT_EQ(*library->text(118), u"Ambrel");
}

TEST(LanguageLibraryTest, SkipsMalformedLinesAndRefusesFilesWithoutVersion) {
  TempDir dir;
  // Each bad line is dropped by itself: no tab, an id that is no number, the unknown escape \q, a
  // backslash with nothing after it, 0xC3 followed by a byte that cannot continue it in UTF-8, and
  // an empty id.
  writeFile(dir.file("bad.strings"), "#version 1.0.0\n"
                                     "120\tgood\n"
                                     "no tab here\n"
                                     "x1\tnot a number\n"
                                     "121\tbad escape \\q\n"
                                     "122\ttrailing \\\n"
                                     "123\tbroken \xC3(\n"
                                     "\t\n"
                                     "124\tlast\n");
  std::string error;
  std::unique_ptr<LanguageLibrary> library = LanguageLibrary::open(dir.file("bad"), error);
  ASSERT_NE(library, nullptr) << error;
  for (int id : {121, 122, 123}) EXPECT_EQ(library->text(id), nullptr) << id;
  // The last entry shows that reading goes on after all the bad lines.
  ASSERT_NE(library->text(124), nullptr);
  EXPECT_EQ(*library->text(124), u"last");
  // A version is exactly three numbers: two, four or letters are refused, as are a file with
  // entries but no version and an empty one.
  for (const char* content : {"120\tno version\n", "#version 1.0\n", "#version 1.0.0.0\n", "#version a.b.c\n", ""}) {
    writeFile(dir.file("nov.strings"), content);
    EXPECT_EQ(LanguageLibrary::open(dir.file("nov"), error), nullptr) << content;
  }
  EXPECT_EQ(LanguageLibrary::open(dir.file("missing"), error), nullptr);
}

TEST(SkinLibraryTest, OpensOnlyVersionedFoldersAndCachesMissingImages) {
  TempDir dir;
  // The dialogs are valid from the start, so each refusal in the loop below is down to skin.xml
  // alone.
  writeFile(dir.file("dialogs.xml"), "<dialogs><template id=\"101\" kind=\"host\">"
                                     "<control id=\"1007\" class=\"button\" style=\"ownerdraw\"/>"
                                     "</template></dialogs>");
  std::string error;
  // In turn: no version, a version of two parts, the wrong root element, and text that is not XML.
  for (const char* skin : {"<skin/>", "<skin version=\"1.0\"/>", "<other version=\"1.0.0\"/>", "not xml"}) {
    writeFile(dir.file("skin.xml"), skin);
    EXPECT_EQ(SkinLibrary::open(dir.path(), error), nullptr) << skin;
  }
  writeFile(dir.file("skin.xml"), "<?xml version=\"1.0\"?>\n<skin version=\"1.0.0\"/>\n");
  std::unique_ptr<SkinLibrary> skin = SkinLibrary::open(dir.path(), error);
  ASSERT_NE(skin, nullptr) << error;
  EXPECT_EQ(skin->version(), "1.0.0");
  ASSERT_NE(skin->templates().find(101), nullptr);
  EXPECT_EQ(skin->templates().find(101)->controls.at(0).id, 1007);
  // The folder holds no images, so a missing id and a negative one both answer null.
  EXPECT_EQ(skin->image(7), nullptr);
  EXPECT_EQ(skin->image(-1), nullptr);
}

}  // namespace

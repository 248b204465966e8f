/*
 * Checks how a font pool finds files in folders, picks a face for a family, style and size, and
 * serves metrics and cached glyphs. A test scans folders into its own pool first, because
 * selecting draws on the scanned files, and then hands the returned face handle to the metric
 * calls. Expected values come from fontconfig and a FreeType oracle where a program can give them,
 * and from literals elsewhere. A handle lasts until the next scan or release.
 */
#include "render/pool_font.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/font_alias.h"
#include "render/glyph_source.h"
#include "render/font_fixture.h"
#include "support/test_support.h"

namespace ptolemaios {
namespace {

using rendertest::fontFolders;
using rendertest::scanFolders;
using testsupport::runCommand;
using testsupport::shellQuote;

// Index 0 limits fc-query to the first face, so a .ttc collection also yields a single family and
// style pair. The format has no newline; the caller appends it.
std::string fcQuery(const std::string& file) {
  return runCommand("fc-query -i 0 -f '%{family[0]}|%{style[0]}' " + shellQuote(file)).output;
}

// Joins what the pool reports for a handle, so one comparison shows which defaults and substitutes
// were applied: a request for size 0 reads back as "Tahoma|Regular|10".
std::string describe(const PoolFont& pool, std::int32_t face) {
  return platform::utf16ToUtf8(pool.faceFamily(face)) + "|" + platform::utf16ToUtf8(pool.faceStyle(face)) + "|" +
         std::to_string(pool.faceSize(face));
}

// The scan keeps what fontconfig reads from the same files, in folder order
// and .ttc before .ttf; Symbol and bitmap fonts are left out.
TEST(PoolFontScanTest, ListsTheKeptFilesAsFontconfigNamesThem) {
  const auto& folders = fontFolders();
  testsupport::CommandResult listed = runCommand(std::string(AMBREL_DEV_TOOL) + " fonts list " +
                                                 shellQuote(folders.mixed) + " " + shellQuote(folders.dejavu) + " " +
                                                 shellQuote(folders.tahoma));
  ASSERT_EQ(listed.exitCode, 0);
  const std::vector<std::string> kept = {folders.mixed + "/collection.ttc", folders.dejavu + "/DejaVuSans-Bold.ttf",
                                         folders.dejavu + "/DejaVuSansMono.ttf", folders.tahoma + "/tahoma.ttf"};
  std::string expected;
  for (const std::string& file : kept) expected += fcQuery(file) + "\n";
  EXPECT_EQ(listed.output, expected);

  PoolFont pool;
  scanFolders(pool, {folders.mixed, folders.dejavu, folders.tahoma});
  ASSERT_EQ(pool.fileCount(), 4);
  for (std::int32_t i = 0; i < 4; ++i) EXPECT_EQ(pool.filePath(i), kept[i]);
}

// The Tahoma folder is given with and without its trailing slash, yet its file is listed once and
// its path holds a single separator. The folder that does not exist adds nothing and does not stop
// the scan.
TEST(PoolFontScanTest, AFolderWithoutItsSeparatorAndAMissingFolder) {
  PoolFont pool;
  pool.init();
  pool.addFontFolder(u"/no/such/folder");
  pool.addFontFolder(platform::utf8ToUtf16(fontFolders().tahoma + "/"));
  pool.addFontFolder(platform::utf8ToUtf16(fontFolders().tahoma));
  pool.discoverFonts();
  ASSERT_EQ(pool.fileCount(), 1);
  EXPECT_EQ(pool.filePath(0), fontFolders().tahoma + "/tahoma.ttf");
}

// Family names match whatever their case, as "tahoma" and "ARIAL" show. An empty result means that
// there is no alias, which holds for unknown names, the empty name and DejaVu Serif alike.
TEST(PoolFontSelectTest, AliasTable) {
  const struct {
    std::u16string_view family;
    std::u16string_view alias;
  } cases[] = {{u"tahoma", u"DejaVu Sans"},       {u"ARIAL", u"DejaVu Sans"},   {u"Microsoft Sans Serif", u"DejaVu Sans"},
               {u"ms sans serif", u"DejaVu Sans"}, {u"Segoe UI", u"DejaVu Sans"}, {u"Verdana", u"DejaVu Sans"},
               {u"DejaVu Serif", u""},             {u"NoSuch", u""},             {u"", u""}};
  for (const auto& c : cases) {
    EXPECT_EQ(platform::fontFamilyAlias(c.family), c.alias) << platform::utf16ToUtf8(c.family);
  }
  EXPECT_EQ(platform::fontStyleAlias(u"Regular"), u"Book");
  EXPECT_EQ(platform::fontStyleAlias(u"Bold"), u"");
}

// Null names and size 0 stand for Tahoma, Regular, 10. With a real Tahoma file scanned, that file
// is used rather than the alias, and asking for the defaults by name gives the same handle.
TEST(PoolFontSelectTest, WithATahomaFile) {
  PoolFont pool;
  scanFolders(pool, {fontFolders().dejavu, fontFolders().tahoma});
  const std::int32_t face = pool.selectFont(nullptr, nullptr, 0);
  EXPECT_EQ(describe(pool, face), "Tahoma|Regular|10");
  EXPECT_EQ(pool.selectFont(u"Tahoma", u"Regular", 10), face);
  const std::int32_t larger = pool.selectFont(u"Tahoma", u"Regular", 12);
  EXPECT_NE(larger, face);
  EXPECT_EQ(describe(pool, larger), "Tahoma|Regular|12");
  // The folders hold no italic Tahoma, so the family's Regular serves at the size asked for.
  // Repeating the request must find the same handle again.
  const std::int32_t italic = pool.selectFont(u"Tahoma", u"Italic", 12);
  EXPECT_EQ(describe(pool, italic), "Tahoma|Regular|12");
  EXPECT_EQ(pool.selectFont(u"Tahoma", u"Italic", 12), italic);
  EXPECT_EQ(describe(pool, pool.selectFont(u"DejaVu Sans", u"Bold", 0)), "DejaVu Sans|Bold|10");
}

TEST(PoolFontSelectTest, WithoutTahomaTheAliasServesAndIsRemembered) {
  PoolFont pool;
  scanFolders(pool, {fontFolders().dejavu});
  // Bold being file 0 gives the next check its force: a selection that merely took the first file
  // of the family would answer Bold instead of Book.
  ASSERT_EQ(platform::utf16ToUtf8(pool.fileStyle(0)), "Bold");  // listed first
  const std::int32_t face = pool.selectFont(nullptr, nullptr, 0);
  EXPECT_EQ(describe(pool, face), "DejaVu Sans|Book|10");
  const std::int32_t faces = pool.faceCount();
  // Empty names count as null ones. The unchanged face count shows that repeated lookups through
  // the alias open no further faces.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pool.selectFont(u"", u"", 0), face);
  EXPECT_EQ(pool.faceCount(), faces);
  EXPECT_EQ(describe(pool, pool.selectFont(u"arial", u"Bold", 0)), "DejaVu Sans|Bold|10");
}

TEST(PoolFontSelectTest, AnUnknownFamilyIsWarnedAboutOnceAndInvalid) {
  PoolFont pool;
  scanFolders(pool, {fontFolders().dejavu});
  // The capture has to exist before the first selection, since the warning is logged just once.
  rendertest::LogCapture log;
  const std::int32_t face = pool.selectFont(u"NoSuch", nullptr, 0);
  EXPECT_EQ(face, PoolFont::kInvalidFace);
  // Again, and at another size: nothing more is logged.
  EXPECT_EQ(pool.selectFont(u"NoSuch", nullptr, 0), PoolFont::kInvalidFace);
  EXPECT_EQ(pool.selectFont(u"NoSuch", nullptr, 14), PoolFont::kInvalidFace);
  const std::string text = log.text();
  EXPECT_EQ(text.rfind("WRN ", 0), 0u) << text;
  // The first newline is also the last character, so the log holds exactly one line.
  EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
  EXPECT_NE(text.find("PoolFont::selectFont - can't retrieve font NoSuch, Regular."), std::string::npos) << text;
  // An invalid handle can still be queried: the advance is -1, descent and ascent are 0 and the
  // names are empty. A number that was never handed out, 12345, also gets an empty family.
  EXPECT_EQ(pool.charAdvance(face, 'A'), -1);
  EXPECT_EQ(pool.faceDescent(face), 0);
  EXPECT_EQ(pool.faceAscent(face), 0);
  EXPECT_EQ(pool.faceFamily(face), u"");
  EXPECT_EQ(pool.faceStyle(face), u"");
  EXPECT_EQ(pool.faceFamily(12345), u"");
}

// Descent, ascent and advances as FreeType's Python binding computes them,
// measured and then read again from the kept advances.
TEST(PoolFontMetricsTest, MatchPythonFreetype) {
  PoolFont pool;
  scanFolders(pool, {fontFolders().dejavu});
  std::istringstream oracle(rendertest::ftOracle("metrics " + shellQuote(fontFolders().sans)));
  std::string kind;
  std::int32_t size = 0, a = 0, b = 0;
  std::int32_t face = PoolFont::kInvalidFace;
  struct Advance {
    std::int32_t face, size, code, advance;
  };
  std::vector<Advance> advances;
  // A "size" row holds the size, descent and ascent; another row holds the size, a character code
  // and its advance. The size row must come first, because it selects the face that the following
  // advances are measured with.
  while (oracle >> kind >> size >> a >> b) {
    if (kind == "size") {
      face = pool.selectFont(u"DejaVu Sans", u"Book", size);
      EXPECT_EQ(pool.faceDescent(face), a) << size;
      EXPECT_EQ(pool.faceAscent(face), b) << size;
    } else {
      EXPECT_EQ(pool.charAdvance(face, static_cast<std::uint32_t>(a)), b) << "size " << size << " code " << a;
      advances.push_back({face, size, a, b});
    }
  }
  // 17 sizes of 191 codes make 3247 advances. Without this count, an oracle that printed nothing
  // would let the test pass unchecked.
  EXPECT_EQ(advances.size(), 17u * 191);
  for (const Advance& kept : advances) {
    EXPECT_EQ(pool.charAdvance(kept.face, static_cast<std::uint32_t>(kept.code)), kept.advance)
        << "again: size " << kept.size << " code " << kept.code;
  }
  const std::int32_t face14 = pool.selectFont(u"DejaVu Sans", u"Book", 14);
  // U+E000 is a private use code, and it gets the advance of the space.
  EXPECT_EQ(pool.charAdvance(face14, 0xE000), pool.charAdvance(face14, ' '));
}

// Glyphs stay cached while the budget allows: looking up another glyph does
// not drop the first one.
TEST(PoolFontCacheTest, GlyphsStayInTheCache) {
  PoolFont pool;
  scanFolders(pool, {fontFolders().dejavu});
  const GlyphSource source = pool.glyphSource(pool.selectFont(u"DejaVu Sans", u"Book", 14));
  ASSERT_NE(source.file, nullptr);
  const FT_Glyph first = source.glyph(source.glyphIndex('A'));
  ASSERT_NE(first, nullptr);
  // Loads 25 other glyphs between the two lookups of A; the equal pointer then shows that the
  // first glyph was kept and not loaded anew.
  for (std::uint32_t code = 'B'; code <= 'Z'; ++code) ASSERT_NE(source.glyph(source.glyphIndex(code)), nullptr);
  EXPECT_EQ(source.glyph(source.glyphIndex('A')), first);
}

// Setting the cache size, to the same value or down to 65536, leaves handles and advances as they
// were. A rescan drops the faces, so the old handle measures -1, and release drops the file list
// too, so even the default font cannot be selected.
TEST(PoolFontCacheTest, ResizingKeepsTheFacesAndReleaseEndsEverything) {
  PoolFont pool;
  scanFolders(pool, {fontFolders().dejavu});
  const std::int32_t face = pool.selectFont(u"DejaVu Sans", u"Book", 14);
  const std::int32_t advance = pool.charAdvance(face, 'W');
  EXPECT_EQ(pool.cacheSize(), PoolFont::kDefaultCacheSize);
  pool.setCacheSize(PoolFont::kDefaultCacheSize);
  EXPECT_EQ(pool.charAdvance(face, 'W'), advance);
  pool.setCacheSize(0x10000);
  EXPECT_EQ(pool.cacheSize(), 0x10000);
  EXPECT_EQ(pool.charAdvance(face, 'W'), advance);
  EXPECT_EQ(pool.selectFont(u"DejaVu Sans", u"Book", 14), face);

  pool.discoverFonts();  // a rescan voids the handles
  EXPECT_EQ(pool.faceCount(), 0);
  EXPECT_EQ(pool.charAdvance(face, 'W'), -1);
  pool.release();
  EXPECT_EQ(pool.fileCount(), 0);
  EXPECT_EQ(pool.selectFont(nullptr, nullptr, 0), PoolFont::kInvalidFace);
}

}  // namespace
}  // namespace ptolemaios

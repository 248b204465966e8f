/*
 * Loads style documents into a renderer setup and checks the categories, drawers, fonts and
 * colours that result. A fake atlas supplies the settings, sheets and imports that load asks for,
 * and the fixture fills it before each test. Load is given the atlas twice, once for each of its
 * two interfaces. Further tests change categories without a document, write a memory canvas to a
 * PNG and check that the style fixtures are well formed.
 */
#include "render/renderer_setup.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "drawer_fixture.h"
#include "font_fixture.h"
#include "foundation/exception.h"
#include "foundation/settings/doc.h"
#include "mapdata/ImportCategory.h"
#include "png/png_writer.h"
#include "render/canvas.h"
#include "render/drawer.h"
#include "render/drawer_farm.h"
#include "render/font_pool.h"
#include "storage/atlas_services.h"

namespace ptolemaios {
namespace {

// The largest 32-bit signed number, which stands here for a zoom without an upper limit.
constexpr std::int32_t kMax = 2147483647;

// An atlas of named sheets, application settings and imports.
class FakeAtlas : public AtlasComposer, public AtlasCategoriser {
 public:
  AtlasSheetList sheetsWithState(std::int32_t) const override { return {}; }
  AtlasSheetList subtreeOf(const std::u16string&) const override { return {}; }
  AtlasSheetList sheetsOfLevel(std::int32_t) const override { return {}; }
  const AtlasSheetStore& sheetStore() const override { return sheets; }
  AtlasSheet sheetOf(const std::u16string&, std::int32_t) const override { return {}; }
  // Never gives null: an unknown id yields the address of an empty sheet, so a caller tells a miss
  // by the sheet's content. A pointer to a found sheet points into the store and may not outlive a
  // change to it.
  const AtlasSheet* findSheet(const std::u16string& id) const override {
    for (const AtlasSheet& sheet : sheets) {
      if (sheet.id == id) return &sheet;
    }
    return &empty_;
  }
  AtlasSheet sheetCopy(const std::u16string& id) const override { return *findSheet(id); }
  std::u16string appSettingPath(const std::u16string&, const std::u16string&, const std::u16string&,
                                const std::u16string&) const override {
    return {};
  }
  std::vector<std::u16string> appSettingPaths(const std::u16string& key, const std::u16string&) const override {
    // Folders are handed out for the key "font_path" alone; another key gets an empty list.
    return key == u"font_path" ? fontPaths : std::vector<std::u16string>();
  }
  std::u16string appSetting(const std::u16string& key) const override {
    auto found = settings.find(key);
    return found == settings.end() ? std::u16string() : found->second;
  }
  void setAppSetting(const std::u16string& key, const std::u16string& value) override { settings[key] = value; }
  geometry::Box bounds() const override { return geometry::emptyBox; }
  std::vector<AtlasFile> filesOfKindForMap(int, int, const std::u16string&) const override { return {}; }
  std::vector<AtlasFile> filesOfKind(int, int) const override { return {}; }
  const std::vector<ImportCategory>& importCategories() const override { return imports; }
  std::pair<std::uint16_t, std::uint16_t> nextImportMapId() const override { return {0xFFFF, 0xFFFF}; }
  void rescanImports() override {}

  AtlasSheetStore sheets;
  std::vector<std::u16string> fontPaths;
  std::map<std::u16string, std::u16string> settings;
  std::vector<ImportCategory> imports;

 private:
  AtlasSheet empty_;
};

std::unique_ptr<beacon::Doc> styleDocument(const char* name) {
  auto doc = beacon::createDoc(1);
  doc->open(platform::utf8ToUtf16(std::string(AMBREL_TEST_DATA_DIR) + "/styles/" + name));
  return doc;
}

// Builds an import that differs from its siblings in id, map id and icon geometry only. The name
// carries the id, so that a test can look for "import 228" in the log.
ImportCategory iconImport(std::uint16_t id, std::uint16_t mapId, int geometry) {
  ImportCategory import;
  import.name = u"import " + platform::utf8ToUtf16(std::to_string(id));
  import.driver = "csv";
  import.categoryId = id;
  import.mapId = mapId;
  import.scaleFactor = 0.00029;
  import.defaultIcon = ImportIconStyle(geometry, 10000, kMax);
  import.defaultIcon.setProperty(ImportIconStyle::kFileCopied, u"icon.png");
  return import;
}

class RendererSetupTest : public ::testing::Test {
 protected:
  // Prepares one font folder, one image folder and a single sheet, import_29. Import 226 is loaded
  // with it, while import 228 finds no sheet of its own.
  RendererSetupTest() {
    atlas.fontPaths = {platform::utf8ToUtf16(rendertest::fontFolders().dejavu)};
    atlas.settings[u"images_small"] = platform::utf8ToUtf16(images.path());
    AtlasSheet sheet;
    sheet.id = u"import_29";
    sheet.dataFolder = platform::utf8ToUtf16(images.path() + "/import/");
    atlas.sheets.push_back(sheet);
  }

  // Declared first and so destroyed last: the folder still exists while the setup and the atlas
  // that name it are torn down.
  testsupport::TempDir images;
  FakeAtlas atlas;
  RendererSetup setup;
};

// The order is the document's 10, 5, 7, then import 226, then 5000, which was added before the
// load. Of the two categories added by hand, 5000 outlives a load without the clear-all flag and
// 4000 does not.
TEST_F(RendererSetupTest, DocumentOrderThenImportsThenKeptUserCategories) {
  atlas.imports = {iconImport(226, 226, 1), iconImport(227, 227, 2)};
  rendertest::LogCapture log;
  setup.addCategory(5000, drawer_kind::kLine, 2);
  setup.addCategory(4000, drawer_kind::kLine, 1);
  // Adding an id that exists changes nothing: the farm still has its two line drawers after the
  // load, not the one area drawer asked for here.
  EXPECT_EQ(setup.addCategory(5000, drawer_kind::kArea, 1), RendererSetup::kUnchanged);
  auto full = styleDocument("full.xml");
  setup.load(atlas, atlas, *full, false, 0);
  EXPECT_EQ(setup.order(), (std::vector<std::uint16_t>{10, 5, 7, 226, 5000}));
  EXPECT_EQ(setup.farmOf(4000), nullptr);
  EXPECT_EQ(setup.farmOf(227), nullptr);
  ASSERT_NE(setup.farmOf(5000), nullptr);
  EXPECT_EQ(setup.farmOf(5000)->drawerCount(), 2);
  EXPECT_EQ(setup.backgroundColour().value(), 0xF0F0E0u);
  EXPECT_EQ(setup.horizonColour().value(), 0x8090A0u);
  EXPECT_EQ(setup.pool().fonts.cacheSize(), 100000);

  const DrawerFarm& water = *setup.farmOf(5);
  EXPECT_EQ(water.settings().opacity, 160);
  EXPECT_EQ(water.settings().frameZoom, kMax);
  EXPECT_EQ(water.settings().name, u"water");
  EXPECT_EQ(setup.farmOf(10)->collectDrawers(-1, 0).size(), 12u);

  DrawerFarm& import = *setup.farmOf(226);
  EXPECT_EQ(import.settings().name, u"import 226");
  // Purpose 0 collects both drawers of the import. Asking for the main or the horizontal text
  // purpose narrows this to one, and at(0) throws should the drawer be missing.
  ASSERT_EQ(import.collectDrawers(0, 0).size(), 2u);
  Drawer& icon = *import.collectDrawers(0, drawer_purpose::kMain).at(0);
  Drawer& text = *import.collectDrawers(0, drawer_purpose::kHorizontalText).at(0);
  EXPECT_EQ(icon.kind(), drawer_kind::kIcon);
  EXPECT_EQ(icon.minZoom(), 2900);
  EXPECT_EQ(icon.maxZoom(), kMax);
  EXPECT_EQ(text.kind(), drawer_kind::kText);
  // A step has to be selected before a style value is read, because the value belongs to that
  // step.
  ASSERT_TRUE(text.selectStep(2900));
  EXPECT_EQ(text.styleValue(108, 0), 0x2D006000);

  // With the clear-all flag every category goes; the font folders handed
  // again are scanned once.
  std::int32_t files = setup.pool().fonts.fileCount();
  EXPECT_GT(files, 0);
  setup.load(atlas, atlas, *full, true, 0);
  EXPECT_EQ(setup.order(), (std::vector<std::uint16_t>{10, 5, 7, 226}));
  EXPECT_EQ(setup.pool().fonts.fileCount(), files);
}

// A missing sheet costs only the import itself: a warning names it, and the document's four
// categories are loaded as usual.
TEST_F(RendererSetupTest, AnImportWhoseSheetIsMissingIsSkipped) {
  atlas.imports = {iconImport(228, 228, 1)};
  rendertest::LogCapture log;
  auto minimal = styleDocument("minimal.xml");
  setup.load(atlas, atlas, *minimal, true, 0);
  EXPECT_EQ(setup.order(), (std::vector<std::uint16_t>{1, 2, 3, 4}));
  EXPECT_NE(log.text().find("WRN"), std::string::npos);
  EXPECT_NE(log.text().find("import 228"), std::string::npos);
  EXPECT_EQ(setup.backgroundColour().value(), 0xFFFFFFu);
  EXPECT_EQ(setup.horizonColour().value(), 0u);
  Drawer* text = setup.farmOf(1)->mainDrawerOf(0);
  EXPECT_EQ(text->propertyText(u"font_face"), u"DejaVu Sans");
  EXPECT_EQ(text->propertyText(u"font_style"), u"Book");
  // A default text drawer asks for Tahoma, which the alias serves.
  ASSERT_EQ(setup.addCategory(4100, drawer_kind::kText, 1), RendererSetup::kAdded);
  EXPECT_EQ(setup.categoryProperty(4100, 0, u"font_face"), u"DejaVu Sans");
  EXPECT_EQ(setup.categoryProperty(4100, 0, u"font_style"), u"Book");
  EXPECT_EQ(setup.categoryProperty(4100, 0, u"font_size"), u"12");
}

// The load stops at the category without a num_id, but what was read before it stays in the setup.
// Id 21 is defined twice and stands twice in the order, while farmOf(21) answers with the later
// definition: no drawers, and kMax where the first definition gives 2500.
TEST_F(RendererSetupTest, EdgeDocumentValues) {
  rendertest::LogCapture log;
  auto edge = styleDocument("edge.xml");
  try {
    setup.load(atlas, atlas, *edge, true, 0);
    // Reached only when load returns normally, which would otherwise let the test pass without an
    // exception.
    ADD_FAILURE() << "a category without num_id must throw";
  } catch (const nolt::exception& error) {
    EXPECT_NE(std::string(error.what()).find("Can't read."), std::string::npos);
  }
  EXPECT_EQ(setup.order(), (std::vector<std::uint16_t>{21, 22, 21}));
  EXPECT_EQ(setup.farmOf(23), nullptr);
  EXPECT_EQ(setup.farmOf(22)->settings().frameZoom, 0);
  EXPECT_EQ(setup.farmOf(22)->settings().opacity, 255);
  EXPECT_EQ(setup.farmOf(22)->labelRank(), 22);
  EXPECT_EQ(setup.farmOf(21)->settings().frameZoom, kMax);
  EXPECT_EQ(setup.farmOf(21)->drawerCount(), 0);
  EXPECT_NE(log.text().find("model class 256 refused"), std::string::npos);
}

TEST_F(RendererSetupTest, EdgeDrawersOfTheFirstDefinition) {
  rendertest::LogCapture log;
  auto edge = styleDocument("edge.xml");
  EXPECT_ANY_THROW(setup.load(atlas, atlas, *edge, true, 0));
  // The same document read as a single category shows the first definition.
  rendertest::StyleSnippet first(
      "<grinder><ordered_categories><category><num_id>21</num_id><effect><frame_zoom>2.5</frame_zoom>"
      "<disabled>YES</disabled><label_rank>3</label_rank></effect></category></ordered_categories></grinder>");
  RendererSetup other;
  other.load(atlas, atlas, first.doc(), true, 2);
  // The document's zoom is scaled by 1000, so 2.5 becomes 2500.
  EXPECT_EQ(other.farmOf(21)->settings().frameZoom, 2500);
  // The text "YES" does not count as true here, so the category stays enabled.
  EXPECT_FALSE(other.farmOf(21)->settings().disabled);
  EXPECT_EQ(other.farmOf(21)->labelRank(), 3);
  // The atlas holds an image folder under images_small only. With 2 as the last argument of load,
  // the image folder stays empty.
  EXPECT_EQ(other.pool().images.folder(), u"");
}

TEST_F(RendererSetupTest, CategoriesAddedAndRemovedAtRunTime) {
  EXPECT_EQ(setup.addCategory(5000, drawer_kind::kLine, 2), RendererSetup::kAdded);
  EXPECT_EQ(setup.addCategory(5001, drawer_kind::kText, 1), RendererSetup::kAdded);
  // kFarmClass addresses the farm as a whole: the width set through it is read back from the
  // drawer of model class 1, and num_id is read through it as well.
  EXPECT_TRUE(setup.setCategoryProperty(5000, DrawerFarm::kFarmClass, u"line_width", u"5"));
  EXPECT_EQ(setup.categoryProperty(5000, 1, u"line_width"), u"5");
  EXPECT_EQ(setup.categoryProperty(5000, DrawerFarm::kFarmClass, u"num_id"), u"5000");
  // For an unknown category, reading gives an empty text and setting gives false; neither creates
  // the category.
  EXPECT_EQ(setup.categoryProperty(6000, 0, u"line_width"), u"");
  EXPECT_FALSE(setup.setCategoryProperty(6000, 0, u"line_width", u"1"));
  EXPECT_EQ(setup.removeCategory(5000), RendererSetup::kAdded);
  EXPECT_EQ(setup.removeCategory(5000), RendererSetup::kUnchanged);
  EXPECT_EQ(setup.farmOf(5000), nullptr);
  EXPECT_EQ(setup.order(), (std::vector<std::uint16_t>{5001}));
}

// The background has to be set before begin, which fills the pixels with it. Index 11 is the last
// of the 4 * 3 pixels. A width of 0 leaves the canvas empty and nothing is written, yet that begin
// is counted, hence two begins against one end.
TEST(MemoryCanvasTest, BeginsWithTheBackgroundAndWritesAPng) {
  MemoryCanvas canvas;
  canvas.background = nolt::Colour::fromRgb(1, 2, 3);
  canvas.begin(4, 3);
  ASSERT_FALSE(canvas.isEmpty());
  EXPECT_EQ(canvas.pixels[11], 0x010203u);
  canvas.end();
  testsupport::TempDir dir;
  EXPECT_TRUE(canvas.writePng(dir.file("frame.png")));
  EXPECT_EQ(testsupport::readFile(dir.file("frame.png")), png::encodePng(4, 3, canvas.pixels));
  canvas.begin(0, 5);
  EXPECT_TRUE(canvas.isEmpty());
  EXPECT_FALSE(canvas.writePng(dir.file("none.png")));
  EXPECT_EQ(canvas.beginCount(), 2);
  EXPECT_EQ(canvas.endCount(), 1);
}

}  // namespace
}  // namespace ptolemaios

namespace ptolemaios {
namespace {

// Parses each fixture with xmllint, which must be installed. A syntax slip in a fixture then shows
// up here under its file name rather than as an odd value in a loading test.
TEST(StyleFixtureTest, EveryStyleFixtureIsWellFormed) {
  std::string folder = std::string(AMBREL_TEST_DATA_DIR) + "/styles/";
  for (const char* name : {"minimal.xml", "full.xml", "edge.xml"}) {
    testsupport::CommandResult result = testsupport::runCommand("xmllint --noout " + testsupport::shellQuote(folder + name));
    EXPECT_EQ(result.exitCode, 0) << name << result.output;
  }
}

}  // namespace
}  // namespace ptolemaios

// The style and label resolver over conversion files written by make_tie.py
// and in-memory relations read through lookup tables of the purpose "T".
#include "render/style_resolver.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "mapdata/AtlasTree.h"
#include "mapdata/DbsConfig.h"
#include "query/engine/query.h"
#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "query_core/base.h"
#include "storage/driver_mem1.h"
#include "support/mapdata/convert_fixture.h"
#include "support/mapdata/dbs_fixture.h"

namespace {

using convert_fixture::kSheetA;
using convert_fixture::mapId;
using magma::MpvIdsEx;

// Checks how map entities become 16-bit text ids and how those ids become texts again. An entity
// leads through the conversion files to a database row, and the row through a lookup table to its
// name and road number; house numbers come from the conversion files alone. The resolver caches
// every step, so ids depend on the order of requests, and trimming or resetting makes earlier ids
// invalid. The fixture writes the conversion files once, but gives each test a fresh database,
// configuration and resolver. The last test fills the id range without a database.
constexpr std::uint16_t kNone = StyleResolver::kNone;
constexpr std::uint8_t kRow = convert_fixture::kLinked | convert_fixture::kFinest;
constexpr std::uint8_t kRowAndHouses = kRow | convert_fixture::kHouse;

// Streets of category 1 (plot 0; plot 1 holds a coarser one) and places of
// category 10.
const MpvIdsEx kHigh1 = mapId(1, kSheetA, 0, 1, kRow);
const MpvIdsEx kHigh2 = mapId(1, kSheetA, 0, 2, kRowAndHouses);  // same row as kHigh1
const MpvIdsEx kLow = mapId(1, kSheetA, 0, 3, kRow);              // "A1,A2"
const MpvIdsEx kElm = mapId(1, kSheetA, 0, 4, kRow);              // "A1"
// Linked to row 8, whose name is empty but whose road number is "M4".
const MpvIdsEx kNameless = mapId(1, kSheetA, 0, 5, kRowAndHouses);
// Linked to row 42, which STREETS does not contain.
const MpvIdsEx kNoLookupRow = mapId(1, kSheetA, 0, 6, kRowAndHouses);
// Without kFinest its row 5 is looked up in COARSE, although STREETS has a row 5 as well.
const MpvIdsEx kCoarse = mapId(1, kSheetA, 1, 1, convert_fixture::kLinked);
const MpvIdsEx kMuseum = mapId(10, kSheetA, 0, 1, kRow);
// Row 4 exists in PLACES with an empty name, which is a different case from a missing row.
const MpvIdsEx kUnnamedPlace = mapId(10, kSheetA, 0, 2, kRow);

// The input column is the key a lookup searches by; output columns are what it returns. Both carry
// the purpose "T", the same one as the table.
std::string column(const std::string& name, bool input = false) {
  return "<table_column><name>" + name + "</name><column_type>" + (input ? "int" : "wchar") + "</column_type>" +
         (input ? "<input>T</input>" : "<output>T</output>") + "</table_column>";
}

// The id is the category the table serves: 1 for streets, 10 for places, and 99 for streets
// outside the finest plots.
std::string table(const std::string& name, int id, const std::string& columns) {
  return "<db_table><name>" + name + "</name><id>" + std::to_string(id) + "</id><user_name>" + name +
         "</user_name><purpose>T</purpose>" + column("ID", true) + columns + "</db_table>";
}

class StyleResolverTest : public ::testing::Test {
 protected:
  // The conversion files are written once for the suite.
  static void SetUpTestSuite() {
    atlas_ = new convert_fixture::ConvertAtlas;
    convert_fixture::SheetTruth a;
    // Each entry gives category, plot, entity and row. The coarse street leaves the fourth field
    // empty and puts its row 5 in the fifth. These rows have to agree with the entity constants
    // above and the relations filled in SetUp().
    a.m2d = {{1, 0, 1, 5, {}}, {1, 0, 2, 5, {}}, {1, 0, 3, 6, {}}, {1, 0, 4, 7, {}},
             {1, 0, 5, 8, {}}, {1, 0, 6, 42, {}}, {1, 1, 1, {}, 5}, {10, 0, 1, 3, {}}, {10, 0, 2, 4, {}}};
    // House numbers are listed by plot and entity, not by row, and the entities named here are the
    // ones that carry kHouse.
    a.house = {{0, 2, {"12", "14"}}, {0, 5, {"1", "3", "5", "7"}}, {0, 6, {"9"}}};
    atlas_->writeSheets(a, convert_fixture::SheetTruth{});
  }
  static void TearDownTestSuite() {
    delete atlas_;
    atlas_ = nullptr;
  }

  void SetUp() override {
    tree_ = atlas_->open();

    // The driver has to be registered before fill() creates relations in "mem1".
    base_.registerDriver(driver_);
    fill("STREETS", {"ID", "NAME", "STR_NUMBER"},
         {{5, u"High Street", u""}, {6, u"Low Road", u"A1,A2"}, {7, u"Elm Way", u"A1"}, {8, u"", u"M4"}});
    fill("COARSE", {"ID", "NAME", "STR_NUMBER"}, {{5, u"Coarse Road", u""}});
    fill("PLACES", {"ID", "NAME"}, {{3, u"Museum"}, {4, u""}});
    config_ = dbs_fixture::load(dbs_fixture::document(
        (table("STREETS", 1, column("NAME") + column("STR_NUMBER")) +
         table("COARSE", 99, column("NAME") + column("STR_NUMBER")) + table("PLACES", 10, column("NAME")))
            .c_str()));
    // Bound last, when the tree, the relations and the configuration all exist.
    resolver_.bind(*tree_, &base_, config_.get());
  }

  // One constructor per column layout: PLACES has one text after the ID, the street tables have
  // two. The pointers refer to string literals, so they stay valid.
  struct Row {
    std::int32_t id;
    std::vector<const char16_t*> texts;
    Row(std::int32_t i, const char16_t* a) : id(i), texts{a} {}
    Row(std::int32_t i, const char16_t* a, const char16_t* b) : id(i), texts{a, b} {}
  };

  // Creates the relation (an integer ID, wide-text others) with rows.
  void fill(const std::string& relation, const std::vector<std::string>& columns, const std::vector<Row>& rows) {
    std::vector<tie::attrInfo> attributes;
    std::vector<tie::projItem> values;
    for (const std::string& c : columns) {
      tie::attrInfo a(c, c == "ID" ? tie::_int32 : tie::_wstring);
      // No column may be null, so a missing name or road number is stored as an empty string.
      a.notNull = true;
      attributes.push_back(a);
      // Built in the same loop as the attributes, so values follow the order of the columns.
      values.emplace_back(attrName(relation, c));
    }
    base_.createRelation("mem1", relation, attributes, u"");
    tie::query insert(&base_, tie::scheme(tie::kQueryInsert, values, tie::predItem()));
    ASSERT_TRUE(insert.exec());
    for (const Row& row : rows) {
      // Atoms match the columns by position, so the ID has to come first and the texts must follow
      // in column order.
      std::vector<tie::atom> atoms{tie::atom(row.id, tie::_int32)};
      for (const char16_t* text : row.texts) atoms.emplace_back(std::u16string(text));
      insert.seek(atoms);
    }
    insert.reset(true, true);
  }

  // Goes from entity to id to text, as a caller would. The request also fills the caches, so
  // calling it changes which ids later requests get.
  std::u16string name(const MpvIdsEx& entity) {
    return resolver_.text(resolver_.textIdOf(StyleResolver::kStreetName, entity), StyleResolver::kStreetName);
  }

  static convert_fixture::ConvertAtlas* atlas_;
  // Members are destroyed in reverse order: the resolver goes before the configuration, base and
  // tree it is bound to, and the base before its driver.
  std::unique_ptr<AtlasTree> tree_;
  tie_engine::driverMem1 driver_;
  tie::base base_;
  std::unique_ptr<tie_deps::DbsConfig> config_;
  StyleResolver resolver_;
};

convert_fixture::ConvertAtlas* StyleResolverTest::atlas_ = nullptr;

TEST_F(StyleResolverTest, NamesAndRoadNumbersAreSharedByRowAndText) {
  // Ids count up from 0 in the order in which texts are first asked for, so the first name gets 0.
  std::uint16_t high = resolver_.textIdOf(StyleResolver::kStreetName, kHigh1);
  EXPECT_EQ(high, 0);
  EXPECT_EQ(resolver_.textIdOf(StyleResolver::kStreetName, kHigh2), high);
  EXPECT_EQ(resolver_.text(high, StyleResolver::kStreetName), u"High Street");
  EXPECT_EQ(resolver_.textIdOf(StyleResolver::kRoadNumber, kHigh1), kNone);

  std::uint16_t low = resolver_.textIdOf(StyleResolver::kRoadNumber, kLow);
  EXPECT_EQ(resolver_.text(low, StyleResolver::kRoadNumber), u"A1");  // cut before the ","
  // Road numbers are shared by text: rows 6 and 7 differ, but "A1,A2" is cut to the same "A1".
  EXPECT_EQ(resolver_.textIdOf(StyleResolver::kRoadNumber, kElm), low);
  EXPECT_EQ(name(kLow), u"Low Road");
  EXPECT_EQ(name(kElm), u"Elm Way");

  // Category 1 outside the finest plots is named in category 99.
  EXPECT_EQ(name(kCoarse), u"Coarse Road");
  // Kinds that are no text give 0; unknown ids an empty text.
  EXPECT_EQ(resolver_.textIdOf(7, kHigh1), 0);
  EXPECT_EQ(resolver_.text(high, 7), u"");
  EXPECT_EQ(resolver_.text(999, StyleResolver::kStreetName), u"");
}

TEST_F(StyleResolverTest, MissingTextsGiveNone) {
  // An empty name: no name id, but the road number and house numbers.
  EXPECT_EQ(resolver_.textIdOf(StyleResolver::kStreetName, kNameless), kNone);
  std::uint16_t road = resolver_.textIdOf(StyleResolver::kRoadNumber, kNameless);
  EXPECT_EQ(resolver_.text(road, StyleResolver::kRoadNumber), u"M4");
  EXPECT_NE(resolver_.textIdOf(StyleResolver::kHouseNumbers, kNameless), kNone);

  // A row the lookup does not hold: only the house numbers.
  EXPECT_EQ(resolver_.textIdOf(StyleResolver::kStreetName, kNoLookupRow), kNone);
  EXPECT_EQ(resolver_.textIdOf(StyleResolver::kRoadNumber, kNoLookupRow), kNone);
  EXPECT_NE(resolver_.textIdOf(StyleResolver::kHouseNumbers, kNoLookupRow), kNone);

  // No database row at all.
  MpvIdsEx unlinked = mapId(1, kSheetA, 0, 1, convert_fixture::kFinest);
  // Plot and entity are those of kHigh1, which the files link to row 5. Without the kLinked flag
  // that row is not used.
  for (std::int32_t kind : {2, 3, 4}) EXPECT_EQ(resolver_.textIdOf(kind, unlinked), kNone) << kind;
  EXPECT_EQ(resolver_.textIdOf(StyleResolver::kPointLabel, unlinked), kNone);
}

TEST_F(StyleResolverTest, EachEntityKeepsFourHouseNumberTexts) {
  std::array<std::u16string, 4> texts;
  std::uint16_t two = resolver_.textIdOf(StyleResolver::kHouseNumbers, kHigh2);
  std::uint16_t four = resolver_.textIdOf(StyleResolver::kHouseNumbers, kNameless);
  std::uint16_t one = resolver_.textIdOf(StyleResolver::kHouseNumbers, kNoLookupRow);
  // Shares its row with kHigh2 but has no house numbers: these belong to the entity, not to the
  // row.
  EXPECT_EQ(resolver_.textIdOf(StyleResolver::kHouseNumbers, kHigh1), kNone);
  resolver_.houseNumberTexts(two, texts);
  EXPECT_EQ(texts, (std::array<std::u16string, 4>{u"12", u"14", u"", u""}));
  resolver_.houseNumberTexts(four, texts);
  EXPECT_EQ(texts, (std::array<std::u16string, 4>{u"1", u"3", u"5", u"7"}));
  resolver_.houseNumberTexts(one, texts);
  EXPECT_EQ(texts, (std::array<std::u16string, 4>{u"9", u"", u"", u""}));
  // The array still holds "9" from the call before, so this also shows that kNone clears all four
  // texts.
  resolver_.houseNumberTexts(kNone, texts);
  EXPECT_EQ(texts, (std::array<std::u16string, 4>{}));
}

TEST_F(StyleResolverTest, PointLabels) {
  std::uint16_t museum = resolver_.textIdOf(StyleResolver::kPointLabel, kMuseum);
  EXPECT_EQ(resolver_.text(museum, StyleResolver::kPointLabel), u"Museum");
  EXPECT_EQ(resolver_.textIdOf(StyleResolver::kPointLabel, kMuseum), museum);
  EXPECT_EQ(resolver_.textIdOf(StyleResolver::kPointLabel, kUnnamedPlace), kNone);
}

// A point's label id is kept by entity; the kept ids are dropped with the
// tables they index (after a trim an id may name another text) and when
// they reach their own limit.
TEST_F(StyleResolverTest, PointLabelIdsKeptByEntityFollowTheTables) {
  const std::uint16_t museum = resolver_.textIdOf(StyleResolver::kPointLabel, kMuseum);
  EXPECT_EQ(museum, 0);
  std::uint16_t entity = 0;
  // Each call asks for a new entity, because a repeated one is already cached and adds nothing.
  // The 16-bit counter allows 65536 entities, about 917,000 bytes at 14 each, so kTrimSize has to
  // stay below that for the loop to end.
  auto addFailure = [&] { resolver_.textIdOf(StyleResolver::kStreetName, mapId(1, 200, 0, entity++, kRow)); };
  while (resolver_.estimatedSize() < StyleResolver::kTrimSize) addFailure();
  resolver_.trim();
  // The unnamed place now holds id 0, the museum 1.
  EXPECT_EQ(resolver_.textIdOf(StyleResolver::kPointLabel, kUnnamedPlace), kNone);
  // An id kept across the trim would still be 0 and would now name the empty text of the unnamed
  // place.
  const std::uint16_t again = resolver_.textIdOf(StyleResolver::kPointLabel, kMuseum);
  EXPECT_EQ(again, 1);
  EXPECT_EQ(resolver_.text(again, StyleResolver::kPointLabel), u"Museum");

  // Past the limit of kept entities the museum is converted again, to the
  // same id.
  for (std::size_t i = 0; i <= StyleResolver::kEntityLabelLimit; ++i) {
    // The loop asks for one entity more than the limit, so the kept ids are dropped at least once.
    // The cast keeps the entities distinct only while the limit is below 65536.
    resolver_.textIdOf(StyleResolver::kPointLabel, mapId(10, 200, 0, static_cast<std::uint16_t>(i), kRow));
  }
  // Only the ids kept by entity are gone; the text table still holds the museum, so the number
  // does not change.
  EXPECT_EQ(resolver_.textIdOf(StyleResolver::kPointLabel, kMuseum), again);
  EXPECT_EQ(resolver_.text(again, StyleResolver::kPointLabel), u"Museum");
}

TEST_F(StyleResolverTest, TrimEmptiesTheCachesFromTheLimitOn) {
  EXPECT_EQ(name(kHigh1), u"High Street");
  std::uint16_t low = resolver_.textIdOf(StyleResolver::kStreetName, kLow);
  EXPECT_EQ(low, 1);
  // Entities of a sheet without conversion files are cached as failures,
  // 14 bytes each.
  std::uint16_t entity = 0;
  // The loop below stops with the size under the limit but at most 14 bytes away from it. The
  // first trim() therefore does nothing, and a single further failure reaches the limit.
  auto addFailure = [&] { resolver_.textIdOf(StyleResolver::kStreetName, mapId(1, 200, 0, entity++, kRow)); };
  while (resolver_.estimatedSize() + 14 < StyleResolver::kTrimSize) addFailure();
  resolver_.trim();  // below the limit: nothing
  EXPECT_EQ(resolver_.text(low, StyleResolver::kStreetName), u"Low Road");
  addFailure();
  EXPECT_GE(resolver_.estimatedSize(), StyleResolver::kTrimSize);
  resolver_.trim();
  EXPECT_EQ(resolver_.estimatedSize(), 0);
  // Id 1 named "Low Road" before the trim and names nothing now.
  EXPECT_EQ(resolver_.text(low, StyleResolver::kStreetName), u"");
  // Numbering starts again at 0 in the new order of requests, so "Low Road" moves from 1 to 0.
  EXPECT_EQ(resolver_.textIdOf(StyleResolver::kStreetName, kLow), 0);
  EXPECT_EQ(name(kHigh1), u"High Street");
}

TEST_F(StyleResolverTest, EstimatedSizeWeighsEachTable) {
  EXPECT_EQ(resolver_.estimatedSize(), 0);
  // Asking for the name alone also resolves the road number, which is why both road-number tables
  // grow.
  resolver_.textIdOf(StyleResolver::kStreetName, kLow);
  // rowNames 12, names 32, entityIds 14, roadNumbers 28, roadNumberIds 32.
  EXPECT_EQ(resolver_.estimatedSize(), 12 + 32 + 14 + 28 + 32);
  resolver_.textIdOf(StyleResolver::kHouseNumbers, kHigh2);
  // Asking for house numbers loads the name of the row too. The road number is empty and adds
  // nothing, while all four house texts count 28 bytes, even the two empty ones: 118 + 58 + 112 =
  // 288.
  EXPECT_EQ(resolver_.estimatedSize(), 118 + 12 + 32 + 14 + 4 * 28);
  resolver_.textIdOf(StyleResolver::kPointLabel, kMuseum);
  // A point label adds 40 bytes, without the 14 that an entity id costs for a street.
  EXPECT_EQ(resolver_.estimatedSize(), 288 + 12 + 28);
}

TEST_F(StyleResolverTest, ResetForgetsEverythingAndTheLookupIsBoundAgainWhenAsked) {
  EXPECT_EQ(config_->lookupBindCount, 0);  // bound lazily
  EXPECT_EQ(name(kLow), u"Low Road");
  EXPECT_EQ(config_->lookupBindCount, 1);
  resolver_.reset();
  // The reset also releases the lookup, so the count falls back to 0 until the next request binds
  // it again.
  EXPECT_EQ(config_->lookupBindCount, 0);
  EXPECT_EQ(resolver_.estimatedSize(), 0);
  EXPECT_EQ(name(kElm), u"Elm Way");
  // "Low Road" held id 0 before the reset; that "Elm Way" gets it now shows that the names were
  // forgotten.
  EXPECT_EQ(resolver_.textIdOf(StyleResolver::kStreetName, kElm), 0);
  EXPECT_EQ(config_->lookupBindCount, 1);
  resolver_.bind(*tree_, nullptr, nullptr);  // keeps base and configuration
  EXPECT_EQ(name(kLow), u"Low Road");
}

}  // namespace

namespace {

// Ids are 16-bit: once the house-number table cannot give an entity four
// texts below 0xFFFF, the entity gets none instead of an id that wraps.
TEST(StyleResolverLimitTest, HouseNumbersPastTheIdRangeGiveNone) {
  constexpr int kPlots = 257;
  constexpr int kEntities = 64;  // 16448 entities: 16384 fit
  convert_fixture::SheetTruth a;
  for (int plot = 0; plot < kPlots; ++plot) {
    for (int entity = 0; entity < kEntities; ++entity) {
      auto p = static_cast<std::uint16_t>(plot);
      auto e = static_cast<std::uint16_t>(entity);
      a.m2d.push_back({1, p, e, 5, {}});
      // The text is the running number of the entity, so a result shows which entity it came from.
      a.house.push_back({p, e, {std::to_string(plot * kEntities + entity)}});
    }
  }
  // The converter knows a sheet by its "tie_2_" files.
  a.m2d.push_back({10, 0, 0, 1, {}});
  convert_fixture::ConvertAtlas atlas;
  atlas.writeSheets(a, convert_fixture::SheetTruth{});
  std::unique_ptr<AtlasTree> tree = atlas.open();
  StyleResolver resolver;
  // No base or configuration is needed, as house numbers are read from the conversion files.
  resolver.bind(*tree, nullptr, nullptr);
  std::array<std::u16string, 4> texts;
  int given = 0;
  for (int k = 0; k < kPlots * kEntities; ++k) {
    // Rebuilds the order of writing: k = 16383 is plot 255, entity 63.
    MpvIdsEx id = mapId(1, kSheetA, static_cast<std::uint16_t>(k / kEntities),
                        static_cast<std::uint16_t>(k % kEntities), kRowAndHouses);
    std::uint16_t houses = resolver.textIdOf(StyleResolver::kHouseNumbers, id);
    if (houses == kNone) continue;
    // Every entity takes four ids in a row, even with one text, so entity k starts at 4 * k. The
    // last one that fits is 16383, at 65532 or 0xFFFC.
    ASSERT_EQ(houses, 4 * k);
    ++given;
  }
  // Entities without an id are skipped above, so only this count shows that none was refused too
  // early.
  EXPECT_EQ(given, 16384);
  resolver.houseNumberTexts(0xFFFC, texts);
  EXPECT_EQ(texts, (std::array<std::u16string, 4>{u"16383", u"", u"", u""}));
}

}  // namespace

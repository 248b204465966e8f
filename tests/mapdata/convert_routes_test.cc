// Which table answers which conversion: plain and z tables, tie_2 and tie_3
// tables, the dense tables of category 1, import sheets, tags, house numbers
// and the failures that reach the caller.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <utility>

#include "support/error_text.h"
#include "support/mapdata/convert_fixture.h"

namespace {

using namespace convert_fixture;
using magma::DbsIds;
using magma::DbsIdsShort;
using magma::MpvIds;
using magma::MpvIdsEx;
using testsupport::errorOf;

constexpr uint32_t kMdDefault = 0xFFFFF;
const DbsIds kNoRow{0, 0xFFFF, 0};
// What every nolt::exception text begins with.
const std::string kError = "brastovel exception: ";

using Words = std::vector<std::array<uint16_t, 4>>;

Words words(const std::vector<MpvIds>& ids) {
  Words out;
  for (const MpvIds& id : ids) out.push_back({id.category, id.sheet, id.plot, id.entity});
  return out;
}

// Sheet A keeps different rows in its plain and z tables, and for the same
// category-1 entity in its tie_2 and tie_3 tables; B numbers category 1
// densely and has no "tie_3_m2d.tth" or "tie_3_d2m.tth"; C has only a
// "tie_2_d2m.tth" with one value per entry; import 253 keys its tie_2 table
// with 255.
class ConvertRoutes : public ::testing::Test {
 protected:
  void SetUp() override {
    SheetTruth a;
    a.m2d = {{5, 3, 7, 100, 200}, {5, 3, 8, 101, {}}, {1, 2, 4, 300, 400}, {1, 2, 4, 310, 410, true}};
    a.d2m = {{5, 100, {3, 7, 3, 8}}, {1, 300, {2, 4, 2, 5}}, {1, 300, {9, 9}, true}};
    a.house = {{2, 4, {"12", "13", "40", "41"}}, {3, 7, {"1a"}}};
    a.housePoints = {{2, 4, 13, 34251561, 169723628}, {2, 4, 40, -1220000, -7}, {3, 7, 13, 5, 6}};
    SheetTruth b;
    b.tie3 = Tie3{4, {{0, 3}, {1, 2}}, {}};
    b.m2d = {{1, 4, 1, 500, 600}, {1, 5, 2, 501, {}}, {9, 4, 1, 700, 701}};
    b.d2m = {{1, 500, {4, 1, 5, 2}}, {1, 501, {5, 2}}, {9, 700, {4, 1}}};
    b.house = {{4, 1, {"7", "9", "", "1"}}};
    b.files = {{"tie3.ofs", "tie3md.tth", "tie3dm.tth", "tie_2_m2d.tth", "tie_2z_m2d.tth", "tie_2_d2m.tth",
                "tie_3z_m2d.tth", "tie_3_m2h.tth"}};
    SheetTruth c;
    c.d2m = {{7, 50, {1, 2, 3}}};
    c.d2mColumns = 1;
    atlas_.writeSheets(a, b, c);
    SheetTruth import2;
    import2.tie2Category = 255;
    import2.m2d = {{253, 0, 4, 900, {}}};
    atlas_.writeImports(3, {std::nullopt, std::nullopt, import2});
    tree_ = atlas_.open();
    convert_ = openConverter(*tree_);
  }

  std::vector<DbsIds> toDb(const std::vector<MpvIdsEx>& in) {
    std::vector<DbsIds> out;
    convert_->mapToDb(in, out);
    return out;
  }
  Words toMap(const std::vector<DbsIds>& in) {
    std::vector<MpvIds> out;
    convert_->dbToMap(in, out);
    return words(out);
  }
  DbsIds one(const MpvIdsEx& id) {
    DbsIds out{7, 7, 7};
    convert_->mapToDbOne(id, out);
    return out;
  }
  DbsIds one3(const MpvIdsEx& id) {
    DbsIds out{7, 7, 7};
    convert_->mapToDbOne3(id, out);
    return out;
  }
  std::vector<std::u16string> house(const MpvIdsEx& id) {
    std::vector<std::u16string> out{u"stale"};
    convert_->mapToHouseNumber(id, out);
    return out;
  }
  void remove(const std::string& folder, const std::string& file) {
    ASSERT_TRUE(std::filesystem::remove(atlas_.folder(folder) + file));
  }

  ConvertAtlas atlas_;
  std::unique_ptr<AtlasTree> tree_;
  std::unique_ptr<tie_deps::Convert> convert_;
};

TEST_F(ConvertRoutes, ListConversionsTakeTheTableOfFlagAndCategory) {
  std::vector<DbsIds> out{{77, 77, 77}};
  convert_->mapToDb({mapId(5, kSheetA, 3, 7, kLinked | kFinest), mapId(5, kSheetA, 3, 7, kLinked),
                     mapId(5, kSheetA, 3, 7, kFinest), mapId(1, kSheetA, 2, 4, kLinked | kFinest),
                     mapId(5, kSheetA, 3, 8, kLinked), mapId(1, kSheetA, 2, 4, kLinked)},
                    out);
  EXPECT_EQ(out, (std::vector<DbsIds>{{77, 77, 77}, {5, kSheetA, 100}, {5, kSheetA, 200}, {1, kSheetA, 300},
                                      {1, kSheetA, 400}}));
  // Category 1 reads "tie_3_d2m.tth", others "tie_2_d2m.tth" keyed by
  // (row, category); a row without values gives nothing.
  EXPECT_EQ(toMap({{5, kSheetA, 100}, {1, kSheetA, 300}, {5, kSheetA, 999}, {6, kSheetA, 100}}),
            Words({{5, kSheetA, 3, 7}, {5, kSheetA, 3, 8}, {1, kSheetA, 2, 4}, {1, kSheetA, 2, 5}}));
}

TEST_F(ConvertRoutes, SingleConversionsChooseTheirTables) {
  // mapToDbOne reads the tie_2 tables also for category 1.
  EXPECT_EQ(one(mapId(1, kSheetA, 2, 4, kLinked | kFinest)), (DbsIds{1, kSheetA, 310}));
  EXPECT_EQ(one(mapId(1, kSheetA, 2, 4, kLinked)), (DbsIds{1, kSheetA, 410}));
  EXPECT_EQ(one(mapId(5, kSheetA, 3, 7, kLinked)), (DbsIds{5, kSheetA, 200}));
  EXPECT_EQ(one3(mapId(1, kSheetA, 2, 4, kLinked | kFinest)), (DbsIds{1, kSheetA, 300}));
  EXPECT_EQ(one3(mapId(1, kSheetA, 2, 4, kLinked)), (DbsIds{1, kSheetA, 400}));
  // Unlinked, or linked without a value: no row.
  EXPECT_EQ(one(mapId(5, kSheetA, 3, 7, kFinest)), kNoRow);
  EXPECT_EQ(one3(mapId(1, kSheetA, 2, 4, kFinest)), kNoRow);
  EXPECT_EQ(one(mapId(5, kSheetA, 3, 8, kLinked)), kNoRow);
  EXPECT_EQ(one3(mapId(1, kSheetA, 9, 9, kLinked | kFinest)), kNoRow);
}

TEST_F(ConvertRoutes, DenseTablesAnswerCategoryOneOfTheirSheet) {
  EXPECT_EQ(toDb({mapId(1, kSheetB, 4, 1, kLinked | kFinest), mapId(1, kSheetB, 5, 2, kLinked | kFinest),
                  mapId(1, kSheetB, 4, 2, kLinked | kFinest), mapId(1, kSheetB, 4, 1, kLinked),
                  mapId(9, kSheetB, 4, 1, kLinked | kFinest)}),
            (std::vector<DbsIds>{{1, kSheetB, 500}, {1, kSheetB, 501}, {1, kSheetB, kMdDefault}, {1, kSheetB, 600},
                                 {9, kSheetB, 700}}));
  // B has no "tie_3_d2m.tth": category 1 never reaches it, also for a row
  // without values or beyond the table.
  EXPECT_EQ(toMap({{1, kSheetB, 500}, {1, kSheetB, 501}, {1, kSheetB, 502}, {1, kSheetB, 99999}, {9, kSheetB, 700}}),
            Words({{1, kSheetB, 4, 1}, {1, kSheetB, 5, 2}, {1, kSheetB, 5, 2}, {9, kSheetB, 4, 1}}));
  // mapToDbOne3 with 0x10 takes the dense route for any category (B has no
  // "tie_3_m2d.tth"); without 0x10 "tie_3z_m2d.tth".
  EXPECT_EQ(one3(mapId(9, kSheetB, 4, 1, kLinked | kFinest)), (DbsIds{9, kSheetB, 500}));
  EXPECT_EQ(one3(mapId(9, kSheetB, 4, 1, kLinked)), (DbsIds{9, kSheetB, 600}));
  EXPECT_EQ(one(mapId(9, kSheetB, 4, 1, kLinked)), (DbsIds{9, kSheetB, 701}));
  // Pairs outside the numbering reach the caller.
  EXPECT_EQ(errorOf([&] { toDb({mapId(1, kSheetB, 9, 0, kLinked | kFinest)}); }),
            kError + "TthOffset::pair2Compact first index exceeds (5>=2)");
  EXPECT_EQ(errorOf([&] { toDb({mapId(1, kSheetB, 3, 0, kLinked | kFinest)}); }),
            kError + "TthOffset::pair2Compact first index exceeds (3<4)");
}

TEST_F(ConvertRoutes, ImportSheetsKeyTheirTablesWithTheFirstImport) {
  EXPECT_EQ(toDb({mapId(253, 253, 0, 4, kLinked | kFinest)}), (std::vector<DbsIds>{{253, 253, 900}}));
  EXPECT_EQ(one(mapId(253, 253, 0, 4, kLinked | kFinest)), (DbsIds{253, 253, 900}));
}

TEST_F(ConvertRoutes, TagsAddAndDropCategoryOne) {
  std::vector<DbsIdsShort> shortIds{{kSheetA, 5}, {kSheetB, 0x12345678}};
  std::vector<DbsIds> tagged{{9, 9, 9}};
  convert_->tagIds(shortIds, tagged);
  EXPECT_EQ(tagged, (std::vector<DbsIds>{{1, kSheetA, 5}, {1, kSheetB, 0x12345678}}));
  tagged.insert(tagged.begin() + 1, DbsIds{5, kSheetA, 100});
  std::vector<DbsIdsShort> back{{9, 9}};
  convert_->untagIds(tagged, back);
  EXPECT_EQ(back, shortIds);
}

TEST_F(ConvertRoutes, HouseNumbersNeedAllThreeFlags) {
  EXPECT_EQ(house(mapId(1, kSheetA, 2, 4, kLinked | kFinest | kHouse)),
            (std::vector<std::u16string>{u"12", u"13", u"40", u"41"}));
  for (uint8_t flags : {kLinked | kFinest, kLinked | kHouse, kFinest | kHouse}) {
    EXPECT_TRUE(house(mapId(1, kSheetA, 2, 4, flags)).empty()) << int{flags};
  }
  EXPECT_EQ(house(mapId(1, kSheetB, 4, 1, kLinked | kFinest | kHouse)),
            (std::vector<std::u16string>{u"7", u"9", u"", u"1"}));
  EXPECT_TRUE(house(mapId(1, kSheetB, 4, 2, kLinked | kFinest | kHouse)).empty());
}

TEST_F(ConvertRoutes, HouseNumbersReloadTheCodebookOnEveryChangeOfSheet) {
  MpvIdsEx a = mapId(1, kSheetA, 2, 4, kLinked | kFinest | kHouse);
  MpvIdsEx b = mapId(1, kSheetB, 4, 1, kLinked | kFinest | kHouse);
  house(a);
  house(b);
  EXPECT_EQ(house(a).size(), 4u);
  EXPECT_EQ(house(b).size(), 4u);
  // A change to A that cannot open A's file keeps B's file and codebook
  // (the two sheets' codebooks differ).
  remove("A", "tie_3_m2h.tth");
  EXPECT_EQ(errorOf([&] { house(a); }), kError + "can't open file '" + atlas_.folder("A") + "tie_3_m2h.tth'");
  EXPECT_EQ(house(b), (std::vector<std::u16string>{u"7", u"9", u"", u"1"}));
  // Each change to A reads A's codebook again, before its file.
  remove("A", "house_number.tcb");
  EXPECT_EQ(errorOf([&] { house(a); }), kError + "can't open file '" + atlas_.folder("A") + "house_number.tcb'");
  EXPECT_EQ(house(b).size(), 4u);
}

TEST_F(ConvertRoutes, HousePositionsAreKeyedBySegmentAndNumber) {
  struct Case {
    MpvIds segment;
    uint32_t number;
    std::optional<std::pair<int32_t, int32_t>> expected;
  };
  const Case cases[] = {
      {{1, kSheetA, 2, 4}, 13, std::make_pair(34251561, 169723628)},
      {{1, kSheetA, 2, 4}, 40, std::make_pair(-1220000, -7)},  // signed values come back
      {{1, kSheetA, 3, 7}, 13, std::make_pair(5, 6)},          // same number, other segment
      {{1, kSheetA, 2, 4}, 12, std::nullopt},                  // a number without a point
      {{1, kSheetA, 2, 5}, 13, std::nullopt},                  // a segment without points
      {{1, kSheetB, 4, 1}, 7, std::nullopt},                   // a sheet without the table
      {{1, 11, 2, 4}, 13, std::nullopt},                       // a sheet without a folder
      {{1, kSheetA, 2, 4}, 13, std::make_pair(34251561, 169723628)},  // back to A after B
  };
  for (const Case& c : cases) {
    int32_t x = 7;
    int32_t y = 7;
    bool found = convert_->housePosition(c.segment, c.number, x, y);
    EXPECT_EQ(found ? std::make_optional(std::make_pair(x, y)) : std::nullopt, c.expected)
        << c.segment.sheet << " " << c.segment.plot << "," << c.segment.entity << " " << c.number;
  }
}

TEST_F(ConvertRoutes, IdsWithoutFolderGiveNothing) {
  // Sheet 11 has no folder; 300 lies beyond the folder list.
  for (uint16_t sheet : {uint16_t{11}, uint16_t{300}, uint16_t{0xFFFF}}) {
    EXPECT_TRUE(toDb({mapId(5, sheet, 3, 7, kLinked | kFinest), mapId(1, sheet, 3, 7, kLinked)}).empty());
    EXPECT_TRUE(toMap({{5, sheet, 100}, {1, sheet, 100}}).empty());
    EXPECT_EQ(one(mapId(5, sheet, 3, 7, kLinked | kFinest)), kNoRow);
    EXPECT_EQ(one3(mapId(1, sheet, 3, 7, kLinked | kFinest)), kNoRow);
    EXPECT_TRUE(house(mapId(1, sheet, 2, 4, kLinked | kFinest | kHouse)).empty());
  }
  tie_deps::Convert unbound;
  EXPECT_FALSE(unbound.isOpen());
  std::vector<DbsIds> out;
  unbound.mapToDb({mapId(5, kSheetA, 3, 7, kLinked | kFinest)}, out);
  EXPECT_TRUE(out.empty());
}

TEST_F(ConvertRoutes, AnOddLastValueIsIgnored) {
  EXPECT_EQ(toMap({{7, kSheetC, 50}}), Words({{7, kSheetC, 1, 2}}));
}

TEST_F(ConvertRoutes, MissingFilesReachTheCallerWithEarlierOutputsKept) {
  std::vector<DbsIds> out;
  EXPECT_EQ(errorOf([&] {
              convert_->mapToDb({mapId(5, kSheetA, 3, 7, kLinked | kFinest), mapId(5, kSheetC, 1, 1, kLinked | kFinest)},
                                out);
            }),
            kError + "can't open file '" + atlas_.folder("C") + "tie_2_m2d.tth'");
  EXPECT_EQ(out, (std::vector<DbsIds>{{5, kSheetA, 100}}));
  // The failed open left the slot serving A with its file open.
  remove("A", "tie_2_m2d.tth");
  EXPECT_EQ(toDb({mapId(5, kSheetA, 3, 8, kLinked | kFinest)}), (std::vector<DbsIds>{{5, kSheetA, 101}}));
}

TEST_F(ConvertRoutes, CloseKeepsTheBindingAndReopensOnDemand) {
  EXPECT_EQ(toDb({mapId(5, kSheetA, 3, 7, kLinked | kFinest)}).size(), 1u);
  convert_->close();
  EXPECT_TRUE(convert_->isOpen());
  EXPECT_EQ(toDb({mapId(5, kSheetA, 3, 7, kLinked | kFinest)}), (std::vector<DbsIds>{{5, kSheetA, 100}}));
  convert_->close();
  remove("A", "tie_2_m2d.tth");
  EXPECT_EQ(errorOf([&] { toDb({mapId(5, kSheetA, 3, 7, kLinked | kFinest)}); }),
            kError + "can't open file '" + atlas_.folder("A") + "tie_2_m2d.tth'");
}

}  // namespace

// The map-database effectors over the small map with its database beside
// it (support/mapdata/map_db_fixture.h).
#include "userobjects/map_db_effectors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mapdata/AtlasTree.h"
#include "mapdata/DbsConfig.h"
#include "mapdata/FindProcessor.h"
#include "mapdata/MpvDbInfo.h"
#include "query_core/base.h"
#include "support/mapdata/convert_fixture.h"
#include "support/mapdata/dbs_fixture.h"
#include "support/mapdata/map_db_fixture.h"
#include "userobjects/attribute.h"

namespace {

using convert_fixture::mapId;
using kanagom::attribute;
using kanagom::cursorSlot;
using magma::DbsIds;
using magma::MpvIds;
using magma::MpvIdsEx;
using Texts = std::vector<std::u16string>;

using map_db_fixture::kIconInside;
using map_db_fixture::kIconOutside;
using map_db_fixture::kSheet;

// Flags for mapId, combined with |. With kRecord the information effector reads the entity's own
// record; with kFine alone it builds the list from the table and the areas around the entity.
constexpr uint8_t kRecord = convert_fixture::kLinked;
constexpr uint8_t kFine = convert_fixture::kFinest;

class MapDbTest : public ::testing::Test {
 protected:
  // Runs `code` with one argument (none when null) into a result that holds
  // `marker` before.
  static bool run(kanagom::effector& e, int32_t code, const attribute* arg, attribute& result) {
    // The argument list holds pointers, so the argument must outlive the call. The result goes in
    // by address, and a refused call leaves the caller's marker in it.
    cursorSlot none;
    kanagom::argList args;
    if (arg != nullptr) args.push_back(arg);
    return e.run(code, none, args, {&result});
  }
  static Texts texts(kanagom::effector& e, int32_t code, const attribute& arg) {
    attribute result;
    EXPECT_TRUE(run(e, code, &arg, result));
    // Tells a result that was never written from a written empty list: the first becomes the
    // sentinel text, the second an empty vector, which some cases expect.
    return result.isEmpty() ? Texts{u"<nothing written>"} : result.wstringArray();
  }

  map_db_fixture::MapDb db_;
  // These references point into db_, which must stay declared before them because members are
  // initialised in declaration order.
  AtlasTree& atlas_ = db_.atlas;
  tie::base& base_ = db_.base;
  magma::FindProcessor& finder_ = db_.finder;
  std::unique_ptr<tie_deps::DbsConfig>& config_ = db_.config;
};

attribute uintArg(uint32_t v) { return attribute::fromUint(v); }

attribute idsArg(const MpvIds& ids, uint8_t flags) {
  attribute a;
  a.setMpvIdsEx(mapId(ids.category, ids.sheet, ids.plot, ids.entity, flags));
  return a;
}

// The field order of the STREETS definition. Record texts, captions and information lists are all
// checked against it.
const Texts kStreetNames = {u"NAME", u"STR_NUMBER", u"area09_name", u"area08_name", u"area07_name", u"area01_name"};

TEST_F(MapDbTest, LookupDefinitionsAndRecordTexts) {
  kanagom::effectorObjLookup lookup;
  cursorSlot none;
  // Validity depends on the binding: the same code is refused here and accepted after bind.
  EXPECT_FALSE(lookup.isValidOp(0, none));
  lookup.bind(base_, *config_);
  EXPECT_TRUE(lookup.isValidOp(0, none));
  EXPECT_EQ(lookup.opIndex("dbs2names"), 2);

  attribute street;
  street.setDbsId({1, kSheet, 5});
  Texts definition = {u"STREETS"};
  definition.insert(definition.end(), kStreetNames.begin(), kStreetNames.end());
  // "Type" stands where the definition has the table name, so the captions line up with the record
  // texts of code 0: Type with Street, NAME with High Street, STR_NUMBER with 12.
  Texts captions = {u"Type"};
  for (const std::u16string& name : kStreetNames) captions.push_back(name + u" caption");
  struct Case {
    int32_t code;
    attribute arg;
    Texts expected;
  } cases[] = {
      {0, street, {u"Street", u"High Street", u"12", u"Kent", u"Hove", u"Surrey", u"Leeds"}},
      {1, uintArg(1), definition},
      {2, uintArg(1), captions},
      // A key without definition: its empty name alone, "Type" alone.
      {1, uintArg(2), {u""}},
      {2, uintArg(2), {u"Type"}},
      {1, uintArg(10), {u"PLACES", u"NAME", u"NOTE"}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(lookup, c.code, c.arg), c.expected) << c.code;

  // Codes outside the table answer false and write nothing.
  for (int32_t code : {-1, 3}) {
    attribute result = uintArg(77);
    EXPECT_FALSE(run(lookup, code, &street, result)) << code;
    EXPECT_EQ(result.valueUint(0), 77u);
  }

  // A configuration without definitions of the prefix leaves it invalid.
  std::unique_ptr<tie_deps::DbsConfig> other = dbs_fixture::load(dbs_fixture::document(""));
  kanagom::effectorObjLookup empty;
  empty.bind(base_, *other);
  EXPECT_FALSE(empty.isValidOp(1, none));
}

TEST_F(MapDbTest, ConversionFollowsTheTablesOnceBound) {
  kanagom::effectorDataConversion convert;
  cursorSlot none;
  attribute rows = attribute::fromDbsArray({{10, kSheet, 4}, {10, kSheet, 3}});
  attribute ids = attribute::fromMpvexArray({mapId(10, kSheet, 0, 1, kRecord | kFine),
                                             mapId(10, kSheet, 0, 0, kRecord | kFine),
                                             mapId(34, kSheet, 0, 0, kRecord | kFine)});
  // Unbound: every code refused, nothing written.
  for (int32_t code : {0, 1}) {
    attribute result = uintArg(77);
    EXPECT_FALSE(convert.isValidOp(code, none));
    // Code 0 takes table rows and code 1 map entities. Each gets an argument of its own kind, so
    // the refusal comes from the missing atlas and not from a wrong type.
    EXPECT_FALSE(run(convert, code, code == 0 ? &rows : &ids, result));
    EXPECT_EQ(result.valueUint(0), 77u);
  }

  convert.bindAtlas(atlas_);
  EXPECT_TRUE(convert.isValidOp(0, none));
  attribute result;
  ASSERT_TRUE(run(convert, 0, &rows, result));
  std::vector<MpvIds> maps = result.mpvArray();
  // Two rows give three entities, with entity 1 listed twice: duplicates are kept, and the order
  // is part of the result.
  std::vector<MpvIds> expected = {{10, kSheet, 0, 1}, {10, kSheet, 0, 0}, {10, kSheet, 0, 1}};
  ASSERT_EQ(maps.size(), expected.size());
  for (size_t i = 0; i < maps.size(); ++i) EXPECT_TRUE(magma::sameIds(maps[i], expected[i])) << i;

  // Icon 0 has no row and is left out.
  ASSERT_TRUE(run(convert, 1, &ids, result));
  // The element left out leaves no gap, so positions here do not match those of the input. The
  // directions are not inverse either: code 0 did produce icon 0.
  EXPECT_EQ(result.dbsArray(), (std::vector<DbsIds>{{10, kSheet, 3}, {34, kSheet, 7}}));

  attribute untouched = uintArg(77);
  EXPECT_FALSE(run(convert, 2, &rows, untouched));
  EXPECT_EQ(untouched.valueUint(0), 77u);
}

TEST_F(MapDbTest, InformationListOfMapEntities) {
  kanagom::EffectorMpvDbInfo info;
  cursorSlot none;
  // Unlike the two effectors above, this one accepts its codes before it is bound.
  EXPECT_TRUE(info.isValidOp(1, none));
  EXPECT_FALSE(info.isValidOp(2, none));
  // Unbound: an empty list for every code.
  for (int32_t code : {0, 1}) EXPECT_EQ(texts(info, code, idsArg(kIconInside, 0)), Texts{}) << code;

  info.bind(base_, *config_, atlas_, finder_);
  // The list of names starts with a lower-case "type", not with the "Type" of the lookup's
  // captions.
  Texts names = {u"type"};
  names.insert(names.end(), kStreetNames.begin(), kStreetNames.end());
  // Row 0 of the places with "" at 1, then one text per area position: the
  // category-34 area at the fourth.
  auto tableTexts = [](const char16_t* area) {
    // Ten texts: four from the table, then six area positions at indices 4 to 9, with the varying
    // area at index 7.
    return Texts{u"Place", u"", u"All places", u"-", u"", u"", u"", area, u"", u""};
  };
  struct Case {
    const char* what;
    int32_t code;
    attribute arg;
    Texts expected;
  } cases[] = {
      {"names", 1, attribute(), names},
      {"record", 0, idsArg(kIconOutside, kRecord | kFine), {u"Place", u"Museum", u"Open"}},
      {"inside the area", 0, idsArg(kIconInside, kFine), tableTexts(u"Camden")},
      {"outside the area", 0, idsArg(kIconOutside, kFine), tableTexts(u"")},
      {"record flag without row", 0, idsArg(kIconInside, kRecord | kFine), {}},
      {"unknown code", 2, idsArg(kIconInside, kFine), {}},
  };
  // The record flag without a row yields an empty list, with no fallback to the table texts. An
  // unknown code also writes an empty list, where the other effectors leave the result untouched.
  for (const Case& c : cases) EXPECT_EQ(texts(info, c.code, c.arg), c.expected) << c.what;
}

// Answers the next of its ids for each category asked, recording the asks.
class ScriptedAreas : public tie_deps::AFindMpvIdsCallback {
 public:
  MpvIdsEx findIds(const MpvIdsEx&, uint16_t category) override {
    asked.push_back(category);
    // The ask is recorded first, so its answer is at asked.size() - 1. A test that fills answers
    // must give at least one per ask, or the index runs past the end; with none filled in, each
    // ask gets a default id.
    return answers.empty() ? MpvIdsEx() : answers[asked.size() - 1];
  }
  std::vector<uint16_t> asked;
  std::vector<MpvIdsEx> answers;
};

TEST_F(MapDbTest, AreaPositionsAndNamelessAreas) {
  ScriptedAreas areas;
  // 34: an area whose row has no record (caption alone); 31: one without
  // row; 32: Camden.
  areas.answers = {mapId(34, kSheet, 0, 1, kRecord | kFine), mapId(34, kSheet, 0, 5, kRecord | kFine),
                   mapId(34, kSheet, 0, 0, kRecord | kFine)};
  tie_deps::MpvDbInfo withAreas(base_, *config_, atlas_, true, &areas);
  Texts list = withAreas.info(mapId(10, kSheet, 0, 0, kFine));
  EXPECT_EQ(areas.asked, (std::vector<uint16_t>{34, 31, 32}));
  // Indices 7, 8 and 9 belong to categories 34, 31 and 32, in the order they were asked. An area
  // without a name leaves an empty text, so Camden keeps its place at the end.
  EXPECT_EQ(Texts(list.begin() + 7, list.end()), (Texts{u"", u"", u"Camden"}));
  Texts captions;
  withAreas.infoCaptions(captions);
  // Six captions, one per field, without the type text that the effector's list of names puts in
  // front.
  EXPECT_EQ(captions.size(), kStreetNames.size());

  ScriptedAreas only34;
  tie_deps::MpvDbInfo withoutAreas(base_, *config_, atlas_, false, &only34);
  // The returned list is dropped, since only the asks matter: with the fourth constructor argument
  // false, categories 31 and 32 are not looked up.
  withoutAreas.info(mapId(10, kSheet, 0, 0, kFine));
  EXPECT_EQ(only34.asked, (std::vector<uint16_t>{34}));
}

}  // namespace

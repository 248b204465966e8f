// Entity texts through the lookup tables of a purpose, over in-memory
// relations that record the queries and the file holds they get.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mapdata/DbsConfig.h"
#include "mapdata/Lookup.h"
#include "query/engine/query.h"
#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "query_core/base.h"
#include "storage/driver_mem1.h"
#include "support/mapdata/dbs_fixture.h"

namespace {

using magma::DbsIds;
using tie_deps::Lookup;

constexpr uint16_t kBritain = 10;  // "britain_ta"
constexpr uint16_t kGermany = 20;  // "germany_ta"
// A sheet that belongs to no data set, so a lookup has no relation to query for it.
constexpr uint16_t kNoDataSet = 215;

// A relation of the in-memory driver as one data set names it: counts the
// cursor descriptors asked for (one per query run) and the file holds.
class RecordingRelation : public tie_engine::relation {
 public:
  // Keeps a reference only, so the wrapped relation has to outlive this object.
  explicit RecordingRelation(tie_engine::relation& inner) : inner_(inner) {}

  tie_engine::driver* driver() const override { return inner_.driver(); }
  const std::string& name() const override { return inner_.name(); }
  const tie_engine::AttrInfoList& attributes() const override { return inner_.attributes(); }
  const tie::attrInfo* attribute(const std::string& a) const override { return inner_.attribute(a); }
  std::unique_ptr<tie_engine::cursor> createCursor(tie_engine::curInfo& info, const tie_engine::AtomList& outputs,
                                                   const tie_engine::AtomList& inputs) override {
    return inner_.createCursor(info, outputs, inputs);
  }
  void releaseCursor(std::unique_ptr<tie_engine::cursor> finished) override {
    inner_.releaseCursor(std::move(finished));
  }
  std::vector<tie_engine::curInfo*>& createCursorInfo(std::vector<tie_engine::curInfo*>& list,
                                                      const std::string& relationName,
                                                      const tie_engine::AccessFlags& access,
                                                      const tie_engine::PredicateList& predicates,
                                                      const tie_engine::AttrNameList& projection,
                                                      const tie_engine::AttrNameList& assignments) override {
    // Counted before forwarding, so a request counts whatever the wrapped relation makes of it.
    ++queries;
    return inner_.createCursorInfo(list, relationName, access, predicates, projection, assignments);
  }
  void releaseCursorInfo(tie_engine::curInfo* info) override { inner_.releaseCursorInfo(info); }
  void createIndex(const std::string& n, const std::vector<std::string>& k, const std::string& o) override {
    inner_.createIndex(n, k, o);
  }
  void dropIndex(const std::string& n) override { inner_.dropIndex(n); }
  bool hasIndex(const std::string& n) const override { return inner_.hasIndex(n); }
  // The call is only counted, not passed on to inner_. held is the balance and the other two are
  // running totals: take, release, take leaves held 1, takes 2, releases 1.
  void setPersistent(bool open) override {
    held += open ? 1 : -1;
    open ? ++takes : ++releases;
  }
  std::string infoText() const override { return inner_.infoText(); }

  int queries = 0;
  int held = 0;
  int takes = 0;
  int releases = 0;

 private:
  tie_engine::relation& inner_;
};

// The in-memory driver, answering each name with a recording relation of
// its own.
class RecordingDriver : public tie_engine::driverMem1 {
 public:
  // The wrapper is stored under the full requested name, so "britain_ta/STREETS" and
  // "germany_ta/STREETS" count separately even though both deliver the rows of the one STREETS
  // relation. A repeated name gets the same wrapper back, which lets its counts add up. An unknown
  // name stays null and leaves no entry.
  tie_engine::relation* getRelation(const std::string& name) override {
    tie_engine::relation* inner = driverMem1::getRelation(name);
    if (inner == nullptr) return nullptr;
    auto& recording = recorded_[name];
    if (!recording) recording = std::make_unique<RecordingRelation>(*inner);
    return recording.get();
  }
  // Asking getRelation first creates the wrapper if needed, so a test may take the reference
  // before any lookup has run. For a name the driver does not know, at() throws.
  RecordingRelation& recorded(const std::string& name) {
    getRelation(name);
    return *recorded_.at(name);
  }

 private:
  std::map<std::string, std::unique_ptr<RecordingRelation>> recorded_;
};

// Columns are declared not null, which is why the rows below use an empty text where a value is
// absent.
tie::attrInfo attribute(const std::string& name, int32_t type) {
  tie::attrInfo a(name, type);
  a.notNull = true;
  return a;
}

tie::atom text(const char16_t* value) { return tie::atom(std::u16string(value)); }
tie::atom number(int32_t value) { return tie::atom(value, tie::_int32); }

// The column is an output for "L" alone, so it does not appear under "T". Its caption is the name
// followed by " caption", the form the caption test expects. extra goes in among the column's
// other elements.
std::string wideColumn(const std::string& name, const std::string& extra = "") {
  return "<table_column><name>" + name + "</name><user_name>" + name +
         " caption</user_name><column_type>wchar</column_type>" + extra + "<output>L</output></table_column>";
}

// ID is the input of the query under both purposes: the last number of a DbsIds is matched against
// it, so {1, kBritain, 5} reads the STREETS row with ID 5.
const std::string kRowInput = "<table_column><name>ID</name><column_type>int</column_type><input>L</input>"
                              "<input>T</input></table_column>";

// STREETS (category 1): NAME, STR_NUMBER, CITY_NAME and the invisible KIND;
// for "T" only NAME. ADDRESSES (3): NAME and a "Str_Number". POIS (7): NAME
// and four notes. SHOPS (8): NAME, X and Y, marked as subtype. GONE (9): a
// relation the base lacks.
const std::string kConfig = dbs_fixture::document(
    ("<db_table><name>STREETS</name><id>1</id><user_name>Street</user_name><purpose>L</purpose>"
     "<purpose>T</purpose>" +
     kRowInput +
     "<table_column><name>NAME</name><user_name>Name</user_name><column_type>wchar</column_type>"
     "<output>L</output><output>T</output></table_column>" +
     wideColumn("STR_NUMBER") + wideColumn("CITY_NAME") +
     "<table_column><name>KIND</name><column_type>int</column_type><visible>0</visible><output>L</output>"
     "</table_column></db_table>"
     "<db_table><name>ADDRESSES</name><id>3</id><user_name>Address</user_name><purpose>L</purpose>" +
     kRowInput + wideColumn("NAME") + wideColumn("Str_Number") +
     "</db_table>"
     "<db_table><name>POIS</name><id>7</id><user_name>Place</user_name><purpose>L</purpose>" +
     kRowInput + wideColumn("NAME") + wideColumn("NOTE1") + wideColumn("NOTE2") + wideColumn("NOTE3") +
     wideColumn("NOTE4") +
     "</db_table>"
     "<db_table><name>SHOPS</name><id>8</id><user_name>Shop</user_name><purpose>L</purpose>" +
     kRowInput + wideColumn("NAME") + wideColumn("X") + wideColumn("Y", "<subtype>1</subtype>") +
     "</db_table>"
     "<db_table><name>GONE</name><id>9</id><user_name>Gone</user_name><purpose>L</purpose>" +
     kRowInput + wideColumn("NAME") + "</db_table>")
        .c_str());

class LookupTexts : public ::testing::Test {
 protected:
  // The driver has to be registered before the first fill, because createRelation addresses it
  // through the base by the name "mem1".
  void SetUp() override {
    base_.registerDriver(driver_);
    fill("STREETS", {"ID", "NAME", "STR_NUMBER", "CITY_NAME", "KIND"},
         {{number(5), text(u"High Street"), text(u"12"), text(u"Leeds"), number(42)},
          {number(6), text(u"Low Road"), text(u""), text(u"York"), number(43)}});
    fill("ADDRESSES", {"ID", "NAME", "Str_Number"}, {{number(5), text(u"Mill Lane"), text(u"7a")}});
    fill("POIS", {"ID", "NAME", "NOTE1", "NOTE2", "NOTE3", "NOTE4"},
         {{number(5), text(u"Museum"), text(u"A"), text(u""), text(u"A"), text(u"B")},
          {number(6), text(u"Park"), text(u"Park"), text(u"C"), text(u""), text(u"")}});
    fill("SHOPS", {"ID", "NAME", "X", "Y"}, {{number(5), text(u"Corner"), text(u"X"), text(u"Y")}});
    config_ = dbs_fixture::load(kConfig);
  }

  // Creates the relation (integer ID and KIND, wide-text others) with rows.
  void fill(const std::string& relation, const std::vector<std::string>& columns,
            const std::vector<std::vector<tie::atom>>& rows) {
    std::vector<tie::attrInfo> attributes;
    std::vector<tie::projItem> values;
    for (const std::string& c : columns) {
      attributes.push_back(attribute(c, c == "ID" || c == "KIND" ? tie::_int32 : tie::_wstring));
      // The projection follows the order of columns, so each row must list its values in that same
      // order.
      values.emplace_back(attrName(relation, c));
    }
    base_.createRelation("mem1", relation, attributes, u"");
    tie::query insert(&base_, tie::scheme(tie::kQueryInsert, values, tie::predItem()));
    // A failed ASSERT leaves only fill, not the calling SetUp, and it requires fill to return
    // void.
    ASSERT_TRUE(insert.exec());
    // The insert is executed once and then fed one row per seek.
    for (const auto& row : rows) insert.seek(row);
    insert.reset(true, true);
  }

  // The data set's name is part of the relation name, so this returns the counters of one sheet's
  // relation, not of STREETS as a whole.
  RecordingRelation& streets(const char* dataSet) { return driver_.recorded(std::string(dataSet) + "/STREETS"); }

  // Declared before base_, so it is destroyed after it: the base works with this very object, not
  // with a copy.
  RecordingDriver driver_;
  tie::base base_;
  std::unique_ptr<tie_deps::DbsConfig> config_;
};

// The defaults are what a failed request leaves where the lookup writes nothing. entityTexts never
// fills description; only describe does.
struct Texts {
  bool found = false;
  std::u16string name, caption, house, description;
};

Texts entityTexts(Lookup& lookup, const DbsIds& id) {
  Texts t;
  t.found = lookup.entityTexts(id, t.name, t.caption, t.house);
  return t;
}

Texts describe(Lookup& lookup, const DbsIds& id) {
  Texts t;
  // The description comes before the house number here. All four are the same string type, so
  // swapped arguments would still compile.
  t.found = lookup.describe(id, t.name, t.caption, t.description, t.house);
  return t;
}

TEST_F(LookupTexts, NameCaptionAndHouseNumber) {
  Lookup lookup;
  lookup.bind(base_, *config_, u"L");
  Texts t = entityTexts(lookup, {1, kBritain, 5});
  EXPECT_TRUE(t.found);
  EXPECT_EQ(t.caption, u"Street");
  EXPECT_EQ(t.name, u"High Street");
  EXPECT_EQ(t.house, u"12");
  // The caption leads the list and the output columns follow in table order. KIND, 42 in this row,
  // is missing because it is invisible.
  EXPECT_EQ(lookup.resultsFor({1, kBritain, 5}),
            (std::vector<std::u16string>{u"Street", u"High Street", u"12", u"Leeds"}));
  // The second projection is matched in any case; another name gives none.
  EXPECT_EQ(entityTexts(lookup, {3, kBritain, 5}).house, u"7a");
  t = entityTexts(lookup, {7, kBritain, 5});
  EXPECT_TRUE(t.found);
  // The second text of this row is "A" from NOTE1, which must not pass for a house number.
  EXPECT_EQ(t.house, u"");
  // A missing row: false, the caption set.
  t = entityTexts(lookup, {1, kBritain, 999});
  EXPECT_FALSE(t.found);
  EXPECT_EQ(t.caption, u"Street");
  EXPECT_EQ(t.name, u"");
  // No table for the category, and a relation the base lacks.
  EXPECT_FALSE(entityTexts(lookup, {2, kBritain, 5}).found);
  // An empty list means that the category has no table. A table whose relation is lacking still
  // gives a list holding its caption.
  EXPECT_TRUE(lookup.resultsFor({2, kBritain, 5}).empty());
  EXPECT_EQ(lookup.resultsFor({9, kBritain, 5}), (std::vector<std::u16string>{u"Gone"}));
}

TEST_F(LookupTexts, PurposeChoosesTheTables) {
  Lookup lookup;
  lookup.bind(base_, *config_, u"T");
  // "T" reads STREETS with NAME only: the name, no house number.
  Texts t = entityTexts(lookup, {1, kBritain, 5});
  EXPECT_TRUE(t.found);
  EXPECT_EQ(t.name, u"High Street");
  EXPECT_EQ(t.house, u"");
  // POIS lists only the purpose "L", so under "T" category 7 has no table, although its row 5
  // exists.
  EXPECT_FALSE(entityTexts(lookup, {7, kBritain, 5}).found);
}

TEST_F(LookupTexts, DescriptionSkipsEmptyAndRepeatedTexts) {
  Lookup lookup;
  lookup.bind(base_, *config_, u"L");
  Texts t = describe(lookup, {7, kBritain, 5});
  EXPECT_TRUE(t.found);
  EXPECT_EQ(t.caption, u"Place");
  // The row holds Museum, A, an empty text, A and B. The name is left out, then the empty text and
  // the second A are skipped, and the rest is joined with a comma and a space.
  EXPECT_EQ(t.description, u"A, B");
  // The name counts as an earlier text.
  EXPECT_EQ(describe(lookup, {7, kBritain, 6}).description, u"C");
  // The subtype position (3) becomes the caption.
  t = describe(lookup, {8, kBritain, 5});
  // Positions count from the caption: Shop 0, Corner 1, X 2, Y 3. Y replaces "Shop" and is then
  // left out of the description.
  EXPECT_EQ(t.caption, u"Y");
  EXPECT_EQ(t.description, u"X");
  // After a house number the walk starts behind it; without one (empty)
  // it starts behind the name.
  t = describe(lookup, {1, kBritain, 5});
  EXPECT_EQ(t.house, u"12");
  EXPECT_EQ(t.description, u"Leeds");
  // STR_NUMBER is empty in row 6, so the walk starts on it, skips it as empty and reaches York.
  EXPECT_EQ(describe(lookup, {1, kBritain, 6}).description, u"York");
  EXPECT_FALSE(describe(lookup, {1, kBritain, 999}).found);
}

TEST_F(LookupTexts, RepeatedRequestsComeFromTheCache) {
  Lookup lookup;
  lookup.bind(base_, *config_, u"L");
  // Right after binding the empty id is answered from the empty cache.
  EXPECT_TRUE(lookup.resultsFor({0, 0xFFFF, 0}).empty());

  std::vector<std::u16string> answer;
  std::u16string name, caption, house;
  // Both words start at 7, a value that neither the row nor the preset gives, so each expectation
  // below proves a write.
  uint16_t type = 7;
  uint16_t subtype = 7;
  EXPECT_TRUE(lookup.entityTextsWithRow(answer, {1, kBritain, 5}, name, caption, house, &type, subtype));
  // The type word is read from the invisible KIND column, 42 for row 5. SHOPS alone marks a
  // subtype column, so for STREETS the subtype comes back as 0xFFFF.
  EXPECT_EQ(type, 42);
  EXPECT_EQ(subtype, 0xFFFF);
  // The test relies only on the count being above 0 and then standing still, not on how many
  // descriptors one query asks for.
  int queries = streets("britain_ta").queries;
  EXPECT_GT(queries, 0);
  // The same id again: no query, and the type word keeps the preset.
  EXPECT_TRUE(lookup.entityTextsWithRow(answer, {1, kBritain, 5}, name, caption, house, &type, subtype));
  // entityTextsWithRow sets the word to 0xFFFF beforehand and a cached answer does not write it,
  // so the 42 of the first call is gone.
  EXPECT_EQ(type, 0xFFFF);
  EXPECT_EQ(name, u"High Street");
  type = 9;
  lookup.resultsFor({1, kBritain, 5}, &type);
  // resultsFor has no such preset: on a cached answer the caller's 9 stays untouched.
  EXPECT_EQ(type, 9);
  EXPECT_EQ(streets("britain_ta").queries, queries);
  // Another row of the same sheet runs the query again on the same pointing.
  lookup.resultsFor({1, kBritain, 6}, &type);
  EXPECT_EQ(type, 43);
  // Two rows were queried but the file was taken once, because the sheet did not change between
  // them.
  EXPECT_EQ(streets("britain_ta").takes, 1);
  // A forgotten answer is queried again, type word included.
  lookup.forgetAnswer();
  type = 9;
  EXPECT_EQ(lookup.resultsFor({1, kBritain, 6}, &type),
            (std::vector<std::u16string>{u"Street", u"Low Road", u"", u"York"}));
  // A cached answer would have left the 9 in place, so 43 shows that the query really ran again.
  EXPECT_EQ(type, 43);
}

TEST_F(LookupTexts, SheetChangesMoveTheFileHolds) {
  // Held by pointer so that the destructor can run in mid-test, while the counters can still be
  // read.
  auto lookup = std::make_unique<Lookup>();
  lookup->bind(base_, *config_, u"L");
  RecordingRelation& britain = streets("britain_ta");
  RecordingRelation& germany = streets("germany_ta");
  // The sheets alternate so that each one is entered twice. After every step only the current
  // sheet's file is held, which means that the previous hold is given up on each change.
  for (uint16_t sheet : {kBritain, kGermany, kBritain, kGermany}) {
    EXPECT_EQ(entityTexts(*lookup, {1, sheet, 5}).name, u"High Street");
    EXPECT_EQ(britain.held, sheet == kBritain ? 1 : 0);
    EXPECT_EQ(germany.held, sheet == kGermany ? 1 : 0);
  }
  EXPECT_EQ(britain.takes, 2);
  // Germany has been left once so far, on the return to Britain. Its second release comes when the
  // lookup is destroyed.
  EXPECT_EQ(germany.releases, 1);
  // Unbinding (and destroying) releases what the queries hold.
  lookup.reset();
  EXPECT_EQ(britain.held, 0);
  EXPECT_EQ(germany.held, 0);
  EXPECT_EQ(germany.releases, 2);
}

TEST_F(LookupTexts, SheetOutsideTheDataSetsGivesTheCaptionAlone) {
  Lookup lookup;
  lookup.bind(base_, *config_, u"L");
  // A successful request comes first, so the lookup already has a sheet and an answer that the
  // next request must not reuse.
  EXPECT_EQ(entityTexts(lookup, {1, kBritain, 5}).house, u"12");
  Texts t = entityTexts(lookup, {1, kNoDataSet, 5});
  EXPECT_FALSE(t.found);
  EXPECT_EQ(t.caption, u"Street");
  EXPECT_EQ(lookup.resultsFor({1, 0xFFFF, 5}), (std::vector<std::u16string>{u"Street"}));
  lookup.unbind();
  // Looked at only after unbind, so this does not settle whether the hold ended there or already
  // at the sheet without a data set.
  EXPECT_EQ(streets("britain_ta").held, 0);
}

TEST_F(LookupTexts, TablesByIdAndTheBindCount) {
  Lookup lookup;
  lookup.bind(base_, *config_, u"L");
  EXPECT_EQ(config_->lookupBindCount, 1);
  EXPECT_EQ(lookup.tableName(1), u"STREETS");
  // NAME has its own user_name "Name", while the other two come from wideColumn. KIND is invisible
  // and has no entry, and the caption of the table itself is not part of this list.
  EXPECT_EQ(lookup.foreignKeyCaptions(1), (std::vector<std::u16string>{u"Name", u"STR_NUMBER caption",
                                                                       u"CITY_NAME caption"}));
  EXPECT_EQ(lookup.foreignKeyTables(1), (std::vector<std::u16string>{u"NAME", u"STR_NUMBER", u"CITY_NAME"}));
  EXPECT_EQ(lookup.tableName(2), u"");
  EXPECT_TRUE(lookup.foreignKeyCaptions(2).empty());
  EXPECT_TRUE(lookup.foreignKeyTables(2).empty());
  // Binding again counts once; unbinding uncounts only a lookup that held
  // tables.
  lookup.bind(base_, *config_, u"L");
  EXPECT_EQ(config_->lookupBindCount, 1);
  lookup.unbind();
  EXPECT_EQ(config_->lookupBindCount, 0);
  lookup.unbind();
  EXPECT_EQ(config_->lookupBindCount, 0);
  // No table serves the purpose "none", yet binding still raises the count from 0 to 1. The unbind
  // that follows finds no tables and leaves it at 1.
  lookup.bind(base_, *config_, u"none");
  lookup.unbind();
  EXPECT_EQ(config_->lookupBindCount, 1);
  EXPECT_EQ(lookup.tableName(1), u"");
}

}  // namespace

// The details lists: rows of the records a key names, merged by text, with
// whole-street rows, paged; the code-table and import enumerators; the page
// sizes the wizard hands them.
#include <gtest/gtest.h>

#include <algorithm>

#include "app_core/ATranslator.h"
#include "foundation/exception.h"
#include "foundation/logger.h"
#include "foundation/settings/doc.h"
#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "mapdata/FindProcessor.h"
#include "platform/text_codec.h"
#include "query/engine/query.h"
#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "search/Detailer.h"
#include "search/DetailsMerger.h"
#include "search/PolylineReader.h"
#include "search/Revolver.h"
#include "search_db.h"
#include "storage/driver_mem1.h"
#include "support/error_text.h"

namespace {

tie::atom text(const char16_t* value) { return tie::atom(std::u16string(value)); }

// Fields stand in the order of the relation's columns. A new field also needs an entry in the
// column list and an atom in the insert.
struct Record {
  int32_t id;
  const char16_t* name;
  const char16_t* number;
  const char16_t* area;
  const char16_t* district;
  int32_t poiType;
};

// A "street" relation in memory (found as "<any data set>/street") and a
// configuration whose table "street" serves "streetdet" and "poidet".
class DetailerTest : public ::testing::Test {
 protected:
  DetailerTest() {
    base_.registerDriver(memory_);
    std::vector<tie::attrInfo> attributes;
    std::vector<tie::projItem> values;
    // The order matters: the insert's values are built from this list, and each record must hand
    // over its atoms in the same order and with the same types.
    const std::pair<const char*, int32_t> columns[] = {{"ID", tie::_int32},      {"NAME", tie::_wstring},
                                                       {"STR_NUMBER", tie::_wstring}, {"AREA", tie::_wstring},
                                                       {"DISTRICT", tie::_wstring}, {"POITYPE", tie::_uchar}};
    for (const auto& [name, type] : columns) {
      tie::attrInfo a(name, type);
      // No column takes null, so a record without a name or number stores an empty string.
      a.notNull = true;
      attributes.push_back(a);
      values.emplace_back(attrName("street", name));
    }
    base_.createRelation("mem1", "street", attributes, u"");
    // Records 1 and 3 differ in number alone and should merge into one row. Record 2 has no name,
    // record 4 has an area unlike its district, and 5 to 7 add distinct texts for the paging test.
    const Record records[] = {{1, u"High St", u"A1", u"Kent", u"Kent", 7},
                              {2, u"", u"A1", u"Dover", u"Kent", 0},
                              {3, u"High St", u"B2", u"Kent", u"Kent", 7},
                              {4, u"Dover", u"", u"Kent", u"Dover", 0},
                              {5, u"Mill Rd", u"", u"Kent", u"Kent", 0},
                              {6, u"Park Ln", u"", u"Kent", u"Kent", 0},
                              {7, u"Quay St", u"", u"Kent", u"Kent", 0}};
    tie::query insert(&base_, tie::scheme(tie::kQueryInsert, values, tie::predItem()));
    EXPECT_TRUE(insert.exec());
    for (const Record& r : records) {
      // The query was built for inserting, so each seek adds one record.
      insert.seek({tie::atom(r.id, tie::_int32), text(r.name), text(r.number), text(r.area), text(r.district),
                   tie::atom(r.poiType, tie::_uchar)});
    }
    insert.reset(true, true);

    std::string output;
    // Every column but ID is an output of both purposes, so "streetdet" and "poidet" describe a
    // record from the same values.
    for (const char* c : {"NAME", "STR_NUMBER", "AREA", "DISTRICT", "POITYPE"}) {
      output += std::string("<table_column><name>") + c + "</name><column_type>" +
                (std::string(c) == "POITYPE" ? "int" : "wchar") +
                "</column_type><output>streetdet</output><output>poidet</output></table_column>";
    }
    // ID is the input of both purposes: the last number of a key part is looked up there. The
    // table's id, 42, is what categoryId returns.
    testsupport::writeFile(
        dir_.file("dbs.xml"),
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><dbsearch><db_table><name>street</name><id>42</id>"
        "<purpose>streetdet</purpose><purpose>poidet</purpose><table_column><name>ID</name><column_type>int"
        "</column_type><input>streetdet</input><input>poidet</input></table_column>" +
            output + "</db_table></dbsearch></config>");
    config_.init(platform::utf8ToUtf16(dir_.file("dbs.xml")), translator_,
                 tie_deps::DbsConfig::standardWizardPurposes(), nullptr);
  }

  testsupport::TempDir dir_;
  // Declared before base_, which has it registered as a driver, so the driver is destroyed after
  // the base.
  tie_engine::driverMem1 memory_;
  tie::base base_;
  UntranslatedText translator_;
  tie_deps::DbsConfig config_;
  // Supplies the atlas alone; relations and configuration are the fixture's own.
  search_db::Resources resources_{search_db::standard().atlasPath()};
};

TEST_F(DetailerTest, RowsDescribeTheRecordsOfTheKey) {
  SearchWizard::Detailer details(base_, config_, resources_.atlas(), u"streetdet");
  // Four records give three rows, sorted by text and not by the order of the key.
  details.init("+street,10,1;street,10,2;street,10,3;street,10,4", u"ANY");
  const std::vector<SearchRow>& rows = details.rows();
  ASSERT_EQ(rows.size(), 3u);
  // Record 2 has no name, so its number stands in front. The area and the district differ and are
  // both shown.
  EXPECT_EQ(rows[0].text, u"A1, Dover, Kent");
  EXPECT_EQ(rows[0].key, "street,10,2");
  EXPECT_EQ(rows[0].poiType, 0);
  EXPECT_EQ(rows[1].text, u"Dover, Kent, Dover");
  EXPECT_EQ(rows[1].key, "street,10,4");
  // The number is left out when there is a name, and an area equal to its district is shown once.
  // Records 1 and 3 thus read alike, and their keys are joined in one row.
  EXPECT_EQ(rows[2].text, u"High St, Kent");
  EXPECT_EQ(rows[2].key, "street,10,1;street,10,3");
  EXPECT_EQ(rows[2].poiType, 7);
  for (const SearchRow& row : rows) EXPECT_EQ(row.selectable, 1);

  // No record has ID 9; the key part still gives a row, with an empty text.
  details.init("+street,10,9", u"ANY");
  ASSERT_EQ(details.rows().size(), 1u);
  EXPECT_EQ(details.rows()[0].text, u"");
  // 266 is 256 + 10, so this names the same record as "street,10,1".
  details.init("+street,266,1", u"ANY");  // only the low 8 bits of the map id
  ASSERT_EQ(details.rows().size(), 1u);
  EXPECT_EQ(details.rows()[0].text, u"High St, Kent");
  // The leading "+" of a key is not part of the table name.
  EXPECT_EQ(details.categoryId("+street"), 42);
  EXPECT_EQ(details.categoryId("street"), 42);
}

TEST_F(DetailerTest, UnknownTablesAreRefused) {
  SearchWizard::Detailer details(base_, config_, resources_.atlas(), u"streetdet");
  testsupport::TempDir dir;
  std::string log = dir.file("log.txt");
  ASSERT_TRUE(Logger::instance().openFile(platform::utf8ToUtf16(log)));
  // The message repeats the name as it was passed, so the second call below shows its "+".
  testsupport::expectErrorText<nolt::exception>(
      [&] { details.getOneRow("nosuch", "britain_ta", 1); },
      "brastovel exception: SearchWizard::Detailer::getOneRow - no category 'nosuch' found, perhaps no purpose?");
  testsupport::expectErrorText<nolt::exception>(
      [&] { details.getOneRow("+nosuch", "britain_ta", 1); },
      "brastovel exception: SearchWizard::Detailer::getOneRow - no category '+nosuch' found, perhaps no purpose?");
  Logger::instance().useStandardError();
  // The exception is logged where it is thrown, besides reaching the caller.
  EXPECT_NE(testsupport::readFile(log).find("Exception thrown: src/search/Detailer.cc("), std::string::npos);
}

TEST_F(DetailerTest, Paging) {
  SearchWizard::Detailer details(base_, config_, resources_.atlas(), u"poidet");
  // Record 3 is left out because it would merge with record 1. The missing record 9 adds a row
  // with an empty text, so seven parts give seven rows: six on page 0 and one on page 1.
  details.init("+street,10,1;street,10,2;street,10,4;street,10,9;street,10,5;street,10,6;street,10,7", u"ANY");
  ASSERT_EQ(details.rows().size(), 7u);
  EXPECT_EQ(details.pageRows(1).size(), 1u);
  // A page past the end is empty and its first key is an empty string; neither call fails.
  EXPECT_TRUE(details.pageRows(2).empty());
  EXPECT_EQ(details.firstKeyOfPage(2), "");
  EXPECT_TRUE(details.canPageDown(0));
  EXPECT_FALSE(details.canPageDown(1));
  EXPECT_FALSE(details.canPageUp(0));
  EXPECT_TRUE(details.canPageUp(1));
}

class PrefixingTranslator : public localisation::ATranslator {
 public:
  // The two methods mark their results differently, "T5" for an id and "T:Leisure" for a text, so
  // an expected string shows which of them was used.
  std::u16string text(uint32_t id) override { return u"T" + platform::utf8ToUtf16(std::to_string(id)); }
  std::u16string translate(const std::u16string& source) override { return u"T:" + source; }
};

TEST(Enumerators, CodeTablesAndImportSets) {
  search_db::Resources resources(search_db::standard().atlasPath());
  SearchWizard wizard(resources.base(), resources.config(), resources.atlas(), nullptr, nullptr);
  PrefixingTranslator translator;
  SearchWizard::Enumerator& codes = wizard.enumerator();
  // This row is put in front of the enumerated ones, with its text left untranslated.
  SearchRow any{"ANY", u"any", 1, 0xFFFF, {}, {}, u""};
  codes.init(u"poinames", any, &translator);
  std::vector<std::string> keys;
  std::vector<std::u16string> texts;
  for (const SearchRow& r : codes.rows()) {
    keys.push_back(r.key);
    texts.push_back(r.text);
  }
  // The key "ANY" is passed through unchanged, unlike the "*" used further down.
  EXPECT_EQ(keys, (std::vector<std::string>{"ANY", "poinames,0,1", "poinames,0,2"}));
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"any", u"T:Accommodation", u"T:Leisure"}));
  // A group's row carries its first kind by name (Hostel, 11), whose
  // symbol it shows.
  EXPECT_EQ(codes.rows()[1].poiType, 11);

  // A "*" is replaced by the joined keys of all listed rows, here kinds 11 and 10, so choosing the
  // row means choosing each of them.
  any.key = "*";
  codes.init(u"poinames_1", any, nullptr);
  ASSERT_EQ(codes.rows().size(), 3u);
  // The code table's own order (by name).
  EXPECT_EQ(codes.rows()[0].key, "poinames,0,11;poinames,0,10");
  // Without a translator the row shows the name as the code table holds it.
  EXPECT_EQ(codes.rows()[1].text, u"Hostel");
  codes.init(u"nosuch", any, nullptr);
  ASSERT_EQ(codes.rows().size(), 1u);
  // An unknown table leaves the leading row alone, and its "*" becomes an empty key because there
  // is nothing to join.
  EXPECT_EQ(codes.rows()[0].key, "");

  SearchWizard::ImportEnumerator& imports = wizard.importEnumerator();
  imports.init("ignored", any, &translator);
  std::vector<std::string> sets;
  for (const SearchRow& r : imports.rows()) sets.push_back(r.key + "=" + platform::utf16ToUtf8(r.text));
  // The first argument does not narrow the list, no leading row is added, and the names stay
  // without "T:" although a translator is given.
  EXPECT_EQ(sets, (std::vector<std::string>{"import_0=Import A", "import_1=Import B"}));
}

TEST(Enumerators, WizardPageSizesReachTheirLists) {
  search_db::Resources resources(search_db::standard().atlasPath());
  SearchWizard wizard(resources.base(), resources.config(), resources.atlas(), nullptr, nullptr);
  wizard.setDetailsPageSize(3);
  for (const char16_t* p : {u"areadet", u"streetdet", u"citydet", u"importdet"}) {
    EXPECT_EQ(wizard.detailer(p)->pageSize(), 3);
  }
  // The POI details and the enumerator have a size of their own, still 6 here; the next setter
  // changes the two together.
  EXPECT_EQ(wizard.detailer(u"poidet")->pageSize(), 6);
  EXPECT_EQ(wizard.enumerator().pageSize(), 6);
  wizard.setPoiDetailsPageSize(2);
  EXPECT_EQ(wizard.detailer(u"poidet")->pageSize(), 2);
  EXPECT_EQ(wizard.enumerator().pageSize(), 2);
  EXPECT_EQ(wizard.detailer(u"streetdet")->pageSize(), 3);
  wizard.setListPageSize(5);
  EXPECT_EQ(wizard.importEnumerator().pageSize(), 5);
  EXPECT_EQ(wizard.revolver(u"street")->pageSize(), 5);
  // The POI list does not follow the general list size and stays at 4.
  EXPECT_EQ(wizard.revolver(u"poi")->pageSize(), 4);
  EXPECT_EQ(wizard.listPageSize, 5);
  // "street" is the purpose of a list and not of a details list, so there is no detailer for it.
  EXPECT_EQ(wizard.detailer(u"street"), nullptr);
}

}  // namespace

namespace {

// "Long Road": record 1 of two segments joined end to end, record 2 of one
// segment joined to record 1's end, record 3 apart; record 0 another street.
const char kLongRoad[] = R"({"sheets": [{"id": "europe_ta", "map_id": 100, "level": "continent", "sheets": [
  {"id": "germany_ta", "map_id": 20, "level": "country", "sheets": [
   {"id": "germany_ta_north", "map_id": 21, "level": "region", "data": {
    "areas": [{"name": "Mitte", "district": "Berlin"}],
    "streets": [{"name": "Other Road", "area": 0},
                {"name": "Long Road", "area": 0, "segments": [
                  {"points": [[-459000, 185000000], [-458000, 185000000]]},
                  {"points": [[-458000, 185000000], [-457000, 185000064]]}]},
                {"name": "Long Road", "area": 0, "segments": [
                  {"points": [[-457000, 185000064], [-456000, 185000064]]}]},
                {"name": "Long Road", "area": 0, "segments": [
                  {"points": [[-440000, 185010000], [-439000, 185010000]]}]}]}}]}]}],
 "codes": {}})";

TEST(WholeStreets, ConnectedRecordsAddARowForTheWholeStreet) {
  search_db::Database db(false, kLongRoad);
  search_db::Resources resources(db.atlasPath());
  SearchWizard wizard(resources.base(), resources.config(), resources.atlas(), nullptr, nullptr);
  wizard.selectCountry("germany_ta");
  // Each object from here to the merger is built on the one before it, from the style through the
  // categories, provider and finder to the polylines, so keep this order: the later ones are
  // destroyed first.
  std::unique_ptr<beacon::Doc> style = beacon::createDoc(1);
  style->open(platform::utf8ToUtf16(db.file("style.xml")));
  magma::CategorySet categories;
  categories.load(resources.atlas(), *style, true);
  magma::DataProvider provider(categories);
  provider.refresh(resources.atlas(), true);
  magma::FindProcessor finder(provider);
  search::FinderPolylines polylines(finder);
  search::DetailsMerger merger;
  merger.setEntityReader(&polylines);
  SearchWizard::Detailer& streets = *wizard.detailer(u"streetdet");

  auto texts = [&streets] {
    std::vector<std::string> out;
    for (const SearchRow& r : streets.rows()) out.push_back(r.key + "=" + platform::utf16ToUtf8(r.text));
    std::sort(out.begin(), out.end());  // collations order " (" and "," differently
    return out;
  };
  // No merger is set yet, so the three records merge by text alone, although records 1 and 2
  // touch.
  streets.init("+street,21,1;street,21,2;street,21,3", u"ANY");
  EXPECT_EQ(texts(), (std::vector<std::string>{"street,21,1;street,21,2;street,21,3=Long Road, Mitte"}));

  wizard.setDetailsMerger(&merger);
  streets.init("+street,21,1;street,21,2;street,21,3", u"ANY");
  // Record 2 starts at -457000, 185000064, where record 1 ends, so the two form a whole street.
  // Record 3 lies 16000 units further along and stays out. The added row's key names record 1 and
  // then the connected records 1 and 2, and its text ends with the label passed to init. The row
  // for all three remains.
  EXPECT_EQ(texts(), (std::vector<std::string>{"street,21,1;street,21,1;street,21,2=Long Road (ANY)",
                                               "street,21,1;street,21,2;street,21,3=Long Road, Mitte"}));
  // Two streets of different names that do not touch: each keeps its own row and no whole-street
  // row is added.
  streets.init("+street,21,3;street,21,0", u"ANY");
  EXPECT_EQ(streets.rows().size(), 2u);
}

}  // namespace

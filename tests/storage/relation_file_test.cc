// Relation files: the layout written at creation and by the bulk insert
// (checked with tools/fixtures/ttrdump.py), files written by mkttr.py read
// back, and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "fixtures.h"
#include "query_core/attr_name.h"
#include "query_core/tie_error.h"
#include "relation_fixtures.h"
#include "storage/cur_info_ttr.h"
#include "storage/driver_ttr.h"
#include "storage/relation_ttr2.h"
#include "support/error_text.h"
#include "support/test_support.h"
#include "support/transient_index.h"

namespace {

using namespace storagetest;
using tie_engine::relationTtr2;

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

using testsupport::errorOf;

class RelationFileTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return dir_.file(name); }
  std::u16string widePath(const std::string& name) const { return wide(file(name)); }

  tie_engine::AttrInfoList favourites() const {
    return {attribute("name", tie::_wstring), attribute("lat", tie::_int), attribute("lon", tie::_int)};
  }

  testsupport::TempDir dir_;
  tie_engine::driverTtr driver_{wide(dir_.path() + "/"), false, false};
};

TEST_F(RelationFileTest, BulkInsertWritesTheLayout) {
  auto* r = static_cast<relationTtr2*>(driver_.createRelation("Fav_A", favourites(), nullptr));
  EXPECT_EQ(r->path(), widePath("fav_a.ttr"));
  bulkInsert(*r, {"name", "lat", "lon"},
             {{wideAtom("Home"), intAtom(51500000), intAtom(-120000)},
              {wideAtom("Wörk"), intAtom(1), intAtom(2)},
              {wideAtom(""), intAtom(-3), intAtom(4)}});
  EXPECT_EQ(dumpMismatches(file("fav_a.ttr"), R"({
      "magic": 1111634447, "record_count": 3, "column_count": 3, "record_size": 18,
      "data_offset": 1422, "variable_offset": 1476,
      "columns": [{"header_at": 288, "offset": 4, "flags": 8, "type": 14, "width": 6, "name": "name"},
                  {"header_at": 666, "offset": 10, "flags": 0, "type": 1, "width": 4, "name": "lat"},
                  {"header_at": 1044, "offset": 14, "flags": 0, "type": 1, "width": 4, "name": "lon"}],
      "rows": [["Home", 51500000, -120000], ["Wörk", 1, 2], ["", -3, 4]]})"),
            "");
  EXPECT_EQ(dumpEval(file("fav_a.ttr"), "d['magic_instance'] <= 32767"), "True");
  // The same object now reads: counts in memory, read descriptors only.
  EXPECT_EQ(r->recordCount(), 3u);
  EXPECT_EQ(r->state(), relationTtr2::State::kFilled);
  EXPECT_EQ(r->header().variableOffset, 1476u);
  std::vector<tie_engine::curInfo*> infos;
  tie_engine::AccessFlags read;
  read.read = true;
  r->createCursorInfo(infos, "Fav_A", read, {}, {}, {});
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0]->kind(), tie_engine::kCurInfoTtrRead);
  r->releaseCursorInfo(infos[0]);
  EXPECT_EQ(folderEntries(dir_.path()), std::vector<std::string>{"fav_a.ttr"});
}

TEST_F(RelationFileTest, InsertWithoutRowsLeavesAnEmptyVariableArea) {
  tie_engine::relation* created = driver_.createRelation("Fav_A", favourites(), nullptr);
  bulkInsert(*created, {"name", "lat", "lon"}, {});
  EXPECT_EQ(dumpMismatches(file("fav_a.ttr"),
                           R"({"record_count": 0, "data_offset": 1422, "variable_offset": 1422,
                               "max_varitem_size": 0, "file_size": 1422})"),
            "");
}

TEST_F(RelationFileTest, LayoutRuleWithoutCodedColumnsHasNoPrefix) {
  auto r = relationTtr2::createNew(
      driver_,
      {attribute("a", tie::_int), attribute("b", tie::_short), attribute("c", tie::_uint24),
       attribute("d", tie::_string, 5), attribute("e", tie::_wstring, 3), attribute("f", tie::_double)},
      "t", widePath("t.ttr"), nullptr);
  EXPECT_EQ(r->header().recordSize, 4u + 2 + 3 + 5 + 6 + 8);
  const auto& columns = r->columns();
  std::vector<std::uint32_t> offsets, types;
  for (const auto& c : columns) offsets.push_back(c.offset), types.push_back(c.storedType);
  EXPECT_EQ(offsets, (std::vector<std::uint32_t>{0, 4, 6, 9, 14, 20}));
  EXPECT_EQ(types, (std::vector<std::uint32_t>{1, 7, 16, 4, 14, 3}));
}

// Every stored type, the variable and user flags, codec and user names, read
// back as python wrote them.
TEST_F(RelationFileTest, OpensFilesWrittenFromTheTables) {
  writeRelationFile(file("all.ttr"), R"({
      "magic_instance": 77, "user_name": "Tous les types",
      "columns": [
        {"name": "i", "type": 1}, {"name": "ll", "type": 2}, {"name": "d", "type": 3},
        {"name": "s", "type": 4, "width": 5}, {"name": "w5", "type": 5, "width": 8},
        {"name": "i32", "type": 6, "flags": 2}, {"name": "sh", "type": 7}, {"name": "us", "type": 8},
        {"name": "c", "type": 9}, {"name": "uc", "type": 10}, {"name": "i24o", "type": 11},
        {"name": "u24o", "type": 12}, {"name": "i64", "type": 13},
        {"name": "w", "type": 14, "width": 10, "user_name": "Wide name"},
        {"name": "i24", "type": 15}, {"name": "u24", "type": 16},
        {"name": "coded", "type": 14, "flags": 8, "codec": ""},
        {"name": "rowno", "type": 6, "flags": 4}],
      "rows": [[1, 2, 3.5, "abcde", "wxyz", 6, -7, 8, -9, 10, 11, 12, 13, "four", -15, 16, "coded", 0]]})");
  relationTtr2 r(driver_, "all", widePath("all.ttr"));
  EXPECT_EQ(r.userName(), u"Tous les types");
  EXPECT_EQ(r.recordCount(), 1u);
  EXPECT_EQ(r.header().magicInstance, 77u);
  const std::vector<int> types{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 5, 11, 12, 5, 6};
  const auto& attributes = r.attributes();
  ASSERT_EQ(attributes.size(), types.size());
  for (std::size_t i = 0; i < types.size(); ++i) {
    EXPECT_EQ(attributes[i].type(), types[i]) << attributes[i].name;
    EXPECT_TRUE(attributes[i].notNull);
    EXPECT_EQ(attributes[i].declared, attributes[i].name == "i32") << attributes[i].name;
    EXPECT_EQ(attributes[i].implicit, attributes[i].name == "rowno") << attributes[i].name;
  }
  EXPECT_EQ(attributes[3].length(), 5);
  EXPECT_EQ(attributes[4].length(), 4);
  EXPECT_EQ(attributes[13].length(), 5);
  EXPECT_EQ(attributes[13].userName, u"Wide name");
  EXPECT_EQ(attributes[16].length(), 0);
  EXPECT_EQ(r.attrIdx("coded"), 16u);
  EXPECT_EQ(r.maxVarItemSize(), 12u);  // "coded", a 0 unit: three 32-bit words
}

TEST_F(RelationFileTest, ReadsVariableStringsCodecNamesAndTheOlderFormat) {
  writeCodebook(file("names.tcb"), R"({"symbols": [["a", 2], ["b", 2], ["", 1]]})");
  writeRelationFile(file("v.ttr"), R"({"columns": [
      {"name": "s", "type": 4, "flags": 1}, {"name": "w", "type": 14, "flags": 1}],
      "rows": [["x", "y"]]})");
  writeRelationFile(file("old.ttr"), R"({"magic": "old", "columns": [
      {"name": "n", "type": 14, "flags": 8, "codec": "names", "codebook": ")" +
                                         file("names.tcb") + R"("}, {"name": "k", "type": 1}],
      "rows": [["ab", 1]]})");
  relationTtr2 v(driver_, "v", widePath("v.ttr"));
  EXPECT_EQ(v.attributes()[0].type(), tie::_string);
  EXPECT_EQ(v.attributes()[0].length(), 0);
  EXPECT_EQ(v.attributes()[1].type(), tie::_wstring);
  EXPECT_EQ(v.attributes()[1].length(), 0);

  relationTtr2 old(driver_, "old", widePath("old.ttr"));
  EXPECT_EQ(old.header().magic, tie_engine::kRelationMagicOld);
  EXPECT_EQ(old.maxVarItemSize(), 1024u);
  EXPECT_EQ(old.attributes()[0].codec, "names");
  EXPECT_EQ(old.columns()[1].offset, 10u);
  EXPECT_EQ(old.infoText(),
            "TTR specific info for name=old\n filename=" + file("old.ttr") +
                "\n persistent_count=0\n max_varitem_size=1024\n column=n type=14 \n column=k type=1 \n");
}

TEST_F(RelationFileTest, OpeningRefusesDamagedFiles) {
  testsupport::writeFile(file("short.ttr"), std::string(200, '\0'));
  writeRelationFile(file("magic.ttr"), R"({"magic": 1234, "columns": [{"name": "a", "type": 1}]})");
  writeRelationFile(file("nocols.ttr"), R"({"column_count": 0, "columns": [{"name": "a", "type": 1}]})");
  writeRelationFile(file("many.ttr"), R"({"column_count": 100000, "columns": [{"name": "a", "type": 1}]})");
  writeRelationFile(file("type.ttr"), R"({"columns": [{"name": "a", "type": 17, "width": 4}]})");
  writeRelationFile(file("nomax.ttr"), R"({"columns": [{"name": "a", "type": 1}], "truncate": 286})");
  struct Case {
    const char* file;
    const char* text;
  } cases[] = {
      {"short.ttr", "relationTtr2::relationTtr2 cannot read header block from file '%s'"},
      {"magic.ttr", "relationTtr2::relationTtr2 wrong magic number (file '%s' format not recognised)"},
      {"nocols.ttr", "relationTtr2::relationTtr2 no columns in file '%s'"},
      {"many.ttr", "relationTtr2::relationTtr2 cannot read header block from file '%s'"},
      {"type.ttr", "relationTtr2::relationTtr2 unsupported column type 17 in file '%s'"},
      {"nomax.ttr", "relationTtr2::relationTtr2 cannot read compression header block from file '%s'"},
  };
  for (const Case& c : cases) {
    std::string expected = c.text;
    expected.replace(expected.find("%s"), 2, file(c.file));
    EXPECT_EQ(errorOf([&] { relationTtr2(driver_, "x", widePath(c.file)); }), expected);
  }
}

// Every stored type with each flag placed past the record: only a coded
// string, whose codec never reads the record at its offset, opens; every
// other column's codec would read at that offset, so the flags or the bounds
// refuse it. A record size of 0 allows at most one row.
TEST_F(RelationFileTest, ColumnFlagsAndBoundsCoverEveryCodec) {
  constexpr std::size_t kFirstColumn = 288, kOffsetAt = 8, kFlagsAt = 12;
  const std::string mismatch = "column flags do not fit its type";
  const std::string pastRecord = "column reaches past the record";
  auto patched = [&](std::string bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    return bytes;
  };
  for (std::uint32_t type = 1; type <= 16; ++type) {
    const bool codable = type == 4 || type == 14;
    writeRelationFile(file("t.ttr"), R"({"columns": [{"name": "v", "type": )" + std::to_string(type) +
                                         R"(, "width": 4}]})");
    const std::string sound = patched(testsupport::readFile(file("t.ttr")), kFirstColumn + kOffsetAt, 0x7FFFFFF0);
    const struct {
      std::uint32_t flags;
      std::string refusal;  // empty: opens
    } cases[] = {{8, codable ? "" : mismatch},
                 {1, codable || type == 5 ? pastRecord : mismatch},
                 {16, mismatch},
                 {0x62616578, mismatch}};
    for (const auto& c : cases) {
      SCOPED_TRACE("type " + std::to_string(type) + " flags " + std::to_string(c.flags));
      testsupport::writeFile(file("t.ttr"), patched(sound, kFirstColumn + kFlagsAt, c.flags));
      std::string expected =
          c.refusal.empty() ? "no error" : "relationTtr2::relationTtr2 " + c.refusal + " in file '" + file("t.ttr") + "'";
      EXPECT_EQ(errorOf([&] { relationTtr2(driver_, "t", widePath("t.ttr")); }), expected);
    }
  }

  // A relation of one implicit row number has records of 0 bytes.
  constexpr std::size_t kRecordCountAt = 8;
  writeRelationFile(file("z.ttr"), R"({"columns": [{"name": "id", "type": 6, "flags": 4}]})");
  const std::string empty = testsupport::readFile(file("z.ttr"));
  for (std::uint32_t count : {0u, 1u, 2u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(count);
    testsupport::writeFile(file("z.ttr"), patched(empty, kRecordCountAt, count));
    std::string expected =
        count <= 1 ? "no error" : "relationTtr2::relationTtr2 records of 0 bytes in file '" + file("z.ttr") + "'";
    EXPECT_EQ(errorOf([&] { relationTtr2(driver_, "z", widePath("z.ttr")); }), expected);
  }
}

TEST_F(RelationFileTest, CreationRefusalsWriteNothing) {
  auto unnamedNull = attribute("a", tie::_int);
  unnamedNull.notNull = false;
  struct Case {
    tie_engine::AttrInfoList attributes;
    std::u16string userName;
    std::string text;
  } cases[] = {
      {{}, u"", "relationTtr2::createColHeaders cannot create relation 'x' with no attributes"},
      {{attribute(std::string(64, 'n'), tie::_int)},
       u"",
       "relationTtr2::createColHeaders name of the attribute '" + std::string(64, 'n') +
           "' exceeds allowed size in relation x"},
      {{attribute("a", tie::_wstring, 0, std::string(42, 'c'))},
       u"",
       "relationTtr2::createColHeaders name of the codec of the attribute 'a' exceeds allowed size in relation x"},
      {{unnamedNull}, u"", "relationTtr2::createColHeaders all attributes must be notNull in relation x"},
      {{attribute("a", tie::_int)},
       std::u16string(128, u'u'),
       "relationTtr2::relationTtr2 userName length exceeded '" + std::string(128, 'u') + "'"},
  };
  for (const Case& c : cases) {
    std::u16string* userName = c.userName.empty() ? nullptr : const_cast<std::u16string*>(&c.userName);
    EXPECT_EQ(errorOf([&] { relationTtr2::createNew(driver_, c.attributes, "x", widePath("x.ttr"), userName); }),
              c.text);
  }
  auto longUser = attribute("a", tie::_int);
  longUser.userName = std::u16string(128, u'v');
  EXPECT_EQ(errorOf([&] { relationTtr2::createNew(driver_, {longUser}, "x", widePath("x.ttr"), nullptr); }),
            "relationTtr2::createColHeaders user name of the attribute 'a' exceeds allowed size in relation x");
  EXPECT_TRUE(folderEntries(dir_.path()).empty());
}

TEST_F(RelationFileTest, DescriptorRulesAndRefusals) {
  auto* created = static_cast<relationTtr2*>(driver_.createRelation("t", {attribute("a", tie::_int)}, nullptr));
  std::vector<tie_engine::curInfo*> infos;
  auto flags = [](bool read, bool update, bool insert, bool remove) {
    tie_engine::AccessFlags f;
    f.read = read, f.update = update, f.insert = insert, f.remove = remove;
    return f;
  };
  auto ask = [&](relationTtr2& r, tie_engine::AccessFlags f) {
    return errorOf([&] { r.createCursorInfo(infos, "t", f, {}, {}, {}); });
  };
  EXPECT_EQ(ask(*created, flags(true, false, false, false)),
            "relationTtr2::createCursorInfo cannot read from the table which was not previously initialised");
  EXPECT_EQ(ask(*created, flags(false, true, false, false)),
            "relationTtr2::createCursorInfo  update or delete cursors are not supported");
  EXPECT_EQ(ask(*created, flags(false, false, false, true)),
            "relationTtr2::createCursorInfo  update or delete cursors are not supported");
  EXPECT_EQ(ask(*created, flags(true, false, true, false)),
            "relationTtr2::createCursorInfo  insert and select cursor is not supported");
  EXPECT_TRUE(infos.empty());
  created->createCursorInfo(infos, "t", flags(false, false, false, false), {}, {}, {});
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0]->kind(), tie_engine::kCurInfoTtrInsert);
  tie_engine::curInfo* insertInfo = infos[0];

  bulkInsert(*created, {"a"}, {{intAtom(5)}});
  EXPECT_EQ(ask(*created, flags(false, false, true, false)),
            "relationTtr2::createCursorInfo cannot insert into the table which was already initialised");

  relationTtr2 other(driver_, "o", widePath("t.ttr"));
  infos.clear();
  other.createCursorInfo(infos, "o", flags(false, false, false, false), {}, {}, {});
  EXPECT_EQ(infos[0]->kind(), tie_engine::kCurInfoTtrRead);
  EXPECT_EQ(errorOf([&] { created->releaseCursorInfo(infos[0]); }),
            "relationTtr2::releaseCursorInfo curInfo not found");
  other.releaseCursorInfo(infos[0]);
  created->releaseCursorInfo(insertInfo);
  EXPECT_EQ(errorOf([&] { created->releaseCursorInfo(insertInfo); }),
            "relationTtr2::releaseCursorInfo curInfo not found");
}

TEST_F(RelationFileTest, IndexRegistryRefusals) {
  driver_.createRelation("t", {attribute("a", tie::_int), attribute("s", tie::_string, 4)}, nullptr);
  bulkInsert(*driver_.getRelation("t"), {"a", "s"}, {});
  relationTtr2 r(driver_, "t", widePath("t.ttr"));
  EXPECT_EQ(errorOf([&] { r.loadIndex("i", widePath("t_a.thd")); }),
            "relationTtr2::loadIndex unsupported file extension file=" + file("t_a.thd"));
  EXPECT_EQ(errorOf([&] { r.createIndex("i", {}, ""); }), "relationTtr2::createIndex attrs is empty");
  EXPECT_EQ(errorOf([&] { r.createIndex("i", {"nope"}, ""); }),
            "relationTtr2::attrIdx cannot find attribute name 'nope' (relation 't')");
  EXPECT_EQ(errorOf([&] { r.dropIndex("x"); }), "relationTtr2::dropIndex index x not found");
  // Index files are named beside the relation file.
  r.createIndex("i", {"s"}, "");
  EXPECT_TRUE(std::filesystem::exists(file("t_s.thf")));
}

// A transient index of one query: dropped with that query's cursor only.
using QueryIndex = testsupport::TransientIndex;

TEST_F(RelationFileTest, PersistenceIsCountedAndReachesTheIndexes) {
  driver_.createRelation("t", {attribute("a", tie::_int)}, nullptr);
  bulkInsert(*driver_.getRelation("t"), {"a"}, {});
  relationTtr2 r(driver_, "t", widePath("t.ttr"));
  int query = 0;
  auto index = std::make_unique<QueryIndex>(&query);
  QueryIndex* seen = index.get();
  r.takeIndex("trag1", std::move(index));
  EXPECT_EQ(errorOf([&] { r.takeIndex("trag1", std::make_unique<QueryIndex>(&query)); }),
            "relationTtr2::takeIndex index trag1 already exists");

  r.setPersistent(false);
  EXPECT_EQ(seen->persistent, 0);  // a release at count 0 reaches nobody
  r.setPersistent(true);
  r.setPersistent(true);
  EXPECT_TRUE(r.persistentFile().isOpen());
  r.setPersistent(false);
  EXPECT_EQ(seen->persistent, 1);
  EXPECT_NE(r.infoText().find("persistent_count=1\n max_varitem_size=0\nQueryIndex\n column=a"), std::string::npos);
  r.setPersistent(false);
  EXPECT_FALSE(r.persistentFile().isOpen());
}

TEST_F(RelationFileTest, TransientIndexesGoWithTheirQuerysCursor) {
  auto* r = static_cast<relationTtr2*>(driver_.createRelation("t", {attribute("a", tie::_int)}, nullptr));
  int query = 0;
  int otherQuery = 0;
  r->takeIndex("trag1", std::make_unique<QueryIndex>(&query));
  std::vector<tie_engine::curInfo*> infos;
  tie_engine::AccessFlags insert;
  insert.insert = true;
  r->createCursorInfo(infos, "t", insert, {}, {}, {});
  auto release = [&](void* owner) {
    auto c = r->createCursor(*infos[0], {}, {});
    c->setOwnerTag(owner);
    r->releaseCursor(std::move(c));
  };
  release(&otherQuery);
  EXPECT_TRUE(r->hasIndex("trag1"));
  release(&query);
  EXPECT_FALSE(r->hasIndex("trag1"));
  r->releaseCursorInfo(infos[0]);
}

}  // namespace

// The string index of relation files: built by createIndex beside the
// relation, opened by the driver, and used by read-cursor queries.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures.h"
#include "query_core/base.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "relation_fixtures.h"
#include "storage/cursor_ttr2r.h"
#include "storage/driver_ttr.h"
#include "storage/index_flexible.h"
#include "storage/relation_ttr2.h"
#include "support/error_text.h"
#include "support/test_support.h"
#include "thf_fixtures.h"

namespace {

using storagetest::wide;
using tie_engine::relationTtr2;
using tie_engine::RowNumber;
using Rows = std::vector<RowNumber>;

constexpr int kInstance = 77;

// The rows of a read of `r` under one conjunct.
Rows query(relationTtr2& r, const tie::node& conjunct) {
  std::vector<tie_engine::curInfo*> infos;
  tie_engine::AccessFlags read;
  read.read = true;
  r.createCursorInfo(infos, r.name(), read, {const_cast<tie::node*>(&conjunct)}, {{r.name(), "name"}}, {});
  tie::atom name;
  std::unique_ptr<tie_engine::cursor> cursor = r.createCursor(*infos.at(0), {&name}, {});
  Rows rows;
  for (cursor->firstRecord({}); cursor->isValid(); cursor->nextRecord()) rows.push_back(cursor->recordNumber());
  r.releaseCursor(std::move(cursor));
  r.releaseCursorInfo(infos[0]);
  return rows;
}

// A relation file of one string column "name" (stored type 14 wide, 4
// narrow) with the given rows.
void writeTowns(const std::string& path, const std::vector<std::string>& names, int type = 14,
                const std::string& codec = "") {
  std::string rows;
  for (const std::string& name : names) rows += std::string(rows.empty() ? "" : ", ") + "[\"" + name + "\"]";
  std::string column = R"({"name": "name", "type": )" + std::to_string(type) + R"(, "flags": 1)";
  if (!codec.empty()) column += R"(, "codec": ")" + codec + "\"";
  storagetest::writeRelationFile(path, R"({"magic_instance": )" + std::to_string(kInstance) + R"(, "columns": [)" +
                                           column + "}], \"rows\": [" + rows + "]}");
}

class IndexFlexibleRelationTest : public ::testing::Test {
 protected:
  // Queries bind their collation matches to the driver's base.
  void SetUp() override { base_.registerDriver(driver_); }
  std::string file(const std::string& name) const { return dir_.file(name); }
  relationTtr2& open(const std::string& name) {
    relation_ = std::make_unique<relationTtr2>(driver_, name, wide(file(name + ".ttr")));
    return *relation_;
  }

  testsupport::TempDir dir_;
  tie_engine::driverTtr driver_{wide(dir_.path() + "/"), false, false};
  tie::base base_;
  std::unique_ptr<relationTtr2> relation_;
};

TEST_F(IndexFlexibleRelationTest, QueriesThroughTheIndexGivePythonsRows) {
  struct Case {
    const char* kind;
    const char* options;
    int code;
  };
  const Case cases[] = {{"begin", "", 64}, {"sorted", "sorted=yes,split=16", 64}, {"words", "x,split=16,op=words", 67}};
  for (const Case& c : cases) {
    thftest::Reference ref = thftest::generate(c.kind, 20000, 500, 31);
    writeTowns(file("towns.ttr"), ref.names);
    relationTtr2& towns = open("towns");
    towns.createIndex("towns_name", {"name"}, c.options);
    ASSERT_TRUE(std::filesystem::exists(file("towns_name.thf")));
    for (const auto& [key, want] : ref.queries) {
      EXPECT_EQ(query(towns, *thftest::conjunct(c.code, wide(key))), want) << c.kind << " '" << key << "'";
    }
  }
}

// '=' on a wide and on a narrow column gives the rows whose text is the
// value, in row order, through the index built with its exact-key section as
// through the same file without it.
TEST_F(IndexFlexibleRelationTest, EqualityQueriesGiveTheSameRowsWithOrWithoutTheSection) {
  const std::vector<std::string> names{"Abel", "ABEL", "abel", "Abel ", "Ab", "Abelard", "Abel", "", "Bert", "Abel"};
  std::vector<std::string> values = names;
  values.insert(values.end(), {"aBeL", "Zed", "A"});
  struct Case {
    int storedType;
    int code;
  };
  for (const Case c : {Case{14, 37}, Case{4, 31}}) {
    writeTowns(file("towns.ttr"), names, c.storedType);
    relationTtr2& towns = open("towns");
    towns.createIndex("towns_name", {"name"}, "");
    ASSERT_TRUE(static_cast<tie_engine::IndexFlexible&>(*towns.indexes().at("towns_name")).exactKeys().present());
    std::vector<std::unique_ptr<tie::node>> conjuncts;
    std::vector<Rows> want;
    for (const std::string& value : values) {
      tie::atom constant(wide(value));
      if (c.code == 31) constant.setString(value);
      conjuncts.push_back(thftest::conjunct(c.code, constant));
      Rows rows;
      for (RowNumber row = 0; row < names.size(); ++row) {
        if (names[row] == value) rows.push_back(row);
      }
      want.push_back(rows);
    }
    for (const char* index : {"with the section", "without"}) {
      for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(query(towns, *conjuncts[i]), want[i]) << c.code << " " << index << " '" << values[i] << "'";
      }
      testsupport::writeFile(file("tree.thf"), thftest::existingFormatPart(file("towns_name.thf")));
      towns.dropIndex("towns_name");
      towns.loadIndex("towns_name", wide(file("tree.thf")));
    }
  }
}

TEST_F(IndexFlexibleRelationTest, CreateIndexBuildsBesideTheRelationFile) {
  std::filesystem::create_directory(file("db"));
  writeTowns(file("db/towns.ttr"), {"Abel", "Bert", "", "Anna Berg"});
  relationTtr2 towns(driver_, "towns", wide(file("db/towns.ttr")));
  towns.createIndex("by_name", {"name"}, "x,split=0,op=words");
  std::string path = file("db/towns_name.thf");
  EXPECT_EQ(storagetest::runFixture("thfdump.py", {"--check", path}), "ok\n");
  ASSERT_TRUE(towns.hasIndex("by_name"));
  tie_engine::IndexFlexible opened("by_name", wide(path), kInstance, 4);
  EXPECT_EQ(towns.indexes().at("by_name")->infoText(), opened.infoText());
  EXPECT_EQ(thftest::search(opened, *thftest::conjunct(67, u"ber")), (Rows{1, 3}));
}

TEST_F(IndexFlexibleRelationTest, TextsFoldAsTheCollationDoes) {
  // A narrow column reads through the ANSI code page; a character beyond the
  // folding table separates words like any other character that is not a
  // letter or digit.
  writeTowns(file("narrow.ttr"), {"\xC3\x84rger", "Bach"}, 4);
  relationTtr2& narrow = open("narrow");
  narrow.createIndex("n", {"name"}, "");
  tie::atom key;
  key.setString("aer");
  EXPECT_EQ(query(narrow, *thftest::conjunct(63, key)), (Rows{0}));

  writeTowns(file("wide.ttr"), {"AB\xE4\xB8\xAD" "CD", "CD"});
  relationTtr2& wideNames = open("wide");
  wideNames.createIndex("w", {"name"}, "x,split=0,op=words");
  EXPECT_EQ(query(wideNames, *thftest::conjunct(67, u"cd")), (Rows{0, 1}));
}

TEST_F(IndexFlexibleRelationTest, RefusedBuildsLeaveNoFile) {
  writeTowns(file("towns.ttr"), {"Abel"});
  relationTtr2& towns = open("towns");
  EXPECT_EQ(testsupport::errorOf<tie::tieError>([&] { towns.createIndex("i", {"name"}, "x,spl"); }),
            "IndexFlexible::parseOptions bad option 'spl'");

  writeTowns(file("coded.ttr"), {"Abel"}, 4, "ISO-8859-2");
  relationTtr2 coded(driver_, "coded", wide(file("coded.ttr")));
  EXPECT_EQ(testsupport::errorOf<tie::tieError>([&] { coded.createIndex("i", {"name"}, ""); }),
            "IndexFlexible::TableAccessFile::initTablePass codepage codecs for _string type not supported");
  EXPECT_FALSE(towns.hasIndex("i"));
  EXPECT_FALSE(coded.hasIndex("i"));
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) files.push_back(entry.path().filename());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"coded.ttr", "towns.ttr"}));
}

TEST_F(IndexFlexibleRelationTest, DriverOpensAndRegistersTheIndex) {
  // An index that lists only row 1 under "A" shows that the query asks it:
  // row 0 matches too, but the index never offers it.
  writeTowns(file("towns.ttr"), {"Alpha", "Anna", "Bert"});
  storagetest::runFixture("mkthf.py", {file("towns_name.thf")},
                          R"({"magic_instance": 77, "chain_type": 2, "root_b": 2,
                              "tree": {"A": {"a": 1, "b": 1}, "B": {"a": 2, "b": 2}}})");
  tie_engine::driverTtr driver(wide(dir_.path() + "/"), true, false);
  tie::base base;
  base.registerDriver(driver);
  auto* towns = static_cast<relationTtr2*>(driver.getRelation("towns"));
  ASSERT_NE(towns, nullptr);
  ASSERT_TRUE(towns->hasIndex("towns_name"));
  EXPECT_EQ(base.indexes.count("towns_name"), 1u);
  EXPECT_EQ(query(*towns, *thftest::conjunct(64, u"a")), (Rows{1}));
  EXPECT_EQ(towns->indexes().at("towns_name")->infoText().rfind("THF specific info for name=towns_name\n", 0), 0u);

  // Two persistent uses keep the index file open through one release.
  towns->setPersistent(true);
  towns->setPersistent(true);
  std::filesystem::remove(file("towns_name.thf"));
  towns->setPersistent(false);
  EXPECT_EQ(query(*towns, *thftest::conjunct(64, u"b")), (Rows{2}));
  towns->setPersistent(false);
  EXPECT_NE(testsupport::errorOf<nolt::exception>([&] { query(*towns, *thftest::conjunct(64, u"b")); }), "no error");
}

TEST_F(IndexFlexibleRelationTest, IndexOfAnotherRelationIsRefused) {
  writeTowns(file("towns.ttr"), {"Alpha"});
  storagetest::runFixture("mkthf.py", {file("towns_name.thf")}, R"({"magic_instance": 78, "tree": {}})");
  relationTtr2& towns = open("towns");
  EXPECT_EQ(testsupport::errorOf<tie::tieError>([&] { towns.loadIndex("towns_name", wide(file("towns_name.thf"))); }),
            "IndexFlexible::IndexFlexible wrong magic instance (file '" + file("towns_name.thf") +
                "') ... indices mixing");
  EXPECT_FALSE(towns.hasIndex("towns_name"));
}

}  // namespace

// The code tables as in-memory relations of a base.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "mapdata/DbsConfig.h"
#include "mapdata/SearchRelations.h"
#include "query/engine/query.h"
#include "query_core/base.h"
#include "query_core/storage_engine.h"
#include "query_core/tie_error.h"
#include "support/error_text.h"
#include "support/mapdata/dbs_fixture.h"

namespace {

using dbs_fixture::document;
using dbs_fixture::load;
using Rows = std::vector<std::pair<int, std::u16string>>;

// The rows of a relation as a read query delivers them.
Rows readRelation(tie::base& db, const std::string& name) {
  tie::query q(&db, tie::scheme({tie::relItem(name)},
                                {tie::projItem(attrName(name, "UNID")), tie::projItem(attrName(name, "NAME"))},
                                tie::predItem(), tie::kJoinCross));
  Rows rows;
  if (q.exec()) {
    while (q.fetch()) rows.emplace_back(q.row()[0].lo, q.row()[1].wstr);
  }
  q.reset(false, false);
  return rows;
}

std::string content(const std::string& id, const std::string& parent, const std::string& rows) {
  std::string parentText = parent.empty() ? "" : "<parent_table>" + parent + "</parent_table>";
  return "<table_content><id>" + id + "</id>" + parentText + rows + "</table_content>";
}

std::string row(int id, const std::string& name) {
  return "<row><id>" + std::to_string(id) + "</id><name>" + name + "</name></row>";
}

TEST(SearchRelations, OneRelationPerTableThatNamesNoParent) {
  // "achild" sorts before its parent "zparent"; "grandchild" has a parent
  // that itself names a parent.
  auto config = load(document(
      nullptr, (content("poinames", "", row(1, "b") + row(300, "a") + row(3, "c")) + content("empty", "", "") +
                content("zparent", "", row(9, "own")) + content("achild", "zparent", row(4, "x")) +
                content("mchild", "zparent", row(5, "y") + row(6, "w")) + content("grandchild", "achild", row(7, "g")))
                   .c_str()));
  tie::base db;
  {
    tie_deps::SearchRelations relations(*config, db);
    tie_engine::driver* mem1 = db.driverByName("mem1");
    ASSERT_NE(mem1, nullptr);
    // Rows go in last to first; the row id keeps its low 8 bits.
    EXPECT_EQ(readRelation(db, "poinames"), (Rows{{3, u"T:c"}, {1, u"T:b"}, {44, u"T:a"}}));
    EXPECT_EQ(readRelation(db, "empty"), Rows());
    // A parent holds its children's rows, not its own.
    EXPECT_EQ(readRelation(db, "zparent"), (Rows{{4, u"T:x"}, {5, u"T:y"}, {6, u"T:w"}}));
    for (const char* name : {"achild", "mchild", "grandchild"}) EXPECT_EQ(db.findInRelations(name), nullptr) << name;
    const tie_engine::relation* names = db.findInRelations("poinames");
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->attributes().size(), 2u);
    EXPECT_EQ(names->attributes()[0].name, "UNID");
    EXPECT_EQ(names->attributes()[0].type(), tie::_uchar);
    EXPECT_EQ(names->attributes()[1].name, "NAME");
    EXPECT_EQ(names->attributes()[1].type(), tie::_wstring);
  }
  EXPECT_EQ(db.driverByName("mem1"), nullptr);
  EXPECT_EQ(db.findInRelations("poinames"), nullptr);
}

TEST(SearchRelations, WithoutCodeTablesTheDriverIsUnregisteredToo) {
  auto config = load(document(""));
  tie::base db;
  { tie_deps::SearchRelations relations(*config, db); }
  EXPECT_EQ(db.driverByName("mem1"), nullptr);
}

TEST(SearchRelations, AFailureLeavesNoDriverBehind) {
  // Two ids that are one name in the narrow code page.
  auto config = load(document(nullptr, (content("\xce\xb1", "", "") + content("\xce\xb2", "", "")).c_str()));
  tie::base db;
  EXPECT_EQ(testsupport::errorOf<tie::tieError>([&] { tie_deps::SearchRelations relations(*config, db); }),
            "driverMem1::createRelation relation ? already exists.");
  EXPECT_EQ(db.driverByName("mem1"), nullptr);
}

}  // namespace

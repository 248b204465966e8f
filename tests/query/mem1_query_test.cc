// Queries and executors over the in-memory engine: executors driven directly
// over a relation's own descriptors, and predicates checked against sqlite3.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "query/engine/exec_single.h"
#include "query/engine/query.h"
#include "query_core/base.h"
#include "query_core/node_bool.h"
#include "query_core/node_compare.h"
#include "query_core/node_not.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "query_helpers.h"
#include "storage/driver_mem1.h"
#include "support/test_support.h"

namespace {

using querytest::int32;
using querytest::item;
using querytest::insertRows;
using querytest::split;

using tie::predItem;
using tie::projItem;
using tie::query;
using tie::relItem;
using tie::scheme;
using tie_engine::Row;

// The first column of every row a read delivers, as integers.
std::vector<int> firstColumn(query& q) {
  std::vector<int> values;
  // A false exec means there is no row, and fetch would throw after it, so the empty list goes
  // back at once and compares equal to an empty expectation.
  if (!q.exec()) return values;
  while (q.fetch()) values.push_back(q.row()[0].lo);
  return values;
}

// Drives executors on descriptors taken straight from relation T, without a query or a planner.
// Executors are locals of the test bodies and refer to descriptors owned through t_, so they are
// gone before TearDown gives the descriptors back.
class Mem1ExecutorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.registerDriver(mem1_);
    t_ = db_.createRelation("mem1", "T", {tie::attrInfo("ID", tie::_int32), tie::attrInfo("NAME", tie::_wstring)}, u"");
  }
  void TearDown() override {
    for (tie_engine::curInfo* d : descriptors_) t_->releaseCursorInfo(d);
  }

  // A descriptor of T for the access, the ID == id predicate when id >= 0,
  // and the listed attributes.
  tie_engine::curInfo& descriptor(tie_engine::AccessFlags access, std::vector<std::string> outputs,
                                  std::vector<std::string> inputs, int id = -1) {
    // byId is built even for the default id of -1, but is listed only for id >= 0. The list holds
    // its address, so it has to live until createCursorInfo has run.
    tie::cmpNode byId(13, tie::argNode("T", "ID"), tie::constNode(int32(id)));
    tie_engine::PredicateList predicates;
    if (id >= 0) predicates.push_back(&byId);
    tie_engine::AttrNameList out, in;
    for (const std::string& name : outputs) out.emplace_back("T", name);
    for (const std::string& name : inputs) in.emplace_back("T", name);
    std::vector<tie_engine::curInfo*> list;
    t_->createCursorInfo(list, "T", access, predicates, out, in);
    // The whole list is kept for release in TearDown, although the caller works with the first
    // descriptor alone; at(0) throws if the relation made none.
    descriptors_.insert(descriptors_.end(), list.begin(), list.end());
    return *list.at(0);
  }

  void fill(int rows) {
    // The four flags are read, update, insert and remove, in that order; the two names after them
    // fix the order of the values in a row.
    tie_engine::execInsertSingle insert(descriptor({false, false, true, false}, {}, {"ID", "NAME"}));
    ASSERT_TRUE(insert.exec());
    Row values;
    // Rows lie end to end in one flat array: fill(2) sends 1, n1, 2, n2, and the executor cuts it
    // by its two inputs.
    for (int i = 1; i <= rows; ++i) {
      values.push_back(int32(i));
      values.emplace_back(u"n" + platform::widenAscii(std::to_string(i)));
    }
    insert.inputArray(values);
    // An empty array must add no row; the reads in the tests would show an extra one.
    insert.inputArray({});
    insert.close();
  }

  std::vector<int> ids() {
    tie_engine::execReadSingle read(descriptor({true, false, false, false}, {"ID"}, {}));
    std::vector<int> found;
    // exec already stands on the first row, so output is read before next moves on.
    for (bool more = read.exec(); more; more = read.next()) found.push_back(read.output()[0].lo);
    return found;
  }

  // Members are destroyed in reverse order, so the base goes before the driver it was given by
  // reference.
  tie_engine::driverMem1 mem1_;
  tie::base db_;
  tie_engine::relation* t_ = nullptr;
  std::vector<tie_engine::curInfo*> descriptors_;
};

TEST_F(Mem1ExecutorTest, InsertThenReadInOrder) {
  fill(2);
  // The outputs are asked for in the reverse of the column order, so output()[0] is NAME and
  // output()[1] is ID.
  tie_engine::execReadSingle read(descriptor({true, false, false, false}, {"NAME", "ID"}, {}));
  ASSERT_TRUE(read.exec());
  EXPECT_EQ(read.output()[0].wstr, u"n1");
  EXPECT_EQ(read.output()[1].lo, 1);
  EXPECT_EQ(read.output()[1].lo, 1);
  ASSERT_TRUE(read.next());
  EXPECT_EQ(read.output()[0].wstr, u"n2");
  EXPECT_FALSE(read.next());
  // Past the last row there is nothing to show: output throws instead of repeating n2.
  EXPECT_ANY_THROW(read.output());

  tie_engine::execReadSingle none(descriptor({true, false, false, false}, {"ID"}, {}, 99));
  EXPECT_FALSE(none.exec());
}

TEST_F(Mem1ExecutorTest, DeletesAndUpdates) {
  fill(3);
  {
    // Each executor lives in its own block, so it is destroyed before ids() reads the relation
    // through a new descriptor.
    tie_engine::execDeleteSingle remove(descriptor({true, false, false, true}, {"ID"}, {}));
    ASSERT_TRUE(remove.exec());
    ASSERT_TRUE(remove.next());  // deletes row 1
  }
  // next removed row 1 and moved to row 2. Row 2 is still there, so destroying the executor does
  // not delete the row it stands on.
  EXPECT_EQ(ids(), (std::vector<int>{2, 3}));
  {
    tie_engine::execModifSingle modif(descriptor({true, true, false, false}, {"ID"}, {"ID"}));
    ASSERT_TRUE(modif.exec());
    // Moving on without input leaves row 2 as it was; the input then replaces the ID of the
    // current row, 3, with 30.
    ASSERT_TRUE(modif.next());
    modif.input({int32(30)});
  }
  EXPECT_EQ(ids(), (std::vector<int>{2, 30}));
  {
    // This kind has no outputs and no row to step through. The first input turns ID 2 into 7, the
    // second leaves that 7 alone, and both return false, so the result does not tell whether a row
    // changed.
    tie_engine::execModifNFSingle modif(descriptor({false, true, false, false}, {}, {"ID"}, 2));
    ASSERT_TRUE(modif.exec());
    EXPECT_FALSE(modif.input({int32(7)}));
    EXPECT_FALSE(modif.input({int32(8)}));
  }
  EXPECT_EQ(ids(), (std::vector<int>{7, 30}));
  {
    // Here exec does the whole deletion by itself. It returns false because there is no row to
    // deliver, though row 30 is gone afterwards.
    tie_engine::execDeleteNFSingle remove(descriptor({true, false, false, true}, {}, {}, 30));
    EXPECT_FALSE(remove.exec());
  }
  EXPECT_EQ(ids(), (std::vector<int>{7}));
}

// The comparisons of the oracle's prefix text.
const std::map<std::string, int> kComparisons = {{"eq", 13}, {"ne", 14}, {"lt", 15},
                                                  {"gt", 16}, {"le", 17}, {"ge", 18}};

// Recursive descent over prefix text such as and(eq(ID,p0),not(lt(K,p1))). tree() calls itself for
// the children of and, or and not, while pos_ moves forward through the text shared by all the
// calls.
class TreeReader {
 public:
  explicit TreeReader(const std::string& text) : text_(text) {}

  std::unique_ptr<tie::node> tree() {
    std::string word = token();
    expect('(');
    if (kComparisons.count(word) != 0) {
      auto left = operand();
      expect(',');
      auto right = operand();
      expect(')');
      return std::make_unique<tie::cmpNode>(kComparisons.at(word), *left, *right);
    }
    std::unique_ptr<tie::node> n;
    if (word == "and") n = std::make_unique<tie::andNode>();
    if (word == "or") n = std::make_unique<tie::orNode>();
    if (word == "not") n = std::make_unique<tie::notNode>();
    if (!n) throw std::runtime_error("unknown node " + word);
    while (true) {
      n->addChild(tree());
      // One character is consumed after each child: a closing bracket ends the node, and another
      // one, normally a comma, leads to the next child. Text that stops early makes at() throw.
      if (text_.at(pos_++) == ')') return n;
    }
  }

 private:
  std::string token() {
    std::string word;
    while (std::isalnum(static_cast<unsigned char>(text_.at(pos_)))) word += text_[pos_++];
    return word;
  }
  void expect(char c) {
    if (text_.at(pos_++) != c) throw std::runtime_error("bad tree text " + text_);
  }
  // An attribute of T, or a parameter (p0, p1, ...).
  std::unique_ptr<tie::argNode> operand() {
    std::string word = token();
    // The first letter decides, which works because the columns ID, K and V do not begin with p.
    if (word[0] == 'p') return std::make_unique<tie::argNode>(word);
    return std::make_unique<tie::argNode>("T", word);
  }

  // Held by reference, so the caller's string must outlive the reader.
  const std::string& text_;
  size_t pos_ = 0;
};

TEST(QueryOracleTest, PredicatesSelectWhatSqliteSelects) {
  testsupport::TempDir folder;
  std::string cases = testsupport::runPython(
      testsupport::readFile(std::string(AMBREL_TEST_DATA_DIR) + "/query_cases.py"), folder.path());
  tie_engine::driverMem1 mem1;
  tie::base db;
  db.registerDriver(mem1);
  std::vector<tie::attrInfo> columns;
  for (const char* name : {"ID", "K", "V"}) columns.emplace_back(name, tie::_int32);
  db.createRelation("mem1", "T", columns, u"");
  std::vector<Row> rows;
  std::vector<std::string> lines = split(testsupport::readFile(folder.file("T.csv")), '\n');
  for (size_t i = 1; i < lines.size(); ++i) {
    Row r;
    for (const std::string& field : split(lines[i], ',')) r.push_back(int32(std::stoi(field)));
    rows.push_back(r);
  }
  ASSERT_EQ(rows.size(), 1000u);
  insertRows(db, {item("T", "ID"), item("T", "K"), item("T", "V")}, rows);

  int checked = 0;
  // Fields are parted by tabs: the tree, the bindings as in p0=3,p1=7, and the expected IDs parted
  // by spaces. The third field is missing when no row is expected.
  for (const std::string& line : split(cases, '\n')) {
    std::vector<std::string> fields = split(line, '\t');
    ASSERT_GE(fields.size(), 2u) << line;
    std::unique_ptr<tie::node> tree = TreeReader(fields[0]).tree();
    query q(&db, scheme({relItem("T")}, {item("T", "ID")}, predItem(*tree), tie::kJoinCross));
    for (const std::string& binding : split(fields[1], ',')) {
      std::vector<std::string> nameValue = split(binding, '=');
      q.parameter(nameValue[0], int32(std::stoi(nameValue[1])));
    }
    std::vector<int> expected;
    if (fields.size() > 2) {
      for (const std::string& id : split(fields[2], ' ')) expected.push_back(std::stoi(id));
    }
    // Vectors are compared, so the IDs must also come in the expected order.
    EXPECT_EQ(firstColumn(q), expected) << fields[0] << " " << fields[1];
    ++checked;
  }
  // Without this count, empty or shortened script output would pass with few or no cases checked.
  EXPECT_EQ(checked, 200);
}

}  // namespace

// The string index on small trees: position lists, options, conjunct
// selection, refusals and file use.
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <set>

#include "fixtures.h"
#include "foundation/exception.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "query_core/node_collation.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "storage/index_flexible.h"
#include "support/error_text.h"
#include "support/failing_writes.h"
#include "support/test_support.h"
#include "thf_fixtures.h"

namespace {

using tie_engine::IndexFlexible;
using tie_engine::kNoRow;
using tie_engine::RowNumber;
using thftest::buildIndex;
using thftest::conjunct;
using thftest::search;

std::vector<RowNumber> upTo(RowNumber count) {
  std::vector<RowNumber> rows(count);
  std::iota(rows.begin(), rows.end(), RowNumber{0});
  return rows;
}

std::vector<RowNumber> begins(IndexFlexible& index, const std::u16string& key) {
  return search(index, *conjunct(64, key)).value();
}

std::vector<RowNumber> words(IndexFlexible& index, const std::u16string& key) {
  return search(index, *conjunct(67, key)).value();
}

class IndexFlexibleTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name = "towns_name.thf") const { return dir_.file(name); }
  std::unique_ptr<IndexFlexible> build(const std::string& options, const std::vector<std::string>& texts) {
    return buildIndex(path(), options, texts);
  }
  std::string dump(const std::string& file) { return storagetest::runFixture("thfdump.py", {file}); }
  std::string check(const std::string& file) { return storagetest::runFixture("thfdump.py", {"--check", file}); }

  testsupport::TempDir dir_;
};

TEST_F(IndexFlexibleTest, OptionsChooseTheKindOfIndex) {
  struct Case {
    const char* options;
    std::uint8_t search, chain;
    std::uint32_t threshold;
  };
  const Case cases[] = {
      {"", 0, 1, 16},           {"sorted=yes", 0, 2, 16},          {"x,split=0,op=words", 2, 3, 0},
      {"op=words", 0, 1, 16},   {",,op=words", 0, 1, 16},          {"x,split=", 0, 1, 0},
      {"x,split=7", 0, 1, 7},   {"sorted=yes,split=3,op=words", 2, 3, 3}, {",sorted=yes,,", 0, 2, 16},
  };
  for (const Case& c : cases) {
    tie_engine::ThfHeader header = IndexFlexible::parseOptions(c.options);
    EXPECT_EQ(header._search_type, c.search) << c.options;
    EXPECT_EQ(header._chain_type, c.chain) << c.options;
    EXPECT_EQ(header._split_threshold, c.threshold) << c.options;
    EXPECT_EQ(header._alloc_type, 1) << c.options;
  }
  EXPECT_EQ(testsupport::errorOf<tie::tieError>([] { IndexFlexible::parseOptions("x,spl"); }),
            "IndexFlexible::parseOptions bad option 'spl'");
}

TEST_F(IndexFlexibleTest, EmptyKeyAndSingleRows) {
  // 256 rows of a words index: two records generated for the empty key.
  auto wordsIndex = buildIndex(path("w.thf"), "x,split=16,op=words", std::vector<std::string>(256, "AB"));
  std::unique_ptr<tie_engine::positionTtr> all =
      wordsIndex->lookup({conjunct(67, u"").get()}, thftest::nameAttributes());
  EXPECT_EQ(thftest::drain(*all), upTo(256));
  all->advance();
  EXPECT_EQ(all->current(), kNoRow);

  for (const char* options : {"", "sorted=yes", "x,split=16,op=words"}) {
    auto one = buildIndex(path("one.thf"), options, {"AB"});
    EXPECT_EQ(search(*one, *conjunct(options[0] == 'x' ? 67 : 64, u"")), upTo(1)) << options;
    EXPECT_EQ(search(*one, *conjunct(options[0] == 'x' ? 67 : 64, u"ab")), upTo(1)) << options;
  }
}

TEST_F(IndexFlexibleTest, AChainKnowsItsRowsAhead) {
  auto index = build("", {"AB", "X", "AB", "AB"});
  std::unique_ptr<tie_engine::positionTtr> list = index->lookup({conjunct(64, u"ab").get()}, thftest::nameAttributes());
  EXPECT_EQ((std::vector<RowNumber>{list->ahead(0), list->ahead(1), list->ahead(2), list->ahead(3)}),
            (std::vector<RowNumber>{0, 2, 3, kNoRow}));
  EXPECT_EQ(thftest::drain(*list), (std::vector<RowNumber>{0, 2, 3}));
}

TEST_F(IndexFlexibleTest, KeyTheTreeDoesNotHoldGivesNoRow) {
  std::vector<std::string> texts{"AB", "AC", "B", "AB"};
  for (const char* options : {"x,split=0", "sorted=yes,split=0", "x,split=0,op=words"}) {
    auto index = build(options, texts);
    int code = std::string(options).ends_with("words") ? 67 : 64;
    EXPECT_EQ(search(*index, *conjunct(code, u"Q")), std::vector<RowNumber>{}) << options;
    EXPECT_EQ(search(*index, *conjunct(code, u"AZ")), std::vector<RowNumber>{}) << options;
    std::unique_ptr<tie_engine::positionTtr> none = index->lookup({conjunct(code, u"Q").get()}, thftest::nameAttributes());
    none->advance();
    EXPECT_EQ(none->current(), kNoRow);
  }
  storagetest::runFixture("mkthf.py", {path("range.thf")}, R"({"tree": {"A": {"a": 0, "b": 3}}, "root_b": 3})");
  EXPECT_EQ(begins(*thftest::openIndex(path("range.thf"), 0), u"B"), std::vector<RowNumber>{});
}

// A list handed back to the index answers each new value as a new list
// does, for every kind of list, whether the conjunct is the node it answered
// with a new value or another node: values that differ in case, accents or
// length, the empty value (every row), values without an entry between ones
// with rows, and a value whose key stops at a code beyond the folding table.
TEST_F(IndexFlexibleTest, ARefilledListAnswersAsANewListDoes) {
  const std::vector<std::string> texts{"AB", "ABC", "ABCD", "B", "AB", "ABD", "AAB", "AB CD", "Z"};
  const std::u16string values[] = {u"ab",  u"AB", u"\u00C1b", u"abc", u"q",  u"",  u"abcd",
                                   u"a\u4E00b", u"ABCDE", u" cd", u"b", u"ac", u"z", u"a"};
  storagetest::runFixture("mkthf.py", {path("range.thf")}, R"({"chain_type": 0, "root_b": 9,
      "tree": {"Z": {"a": 8, "b": 9}, "A": {"a": 3, "b": 7, "children": {"C": {"a": 6, "b": 6}, "B": {"a": 1, "b": 5}}}}})");
  struct Kind {
    const char* name;
    std::unique_ptr<IndexFlexible> index;
    int code;
  };
  Kind kinds[] = {{"chain", buildIndex(path("c.thf"), "x,split=1", texts), 64},
                  {"sorted", buildIndex(path("s.thf"), "sorted=yes,split=1", texts), 64},
                  {"words", buildIndex(path("w.thf"), "x,split=1,op=words", texts), 67},
                  {"range", thftest::openIndex(path("range.thf"), 0), 64}};
  for (Kind& kind : kinds) {
    for (bool sameNodes : {false, true}) {
      std::unique_ptr<tie::node> kept = conjunct(kind.code, u"");
      std::unique_ptr<tie_engine::positionTtr> list;
      for (const std::u16string& value : values) {
        SCOPED_TRACE(std::string(kind.name) + (sameNodes ? " same node " : " new node ") +
                     platform::utf16ToUtf8(value));
        std::unique_ptr<tie::node> fresh = conjunct(kind.code, value);
        static_cast<tie::constNode*>(kept->child(1))->setValue(tie::atom(value));
        tie_engine::PredicateList conjuncts{sameNodes ? kept.get() : fresh.get()};
        const std::vector<RowNumber> want = search(*kind.index, *fresh).value();
        // Refilled once drained, then again and left on its first row for
        // the next value's refill.
        for (bool drained : {true, false}) {
          list = kind.index->relookup(std::move(list), conjuncts, thftest::nameAttributes(), sameNodes);
          ASSERT_TRUE(list);
          if (drained) {
            EXPECT_EQ(thftest::drain(*list), want);
          } else {
            EXPECT_EQ(list->current(), want.empty() ? kNoRow : want.front());
          }
        }
      }
    }
  }
}

TEST_F(IndexFlexibleTest, RelationWithoutRows) {
  for (const char* options : {"", "sorted=yes", "x,split=16,op=words"}) {
    auto index = build(options, {});
    EXPECT_EQ(std::filesystem::file_size(path()), 39u) << options;
    EXPECT_EQ(index->header().root.childCount, 0);
    EXPECT_EQ(index->header().root.b, kNoRow);
    int code = options[0] == 'x' ? 67 : 64;
    EXPECT_EQ(search(*index, *conjunct(code, u"")), std::vector<RowNumber>{}) << options;
    EXPECT_EQ(search(*index, *conjunct(code, u"A")), std::vector<RowNumber>{}) << options;
  }
}

TEST_F(IndexFlexibleTest, FilesOfTheKindsTheBuilderNeverWrites) {
  // Chain type 0 lowers the first row by the key length; nodes scanned linearly
  // hold their entries in any order.
  storagetest::runFixture("mkthf.py", {path("range.thf")}, R"({"chain_type": 0, "alloc_type": 0, "root_b": 9,
      "tree": {"Z": {"a": 8, "b": 9}, "A": {"a": 3, "b": 7, "children": {"C": {"a": 6, "b": 6}, "B": {"a": 1, "b": 5}}}}})");
  auto range = thftest::openIndex(path("range.thf"), 0);
  EXPECT_EQ(begins(*range, u"A"), (std::vector<RowNumber>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(begins(*range, u"AB"), (std::vector<RowNumber>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(begins(*range, u"AC"), (std::vector<RowNumber>{4, 5, 6}));
  EXPECT_EQ(begins(*range, u"Z"), (std::vector<RowNumber>{7, 8, 9}));
  EXPECT_EQ(begins(*range, u""), upTo(10));

  storagetest::runFixture("mkthf.py", {path("t3.thf")}, R"({"search_type": 3, "tree": {"A": {"a": 0, "b": 0}}})");
  auto unknown = thftest::openIndex(path("t3.thf"), 0);
  std::string text = "IndexFlexible::findCol _search_type not supported in index '" + path("t3.thf") + "'";
  tie_engine::PredicateList conjuncts{conjunct(64, u"A").release()};
  std::unique_ptr<tie::node> owner(conjuncts[0]);
  EXPECT_EQ(testsupport::errorOf<tie::tieError>([&] { unknown->lookup(conjuncts, thftest::nameAttributes()); }), text);
  EXPECT_EQ(testsupport::errorOf<tie::tieError>([&] { unknown->covers(conjuncts, thftest::nameAttributes()); }), text);
}

TEST_F(IndexFlexibleTest, OpeningRefusesForeignFiles) {
  build("", {"AB"});
  std::string other = path("other.thf");
  storagetest::runFixture("mkthf.py", {other}, R"({"magic": 1111626791, "tree": {}})");
  testsupport::writeFile(path("short.thf"), std::string(20, '\0'));
  struct Case {
    std::string file;
    std::uint32_t instance;
    std::string text;
  };
  const Case cases[] = {
      {path(), thftest::kInstance + 1,
       "IndexFlexible::IndexFlexible wrong magic instance (file '" + path() + "') ... indices mixing"},
      {other, 0, "IndexFlexible::IndexFlexible wrong magic number (file '" + other + "' format not recognised)"},
      {path("short.thf"), 0,
       "IndexFlexible::IndexFlexible cannot read header block from file '" + path("short.thf") + "'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testsupport::errorOf<tie::tieError>([&] { thftest::openIndex(c.file, c.instance); }), c.text);
  }
  EXPECT_NE(testsupport::errorOf<nolt::exception>([&] { thftest::openIndex(path("missing.thf")); }), "no error");
}

TEST_F(IndexFlexibleTest, ShortBlocksAreRefusedBeforeReading) {
  std::vector<std::string> texts(40, "AB");
  struct Case {
    const char* options;
    int code;
    const char* cls;
  };
  const Case cases[] = {{"", 64, "PositionFlexibleChain::PositionFlexibleChain"},
                        {"x,split=16,op=words", 67, "PositionFlexibleChainOfRanges::PositionFlexibleChainOfRanges"}};
  for (const Case& c : cases) {
    auto index = build(c.options, texts);
    std::filesystem::resize_file(path(), index->header()._chains_area_offset + 3);
    EXPECT_EQ(testsupport::errorOf<tie::tieError>([&] { search(*index, *conjunct(c.code, u"AB")); }),
              std::string(c.cls) + " cannot read block from file '" + path() + "'");
  }
  auto index = build("sorted=yes", texts);
  std::filesystem::resize_file(path(), 39 + 14);
  auto reopened = thftest::openIndex(path());
  EXPECT_EQ(testsupport::errorOf<tie::tieError>([&] { search(*reopened, *conjunct(64, u"AB")); }),
            "IndexFlexible::IndexFlexible cannot read node block from file '" + path() + "'");
}

TEST_F(IndexFlexibleTest, ATreeCutShortUnderASearchAnswersAsReadsOfTheCutFile) {
  // The tree is walked in place in the mapping of the file as it was opened:
  // once the file is cut short, every search must answer what it answers
  // reading the file through the system's calls, whether its nodes lie
  // before the cut, in the rest of the page cut inside (zeros) or after it.
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) texts.push_back("N" + std::to_string(i * 7919 % 100000) + "X");
  std::vector<std::u16string> keys{u"Q", u"N"};
  for (std::size_t i = 0; i < texts.size(); i += 10) keys.push_back(platform::utf8ToUtf16(texts[i]));
  platform::FileCalls systemCalls;  // replaced calls: nothing is read through a mapping
  // Cuts by the bytes they leave off the node area's end: within its last
  // node, and pages before that. The first fault makes the driver follow the
  // file's size; the searches after it read the file as it now is.
  for (std::uint32_t offEnd : {20u, 9000u}) {
    auto index = build("x,split=0", texts);
    index->setPersistent(true);
    for (const auto& key : keys) begins(*index, key);  // the file is mapped whole
    const std::uint32_t cut = index->header()._chains_area_offset - offEnd;
    ASSERT_GT(cut, index->header()._node_area_offset + 3 * 4096u);
    std::filesystem::resize_file(path(), cut);
    auto outcome = [&](const std::u16string& key) {
      std::string rows;
      std::string error =
          testsupport::errorOf<tie::tieError>([&] { rows = ::testing::PrintToString(begins(*index, key)); });
      return error == "no error" ? rows : error;
    };
    std::set<std::string> seen;
    for (const auto& key : keys) {
      std::string inPlace = outcome(key);
      platform::setFileCalls(&systemCalls);
      std::string read = outcome(key);
      platform::setFileCalls(nullptr);
      EXPECT_EQ(inPlace, read) << offEnd << " " << platform::utf16ToUtf8(key);
      seen.insert(read);
    }
    // Keys absent, keys whose nodes are gone, keys whose rows are gone.
    EXPECT_EQ(seen.size(), 3u) << offEnd;
    index->setPersistent(false);
  }
}

TEST_F(IndexFlexibleTest, EqualRowsMakeOnePathDownToTheirLastByte) {
  build("", std::vector<std::string>(20, "ABC"));
  EXPECT_EQ(check(path()), "ok\n");
  EXPECT_EQ(thftest::runOracle({"keys", path()}), "1\tA\n1\tAB\n0\tABC\n");
}

TEST_F(IndexFlexibleTest, WordsAreFoundUnderEveryKeyOfTheirPath) {
  // Row 0 is the two words AB and CD; row 1 holds AB twice.
  auto index = build("x,split=0,op=words", {"AB CD", "AB AB", "C"});
  for (const char16_t* key : {u"A", u"AB", u"AB ", u"AB C", u"AB CD", u"C", u"CD"}) {
    std::vector<RowNumber> rows = words(*index, key);
    EXPECT_NE(std::find(rows.begin(), rows.end(), 0u), rows.end()) << platform::utf16ToUtf8(key);
  }
  EXPECT_EQ(words(*index, u"A"), (std::vector<RowNumber>{0, 1}));
  EXPECT_EQ(words(*index, u"AB A"), (std::vector<RowNumber>{1}));
  // A key after a blank is looked up from its first letter.
  EXPECT_EQ(words(*index, u" CD"), (std::vector<RowNumber>{0}));
  EXPECT_EQ(check(path()), "ok\n");
}

TEST_F(IndexFlexibleTest, ChoosesTheConjunctItServes) {
  auto begin = build("", {"AB", "B", "ABC"});
  const auto& attributes = thftest::nameAttributes();

  auto absent = conjunct(64, u"Q");
  auto present = conjunct(37, u"ab");
  tie_engine::PredicateList both{absent.get(), present.get()};
  EXPECT_EQ(thftest::drain(*begin->lookup(both, attributes)), std::vector<RowNumber>{});
  EXPECT_TRUE(begin->covers(both, attributes));
  EXPECT_EQ(both, tie_engine::PredicateList{present.get()});

  tie::atom narrow;
  narrow.setString("ab");
  auto wordsConjunct = conjunct(67, u"AB");
  tie::BeginLikeWstringNode twoColumns(tie::argNode("name"), tie::argNode("other"));
  auto otherColumn = conjunct(64, tie::atom(u"AB"), "other");
  tie_engine::PredicateList unserved{wordsConjunct.get(), &twoColumns, otherColumn.get()};
  EXPECT_EQ(begin->lookup(unserved, attributes), nullptr);
  EXPECT_FALSE(begin->covers(unserved, attributes));
  EXPECT_EQ(unserved.size(), 3u);

  EXPECT_EQ(search(*begin, *conjunct(63, narrow)), (std::vector<RowNumber>{0, 2}));
  EXPECT_EQ(search(*begin, *conjunct(31, narrow)), (std::vector<RowNumber>{0, 2}));
  EXPECT_EQ(search(*begin, *conjunct(47, u"B")), (std::vector<RowNumber>{1}));
  EXPECT_EQ(search(*begin, *conjunct(43, narrow)), (std::vector<RowNumber>{0, 2}));
  EXPECT_EQ(search(*begin, *conjunct(65, narrow)), std::nullopt);
}

TEST_F(IndexFlexibleTest, IntegerConstantGivesTheEmptyKey) {
  tie::atom number(5, tie::_int);
  auto chains = buildIndex(path("c.thf"), "", {"AB", "", "B"});
  EXPECT_EQ(search(*chains, *conjunct(37, number)), upTo(3));
  auto wordsIndex = buildIndex(path("w.thf"), "x,split=16,op=words", {"", ""});
  EXPECT_EQ(search(*wordsIndex, *conjunct(67, number)), upTo(2));
  auto emptyRanges = buildIndex(path("r.thf"), "sorted=yes", {"", ""});
  EXPECT_EQ(search(*emptyRanges, *conjunct(37, number)), std::vector<RowNumber>{});
  auto ranges = buildIndex(path("r2.thf"), "sorted=yes", {"", "A"});
  EXPECT_EQ(search(*ranges, *conjunct(37, number)), upTo(2));
}

TEST_F(IndexFlexibleTest, BuiltObjectEqualsTheOpenedFile) {
  auto built = build("sorted=yes,split=1", {"AB", "AC", "B"});
  auto opened = thftest::openIndex(path());
  EXPECT_EQ(built->infoText(), opened->infoText());
  EXPECT_EQ(opened->infoText(),
            "THF specific info for name=towns_name\n filename=" + path() +
                "\n magic_instance=4242\n _col_index=0"
                "\n _chain_type [range(0)/chain(1)/rangenoext(2)/rangechain(3)] =2"
                "\n _search_type [begin(0)/middle(1)/words(2)] =0\n _split_threshold=1"
                "\n _alloc_type [find_if(0)/lower_bound(1)] =1\n _node_area_offset=39\n _chains_area_offset=0\n");
  EXPECT_EQ(built->header().root.childOffset, opened->header().root.childOffset);
  EXPECT_EQ(built->header().root.childCount, opened->header().root.childCount);
}

TEST_F(IndexFlexibleTest, PersistentUsesAreCounted) {
  auto index = build("", std::vector<std::string>(20, "AB"));
  index->setPersistent(false);  // nothing to give back: no effect
  index->setPersistent(true);
  index->setPersistent(true);
  std::filesystem::remove(path());  // the open file stays readable
  index->setPersistent(false);
  EXPECT_EQ(begins(*index, u"AB"), upTo(20));
  index->setPersistent(false);
  EXPECT_NE(testsupport::errorOf<nolt::exception>([&] { begins(*index, u"AB"); }), "no error");
}

TEST_F(IndexFlexibleTest, FailedBuildLeavesTheEarlierFile) {
  build("", {"AB"});
  std::string before = testsupport::readFile(path());
  {
    testsupport::FailingWrites full;
    EXPECT_EQ(testsupport::errorOf<tie::tieError>([&] { build("", {"CD", "EF"}); }),
              "IndexFlexible::saveHeader cannot write to file");
  }
  EXPECT_EQ(testsupport::readFile(path()), before);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"towns_name.thf"});

  std::string underFile = path() + "/sub/x.thf";
  EXPECT_EQ(testsupport::errorOf<tie::tieError>([&] { buildIndex(underFile, "", {"AB"}); }),
            "IndexAscii::writeHeader cannot create directory structure for file '" + underFile + "'");
}

}  // namespace

// The string index against python references (tests/storage/thf_oracle.py):
// built trees hold exactly the rows of their keys, and searches give supersets
// of the matching rows that the conjunct's own test narrows to exactly them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "fixtures.h"
#include "platform/text_codec.h"
#include "query_core/base.h"
#include "query_core/collate.h"
#include "query_core/node_compare.h"
#include "support/test_support.h"
#include "thf_fixtures.h"

namespace {

using tie_engine::RowNumber;

std::string namesInput(const std::vector<std::string>& names) {
  std::string input;
  for (const std::string& name : names) input += name + "\n";
  return input;
}

// The candidates that the conjunct itself accepts, as the read cursor's
// re-check does.
std::vector<RowNumber> recheck(tie::node& conjunct, const std::vector<std::string>& names,
                               const std::vector<RowNumber>& candidates) {
  tie::base database;
  conjunct.bind(database);
  auto& test = dynamic_cast<tie::predicate&>(conjunct);
  std::vector<RowNumber> accepted;
  for (RowNumber row : candidates) {
    conjunct.assignArgument(attrName("name"), tie::atom(platform::utf8ToUtf16(names.at(row))));
    if (test.eval()) accepted.push_back(row);
  }
  return accepted;
}

// Every search: ascending candidates that include the reference rows, and
// exactly them after the re-check.
void checkSearches(tie_engine::IndexFlexible& index, const thftest::Reference& ref, int code) {
  for (const auto& [key, want] : ref.queries) {
    std::unique_ptr<tie::node> c = thftest::conjunct(code, platform::utf8ToUtf16(key));
    std::optional<std::vector<RowNumber>> rows = thftest::search(index, *c);
    ASSERT_TRUE(rows) << key;
    ASSERT_TRUE(std::is_sorted(rows->begin(), rows->end())) << key;
    ASSERT_EQ(std::adjacent_find(rows->begin(), rows->end()), rows->end()) << key;
    ASSERT_TRUE(std::includes(rows->begin(), rows->end(), want.begin(), want.end())) << "key '" << key << "'";
    EXPECT_EQ(recheck(*c, ref.names, *rows), want) << "key '" << key << "'";
  }
}

// Every text's '=' search answers from the exact-key section: the rows of
// the text's slot, no more and none missing.
void checkExactSection(const std::string& path, const std::vector<std::string>& names) {
  auto index = thftest::openIndex(path);
  ASSERT_TRUE(index->exactKeys().present());
  std::vector<std::string> folded = thftest::foldAll(names);
  auto slots = thftest::exactSlots(folded, index->header()._chain_type);
  std::set<std::string> seen;
  for (std::size_t row = 0; row < names.size(); ++row) {
    if (folded[row].empty() || !seen.insert(folded[row]).second) continue;
    EXPECT_EQ(thftest::search(*index, *thftest::conjunct(37, platform::utf8ToUtf16(names[row]))),
              slots.at(tie_engine::thfExactTag(folded[row])))
        << names[row];
  }
}

// The tree's and the exact-key section's structure; every text's slot in
// that section, through '=' searches.
void checkStructure(const std::string& kind, const std::string& path, const thftest::Reference& ref) {
  EXPECT_EQ(storagetest::runFixture("thfdump.py", {"--check", path}), "ok\n");
  EXPECT_EQ(thftest::runOracle({"entries", kind, path}, namesInput(ref.names)), "ok\n");
  if (kind != "words") checkExactSection(path, ref.names);
}

TEST(IndexFlexibleOracle, BeginIndexWithChains) {
  thftest::Reference ref = thftest::generate("begin", 20000, 500, 11);
  testsupport::TempDir dir;
  std::string path = dir.file("towns_name.thf");
  auto index = thftest::buildIndex(path, "", thftest::foldAll(ref.names));
  EXPECT_EQ(index->header()._chain_type, tie_engine::kThfChain);
  checkStructure("begin", path, ref);
  checkSearches(*index, ref, 64);
  auto opened = thftest::openIndex(path);
  checkSearches(*opened, ref, 64);
}

TEST(IndexFlexibleOracle, WordsIndexWithRangeLists) {
  thftest::Reference ref = thftest::generate("words", 20000, 500, 12);
  testsupport::TempDir dir;
  std::string path = dir.file("towns_name.thf");
  auto index = thftest::buildIndex(path, "x,split=0,op=words", thftest::foldAll(ref.names));
  EXPECT_EQ(index->header()._chain_type, tie_engine::kThfRangeChain);
  EXPECT_EQ(index->header()._split_threshold, 0u);
  checkStructure("words", path, ref);
  checkSearches(*index, ref, 67);
}

TEST(IndexFlexibleOracle, SortedRangesAreOneRunOfConsecutiveRows) {
  thftest::Reference ref = thftest::generate("sorted", 20000, 500, 13);
  testsupport::TempDir dir;
  std::string path = dir.file("towns_name.thf");
  std::vector<std::string> folded = thftest::foldAll(ref.names);
  auto index = thftest::buildIndex(path, "sorted=yes,split=16", folded);
  EXPECT_EQ(index->header()._chain_type, tie_engine::kThfRangeNoExt);
  checkStructure("sorted", path, ref);
  checkSearches(*index, ref, 64);

  // A key no longer than its path gives exactly its rows; a longer one the
  // rows of the leaf where its path ends.
  std::map<std::string, int> childCounts;
  for (const std::string& line : thftest::splitLines(thftest::runOracle({"keys", path}))) {
    std::size_t tab = line.find('\t');
    childCounts[line.substr(tab + 1)] = std::stoi(line.substr(0, tab));
  }
  tie::Collate collate;
  for (const auto& [key, want] : ref.queries) {
    std::string wanted = collate.wideToKeyPrefix(platform::utf8ToUtf16(key));
    std::vector<RowNumber> rows = *thftest::search(*index, *thftest::conjunct(64, platform::utf8ToUtf16(key)));
    if (!rows.empty()) {
      EXPECT_EQ(rows.back() - rows.front() + 1, rows.size()) << key;
    }
    // The entry where the walk ends: the longest key of the path.
    std::string reached = wanted;
    while (!reached.empty() && childCounts.count(reached) == 0) reached.pop_back();
    bool leaf = !reached.empty() && childCounts[reached] == 0;
    if (reached.size() == wanted.size() && !wanted.empty()) {
      EXPECT_EQ(rows, want) << "key '" << key << "'";
    } else if (leaf) {
      std::vector<RowNumber> leafRows;
      for (RowNumber r = 0; r < folded.size(); ++r) {
        if (folded[r].compare(0, reached.size(), reached) == 0) leafRows.push_back(r);
      }
      EXPECT_EQ(rows, leafRows) << "key '" << key << "' ends at leaf '" << reached << "'";
    }
  }
}

}  // namespace

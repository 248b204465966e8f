// The street list of `ambrel-dev search list` against sqlite3's FTS5 over
// the same rows, with python3's locale order and word spans.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "search_db.h"

namespace {

// texts[i] and spans[i] describe the same row. The next flag comes from the tool's own "next" line
// and drives the paging loop in the test.
struct Listed {
  std::vector<std::string> texts;
  std::vector<std::string> spans;
  bool next = false;
};

// The rows of one page: text (with " (n)" cut) and spans.
Listed listPage(const std::string& atlas, const std::string& typed, int page, int pageSize) {
  std::vector<std::string> words = {"search", "list", "--atlas", atlas, "street", "germany_ta", "--page",
                                    std::to_string(page), "--page-size", std::to_string(pageSize)};
  // Empty input adds no argument at all, which is how the unfiltered list is asked for.
  if (!typed.empty()) words.push_back(typed);
  std::istringstream lines(search_db::devTool(words));
  Listed out;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("next ", 0) == 0) {
      out.next = line == "next 1";
      continue;
    }
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    // getline yields no cell after a final tab, so a row with empty spans comes out short. Padding
    // to six keeps fields[1] and fields[5] valid.
    fields.resize(6);
    std::string text = fields[1];
    // Cuts at the first " (", so "Ring (3)" becomes "Ring".
    if (size_t cut = text.find(" ("); cut != std::string::npos) text.resize(cut);
    out.texts.push_back(text);
    out.spans.push_back(fields[5]);
  }
  return out;
}

class NarrowingOracle : public ::testing::Test {
 protected:
  // Runs once before the tests of the suite. Processes started later inherit the locale, which the
  // python sort order depends on.
  static void SetUpTestSuite() { setenv("LC_ALL", "en_US.UTF-8", 1); }
};

TEST_F(NarrowingOracle, StreetListEqualsSqliteAndPythonOrder) {
  const search_db::Database& db = search_db::standard();
  const std::string collateTable = std::string(AMBREL_SOURCE_DIR) + "/tests/query/collate_table.py";
  const std::string oracle = testsupport::readFile(std::string(AMBREL_TEST_DATA_DIR) + "/narrowing.py");
  for (const char* typed : {"h", "haupt", "bahn", "ring 1", "cap", "xyz", "ri"}) {
    // The request is joined as plain text without escaping, so the paths and typed words must hold
    // no quotes or backslashes.
    std::string request = "{\"rows_sql\": \"" + db.file("rows.sql") + "\", \"collate_table\": \"" + collateTable +
                          "\", \"prefix\": \"" + std::string(typed) + "\"}";
    std::string answer = testsupport::runPython(oracle, request);
    // Turns the answer into the form built from listPage() below: the count, then a name, a tab
    // and its spans, such as "0-5,8-9".
    std::string expected = testsupport::runPython(
        "import json, sys\nd = json.load(sys.stdin)\n"
        "print(d['count'])\n"
        "for n in (d['names'] or []):\n"
        "    print(n + '\\t' + ','.join('%d-%d' % (a, b) for a, b in d['spans'][n]))\n",
        answer);
    std::istringstream lines(expected);
    std::string countLine;
    std::getline(lines, countLine);
    int count = std::stoi(countLine);

    Listed whole = listPage(db.atlasPath(), typed, 0, 200);
    // From 100 matches on, the tool lists 101 rows, the last being "...". Just that shape is
    // checked, and the row and paging comparisons are skipped.
    if (count >= 100) {
      ASSERT_EQ(whole.texts.size(), 101u) << typed;
      EXPECT_EQ(whole.texts.back(), "...") << typed;
      continue;
    }
    // At most 99 rows get here, so the page of 200 holds them all.
    std::string got;
    for (size_t i = 0; i < whole.texts.size(); ++i) got += whole.texts[i] + "\t" + whole.spans[i] + "\n";
    std::string want;
    for (std::string line; std::getline(lines, line);) want += line + "\n";
    EXPECT_EQ(got, want) << typed;

    // Paging by 16 gives the same rows in the same order.
    std::string paged;
    // Follows the next flag to the last page: 40 rows come as 16, 16 and 8.
    for (int page = 0;; ++page) {
      Listed one = listPage(db.atlasPath(), typed, page, 16);
      for (size_t i = 0; i < one.texts.size(); ++i) paged += one.texts[i] + "\t" + one.spans[i] + "\n";
      if (!one.next) break;
    }
    EXPECT_EQ(paged, want) << typed;
  }
  Listed empty = listPage(db.atlasPath(), "", 0, 4);
  // With nothing typed there is nothing to mark, so the spans must be empty.
  for (const std::string& s : empty.spans) EXPECT_EQ(s, "");
}

}  // namespace

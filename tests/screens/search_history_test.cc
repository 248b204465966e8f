// The recent searches' part of the history document, read back by python's
// ElementTree: order, limit, duplicates, "id" and "coord", and the
// documents it cannot read.
#include "screens/SearchScreenHistory.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <utility>

#include "foundation/map_data_sets.h"
#include "platform/text_codec.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace {

using korvane::SearchHistory;
using testsupport::TempDir;

// One line per "result": name|text|id|coord ("-" for a missing element),
// then whether "country_id" is there.
constexpr char kOracle[] = R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.stdin.readline().strip()).getroot()
for r in root.findall('last_searched/result'):
    print('|'.join(r.findtext(n) if r.find(n) is not None else '-' for n in ('name', 'text', 'id', 'coord')))
print('country' if root.find('country_id') is not None else 'no country')
)";

SearchResult record(const std::string& name, uint16_t entity) {
  SearchResult r;
  r.title = platform::utf8ToUtf16(name);
  r.text = platform::utf8ToUtf16(name + ", Vaduz");
  r.ids.push_back(magma::MpvIds{1, nolt::mapSetId("switzerland_ta"), 1327, entity});
  r.x = 34251561;
  r.y = 169723628;
  return r;
}

class SearchHistoryTest : public ::testing::Test {
 protected:
  std::string oracle() { return testsupport::runPython(kOracle, file_ + "\n"); }
  SearchHistory open() { return SearchHistory(platform::utf8ToUtf16(file_)); }

  TempDir dir_;
  std::string file_ = dir_.file("search_history.xml");
};

TEST_F(SearchHistoryTest, KeepsTenNewestFirstWithoutDuplicates) {
  {
    SearchHistory history = open();
    for (uint16_t n = 1; n <= 11; ++n) history.add(record("p" + std::to_string(n), n));
    history.save();
  }
  std::string expected;
  for (int n = 11; n >= 2; --n) {
    expected += "p" + std::to_string(n) + "|p" + std::to_string(n) + ", Vaduz|switzerland_ta,1,1327," +
                std::to_string(n) + "|-\n";
  }
  EXPECT_EQ(oracle(), expected + "country\n");

  SearchHistory again = open();
  ASSERT_EQ(again.records().size(), 10u);
  again.add(record("p5", 5));
  again.save();
  const std::string lines = oracle();
  EXPECT_EQ(lines.substr(0, lines.find('\n')), "p5|p5, Vaduz|switzerland_ta,1,1327,5|-");
  EXPECT_EQ(open().records().size(), 10u);
}

TEST_F(SearchHistoryTest, WritesIdOrCoordOrNeither) {
  SearchResult byPosition;
  byPosition.title = u"point";
  byPosition.text = u"somewhere";
  byPosition.x = -1800000;
  byPosition.y = 185400000;
  SearchResult bare;
  bare.title = u"bare";
  bare.text = u"nothing";
  SearchHistory history = open();
  history.add(record("both", 15));
  history.add(byPosition);
  history.add(bare);
  history.save();
  EXPECT_EQ(oracle(),
            "bare|nothing|-|-\n"
            "point|somewhere|-|-1800000,185400000\n"
            "both|both, Vaduz|switzerland_ta,1,1327,15|-\n"
            "country\n");
}

TEST_F(SearchHistoryTest, EmptyPathSavesNothing) {
  SearchHistory history(u"");
  history.add(record("p", 1));
  history.save();
  EXPECT_EQ(history.records().size(), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(SearchHistoryTest, LoadsIdsSkippingMalformedPartsAndCoords) {
  testsupport::writeFile(file_,
                         "<?xml version=\"1.0\"?><search_history><country_id>x</country_id><last_searched>"
                         "<result><name>a</name><text>A</text><id>switzerland_ta,1,1327,15;;x,2;"
                         "switzerland_ta,1,70000,1;switzerland_ta,1,2,z</id></result>"
                         "<result><name>b</name><text>B</text><coord>12,-34</coord></result>"
                         "<result><name>c</name><text>C</text><id>nowhere,,3,4,5</id></result>"
                         "</last_searched></search_history>");
  const std::deque<SearchResult> records = open().records();
  ASSERT_EQ(records.size(), 3u);
  ASSERT_EQ(records[0].ids.size(), 1u);
  EXPECT_TRUE(magma::sameIds(records[0].ids[0], magma::MpvIds{1, 78, 1327, 15}));
  EXPECT_EQ(records[0].title, u"a");
  EXPECT_EQ(records[1].x, 12);
  EXPECT_EQ(records[1].y, -34);
  EXPECT_TRUE(records[1].ids.empty());
  ASSERT_EQ(records[2].ids.size(), 1u);
  EXPECT_TRUE(magma::sameIds(records[2].ids[0], magma::MpvIds{3, 0xFFFF, 4, 5}));
}

// Ids of a data set this program does not know cannot be written so that
// they read back: they are left out of the saved file (a record left with
// none is saved with neither "id" nor "coord"), and the file saved once reads
// and saves again to the same bytes.
TEST_F(SearchHistoryTest, LeavesOutIdsOfUnknownDataSets) {
  testsupport::writeFile(file_,
                         "<search_history><country_id>LI</country_id><last_searched>"
                         "<result><name>a</name><text>A</text><id>nowhere,7,1,2;switzerland_ta,1,1327,15</id></result>"
                         "<result><name>b</name><text>B</text><id>nowhere,7,1,3</id></result>"
                         "</last_searched></search_history>");
  {
    SearchHistory history = open();
    ASSERT_EQ(history.records().size(), 2u);
    EXPECT_EQ(history.records()[0].ids.size(), 2u);
    history.add(record("p1", 1));
    history.save();
  }
  EXPECT_EQ(oracle(), "p1|p1, Vaduz|switzerland_ta,1,1327,1|-\na|A|switzerland_ta,1,1327,15|-\nb|B|-|-\ncountry\n");
  const std::string saved = testsupport::readFile(file_);
  open().save();
  EXPECT_EQ(testsupport::readFile(file_), saved);
}

// The root element alone (no declaration) and a document without the list
// are read and saved like the documents the program writes.
TEST_F(SearchHistoryTest, ReadsAndSavesARootWithoutDeclarationOrList) {
  const struct {
    const char* document;
    const char* expected;
  } cases[] = {
      {"<search_history><country_id>LI</country_id><last_searched><result><name>old</name><text>O</text>"
       "<coord>1,2</coord></result></last_searched></search_history>",
       "p1|p1, Vaduz|switzerland_ta,1,1327,1|-\nold|O|-|1,2\ncountry\n"},
      {"<?xml version=\"1.0\"?>\n<search_history><country_id>LI</country_id></search_history>\n",
       "p1|p1, Vaduz|switzerland_ta,1,1327,1|-\ncountry\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    testsupport::writeFile(file_, c.document);
    SearchHistory history = open();
    history.add(record("p1", 1));
    history.save();
    EXPECT_EQ(oracle(), c.expected);
    EXPECT_EQ(open().records().size(), history.records().size());
  }
}

TEST_F(SearchHistoryTest, MissingFileGivesNoRecords) { EXPECT_TRUE(open().records().empty()); }

// A damaged document (not XML, or of another root) is kept beside under
// the next numbered damaged copy (an older one kept) and recording starts afresh, told once; when it cannot be moved
// (a folder holds the name) it is left as it was and never saved over.
TEST_F(SearchHistoryTest, UnreadableFileIsMovedAsideOrLeftAsItWas) {
  const std::string aside = file_ + ".damaged";
  for (const auto& [damaged, asideIsFolder] :
       {std::pair<std::string, bool>{"<search_history><last_searched><result>\x01 not xml", false},
        {"<search_history><last_searched><result>\x01 not xml", true},
        {"<?xml version=\"1.0\"?>\n<vehicles><last_searched/></vehicles>\n", false}}) {
    SCOPED_TRACE(damaged);
    SCOPED_TRACE(asideIsFolder);
    std::filesystem::remove_all(aside);
    std::filesystem::remove_all(aside + ".2");
    if (asideIsFolder) {
      std::filesystem::create_directory(aside);
    } else {
      testsupport::writeFile(aside, "an older damaged copy");
    }
    testsupport::writeFile(file_, damaged);
    testsupport::LogFileCapture log(dir_);
    for (const uint16_t entity : {1, 2}) {
      SearchHistory history = open();
      history.add(record("p" + std::to_string(entity), entity));
      history.save();
    }
    EXPECT_EQ(log.count("WRN"), asideIsFolder ? 2u : 1u);
    if (asideIsFolder) {
      EXPECT_EQ(testsupport::readFile(file_), damaged);
    } else {
      EXPECT_EQ(testsupport::readFile(aside), "an older damaged copy");
      EXPECT_EQ(testsupport::readFile(aside + ".2"), damaged);
      EXPECT_EQ(oracle(), "p2|p2, Vaduz|switzerland_ta,1,1327,2|-\np1|p1, Vaduz|switzerland_ta,1,1327,1|-\ncountry\n");
    }
  }
}

}  // namespace

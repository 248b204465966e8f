// The map entity road over a real atlas: make_map.py's map (atlas document,
// style document, sheet files of two sheets) loaded by `ambrel-dev map` and
// by the provider and finder, against python references of the walk, the
// nearest search and the containing area.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/logger.h"
#include "foundation/settings/doc.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "mapdata/FindProcessor.h"
#include "mapdata/LoadArea.h"
#include "mapdata/loader_test_support.h"
#include "platform/text_codec.h"
#include "render_core/category_class_mask.h"
#include "support/test_support.h"

namespace magma {
namespace {

using testsupport::readFile;
using testsupport::shellQuote;

const TmPoint<int> kLondon{-460000, 185000000};
constexpr char kWholeMap[] = "-2000000,183000000,2000000,187000000";

// make_map.py's standard map, written once per test program.
const std::string& mapFolder() {
  static testsupport::TempDir dir;
  static bool written = [] {
    testsupport::CommandResult r = testsupport::runCommand(
        "/usr/bin/python3 " + shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/make_map.py") + " " +
        shellQuote(dir.path()));
    EXPECT_EQ(r.exitCode, 0) << "make_map.py failed";
    return r.exitCode == 0;
  }();
  (void)written;
  return dir.path();
}

std::string mapFile(const std::string& name) { return mapFolder() + "/" + name; }

// `ambrel-dev map VERB --atlas .. --style .. WORDS`.
testsupport::CommandResult mapTool(const std::string& verb, const std::string& words) {
  return testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " map " + verb + " --atlas " +
                                 shellQuote(mapFile("atlas.xml")) + " --style " + shellQuote(mapFile("style.xml")) +
                                 " " + words);
}

// Runs an oracle of this folder with the folder on python's module path.
std::string oracle(const std::string& script, const std::string& input) {
  return testsupport::runPython(
      "import sys\nsys.path.insert(0, '" AMBREL_TEST_DATA_DIR "')\n" + readFile(AMBREL_TEST_DATA_DIR "/" + script),
      input);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Check of the view walk: levels 0 to above the root's, a rectangle meeting
// one child of the root only, one inside one quarter, one missing every
// root, and category filters.
TEST(MapCommandTest, ViewLoadsMatchTheWalkReference) {
  struct Query {
    int zoom;
    const char* rect;
    int category;
  };
  const std::vector<Query> queries = {
      {0, kWholeMap, 0},                                  // level 0 everywhere
      {2500, kWholeMap, 0},                               // lines and areas 0, icons 2
      {50000, kWholeMap, 0},                              // lines 2 (the root's), areas 1, icons 3
      {1000000, kWholeMap, 10},                           // icons above the root's level
      {30000, "-400000,184700000,-100000,185300000", 1},  // the east half of one sheet only
      {0, "-800000,184650000,-500000,184950000", 3},      // inside one quarter
      {0, "-300000,184900000,200000,185100000", 10},      // across both sheets
      {0, "8000000,175000000,8500000,176000000", 0},      // misses every root
  };
  std::string input = "map " + mapFile("map.expected.json") + "\n";
  std::string actual;
  for (const Query& q : queries) {
    std::string rect = q.rect;
    std::string words = rect;
    for (char& c : words) c = c == ',' ? ' ' : c;
    std::string line = std::to_string(q.zoom) + " " + words + " " + std::to_string(q.category);
    input += line + "\n";
    testsupport::CommandResult r = mapTool("load", "--rect " + rect + " --zoom " + std::to_string(q.zoom) +
                                                       (q.category != 0 ? " --cat " + std::to_string(q.category) : ""));
    EXPECT_EQ(r.exitCode, 0) << line;
    actual += "query " + line + "\n" + r.output;
  }
  std::string expected = oracle("walk.py", input);
  EXPECT_EQ(actual, expected);
  // The table shows something at every level.
  EXPECT_GT(linesOf(expected).size(), 200u);
}

// Ids of (1, 10), then (3, 10), then (1, 10) again: three sources in turn,
// each batch in id order, equal to what the view walk delivers for them.
TEST(MapCommandTest, IdLoadsArriveInBatchesInIdOrder) {
  testsupport::TempDir dir;
  std::string ids = dir.file("ids.txt");
  testsupport::writeFile(ids, "1 10 4 3\n1 10 4 1\n\n3 10 3 0\n1 10 6 2\n1 10 3 5\n");
  testsupport::CommandResult r = mapTool("load", "--ids " + shellQuote(ids));
  ASSERT_EQ(r.exitCode, 0);
  std::vector<std::string> view =
      linesOf(oracle("walk.py", "map " + mapFile("map.expected.json") + "\n0 -2000000 183000000 2000000 187000000 0\n"));
  auto entity = [&](const std::string& id) {
    for (const std::string& l : view) {
      if (l.rfind("id " + id + " class", 0) == 0) return l;
    }
    return "missing " + id;
  };
  std::vector<std::string> expected = {"begin", entity("1 10 4 1"), entity("1 10 4 3"), "end",
                                       "begin", entity("3 10 3 0"), "end",
                                       "begin", entity("1 10 3 5"), entity("1 10 6 2"), "end"};
  EXPECT_EQ(linesOf(r.output), expected);

  testsupport::writeFile(ids, "1 10 4\n");
  EXPECT_EQ(mapTool("load", "--ids " + shellQuote(ids)).exitCode, 1);
  EXPECT_EQ(mapTool("load", "--rect 1,2,3 --zoom 0").exitCode, 2);
}

// "ID DISTANCE" lines of `map find` output.
std::vector<std::pair<std::string, long>> findResults(const std::string& output) {
  std::vector<std::pair<std::string, long>> out;
  for (const std::string& l : linesOf(output)) {
    unsigned c, s, p, e;
    long d;
    char flags[8];
    unsigned cls;
    if (std::sscanf(l.c_str(), "id %u %u %u %u class %u flags %7s distance %ld", &c, &s, &p, &e, &cls, flags, &d) ==
        7) {
      out.push_back({std::to_string(c) + "/" + std::to_string(s) + "/" + std::to_string(p) + "/" + std::to_string(e),
                     d});
    }
  }
  return out;
}

// Check of the nearest search against cs2cs and shapely, over every icon
// of the category the finder can see.
TEST(MapCommandTest, NearestIconsMatchReference) {
  struct Case {
    TmPoint<int> point;
    int n;
    int maximum;
  };
  for (const Case& c : {Case{kLondon, 3, 10000}, Case{kLondon, 10, 10000}, Case{{-300000, 185300000}, 4, 0},
                        Case{{100000, 184700000}, 5, 3000}}) {
    std::string point = std::to_string(c.point.x) + "," + std::to_string(c.point.y);
    SCOPED_TRACE(point);
    testsupport::CommandResult r = mapTool("find", "--cat 10 --pt " + point + " --n " + std::to_string(c.n) +
                                                       " --max " + std::to_string(c.maximum));
    ASSERT_EQ(r.exitCode, 0);
    char head[128];
    std::snprintf(head, sizeof head, "query %d %d %d %f %d\nmap %s 10\n", c.point.x, c.point.y, c.n,
                  c.point.y / 3600000.0, c.maximum, mapFile("map.expected.json").c_str());
    std::vector<std::pair<std::string, long>> expected;
    for (const std::string& l : linesOf(oracle("nearest.py", head))) {
      std::istringstream words(l);
      std::pair<std::string, long> hit;
      words >> hit.first >> hit.second;
      expected.push_back(hit);
    }
    std::vector<std::pair<std::string, long>> found = findResults(r.output);
    ASSERT_EQ(found.size(), expected.size()) << r.output;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].first, expected[i].first) << i;
      EXPECT_LE(std::labs(found[i].second - expected[i].second), 1) << i;
    }
    if (c.point == kLondon) {
      EXPECT_EQ(found.size(), static_cast<size_t>(c.n));
    }
  }
  // About 619 m north of the finder area (the atlas's bounds).
  EXPECT_EQ(mapTool("find", "--cat 10 --pt -460000,185420000 --n 3 --max 300").output, "outside\n");
}

// The provider and finder over the atlas of a map folder after the start-up
// selection.
struct RealMap {
  explicit RealMap(const std::string& folder)
      : atlas(platform::utf8ToUtf16(folder + "/atlas.xml")), provider(categories) {
    atlas.setSelectionById(u"allmaps", 1);
    atlas.selectAll(AtlasSheet::kOn);
    std::unique_ptr<beacon::Doc> style = beacon::createDoc(1);
    style->open(platform::utf8ToUtf16(folder + "/style.xml"));
    categories.load(atlas, *style, true);
    provider.refresh(atlas, true);
  }

  AtlasTree atlas;
  CategorySet categories;
  DataProvider provider;
};

class RealMapTest : public ::testing::Test {
 protected:
  RealMapTest() : map_(mapFolder()), provider_(map_.provider), finder_(provider_) {
    finder_.setArea(map_.atlas.bounds());
  }

  // Counts the sources the finder's loads ask.
  class CountingFinder : public FindProcessor {
   public:
    using FindProcessor::FindProcessor;
    void begin() override { ++sources; }
    int sources = 0;
  };

  RealMap map_;
  DataProvider& provider_;
  CountingFinder finder_;
};

// With fewer than 10 icons within 6400 m the square grows 100, 200, ...,
// 6400, then the maximum 10000, and stops: eight loads, each asking the
// icon files of both sheets.
TEST_F(RealMapTest, SquareDoublesUpToTheMaximum) {
  ASSERT_EQ(provider_.sources().size(), 7u);  // 3 categories x 2 sheets, and 999
  std::vector<FindProcessor::MpvDistance> found;
  ASSERT_TRUE(finder_.findNearest(10, magma::FindProcessor::kAllSheets, {}, kLondon, 10, 10000, found));
  EXPECT_EQ(finder_.sources, 8 * 2);
  EXPECT_EQ(found.size(), 10u);
}

// Check of the containing area: every icon against shapely's
// Polygon.contains over the areas a load of its square delivers.
TEST_F(RealMapTest, NearestToEntityMatchesReference) {
  std::vector<std::string> expected = linesOf(oracle("inside.py", "map " + mapFile("map.expected.json") + " 10 3"));
  ASSERT_GT(expected.size(), 30u);
  int inside = 0;
  for (const std::string& line : expected) {
    unsigned c, s, p, e;
    ASSERT_EQ(std::sscanf(line.c_str(), "%u/%u/%u/%u", &c, &s, &p, &e), 4);
    MpvIdsEx area = finder_.nearestToEntity(
        {static_cast<uint16_t>(c), static_cast<uint16_t>(s), static_cast<uint16_t>(p), static_cast<uint16_t>(e)}, 3);
    std::string got = area.category == 0 ? "none"
                                         : std::to_string(area.category) + "/" + std::to_string(area.sheet) + "/" +
                                               std::to_string(area.plot) + "/" + std::to_string(area.entity);
    EXPECT_EQ(line.substr(0, line.find(' ')) + " " + got, line);
    if (got != "none") ++inside;
  }
  EXPECT_GE(inside, 8);
  // A line category has no containing area.
  EXPECT_EQ(finder_.nearestToEntity({10, 10, 3, 0}, 1).category, 0);
}

// The sheet of category 999 carries one record of 26 bytes; its stamp sits
// at block offset 6.
TEST_F(RealMapTest, ExtraBlockOfTheSheetFile) {
  uint8_t block[64] = {};
  ASSERT_EQ(provider_.forwardToProvider(999, 10, block, sizeof block), 30u);
  EXPECT_EQ(block[0] | block[1] << 8, 1);
  EXPECT_EQ(block[2] | block[3] << 8, 26);
  EXPECT_EQ(block[6] | block[7] << 8 | block[8] << 16 | static_cast<uint32_t>(block[9]) << 24, 0x12345678u);
  EXPECT_EQ(provider_.forwardToProvider(999, 20, block, sizeof block), 0u);
  EXPECT_EQ(provider_.forwardToProvider(10, 10, block, sizeof block), 0u);
}

// A sheet file that cannot be opened is logged with the loader as source;
// the other sheet still delivers, and the next load tries the file again.
TEST(RealMapFailureTest, AnUnreadableSheetFileIsLoggedAndTheOthersDeliver) {
  testsupport::TempDir dir;
  ASSERT_EQ(testsupport::runCommand("/usr/bin/python3 " + shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/make_map.py") +
                                    " " + shellQuote(dir.path()))
                .exitCode,
            0);
  RealMap map(dir.path());
  std::string sheetFile = dir.file("britain/cat001.mef");
  std::string bytes = readFile(sheetFile);
  ASSERT_EQ(std::remove(sheetFile.c_str()), 0);
  std::string log = dir.file("log.txt");
  ASSERT_TRUE(Logger::instance().openFile(platform::utf8ToUtf16(log)));

  auto sheetsDelivered = [&map] {
    loader_test::RecordingProcessor processor;
    LoadArea area(nullptr, nullptr);
    map.provider.loadInView(processor, 0, area, CategoryClassMask(1));
    std::string sheets;
    for (const std::string& l : processor.lines) {
      std::string sheet = l.substr(l.find("sheet "), l.find(" plot") - l.find("sheet "));
      if (sheets.find(sheet) == std::string::npos) sheets += sheet + ";";
    }
    return sheets;
  };
  EXPECT_EQ(sheetsDelivered(), "sheet 20;");
  Logger::instance().useStandardError();
  std::string logged = readFile(log);
  EXPECT_NE(logged.find("EntityLoader"), std::string::npos) << logged;
  EXPECT_NE(logged.find("caught"), std::string::npos) << logged;

  testsupport::writeFile(sheetFile, bytes);
  EXPECT_EQ(sheetsDelivered(), "sheet 10;sheet 20;");
}

}  // namespace
}  // namespace magma

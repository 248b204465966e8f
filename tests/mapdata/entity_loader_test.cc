#include "mapdata/EntityLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/logger.h"
#include "mapdata/LoadArea.h"
#include "mapdata/MefPool.h"
#include "mapdata/loader_test_support.h"
#include "mapdata/mef_fixtures.h"
#include "platform/text_codec.h"
#include "render_core/category_class_mask.h"
#include "support/test_support.h"

namespace magma {
namespace {

using loader_test::RecordingProcessor;
using testsupport::readFile;

constexpr int32_t kWholeWorld = 2000000000;

using testsupport::wide;

struct Query {
  int level;
  int32_t x1, y1, x2, y2;
};

// A loader of sheet 7, category 3 over one fixture file.
struct LoaderRig {
  explicit LoaderRig(const std::string& path)
      : slot(&processor), loader(&slot, 3, 7, pool.entryFor(3), wide(path)) {}

  bool view(int level, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
            const CategoryClassMask& mask = CategoryClassMask(3)) {
    LoadArea area(nullptr, nullptr);
    area.setRect(false, x1, y1, x2, y2);
    return loader.loadInViewWrapped(level, area, mask);
  }

  // The processor's lines without their category and sheet.
  std::string delivered() const {
    std::string out;
    for (const std::string& l : processor.lines) out += l.substr(l.find(" plot ") + 1) + "\n";
    return out;
  }

  RecordingProcessor processor;
  EntityProcessor* slot;
  MefPool pool;
  EntityLoader loader;
};

// The walk against tools' reference of it (walk.py), for each geometry kind:
// level 0 (below the root's level), the root's level and above, a rectangle
// meeting one child only, one inside one quarter, one missing the root.
TEST(EntityLoaderTest, ViewWalkMatchesReference) {
  const std::vector<Query> queries = {
      {0, -kWholeWorld, -kWholeWorld, kWholeWorld, kWholeWorld},        {1, -kWholeWorld, -kWholeWorld, kWholeWorld, kWholeWorld},
      {2, -kWholeWorld, -kWholeWorld, kWholeWorld, kWholeWorld},        {5, -kWholeWorld, -kWholeWorld, kWholeWorld, kWholeWorld},
      {1, 100000, -300000, 700000, 300000},         {0, -830000, -430000, -100000, -100000},
      {0, 1000000, 1000000, 2000000, 2000000},      {0, 0, -430000, 830000, 0},
  };
  for (const char* name : {"lines", "icons", "areas"}) {
    SCOPED_TRACE(name);
    LoaderRig rig(mef_fixtures::path(name));
    std::string input = mef_fixtures::folder() + "/" + name + ".json\n";
    std::string actual;
    for (const Query& q : queries) {
      char head[128];
      std::snprintf(head, sizeof head, "query %d %d %d %d %d\n", q.level, q.x1, q.y1, q.x2, q.y2);
      input += std::string(head).substr(6);
      rig.processor.lines.clear();
      rig.view(q.level, q.x1, q.y1, q.x2, q.y2);
      actual += head + rig.delivered();
    }
    EXPECT_EQ(actual, testsupport::runPython(readFile(AMBREL_TEST_DATA_DIR "/walk.py"), input));
    EXPECT_EQ(rig.processor.begins, static_cast<int>(queries.size()));
    EXPECT_EQ(rig.processor.ends, static_cast<int>(queries.size()));
  }
}

TEST(EntityLoaderTest, ClearedClassIsSkippedAndStillCounted) {
  LoaderRig all(mef_fixtures::path("lines"));
  all.view(0, -kWholeWorld, -kWholeWorld, kWholeWorld, kWholeWorld);
  LoaderRig masked(mef_fixtures::path("lines"));
  CategoryClassMask mask(3);
  mask.clearClass(7);
  masked.view(0, -kWholeWorld, -kWholeWorld, kWholeWorld, kWholeWorld, mask);
  std::vector<std::string> expected;
  for (const std::string& l : all.processor.lines) {
    if (l.find(" class 7 ") == std::string::npos) expected.push_back(l);
  }
  ASSERT_LT(expected.size(), all.processor.lines.size());
  EXPECT_EQ(masked.processor.lines, expected);
}

TEST(EntityLoaderTest, FalseAnswerEndsOnlyThatPlot) {
  LoaderRig rig(mef_fixtures::path("icons"));
  rig.processor.stopAfter = 1;
  rig.view(0, -kWholeWorld, -kWholeWorld, kWholeWorld, kWholeWorld);
  ASSERT_EQ(rig.processor.lines.size(), 4u);  // plots 3 to 6
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NE(rig.processor.lines[i].find("plot " + std::to_string(3 + i) + " entity 0 "), std::string::npos);
  }
}

// Every entity read by id equals the one the view walks deliver.
TEST(EntityLoaderTest, LoadByAddressesDecodesTheListedEntities) {
  for (const char* name : {"lines", "icons", "areas"}) {
    SCOPED_TRACE(name);
    LoaderRig walked(mef_fixtures::path(name));
    for (int level : {0, 1, 2}) walked.view(level, -kWholeWorld, -kWholeWorld, kWholeWorld, kWholeWorld);
    std::vector<MpvIds> ids;
    for (const std::string& l : walked.processor.lines) {
      unsigned cat, sheet, plot, entity;
      ASSERT_EQ(std::sscanf(l.c_str(), "cat %u sheet %u plot %u entity %u", &cat, &sheet, &plot, &entity), 4);
      ids.push_back({static_cast<uint16_t>(cat), static_cast<uint16_t>(sheet), static_cast<uint16_t>(plot),
                     static_cast<uint16_t>(entity)});
    }
    std::reverse(ids.begin(), ids.end());
    std::vector<std::string> expected(walked.processor.lines.rbegin(), walked.processor.lines.rend());
    LoaderRig byId(mef_fixtures::path(name));
    EXPECT_TRUE(byId.loader.loadByAddressesWrapped(ids));
    EXPECT_EQ(byId.processor.lines, expected);
  }
}

// Ids in ascending order (as the data provider sorts them), with gaps,
// repeats and steps back, read in one pass: each entity equals the one the
// view walks deliver, however the previous entity of its plot was reached.
TEST(EntityLoaderTest, LoadByAddressesInAnyOrderDecodesEachEntityAsTheWalkDoes) {
  for (const char* name : {"lines", "icons", "areas"}) {
    SCOPED_TRACE(name);
    LoaderRig walked(mef_fixtures::path(name));
    for (int level : {0, 1, 2}) walked.view(level, -kWholeWorld, -kWholeWorld, kWholeWorld, kWholeWorld);
    std::vector<std::pair<MpvIds, std::string>> entities;
    for (const std::string& l : walked.processor.lines) {
      unsigned cat, sheet, plot, entity;
      ASSERT_EQ(std::sscanf(l.c_str(), "cat %u sheet %u plot %u entity %u", &cat, &sheet, &plot, &entity), 4);
      entities.push_back({{static_cast<uint16_t>(cat), static_cast<uint16_t>(sheet), static_cast<uint16_t>(plot),
                           static_cast<uint16_t>(entity)},
                          l});
    }
    std::sort(entities.begin(), entities.end(), [](const auto& a, const auto& b) {
      return std::make_pair(a.first.plot, a.first.entity) < std::make_pair(b.first.plot, b.first.entity);
    });
    ASSERT_GE(entities.size(), 6u);
    const size_t n = entities.size();
    const std::vector<std::vector<size_t>> orders = {
        {},                            // every entity, ascending
        {0, 2, 3, n - 3, n - 1},       // gaps
        {1, 1, 4, 4, 5},               // repeats
        {3, 1, 4, 0, n - 1, n - 2},    // steps back
    };
    for (const std::vector<size_t>& chosen : orders) {
      std::vector<size_t> order = chosen;
      if (order.empty()) {
        for (size_t i = 0; i < n; ++i) order.push_back(i);
      }
      std::vector<MpvIds> ids;
      std::vector<std::string> expected;
      for (size_t i : order) {
        ids.push_back(entities[i].first);
        expected.push_back(entities[i].second);
      }
      LoaderRig byId(mef_fixtures::path(name));
      EXPECT_TRUE(byId.loader.loadByAddressesWrapped(ids));
      EXPECT_EQ(byId.processor.lines, expected) << "order of " << order.size();
    }
  }
}

TEST(EntityLoaderTest, LoadByAddressesPassesOverAnEntityBeyondItsPlotAndEndsAtAPlotWithoutData) {
  LoaderRig rig(mef_fixtures::path("lines"));
  std::vector<MpvIds> ids = {{3, 7, 0, 7}, {3, 7, 0, 6}, {3, 7, 1, 0}, {3, 7, 0, 0}};
  EXPECT_TRUE(rig.loader.loadByAddresses(ids));
  ASSERT_EQ(rig.processor.lines.size(), 1u);
  EXPECT_EQ(rig.processor.lines[0].substr(0, 32), "cat 3 sheet 7 plot 0 entity 6 cl");
}

TEST(EntityLoaderTest, EntityCount) {
  LoaderRig rig(mef_fixtures::path("lines"));
  EXPECT_EQ(rig.loader.entityCount(EntityProvider::kAllPlots), 0u);
  rig.view(0, -kWholeWorld, -kWholeWorld, kWholeWorld, kWholeWorld);
  EXPECT_EQ(rig.loader.entityCount(0), 7u);
  EXPECT_EQ(rig.loader.entityCount(1), 0u);  // no data
  EXPECT_EQ(rig.loader.entityCount(EntityProvider::kAllPlots), 6u * 7u);
  EXPECT_EQ(rig.loader.entityCount(7), 0u);
  EXPECT_EQ(rig.loader.plots().count(), 7u);
  EXPECT_EQ(rig.loader.plots().capacity(), 7u);
  EXPECT_EQ(rig.loader.memorySize(), 20u + 12u * 7u + 4u);
  EXPECT_EQ(rig.loader.dump(), "Category 3, sheet 7, contains lines\n");
}

// A view far from the sheet reads only the root; while views keep missing it
// the file is not touched (it may even be gone); a failed open is logged and
// retried at the next load.
TEST(EntityLoaderTest, OpensLazilyAndRetriesAFailedOpen) {
  testsupport::TempDir dir;
  std::string sheet = dir.path() + "/sheet.mef";
  testsupport::writeFile(sheet, readFile(mef_fixtures::path("lines")));
  std::string log = dir.path() + "/log.txt";
  ASSERT_TRUE(Logger::instance().openFile(wide(log)));
  LoaderRig rig(sheet);

  EXPECT_FALSE(rig.view(5, 5000000, 5000000, 6000000, 6000000));
  EXPECT_EQ(rig.loader.openState(), EntityLoader::kRootMissed);
  EXPECT_EQ(rig.loader.plots().count(), 1u);
  std::remove(sheet.c_str());
  EXPECT_FALSE(rig.view(5, 5000000, 5000000, 6000000, 6000000));
  EXPECT_EQ(rig.loader.openState(), EntityLoader::kRootMissed);
  EXPECT_EQ(readFile(log), "");

  EXPECT_FALSE(rig.view(5, -kWholeWorld, -kWholeWorld, kWholeWorld, kWholeWorld));
  EXPECT_EQ(rig.loader.openState(), EntityLoader::kRootMissed);
  std::string logged = readFile(log);
  EXPECT_NE(logged.find("EntityLoader"), std::string::npos) << logged;
  EXPECT_NE(logged.find("caught"), std::string::npos) << logged;

  testsupport::writeFile(sheet, readFile(mef_fixtures::path("lines")));
  EXPECT_TRUE(rig.view(5, -kWholeWorld, -kWholeWorld, kWholeWorld, kWholeWorld));
  EXPECT_EQ(rig.loader.openState(), EntityLoader::kReady);
  EXPECT_EQ(rig.processor.lines.size(), 7u);
  Logger::instance().useStandardError();
}

// A file whose plot table cannot be read gives nothing and is logged once
// however often it is asked, naming the file and its category; a whole
// file logs nothing. The table of "lines" starts at byte 30 and its root
// record ends by byte 48: a cut at 40 loses the root, one at 60 the rest.
TEST(EntityLoaderTest, AnUnreadablePlotTableIsLoggedOnce) {
  struct Case {
    const char* name;
    size_t length;  // 0: the whole file
    const char* fault;
  };
  testsupport::TempDir dir;
  const std::string lines = readFile(mef_fixtures::path("lines"));
  const std::string log = dir.file("log.txt");
  for (const Case& c : {Case{"whole", 0, nullptr}, Case{"root_cut", 40, "the plot table is cut short"},
                        Case{"table_cut", 60, "the plot table is cut short"},
                        Case{"no_member", 0, "no plot table"}}) {
    SCOPED_TRACE(c.name);
    const std::string sheet = dir.file(std::string(c.name) + ".mef");
    const bool noMember = std::string(c.name) == "no_member";
    testsupport::writeFile(sheet, noMember ? readFile(mef_fixtures::path("bad_noplot"))
                                           : c.length == 0 ? lines : lines.substr(0, c.length));
    ASSERT_TRUE(Logger::instance().openFile(wide(log)));
    LoaderRig rig(sheet);
    for (int pass = 0; pass < 3; ++pass) rig.view(0, -kWholeWorld, -kWholeWorld, kWholeWorld, kWholeWorld);
    rig.loader.loadByAddresses({{3, 7, 0, 0}});
    Logger::instance().useStandardError();
    const std::string logged = readFile(log);
    std::remove(log.c_str());
    EXPECT_EQ(rig.loader.leftOutData(), c.fault != nullptr);
    if (c.fault == nullptr) {
      EXPECT_EQ(logged, "");
      EXPECT_FALSE(rig.processor.lines.empty());
      continue;
    }
    EXPECT_TRUE(rig.processor.lines.empty());
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
    EXPECT_EQ(logged.rfind("WRN ", 0), 0u) << logged;
    EXPECT_NE(logged.find(sheet + ": category 3: " + c.fault + ", the sheet is left out"), std::string::npos)
        << logged;
  }
}

// Malformed files deliver what decodes and nothing else (run under ASan).
TEST(EntityLoaderTest, MalformedFilesDeliverTheGoodPlotsOnly) {
  struct Case {
    const char* name;
    int32_t state;
  };
  for (const Case& c : {Case{"bad_truncated", EntityLoader::kUnusable}, Case{"bad_noplot", EntityLoader::kUnusable},
                        Case{"bad_offset", EntityLoader::kReady}, Case{"bad_groups", EntityLoader::kReady},
                        Case{"bad_coding", EntityLoader::kReady}}) {
    SCOPED_TRACE(c.name);
    LoaderRig rig(mef_fixtures::path(c.name));
    rig.view(0, -kWholeWorld, -kWholeWorld, kWholeWorld, kWholeWorld);
    EXPECT_EQ(rig.loader.openState(), c.state);
    EXPECT_TRUE(rig.processor.lines.empty());
    EXPECT_TRUE(rig.loader.loadByAddresses({{3, 7, 0, 0}}) == (c.state == EntityLoader::kReady));
    EXPECT_TRUE(rig.processor.lines.empty());
    EXPECT_EQ(rig.loader.entityCount(EntityProvider::kAllPlots), 0u);
  }
}

// make_bad_mef.py's sheets, written once per test program.
std::string badSheet(const std::string& name) {
  static testsupport::TempDir dir;
  static bool written = [] {
    testsupport::CommandResult r = testsupport::runCommand(
        "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/make_bad_mef.py") + " " +
        testsupport::shellQuote(dir.path()));
    EXPECT_EQ(r.exitCode, 0) << "make_bad_mef.py failed";
    return r.exitCode == 0;
  }();
  (void)written;
  return dir.path() + "/" + name + ".mef";
}

// One broken plot among sound ones: views and id loads deliver the sound
// plots only, whatever the fault, and the file is logged once however often
// it is read.
TEST(EntityLoaderTest, ABrokenPlotIsLeftOutAndLoggedOnce) {
  LoaderRig good(badSheet("good"));
  good.view(0, -kWholeWorld, -kWholeWorld, kWholeWorld, kWholeWorld);
  ASSERT_EQ(good.processor.lines.size(), 6u);  // plots 1 and 2
  std::vector<std::string> plotTwo(good.processor.lines.begin() + 3, good.processor.lines.end());
  good.processor.lines.clear();
  good.view(1, -kWholeWorld, -kWholeWorld, kWholeWorld, kWholeWorld);
  std::vector<std::string> root = good.processor.lines;
  ASSERT_EQ(root.size(), 3u);

  testsupport::TempDir dir;
  std::string log = dir.file("log.txt");
  for (const char* name : {"zero_points", "bad_coding", "twelve_groups", "short_entities", "no_plot"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Logger::instance().openFile(wide(log)));
    bool usable = std::string(name) != "no_plot";
    LoaderRig rig(badSheet(name));
    for (int pass = 0; pass < 2; ++pass) {
      rig.processor.lines.clear();
      rig.view(0, -kWholeWorld, -kWholeWorld, kWholeWorld, kWholeWorld);
      EXPECT_EQ(rig.processor.lines, usable ? plotTwo : std::vector<std::string>{});
    }
    rig.processor.lines.clear();
    rig.view(1, -kWholeWorld, -kWholeWorld, kWholeWorld, kWholeWorld);
    EXPECT_EQ(rig.processor.lines, usable ? root : std::vector<std::string>{});
    // By id: the broken plot's entities are passed over (a plot whose
    // header does not parse ends the list, as an unreadable plot does).
    rig.processor.lines.clear();
    rig.loader.loadByAddresses({{3, 7, 2, 0}, {3, 7, 1, 2}, {3, 7, 2, 1}});
    if (usable) {
      ASSERT_GE(rig.processor.lines.size(), 1u);
      EXPECT_EQ(rig.processor.lines[0], plotTwo[0]);
      for (const std::string& l : rig.processor.lines) EXPECT_EQ(l.find(" plot 1 "), std::string::npos) << l;
    }
    Logger::instance().useStandardError();
    std::string logged = readFile(log);
    size_t warnings = 0;
    for (size_t at = logged.find(name); at != std::string::npos; at = logged.find(name, at + 1)) ++warnings;
    EXPECT_EQ(warnings, 1u) << logged;
    std::remove(log.c_str());
  }
}

}  // namespace
}  // namespace magma

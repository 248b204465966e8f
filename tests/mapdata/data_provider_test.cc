/*
 * Checks how a data provider turns an atlas into sorted sources and delivers their entities to a
 * processor. Most tests refresh a provider from a small atlas, then load by view (zoom, area,
 * class mask) or by a list of ids, and compare what a recording processor collected: begin and end
 * calls, batch sizes and one text line per entity. User holders sit beside the file loaders as
 * sources and are filled by hand. The last two tests generate their own sheets with a Python
 * script, one to count entities, the other to cut a sheet short and watch the log.
 */
#include "mapdata/DataProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/convertor/planar_projector.h"
#include "foundation/logger.h"
#include "mapdata/EntityHolder.h"
#include "mapdata/EntityLoader.h"
#include "mapdata/LoadArea.h"
#include "mapdata/MefPool.h"
#include "mapdata/loader_test_support.h"
#include "mapdata/map_rig.h"
#include "mapdata/mef_fixtures.h"
#include "platform/text_codec.h"
#include "render_core/category_class_mask.h"
#include "support/test_support.h"

namespace magma {
namespace {

using loader_test::MapRig;
using loader_test::RecordingProcessor;

// Used as plus and minus bounds, this stays inside int32_t (largest value 2147483647) and takes in
// nearly its whole range. The width between the two bounds, 4000000000, does not fit in int32_t.
constexpr int32_t kWhole = 2000000000;

// Renders each source as category/sheet/kind in the provider's own order, so one comparison checks
// both content and sorting. In the expected lists the file loaders show kind 0 and a user holder
// kind 1, as in "5/1/1".
std::vector<std::string> sourceList(const DataProvider& provider) {
  std::vector<std::string> out;
  for (const auto& s : provider.sources()) {
    out.push_back(std::to_string(s->category()) + "/" + std::to_string(s->sheet()) + "/" +
                  std::to_string(s->providerKind()));
  }
  return out;
}

// The ids of the data plots of the lines fixture (plot 1 has none).
std::vector<MpvIds> lineIds(uint16_t category, uint16_t sheet) {
  // Six plots of seven entities give 42 ids, ordered by plot and then by entity.
  std::vector<MpvIds> ids;
  for (uint16_t plot : {0, 2, 3, 4, 5, 6}) {
    for (uint16_t e = 0; e < 7; ++e) ids.push_back({category, sheet, plot, e});
  }
  return ids;
}

class DataProviderTest : public ::testing::Test {
 protected:
  // Every test of the fixture starts with its sources already listed. A test that registers a
  // further category does so on rig_.categories afterwards.
  DataProviderTest() : provider_(rig_.categories) { provider_.refresh(rig_.atlas, true); }

  // Loads the whole range at `zoom` for the mask.
  void view(int32_t zoom, const CategoryClassMask& mask) {
    LoadArea area(nullptr, nullptr);
    area.setRect(false, -kWhole, -kWhole, kWhole, kWhole);
    provider_.loadInView(processor_, zoom, area, mask);
  }

  // Must stay declared before provider_: members are built in declaration order, and provider_ is
  // constructed from rig_.categories.
  MapRig rig_;
  DataProvider provider_;
  RecordingProcessor processor_;
};

TEST_F(DataProviderTest, RefreshSortsLoadersByCategoryThenSheet) {
  // The order is numeric, not textual: category 3 comes before 10, though "10" sorts before "3" as
  // text.
  EXPECT_EQ(sourceList(provider_), (std::vector<std::string>{"1/10/0", "1/20/0", "3/10/0", "10/10/0", "77/10/0"}));
  EXPECT_EQ(provider_.pool()->entryFor(1).slotCount(), 4);
  EXPECT_EQ(provider_.pool()->entryFor(3).slotSize(), 4096);
  EXPECT_EQ(provider_.pool()->entryFor(10).slotCount(), 0);
}

// Each used source is wrapped in begin/end and loads at its category's level;
// the category the style does not name is skipped.
TEST_F(DataProviderTest, ViewLoadsEachCategoryAtItsLevel) {
  // The four begins are sheets 10 and 20 of category 1, then sheet 10 of categories 3 and 10. A
  // mask built from 0 does not narrow the load to one category, as the mask built from 1 does
  // further down.
  view(50000, CategoryClassMask(0));  // line level 2, area level 1, icon level 2
  EXPECT_EQ(processor_.begins, 4);
  EXPECT_EQ(processor_.ends, 4);
  std::vector<std::string> plots;
  for (const std::string& l : processor_.lines) {
    std::string head = l.substr(0, l.find(" entity"));
    // Only neighbouring repeats are folded, so a plot delivered in two separate runs would appear
    // twice and fail the comparison. The plots of category 3 are expected as 3, 4, 2, which is
    // delivery order and not plot order.
    if (plots.empty() || plots.back() != head) plots.push_back(head);
  }
  EXPECT_EQ(plots, (std::vector<std::string>{"cat 1 sheet 10 plot 0", "cat 1 sheet 20 plot 0",
                                             "cat 3 sheet 10 plot 3", "cat 3 sheet 10 plot 4",
                                             "cat 3 sheet 10 plot 2", "cat 10 sheet 10 plot 0"}));
  // Being passed over by the view also means that the source's file is not opened. The cast relies
  // on 77/10 being a file loader, kind 0 in the source list.
  EXPECT_EQ(static_cast<const EntityLoader*>(provider_.find(77, 10))->openState(), EntityLoader::kNotOpened);

  RecordingProcessor one;
  LoadArea area(nullptr, nullptr);
  // No rectangle is set on this area, and the load still yields all four quarters: 2 sheets x 4
  // plots x 7 entities = 56 lines.
  provider_.loadInView(one, 1000, area, CategoryClassMask(1));  // level 0: the quarters of both sheets
  EXPECT_EQ(one.begins, 2);
  EXPECT_EQ(one.lines.size(), 2u * 4u * 7u);
}

TEST_F(DataProviderTest, IdsArriveInBatchesOfOneSourceAndAtMostAHundred) {
  std::vector<MpvIds> all = lineIds(1, 10);
  std::vector<MpvIds> ids;
  // Cycling 42 ids up to 250 repeats each one five or six times. The batch sizes below add up to
  // 250, so repeats are not merged.
  for (size_t i = 0; i < 250; ++i) ids.push_back(all[i % all.size()]);
  provider_.loadByAddresses(processor_, ids, true);
  EXPECT_EQ(processor_.batchSizes, (std::vector<int>{100, 100, 50}));
  EXPECT_EQ(processor_.ends, 3);

  RecordingProcessor mixed;
  // A change of source closes the batch, so the two ids of 1/10 on either side of 3/10 are not
  // joined into a batch of two. Category 99 has no source and adds no batch, which leaves three.
  provider_.loadByAddresses(mixed, {{1, 10, 0, 0}, {3, 10, 0, 5}, {1, 10, 0, 1}, {99, 10, 0, 0}}, true);
  EXPECT_EQ(mixed.batchSizes, (std::vector<int>{1, 1, 1}));

  RecordingProcessor sorted;
  // Plot and entity go in as 4/2, 0/3, 0/1 and come out as 0/1, 0/3, 4/2. The prefix "cat 1 sheet
  // 10 plot 0 entity " is 29 characters long, so index 29 holds the first digit of the entity.
  provider_.loadByAddresses(sorted, {{1, 10, 4, 2}, {1, 10, 0, 3}, {1, 10, 0, 1}}, true);
  ASSERT_EQ(sorted.lines.size(), 3u);
  EXPECT_EQ(sorted.lines[0].substr(0, 29), "cat 1 sheet 10 plot 0 entity ");
  EXPECT_EQ(sorted.lines[0][29], '1');
  EXPECT_EQ(sorted.lines[1][29], '3');
  EXPECT_EQ(sorted.lines[2].substr(15, 6), "plot 4");

  // A plot that cannot be read (no data) ends its batch.
  RecordingProcessor ended;
  // Plot 2 does hold data, but it stands behind the unreadable plot 1 in the same batch, so only
  // the entity of plot 0 is delivered.
  provider_.loadByAddresses(ended, {{1, 10, 0, 0}, {1, 10, 1, 0}, {1, 10, 2, 0}}, false);
  EXPECT_EQ(ended.lines.size(), 1u);
}

TEST_F(DataProviderTest, UserHoldersSurviveARefreshThatKeepsThem) {
  EXPECT_EQ(provider_.addUserEntityHolder(5, kKindIcon), DataProvider::kDone);
  EXPECT_EQ(provider_.addUserEntityHolder(5, kKindIcon), DataProvider::kUnchanged);
  EntityHolder* holder = provider_.findProviderByCategory(5);
  ASSERT_NE(holder, nullptr);
  TmPoint<int> point(10, 20);
  MpvData entity;
  entity.category = 5;
  entity.sheet = 1;
  entity.geometryKind = kKindIcon;
  // The entity refers to its points by pointer, so the array must still exist when addEntity is
  // called.
  entity.points = &point;
  entity.pointCount = 1;
  holder->addEntity(entity, true);

  provider_.refresh(rig_.atlas, false);
  EXPECT_EQ(sourceList(provider_),
            (std::vector<std::string>{"1/10/0", "1/20/0", "3/10/0", "5/1/1", "10/10/0", "77/10/0"}));
  // The same object has to come back, not an equal copy. Asserting this first stops the test
  // before a stale pointer could be dereferenced.
  ASSERT_EQ(provider_.findProviderByCategory(5), holder);
  EXPECT_EQ(holder->count(), 1u);
  EXPECT_EQ(provider_.entityCount(5, 1, 0), 1u);

  EXPECT_EQ(provider_.removeUserEntityHolder(5), DataProvider::kDone);
  EXPECT_EQ(provider_.removeUserEntityHolder(5), DataProvider::kUnchanged);
  // The holder is added again because a refresh with true, unlike the earlier one with false,
  // drops user holders.
  provider_.addUserEntityHolder(5, kKindIcon);
  provider_.refresh(rig_.atlas, true);
  EXPECT_EQ(provider_.findProviderByCategory(5), nullptr);
}

// Drops every point: the stand-in for a screen projection that clips an
// entity away.
class DroppingProjector : public convertor::PlanarProjector {
 public:
  void forwardAll(geometry::PointArray& points, int) override { points.clear(false); }
};

TEST_F(DataProviderTest, HolderDeliversByItsOwnKindAndPassesOverWhatProjectsAway) {
  constexpr uint16_t kUser = 4101;
  // The category is registered before a holder is created for it; the assertion ends the test here
  // if that fails.
  ASSERT_EQ(rig_.categories.addUserCategory(kUser, kKindLine, 1), CategorySet::kDone);
  provider_.addUserEntityHolder(kUser, kKindLine);
  EntityHolder& holder = *provider_.findProviderByCategory(kUser);
  TmPoint<int> points[3] = {{0, 0}, {100, 0}, {100, 100}};
  MpvData entity;
  entity.category = kUser;
  entity.sheet = 1;
  entity.geometryKind = kKindLine;
  entity.points = points;
  entity.pointCount = 3;
  entity.modelClass = 4;
  // Added as 2, then 1: the view delivers entity 2 first, in the order of adding, while the dump
  // at the end of the test lists 1 before 2.
  for (uint16_t e : {2, 1}) {
    entity.entity = e;
    holder.addEntity(entity, false);
  }
  view(0, CategoryClassMask(kUser));
  ASSERT_EQ(processor_.lines.size(), 2u);
  EXPECT_EQ(processor_.lines[0], "cat 4101 sheet 1 plot 0 entity 2 class 4 flags 0 points 0,0 100,0 100,100");

  // Both entities have model class 4, so clearing that one class leaves nothing to deliver.
  CategoryClassMask noFour(kUser);
  noFour.clearClass(4);
  RecordingProcessor none;
  LoadArea area(nullptr, nullptr);
  provider_.loadInView(none, 0, area, noFour);
  EXPECT_TRUE(none.lines.empty());

  DroppingProjector dropping;
  RecordingProcessor projected;
  projected.setProjector(&dropping);
  provider_.loadInView(projected, 0, area, CategoryClassMask(kUser));
  // The source is still begun even though each of its entities loses all its points; an entity
  // left without points yields no line.
  EXPECT_EQ(projected.begins, 1);
  EXPECT_TRUE(projected.lines.empty());

  RecordingProcessor byId;
  // Entity 9 is not in the holder and is passed over without disturbing the delivery of entity 1.
  provider_.loadByAddresses(byId, {{kUser, 1, 0, 1}, {kUser, 1, 0, 9}}, true);
  ASSERT_EQ(byId.lines.size(), 1u);
  EXPECT_EQ(byId.lines[0].substr(0, 32), "cat 4101 sheet 1 plot 0 entity 1");

  EXPECT_EQ(holder.extent(nullptr).box(), (geometry::Box{0, 0, 100, 100}));
  std::vector<MpvIds> missing = {{kUser, 1, 0, 7}};
  // Ids that match nothing give an extent flagged empty, which keeps it distinct from a real box
  // at the origin.
  EXPECT_TRUE(holder.extent(&missing).empty);
  EXPECT_EQ(holder.dump(),
            "Category 4101, sheet 1, contains lines\n"
            "  |idCateg.| idSheet| idxPlot| idxMeat|idxModel|flag|numPoint|\n"
            "  |    4101|       1|       0|       1|       4|0x00|       3|\n"
            "  |    4101|       1|       0|       2|       4|0x00|       3|\n");
}

TEST_F(DataProviderTest, HolderExtentOfListedIdsCoversThoseAlone) {
  constexpr uint16_t kUser = 4101;
  ASSERT_EQ(rig_.categories.addUserCategory(kUser, kKindLine, 1), CategorySet::kDone);
  provider_.addUserEntityHolder(kUser, kKindLine);
  EntityHolder& holder = *provider_.findProviderByCategory(kUser);
  TmPoint<int> points[3][2] = {{{0, 0}, {10, 10}}, {{100, 100}, {110, 110}}, {{-50, 30}, {-40, 40}}};
  MpvData entity;
  entity.category = kUser;
  entity.sheet = 1;
  entity.geometryKind = kKindLine;
  entity.pointCount = 2;
  for (uint16_t e : {3, 1, 2}) {
    entity.entity = e;
    // Entity e takes row e - 1 of the points, whatever the order of adding: entity 3 gets (-50,30)
    // to (-40,40).
    entity.points = points[e - 1];
    holder.addEntity(entity, false);
  }
  // Entities 3 and 1, unsorted and one twice; entity 2 only under another
  // category, sheet or plot.
  const std::vector<MpvIds> listed = {
      {kUser, 1, 0, 3}, {kUser + 1, 1, 0, 2}, {kUser, 1, 0, 1}, {kUser, 2, 0, 2}, {kUser, 1, 1, 2}, {kUser, 1, 0, 3}};
  // Joining entity 1 (0,0 to 10,10) with entity 3 (-50,30 to -40,40) gives -50,0 to 10,40. Had any
  // near miss for entity 2 matched, the upper corner would have grown to 110,110.
  EXPECT_EQ(holder.extent(&listed).box(), (geometry::Box{-50, 0, 10, 40}));
  EXPECT_EQ(holder.extent(nullptr).box(), (geometry::Box{-50, 0, 110, 110}));
}

TEST_F(DataProviderTest, EntityCountsAfterTheFirstLoad) {
  EXPECT_EQ(provider_.entityCount(1, 10, EntityProvider::kAllPlots), 0u);
  view(1000, CategoryClassMask(1));
  // Six data plots of seven entities make 42, more than the 28 which the four quarters of this
  // view hold, so the count is not limited to the plots delivered.
  EXPECT_EQ(provider_.entityCount(1, 10, EntityProvider::kAllPlots), 42u);
  EXPECT_EQ(provider_.entityCount(1, 10, 3), 7u);
  EXPECT_EQ(provider_.entityCount(2, 10, 3), 0u);
}

// A header of more than nine groups is read whole for counting.
TEST(EntityLoaderCountTest, HeaderOfElevenGroups) {
  testsupport::TempDir dir;
  std::string groups;
  for (int g = 0; g < 11; ++g) {
    if (g) groups += ",";
    groups += R"({"first": 2, "delta": 0, "extra": 0, "entities": [)";
    // Group g receives g + 1 entities, so the eleven groups hold 1 + 2 + ... + 11 = 66. Unequal
    // sizes make the total depend on which groups were read.
    for (int e = 0; e <= g; ++e) groups += std::string(e ? "," : "") + R"({"class": 1, "points": [[1, 2]]})";
    groups += "]}";
  }
  testsupport::writeFile(dir.file("t.json"), R"({"kind": 2, "plots": [{"box": [0, 0, 1, 1], "level": 0, "data":)"
                                             R"( {"origin": [0, 0], "shift": 0, "groups": [)" + groups + "]}}]}");
  testsupport::CommandResult made = testsupport::runCommand(
      "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/make_mef.py") + " " +
      testsupport::shellQuote(dir.file("t.json")) + " " + testsupport::shellQuote(dir.file("t.mef")));
  ASSERT_EQ(made.exitCode, 0);
  loader_test::FakeAtlas atlas;
  atlas.add(4096, 1, dir.file("t.mef"));
  CategorySet categories;
  categories.addUserCategory(4096, kKindIcon, 1);
  DataProvider provider(categories);
  provider.refresh(atlas, true);
  RecordingProcessor processor;
  LoadArea area(nullptr, nullptr);
  provider.loadInView(processor, 0, area, CategoryClassMask(0));
  EXPECT_EQ(processor.lines.size(), 66u);
  EXPECT_EQ(provider.entityCount(4096, 1, 0), 66u);
}

// A sheet cut at every 1,000th byte in turn, beside a sound one: each time
// the sound sheet loads in full and the cut one is logged once, however often
// the view loads.
TEST(DataProviderTruncationTest, ACutSheetLeavesTheOthersLoadingAndIsLoggedOnce) {
  testsupport::TempDir dir;
  std::string entities;
  for (int e = 0; e < 1500; ++e) {
    entities += std::string(e ? "," : "") + R"({"class": 1, "flags": 1, "points": [[)" + std::to_string(e * 20) +
                R"(, 5000], [)" + std::to_string(e * 20 + 15) + ", 5020]]}";
  }
  testsupport::writeFile(dir.file("big.json"),
                         R"({"kind": 3, "plots": [{"box": [0, 0, 4, 1], "level": 0, "data": {"origin": [0, 0],)"
                         R"( "shift": 0, "groups": [{"first": 4, "delta": 2, "extra": 1, "entities": [)" +
                             entities + "]}]}}]}");
  testsupport::CommandResult made = testsupport::runCommand(
      "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/make_mef.py") + " " +
      testsupport::shellQuote(dir.file("big.json")) + " " + testsupport::shellQuote(dir.file("big.mef")));
  ASSERT_EQ(made.exitCode, 0);
  const std::string whole = testsupport::readFile(dir.file("big.mef"));
  // With more than 10000 bytes the loop at the end tries at least eleven cuts, from 0 to 10000.
  ASSERT_GT(whole.size(), 10000u);

  MapRig rig(false);
  rig.atlas.add(1, 10, mef_fixtures::path("lines"));
  // Only the path is registered here; load() writes the file anew before each provider is
  // refreshed.
  rig.atlas.add(1, 20, dir.file("cut.mef"));
  const std::string log = dir.file("log.txt");
  // The lines of each sheet over two views, and the log's mentions of the
  // cut file.
  struct Loaded {
    std::vector<std::string> sound;
    size_t cutLines = 0;
    size_t logged = 0;
  };
  auto load = [&](size_t length) {
    testsupport::writeFile(dir.file("cut.mef"), whole.substr(0, length));
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this lambda
    // returns a Loaded.
    EXPECT_TRUE(Logger::instance().openFile(platform::utf8ToUtf16(log)));
    // A new provider for each length, so that no opened file or remembered failure carries over
    // from the previous cut.
    DataProvider provider(rig.categories);
    provider.refresh(rig.atlas, true);
    RecordingProcessor processor;
    LoadArea area(nullptr, nullptr);
    area.setRect(false, -kWhole, -kWhole, kWhole, kWhole);
    Loaded loaded;
    for (int pass = 0; pass < 2; ++pass) {
      // Clearing here leaves only the second view's lines for the comparison, while the log
      // gathers messages from both views. A count of one therefore shows that the second view did
      // not log the cut sheet again.
      processor.lines.clear();
      provider.loadInView(processor, 50000, area, CategoryClassMask(1));
    }
    Logger::instance().useStandardError();
    for (const std::string& line : processor.lines) {
      // The spaces around the number keep sheet 10 from matching a longer number such as 100.
      if (line.find(" sheet 10 ") != std::string::npos) loaded.sound.push_back(line);
      if (line.find(" sheet 20 ") != std::string::npos) ++loaded.cutLines;
    }
    std::string logged = testsupport::readFile(log);
    for (size_t at = logged.find("cut.mef"); at != std::string::npos; at = logged.find("cut.mef", at + 1)) {
      ++loaded.logged;
    }
    // Removing the log lets the next call count its own mentions only.
    std::remove(log.c_str());
    return loaded;
  };
  // The uncut file sets the reference: all 1500 entities load and nothing is logged, so later
  // differences come from the cut alone.
  Loaded full = load(whole.size());
  ASSERT_FALSE(full.sound.empty());
  EXPECT_EQ(full.cutLines, 1500u);
  EXPECT_EQ(full.logged, 0u);
  // Length 0 tries an empty file, and the strict bound keeps the complete file out of the loop.
  for (size_t length = 0; length < whole.size(); length += 1000) {
    SCOPED_TRACE(length);
    Loaded cut = load(length);
    // Compares the sound sheet's lines one by one and in order, not just their number.
    EXPECT_EQ(cut.sound, full.sound);
    EXPECT_EQ(cut.cutLines, 0u);
    EXPECT_EQ(cut.logged, 1u);
  }
}

}  // namespace
}  // namespace magma

/*
 * Runs nearest-entity searches and reads by id against small sheets whose geometry is known, and
 * checks the hits, their order and how many loads they took. The fixture writes its block files
 * with make_mef.py, lists them in the rig's atlas, refreshes the provider from it, and hands that
 * provider to a finder that counts its loads. User holders added by single tests join the same
 * provider, so sheet and user entities meet in one search. Distances are in metres while points
 * are in map units, which is why several tests mix searches and reads on one finder.
 */
#include "mapdata/FindProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "mapdata/DataProvider.h"
#include "mapdata/EntityHolder.h"
#include "mapdata/map_rig.h"
#include "render_core/category_class_mask.h"
#include "support/generated_folder.h"
#include "support/test_support.h"

namespace magma {
namespace {

using loader_test::MapRig;
using Distances = std::vector<FindProcessor::MpvDistance>;

// Counts the loads (one source per category here).
class CountingFinder : public FindProcessor {
 public:
  using FindProcessor::FindProcessor;
  // With a single category searched there is one source, so this rises by one for each square
  // tried. A search over several categories would count more.
  void begin() override { ++loads; }
  int loads = 0;
};

const TmPoint<int> kPoint{-460000, 185000000};
// Icons of category 10 around kPoint: 0 and 1 at the same place.
const std::vector<std::vector<int>> kIcons = {
    {5, -459000, 185000000}, {6, -459000, 185000000}, {5, -460000, 185003000},
    {7, -455000, 185010000}, {5, -470000, 184990000}};

// Entities are written in the order of kIcons, so an index there is also the entity number in plot
// 0. The tests rely on this when they compare ids.
std::string icons() {
  std::string out;
  for (const auto& i : kIcons) {
    out += std::string(out.empty() ? "" : ",") + "{\"class\": " + std::to_string(i[0]) + ", \"points\": [[" +
           std::to_string(i[1]) + ", " + std::to_string(i[2]) + "]]}";
  }
  return out;
}

// One plot of level 0 around kPoint.
std::string sheet(int kind, const std::string& group) {
  return "{\"kind\": " + std::to_string(kind) +
         ", \"plots\": [{\"box\": [-30, 9245, -18, 9255], \"level\": 0, \"data\": {\"origin\": [-15, 5645], "
         "\"shift\": 0, \"groups\": [" + group + "]}}]}";
}

class FindProcessorTest : public ::testing::Test {
 protected:
  FindProcessorTest() : rig_(false), provider_(rig_.categories), finder_(provider_) {
    add(10, sheet(2, "{\"first\": 7, \"delta\": 0, \"extra\": 0, \"entities\": [" + icons() + "]}"));
    // A square around kPoint.
    add(3, sheet(4, "{\"first\": 7, \"delta\": 7, \"extra\": 0, \"entities\": [{\"class\": 2, \"points\": "
                    "[[-465000, 184995000], [-455000, 184995000], [-455000, 185005000], [-465000, 185005000]]}]}"));
    add(1, sheet(3, "{\"first\": 7, \"delta\": 7, \"extra\": 1, \"entities\": [{\"class\": 1, \"points\": "
                    "[[-460000, 185020000], [-450000, 185020000]]}]}"));
    // The refresh has to follow the add calls, since they are what puts the files into the atlas
    // it reads.
    provider_.refresh(rig_.atlas, true);
    // One million units to each side of kPoint, about 31 km north and south and 19 km east and
    // west. The largest square used here, 10000 m, therefore stays inside and is not clipped.
    finder_.setArea({-1460000, 184000000, 540000, 186000000});
  }

  // Every test starts from the same sheets: make_mef.py writes each block
  // file once per program, and each test reads its own copy.
  void add(int16_t category, const std::string& truth) {
    std::string name = "cat" + std::to_string(category);
    // The first string holds the script name, the file name and the whole truth, so it differs
    // whenever the generated file would.
    bool copied = testsupport::copyGeneratedFolder(
        "make_mef.py\n" + name + "\n" + truth, rig_.dir.path(), [&](const std::string& written) {
          std::string path = written + "/" + name;
          testsupport::writeFile(path + ".json", truth);
          testsupport::CommandResult made = testsupport::runCommand(
              "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/make_mef.py") + " " +
              testsupport::shellQuote(path + ".json") + " " + testsupport::shellQuote(path + ".mef"));
          // EXPECT rather than ASSERT, because the lambda returns a value and a fatal assertion
          // needs a void function. The returned bool carries the failure to the ASSERT_TRUE below.
          EXPECT_EQ(made.exitCode, 0);
          return made.exitCode == 0;
        });
    ASSERT_TRUE(copied);
    rig_.atlas.add(category, 10, rig_.dir.file(name + ".mef"));
  }

  // The order of these members matters: the provider is built on the rig's categories and the
  // finder on the provider, and they are destroyed in reverse.
  MapRig rig_;
  DataProvider provider_;
  CountingFinder finder_;
};

TEST_F(FindProcessorTest, NearestIconsMatchReference) {
  Distances found;
  // Class -1 sets no class filter: the three hits are of classes 5, 6 and 5.
  ASSERT_TRUE(finder_.findNearestOfClass(10, FindProcessor::kAllSheets, -1, kPoint, 3, 10000, found));
  char head[96];
  // The reference also gets the latitude in degrees, 185000000 / 3600000 = 51.388889.
  std::snprintf(head, sizeof head, "query %d %d 3 %f\n", kPoint.x, kPoint.y, kPoint.y / 3600000.0);
  std::string input = head;
  for (size_t i = 0; i < kIcons.size(); ++i) {
    input += "icon " + std::to_string(i) + " " + std::to_string(kIcons[i][1]) + " " + std::to_string(kIcons[i][2]) +
             "\n";
  }
  std::istringstream expected(testsupport::runPython(testsupport::readFile(AMBREL_TEST_DATA_DIR "/nearest.py"), input));
  ASSERT_EQ(found.size(), 3u);
  for (const FindProcessor::MpvDistance& d : found) {
    int entity = -1;
    long distance = -1;
    expected >> entity >> distance;
    EXPECT_EQ(d.id.entity, entity);
    // One metre of slack, so that different rounding in the two calculations does not fail the
    // test.
    EXPECT_LE(std::labs(static_cast<long>(d.distance) - distance), 1) << entity;
    EXPECT_EQ(d.id.category, 10);
    EXPECT_EQ(d.id.flags, 0x08 | 0x10);
  }
  // Equal distances keep the order of arrival.
  EXPECT_EQ(found[0].distance, found[1].distance);
  EXPECT_LT(found[0].id.entity, found[1].id.entity);

  Distances ofClass;
  // Class 5 leaves entities 0, 2 and 4, at about 19, 93 and 364 m, so entity 2 moves up to second
  // place.
  ASSERT_TRUE(finder_.findNearestOfClass(10, FindProcessor::kAllSheets, 5, kPoint, 3, 10000, ofClass));
  ASSERT_EQ(ofClass.size(), 3u);
  EXPECT_EQ(ofClass[1].id.entity, 2);
  EXPECT_THROW(CategoryClassMask::fromClasses(10, {256}), std::out_of_range);
}

// With fewer hits than asked the square grows 100, 200, ... 6400, then the
// maximum 10000, and stops.
TEST_F(FindProcessorTest, SquareDoublesUpToTheMaximum) {
  Distances found;
  ASSERT_TRUE(finder_.findNearest(10, FindProcessor::kAllSheets, {}, kPoint, 10, 10000, found));
  // The squares are 100, 200, 400, 800, 1600, 3200, 6400 and 10000, which makes eight loads. Each
  // one covers the icons of the smaller squares again, yet each icon is listed once at the end.
  EXPECT_EQ(finder_.loads, 8);
  EXPECT_EQ(found.size(), kIcons.size());
}

TEST_F(FindProcessorTest, PointOutsideTheFinderArea) {
  // 20000 units are 20000 / 3600000 of a degree of latitude. A maximum of 300 m cannot reach back
  // to the area, while 1000 m can.
  TmPoint<int> north{kPoint.x, 186000000 + 20000};  // about 619 m north of the area
  // One placeholder hit goes in first, so that a refused search can be seen to leave the caller's
  // list as it was.
  Distances found = {FindProcessor::MpvDistance{}};
  EXPECT_FALSE(finder_.findNearest(10, FindProcessor::kAllSheets, {}, north, 3, 300, found));
  EXPECT_EQ(found.size(), 1u);
  EXPECT_EQ(finder_.loads, 0);
  EXPECT_TRUE(finder_.findNearest(10, FindProcessor::kAllSheets, {}, north, 3, 1000, found));
  EXPECT_GT(finder_.loads, 0);

  // A first square beyond the whole area: no load, no hits.
  finder_.loads = 0;
  finder_.setArea({kPoint.x - 1, kPoint.y - 1, kPoint.x + 1, kPoint.y + 1});
  // The point is inside the area, so the search succeeds with an empty list; false is the answer
  // for a point too far outside.
  EXPECT_TRUE(finder_.findNearest(10, FindProcessor::kAllSheets, {}, kPoint, 3, 0, found));
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(finder_.loads, 0);
}

TEST_F(FindProcessorTest, AnAreaContainingThePointComesFirstAndTextIsNeverAResult) {
  ASSERT_EQ(rig_.categories.addUserCategory(4096, kKindText, 1), CategorySet::kDone);
  provider_.addUserEntityHolder(4096, kKindText);
  MpvData text;
  text.category = 4096;
  text.sheet = 1;
  text.geometryKind = kKindText;
  TmPoint<int> at = kPoint;
  text.points = &at;
  text.pointCount = 1;
  text.text = u"here";
  // The text lies exactly on kPoint. At distance 0 it would be among the first hits if texts were
  // admitted.
  provider_.findProviderByCategory(4096)->addEntity(text, true);
  Distances found;
  // Category 0 searches across categories instead of naming one.
  ASSERT_TRUE(finder_.findNearest(0, FindProcessor::kAllSheets, {}, kPoint, 3, 10000, found));
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].id.category, 3);
  EXPECT_EQ(found[0].distance, 0u);
  for (const auto& d : found) EXPECT_NE(d.id.category, 4096);
}

// A sheet filter keeps the hits of that map id only; every sheet for
// kAllSheets.
TEST_F(FindProcessorTest, SheetFilterKeepsOneMapId) {
  ASSERT_EQ(rig_.categories.addUserCategory(4096, kKindIcon, 1), CategorySet::kDone);
  provider_.addUserEntityHolder(4096, kKindIcon);
  MpvData icon;
  icon.category = 4096;
  icon.sheet = 200;
  icon.geometryKind = kKindIcon;
  TmPoint<int> at = kPoint;
  icon.points = &at;
  icon.pointCount = 1;
  provider_.findProviderByCategory(4096)->addEntity(icon, true);

  Distances found;
  ASSERT_TRUE(finder_.findNearest(0, 200, {}, kPoint, 3, 10000, found));
  // Three were asked for and the search may go to 10000 m, but sheet 200 holds just this icon.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id.category, 4096);
  EXPECT_EQ(found[0].id.sheet, 200);

  ASSERT_TRUE(finder_.findNearest(0, 10, {}, kPoint, 3, 10000, found));
  ASSERT_EQ(found.size(), 3u);
  for (const auto& d : found) EXPECT_EQ(d.id.sheet, 10);

  ASSERT_TRUE(finder_.findNearest(0, FindProcessor::kAllSheets, {}, kPoint, 3, 10000, found));
  // The icon and the square around kPoint are both at distance 0. The test asks only that the icon
  // is among the hits, not which of the two comes first.
  EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const auto& d) { return d.id.sheet == 200; }));
}

TEST_F(FindProcessorTest, NearestToEntityAndReads) {
  // The ids are category, sheet, plot and entity. This icon, 3000 units north of kPoint, is still
  // inside the square of category 3.
  MpvIds icon{10, 10, 0, 2};
  MpvIdsEx area = finder_.nearestToEntity(icon, 3);
  EXPECT_EQ(area.category, 3);
  EXPECT_EQ(area.sheet, 10);
  EXPECT_EQ(area.entity, 0);
  // The line of category 1 runs 17000 units, about 525 m, north of this icon. The answer is the
  // empty id, category 0 with sheet 0xFFFF, which callers must check for.
  MpvIdsEx none = finder_.nearestToEntity(icon, 1);
  EXPECT_EQ(none.category, 0);
  EXPECT_EQ(none.sheet, 0xFFFF);

  MpvEntity read = finder_.readMpvEntity(icon);
  EXPECT_EQ(read.data().geometryKind, kKindIcon);
  EXPECT_EQ(read.data().points[0], (TmPoint<int>{-460000, 185003000}));
  finder_.loads = 0;
  // No source has category 55, so the read gives an entity of kind 0 without starting a load.
  EXPECT_EQ(finder_.readMpvEntity({55, 10, 0, 0}).data().geometryKind, 0);
  EXPECT_EQ(finder_.loads, 0);

  EXPECT_EQ(finder_.entityOrdinal({10, 10, 0, 3}), 3);
}

TEST_F(FindProcessorTest, CopyEntitiesToHolder) {
  ASSERT_EQ(rig_.categories.addUserCategory(4097, kKindIcon, 1), CategorySet::kDone);
  provider_.addUserEntityHolder(4097, kKindIcon);
  EntityHolder& holder = *provider_.findProviderByCategory(4097);
  // The ids are given as 4 then 1, and the holder ends up sorted as 1 then 4. The points arrive in
  // map units.
  EXPECT_TRUE(finder_.copyEntitiesToHolder({{10, 10, 0, 4}, {10, 10, 0, 1}}, holder));
  ASSERT_EQ(holder.count(), 2u);
  EXPECT_TRUE(holder.isSorted());
  EXPECT_EQ(holder.itemAt(0).entity, 1);
  EXPECT_EQ(holder.itemAt(1).points[0], (TmPoint<int>{-470000, 184990000}));

  // Category 5000 gets a holder but was not added to the category set, and the copy into it is
  // refused with nothing stored.
  provider_.addUserEntityHolder(5000, kKindIcon);
  EntityHolder& unknown = *provider_.findProviderByCategory(5000);
  EXPECT_FALSE(finder_.copyEntitiesToHolder({{10, 10, 0, 4}}, unknown));
  EXPECT_EQ(unknown.count(), 0u);
}

// Reads and searches in turn: a read after a search still answers map
// coordinates, and a search after reads and a copy still measures in
// metres, as each does alone.
TEST_F(FindProcessorTest, ReadsAndSearchesInTurnKeepTheirProjections) {
  Distances alone;
  ASSERT_TRUE(finder_.findNearest(10, FindProcessor::kAllSheets, {}, kPoint, 3, 10000, alone));
  const MpvIds icon{10, 10, 0, 2};
  EXPECT_EQ(finder_.readMpvEntity(icon).data().points[0], (TmPoint<int>{-460000, 185003000}));
  EXPECT_EQ(finder_.nearestToEntity(icon, 3).category, 3);
  ASSERT_EQ(rig_.categories.addUserCategory(4097, kKindIcon, 1), CategorySet::kDone);
  provider_.addUserEntityHolder(4097, kKindIcon);
  EntityHolder& holder = *provider_.findProviderByCategory(4097);
  EXPECT_TRUE(finder_.copyEntitiesToHolder({{10, 10, 0, 1}}, holder));
  ASSERT_EQ(holder.count(), 1u);
  EXPECT_EQ(holder.itemAt(0).points[0], (TmPoint<int>{-459000, 185000000}));
  Distances again;
  ASSERT_TRUE(finder_.findNearest(10, FindProcessor::kAllSheets, {}, kPoint, 3, 10000, again));
  ASSERT_EQ(again.size(), alone.size());
  for (size_t i = 0; i < alone.size(); ++i) {
    EXPECT_EQ(again[i].id.entity, alone[i].id.entity);
    EXPECT_EQ(again[i].distance, alone[i].distance);
  }
  EXPECT_EQ(finder_.readMpvEntity(icon).data().points[0], (TmPoint<int>{-460000, 185003000}));
}

TEST(MpvDistanceSetTest, KeepsTheNearestInArrivalOrder) {
  FindProcessor::MpvDistanceSet set;
  // Room for three, with a limit of 50. Entity 0 at 40 comes first, 1 at 10 goes ahead of it, and
  // 2 at 60 is over the limit. Entity 3, also at 40, ranks behind 0 as the later arrival, so 4 at
  // 5 pushes it out and leaves 4, 1, 0.
  set.reset(3, 50);
  MpvIdsEx id;
  for (uint16_t e : {0, 1, 2, 3, 4}) {
    id.entity = e;
    uint32_t d[] = {40, 10, 60, 40, 5};
    set.insertSorted(id, d[e]);
  }
  ASSERT_EQ(set.filled(), 3u);
  EXPECT_EQ(set.slots()[0].id.entity, 4);
  EXPECT_EQ(set.slots()[1].id.entity, 1);
  EXPECT_EQ(set.slots()[2].id.entity, 0);
}

}  // namespace
}  // namespace magma

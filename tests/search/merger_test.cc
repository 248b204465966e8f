// The segment merger: connected groups of street segments, against a
// python union-find, over a table of polylines and over the map's entity
// finder.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

#include "foundation/settings/doc.h"
#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "mapdata/FindProcessor.h"
#include "platform/text_codec.h"
#include "search/DetailsMerger.h"
#include "search/PolylineReader.h"
#include "search_db.h"
#include "table_polylines.h"

namespace {

using Polyline = std::vector<TmPoint<int>>;

// Polylines by entity number.
std::vector<search::MergeItem> itemsFor(size_t count) {
  // The entity number equals the index, which is how a table of polylines finds the line of each
  // item. The row id 100 + i shows whether merge() moved or changed an item, and the group -7
  // shows whether it left one unassigned.
  std::vector<search::MergeItem> items(count);
  for (size_t i = 0; i < count; ++i) {
    items[i].ids = magma::MpvIds{1, 21, 0, static_cast<uint16_t>(i)};
    items[i].rowId = static_cast<uint32_t>(100 + i);
    items[i].group = -7;
  }
  return items;
}

// For each item the smallest item index of its group.
std::vector<size_t> partitionOf(const std::vector<search::MergeItem>& items) {
  // Group numbers may come in any order, so tests compare this form instead: groups 5, 2, 5 give
  // 0, 1, 0.
  std::vector<size_t> smallest;
  for (size_t i = 0; i < items.size(); ++i) {
    // The search needs no bounds check, because it stops at j == i at the latest.
    size_t j = 0;
    while (items[j].group != items[i].group) ++j;
    smallest.push_back(j);
  }
  return smallest;
}

TEST(DetailsMerger, PartsCases) {
  // M lies on the straight line from P to Q, for the case where lines touch away from their ends.
  const TmPoint<int> P{0, 0}, Q{10, 0}, R{10, 10}, S{20, 10}, T{30, 30}, M{5, 0};
  struct Case {
    const char* name;
    std::vector<Polyline> lines;
    int32_t groups;
    std::vector<size_t> partition;
  };
  // Items join through shared first or last points, in either direction; an inner point does not
  // count. In "chain listed out of order" the first two items share nothing until the third, Q to
  // R, links them, so groups already formed must be united. An item without points is a group of
  // its own, and a single point serves as both ends.
  const Case cases[] = {
      {"chain and one apart", {{P, Q}, {Q, R}, {S, T}}, 2, {0, 0, 2}},
      {"chain listed out of order", {{R, S}, {P, Q}, {Q, R}}, 1, {0, 0, 0}},
      {"a loop alone", {{P, Q, R, P}, {S, T}}, 2, {0, 1}},
      {"a loop joined at its end", {{P, Q, R, P}, {T, P}}, 1, {0, 0}},
      {"touching in the middle only", {{P, M, Q}, {M, R}}, 2, {0, 1}},
      {"reversed direction", {{P, Q}, {R, Q}}, 1, {0, 0}},
      {"no items", {}, 0, {}},
      {"an item without points", {{P, Q}, {}, {Q, R}}, 2, {0, 1, 0}},
      {"one point", {{P}, {P, Q}}, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    search_db::TablePolylines table;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      // An item without points has no table entry here, while the random test stores an empty line
      // for it, so both forms are covered.
      if (!c.lines[i].empty()) table.lines[static_cast<uint16_t>(i)] = c.lines[i];
    }
    search::DetailsMerger merger;
    // The merger is handed a pointer, so the table is declared first and outlives it. The reader
    // is set before merge().
    merger.setEntityReader(&table);
    std::vector<search::MergeItem> items = itemsFor(c.lines.size());
    EXPECT_EQ(merger.merge(items), c.groups) << c.name;
    EXPECT_EQ(partitionOf(items), c.partition) << c.name;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].rowId, 100 + i) << c.name;
      // Group numbers must lie in 0 to groups - 1, which also rules out the -7 set by itemsFor().
      EXPECT_GE(items[i].group, 0) << c.name;
      EXPECT_LT(items[i].group, c.groups) << c.name;
    }
  }
}

TEST(DetailsMerger, RandomSetsMatchAUnionFind) {
  // The fixed seed gives the same sets on each run, so a failing set number can be looked up
  // again.
  std::mt19937 random(65);
  std::string input;
  std::vector<std::vector<Polyline>> sets;
  for (int s = 0; s < 1000; ++s) {
    size_t count = 1 + random() % 60;
    // Points are drawn from a pool of 3 to 42, small enough that many lines share ends.
    int pool = 3 + static_cast<int>(random() % 40);
    std::vector<Polyline> lines(count);
    std::ostringstream json;
    json << "[";
    for (size_t i = 0; i < count; ++i) {
      size_t points = random() % 6;  // 0: an item without points
      json << (i ? "," : "") << "[";
      for (size_t k = 0; k < points; ++k) {
        int n = static_cast<int>(random() % pool);
        // Lays the pool out on a grid seven wide, so different n give different points: n = 10
        // becomes (0, -1).
        TmPoint<int> p{n % 7 - 3, n / 7 - 2};
        lines[i].push_back(p);
        json << (k ? "," : "") << "[" << p.x << "," << p.y << "]";
      }
      json << "]";
    }
    // One set per line lets a single python run answer all 1000 sets, one line each and in the
    // same order.
    json << "]\n";
    input += json.str();
    sets.push_back(std::move(lines));
  }
  std::istringstream want(testsupport::runPython(
      testsupport::readFile(std::string(AMBREL_TEST_DATA_DIR) + "/merger.py"), input));
  for (size_t s = 0; s < sets.size(); ++s) {
    search_db::TablePolylines table;
    for (size_t i = 0; i < sets[s].size(); ++i) table.lines[static_cast<uint16_t>(i)] = sets[s][i];
    search::DetailsMerger merger;
    merger.setEntityReader(&table);
    std::vector<search::MergeItem> items = itemsFor(sets[s].size());
    int32_t groups = merger.merge(items);
    std::ostringstream got;
    // An answer line is the group count followed by the partition, such as "2 0 0 2" for two
    // groups over three items.
    got << groups;
    std::vector<size_t> partition = partitionOf(items);
    for (size_t i = 0; i < partition.size(); ++i) got << (i ? " " : " ") << partition[i];
    std::string line;
    std::getline(want, line);
    // Stops at the first difference, since the answers are matched to the sets purely by their
    // position.
    ASSERT_EQ(got.str(), line) << "set " << s;
  }
}

TEST(DetailsMerger, ReadsSegmentsThroughTheEntityFinder) {
  // North Hauptstrasse: four segments joined end to end (entities 0 to 3);
  // Bahnhofstrasse's segment (entity 4) lies apart.
  const search_db::Database& db = search_db::standard();
  AtlasTree atlas(platform::utf8ToUtf16(db.atlasPath()));
  atlas.setSelectionById(u"allmaps", 1);
  atlas.selectAll(AtlasSheet::kOn);
  std::unique_ptr<beacon::Doc> style = beacon::createDoc(1);
  style->open(platform::utf8ToUtf16(db.file("style.xml")));
  magma::CategorySet categories;
  categories.load(atlas, *style, true);
  // Each object from here to the merger works on the one before it, so the declaration order also
  // keeps each alive as long as its user.
  magma::DataProvider provider(categories);
  provider.refresh(atlas, true);
  magma::FindProcessor finder(provider);
  search::FinderPolylines polylines(finder);
  search::DetailsMerger merger;
  merger.setEntityReader(&polylines);
  std::vector<search::MergeItem> items(5);
  // Row ids and groups keep their defaults, since only the ids are needed to look up a segment.
  for (uint16_t e = 0; e < 5; ++e) items[e].ids = magma::MpvIds{1, 21, 0, e};
  EXPECT_EQ(merger.merge(items), 2);
  EXPECT_EQ(partitionOf(items), (std::vector<size_t>{0, 0, 0, 0, 4}));
  EXPECT_EQ(polylines.polyline(magma::MpvIds{1, 21, 0, 4}).size(), 2u);
  // An entity number that the map does not have gives an empty line, which merge() treats as an
  // item without points.
  EXPECT_TRUE(polylines.polyline(magma::MpvIds{1, 21, 0, 999}).empty());
}

}  // namespace

// Draw holders: drawing order, drawing by drawer status, hit tests.
#include "render/draw_holder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/paint_fixture.h"

namespace crust {
namespace {

using rendertest::P;
using rendertest::PaintRig;
using rendertest::Points;
namespace kind = ptolemaios::drawer_kind;

// Builds one record in category 9, the category the holders here are made with. The record keeps a
// pointer into the caller's point list and not a copy, so that list has to outlive the record and
// must not grow while the record is in use.
magma::MpvData record(std::int32_t geometry, std::uint8_t modelClass, std::uint16_t sheet, std::uint16_t entity,
                      Points& points) {
  magma::MpvData r;
  r.category = 9;
  r.sheet = sheet;
  r.entity = entity;
  r.modelClass = modelClass;
  r.geometryKind = geometry;
  r.points = points.data();
  r.pointCount = static_cast<std::int32_t>(points.size());
  return r;
}

std::vector<std::uint16_t> entities(const std::vector<magma::MpvIdsEx>& hits) {
  std::vector<std::uint16_t> out;
  for (const auto& h : hits) out.push_back(h.entity);
  return out;
}

// Each row's index becomes its entity number, so the lookup for sheet 9, entity 4 means row 4, {2,
// 9}. Rows go in out of order. The lookup has to leave the holder sorted: classes ascending and,
// within a class, sheets descending, which puts 0xFFFF first.
TEST(DrawHolderTest, SortsByClassThenSheetDescendingAndFindSortsFirst) {
  Points point{{1, 1}};
  struct Row {
    std::uint8_t modelClass;
    std::uint16_t sheet;
  };
  const std::vector<Row> rows{{2, 5}, {0, 7}, {1, 0xFFFF}, {0, 0xFFFF}, {2, 9}, {0, 3}, {1, 1}};
  DrawHolder holder(9, kind::kIcon);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    holder.addEntity(record(kind::kIcon, rows[i].modelClass, rows[i].sheet, static_cast<std::uint16_t>(i), point), false);
  }
  EXPECT_FALSE(holder.isSorted());
  magma::MpvIds key;
  key.category = 9;
  key.sheet = 9;
  key.entity = 4;
  magma::MpvData* found = holder.find(key);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->modelClass, 2);
  EXPECT_TRUE(holder.isSorted());
  std::vector<std::pair<int, int>> order;
  for (std::uint32_t i = 0; i < holder.count(); ++i) order.push_back({holder.itemAt(i).modelClass, holder.itemAt(i).sheet});
  const std::vector<std::pair<int, int>> expected{{0, 0xFFFF}, {0, 7}, {0, 3}, {1, 0xFFFF}, {1, 1}, {2, 9}, {2, 5}};
  EXPECT_EQ(order, expected);
  // No row has entity 77, although the category and sheet still match, so the lookup must compare
  // the entity as well.
  key.entity = 77;
  EXPECT_EQ(holder.find(key), nullptr);
  DrawHolder empty(9, kind::kLine);
  EXPECT_EQ(empty.find(key), nullptr);
}

TEST(DrawHolderTest, HitTests) {
  PaintRig rig(80, 60);
  // This farm gets no drawers. The table cases build their own, and it serves the last check,
  // where class 4 has nothing to be hit with.
  ptolemaios::DrawerFarm farm(9);
  struct Case {
    const char* name;
    std::int32_t geometry;
    std::vector<Points> shapes;  // one record each, entity 1, 2, ...
    std::int32_t width;          // line drawers
    P point;
    std::vector<std::uint16_t> hits;
  };
  // Rings are closed by repeating their first point. At (25, 25) the hole lies inside the outer
  // ring and cancels its hit. A third ring around the same point makes a hit again, reported under
  // its own entity, 3.
  const Points outer{{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10}};
  const Points hole{{20, 20}, {30, 20}, {30, 30}, {20, 30}, {20, 20}};
  // The road runs along y = 10, so a point's y minus 10 is its distance. Width 4 reaches 4 / 2 =
  // 2, and width 5 is rounded up to 3.
  const Points road{{0, 10}, {60, 10}};
  const std::vector<Case> cases{
      {"icon opaque at its centre", kind::kIcon, {{{40, 30}}}, 1, {40, 30}, {1}},
      {"icon corner is the key", kind::kIcon, {{{40, 30}}}, 1, {36, 26}, {}},
      {"icon outside", kind::kIcon, {{{40, 30}}}, 1, {50, 30}, {}},
      {"area ring", kind::kArea, {outer, hole}, 1, {15, 15}, {1}},
      {"area inside the hole", kind::kArea, {outer, hole}, 1, {25, 25}, {}},
      {"two rings then a third", kind::kArea, {outer, hole, outer}, 1, {25, 25}, {3}},
      {"width 4 reaches 2", kind::kLine, {road}, 4, {30, 12}, {1}},
      {"width 4 misses 3", kind::kLine, {road}, 4, {30, 13}, {}},
      {"width 5 reaches 3", kind::kLine, {road}, 5, {30, 13}, {1}},
      {"width 5 misses 4", kind::kLine, {road}, 5, {30, 14}, {}},
      {"text is never hit", kind::kText, {{{40, 30}}}, 1, {40, 30}, {}},
  };
  for (const Case& c : cases) {
    ptolemaios::DrawerFarm caseFarm(9);
    rendertest::addDrawer(rig.pool, caseFarm, c.geometry, 0, {.width = c.width});
    // The frame has to begin before the hit test, since it selects the drawer step for zoom 1000
    // and with it the width the line cases depend on.
    caseFarm.beginFrame(1000);
    DrawHolder holder(9, c.geometry);
    // The case is const while the records need mutable points. This copy lives until the end of
    // the iteration, past the hit test that reads through the records.
    std::vector<Points> shapes = c.shapes;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      magma::MpvData r = record(c.geometry, 0, 1, static_cast<std::uint16_t>(i + 1), shapes[i]);
      // A text is set whatever the kind, so the text case misses because of its kind and not for
      // want of something to show.
      r.text = u"Elm";
      holder.addEntity(r, false);
    }
    std::vector<magma::MpvIdsEx> hits;
    holder.hitTest(caseFarm, c.point, hits);
    EXPECT_EQ(entities(hits), c.hits) << c.name;
  }
  // A class without a drawer is skipped.
  Points point{{40, 30}};
  DrawHolder holder(9, kind::kIcon);
  holder.addEntity(record(kind::kIcon, 4, 1, 1, point), false);
  std::vector<magma::MpvIdsEx> hits;
  farm.beginFrame(1000);
  holder.hitTest(farm, {40, 30}, hits);
  EXPECT_TRUE(hits.empty());
}

// Three horizontal lines at y = 10, 30 and 50 belong to classes 0, 1 and 2, whose drawers are
// visible, loaded and blinking. The loaded line leaves its pixel white and is still found by the
// hit test as entity 2.
TEST(DrawHolderTest, DrawsVisibleAndBlinkingRunsAndHitsLoadedOnes) {
  PaintRig rig(80, 60);
  ptolemaios::DrawerFarm farm(9);
  ptolemaios::Drawer& shown = rendertest::addDrawer(rig.pool, farm, kind::kLine, 0, {.width = 3, .fill = 0x0000FF});
  ptolemaios::Drawer& loaded = rendertest::addDrawer(rig.pool, farm, kind::kLine, 1, {.width = 3, .fill = 0x00FF00});
  ptolemaios::Drawer& blinking = rendertest::addDrawer(rig.pool, farm, kind::kLine, 2, {.width = 3, .fill = 0xFF0000});
  shown.setStatus(ptolemaios::drawer_status::kVisible);
  loaded.setStatus(ptolemaios::drawer_status::kLoaded);
  blinking.setStatus(ptolemaios::drawer_status::kBlinking);
  farm.beginFrame(1000);
  std::vector<Points> lines{{{5, 10}, {70, 10}}, {{5, 30}, {70, 30}}, {{5, 50}, {70, 50}}};
  DrawHolder holder(9, kind::kLine);
  for (std::uint8_t c = 0; c < 3; ++c) holder.addEntity(record(kind::kLine, c, 1, c + 1, lines[c]), false);
  holder.sort();
  EXPECT_TRUE(holder.draw(farm, rig.paint));
  EXPECT_EQ(rig.at(30, 10), 0x0000FFu);
  EXPECT_EQ(rig.at(30, 30), rendertest::kWhite);
  // Blinking fill carries the fade flag.
  EXPECT_EQ(rig.at(30, 50), 0x40FF0000u);
  // Drawing must leave no farm set on the painter when it returns.
  EXPECT_EQ(rig.paint.farm(), nullptr);
  std::vector<magma::MpvIdsEx> hits;
  holder.hitTest(farm, {30, 30}, hits);
  EXPECT_EQ(entities(hits), std::vector<std::uint16_t>{2});
  // An empty holder draws nothing and starts no category.
  DrawHolder empty(9, kind::kLine);
  EXPECT_TRUE(empty.draw(farm, rig.paint));
}

// In a category of areas the higher class covers the lower wherever they
// overlap, whether the holder runs its classes up (sorted) or not.
TEST(DrawHolderTest, HigherAreaClassesCoverLowerOnesInAnyOrder) {
  // The squares overlap from 25 to 40. Thus (30, 30) tests the covering, while (12, 12) lies in
  // the lower square alone and (50, 50) in the upper one alone.
  Points lower{{10, 10}, {40, 10}, {40, 40}, {10, 40}, {10, 10}};
  Points upper{{25, 25}, {55, 25}, {55, 55}, {25, 55}, {25, 25}};
  for (bool sorted : {true, false}) {
    SCOPED_TRACE(sorted ? "sorted" : "as added");
    PaintRig rig(64, 64);
    ptolemaios::DrawerFarm farm(9);
    rendertest::addDrawer(rig.pool, farm, kind::kArea, 0, {.fill = 0x2040C0});
    rendertest::addDrawer(rig.pool, farm, kind::kArea, 2, {.fill = 0xE0A020});
    farm.beginFrame(1000);
    DrawHolder holder(9, kind::kArea);
    // Class 2 is added before class 0, so without the sort the holder meets the upper area first
    // and the lower one must still not paint over it.
    holder.addEntity(record(kind::kArea, 2, 1, 1, upper), false);
    holder.addEntity(record(kind::kArea, 0, 1, 2, lower), false);
    if (sorted) holder.sort();
    holder.draw(farm, rig.paint);
    EXPECT_EQ(rig.at(30, 30), 0xE0A020u);
    EXPECT_EQ(rig.at(12, 12), 0x2040C0u);
    EXPECT_EQ(rig.at(50, 50), 0xE0A020u);
  }
}

}  // namespace
}  // namespace crust

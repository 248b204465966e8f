// The frame core: drawing levels, painting order, holders, label candidates
// in the flat and tilted views, hit-test order.
#include "render/view_core.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "mapdata/EntityHolder.h"
#include "render/accessor.h"
#include "render/accessor_horizon.h"
#include "render/draw_holder.h"
#include "render/dynamite.h"
#include "render/label_text_table.h"
#include "render/paint_fixture.h"
#include "render/recording_label_layer.h"
#include "render/renderer_setup.h"
#include "render/style_resolver.h"

namespace crust {
namespace {

using rendertest::P;
using rendertest::Points;
namespace kind = ptolemaios::drawer_kind;

// Writes its name into a shared log when drawn.
class LoggingAccessor : public ptolemaios::Accessor {
 public:
  LoggingAccessor(std::vector<std::string>& log, std::string_view name, std::int32_t layer)
      : Accessor(name, layer), log_(log) {}
  void draw(ptolemaios::Eclipse&, ptolemaios::Renderer&, magma::ViewBase&) override { log_.push_back(name()); }

 private:
  std::vector<std::string>& log_;
};

// A label layer that also writes its draws into the accessors' log.
class LoggingLabelLayer : public rendertest::RecordingLabelLayer {
 public:
  explicit LoggingLabelLayer(std::vector<std::string>& log) : log_(log) {}
  void draw() override { log_.push_back("labels"); }

 private:
  std::vector<std::string>& log_;
};

// A view over user categories with in-memory entities on "[Null()]": the
// categories, their entity holders in the data provider, farms built in
// code, a memory canvas and the core with holders for every category.
struct CoreRig {
  CoreRig(std::int32_t width, std::int32_t height) : provider(categories), core(provider, canvas, setup) {
    core.setProjection("[Null()]", {-100000, -100000, 100000, 100000});
    core.setViewportSize(width, height);
    core.setViewState(P{0, 0}, 1000, 0.0);
  }

  // A user category of `kind` with a main drawer per class in `styles`
  // (a farm without drawers draws at no zoom); `withFarm` false leaves it
  // without a farm.
  void addCategory(std::uint16_t id, std::int32_t geometry, const std::vector<rendertest::LineStyle>& styles,
                   bool withFarm = true) {
    categories.addUserCategory(id, geometry, static_cast<std::int32_t>(styles.size()));
    provider.addUserEntityHolder(id, geometry);
    if (withFarm) {
      setup.addCategory(id, geometry, 0);
      for (std::size_t c = 0; c < styles.size(); ++c) {
        rendertest::addDrawer(setup.pool(), *setup.farmOf(id), geometry, static_cast<std::int32_t>(c), styles[c]);
      }
    }
    core.rebuildHolders(false);
  }

  // Adds an entity given in screen pixels (turned into map points through
  // the current view) to the category's in-memory holder; answers its
  // entity number.
  std::uint16_t add(std::uint16_t category, std::uint8_t modelClass, const Points& screen) {
    magma::EntityHolder* holder = provider.findProviderByCategory(category);
    Points map = screen;
    for (P& p : map) core.projectionQuery(p, magma::ViewBase::kScreenToMap);
    magma::MpvData r;
    r.category = category;
    r.sheet = magma::EntityHolder::kUserSheet;
    r.entity = static_cast<std::uint16_t>(holder->count() + 1);
    r.modelClass = modelClass;
    r.geometryKind = categories.dataMeaningOf(category);
    r.points = map.data();
    r.pointCount = static_cast<std::int32_t>(map.size());
    holder->addEntity(r, false);
    return r.entity;
  }

  std::vector<std::uint32_t> frame() const {
    return {canvas.pixels, canvas.pixels + static_cast<std::size_t>(canvas.width) * canvas.height};
  }
  std::uint32_t at(int x, int y) const { return canvas.pixels[static_cast<std::size_t>(y) * canvas.width + x]; }
  void drawAt(std::int32_t level) {
    core.setRedrawLevel(level);
    core.draw();
  }

  magma::CategorySet categories;
  magma::DataProvider provider;
  ptolemaios::RendererSetup setup;
  ptolemaios::MemoryCanvas canvas;
  ViewCore core;
};

rendertest::LineStyle colour(std::uint32_t fill, std::int32_t width = 3) {
  rendertest::LineStyle s;
  s.width = width;
  s.fill = fill;
  s.frame = fill;
  return s;
}

TEST(ViewCoreTest, LevelsRepaintFromHoldersReloadOrDrawOnlyOverlays) {
  CoreRig rig(64, 48);
  rig.addCategory(5000, kind::kLine, {colour(0xFF0000)});
  rig.add(5000, 0, {{4, 10}, {60, 10}});
  rig.drawAt(3);
  EXPECT_EQ(rig.core.redrawLevel(), 0);
  EXPECT_EQ(rig.at(30, 10), 0xFF0000u);
  EXPECT_EQ(rig.canvas.endCount(), 1);
  const std::vector<std::uint32_t> first = rig.frame();

  // A new entity in the provider shows only after a reload.
  rig.add(5000, 0, {{4, 30}, {60, 30}});
  rig.drawAt(2);
  EXPECT_EQ(rig.frame(), first);
  EXPECT_EQ(rig.canvas.endCount(), 2);
  rig.drawAt(3);
  EXPECT_EQ(rig.at(30, 30), 0xFF0000u);
  EXPECT_EQ(rig.canvas.endCount(), 3);

  // Level 4 draws nothing and is reset.
  rig.drawAt(4);
  EXPECT_EQ(rig.canvas.beginCount(), 3);
  EXPECT_EQ(rig.core.redrawLevel(), 0);

  // Level 1: accessors only, over the kept frame (no background fill).
  std::vector<std::string> log;
  LoggingAccessor overlay(log, "overlay", 1);
  rig.core.addAccessor(&overlay);
  rig.canvas.pixels[0] = 0x123456;
  rig.drawAt(1);
  EXPECT_EQ(log, (std::vector<std::string>{"overlay"}));
  EXPECT_EQ(rig.canvas.pixels[0], 0x123456u);
  EXPECT_EQ(rig.at(30, 30), 0xFF0000u);
  EXPECT_EQ(rig.canvas.endCount(), 4);
  rig.drawAt(2);
  EXPECT_EQ(rig.canvas.pixels[0], rig.setup.backgroundColour().value());
}

TEST(ViewCoreTest, PaintsAccessorsAndLabelsInLayerOrder) {
  CoreRig rig(32, 32);
  std::vector<std::string> log;
  LoggingAccessor above(log, "layer2", 2), before(log, "layer0", 0), between(log, "layer1", 1);
  for (ptolemaios::Accessor* a : {static_cast<ptolemaios::Accessor*>(&above), static_cast<ptolemaios::Accessor*>(&before),
                                  static_cast<ptolemaios::Accessor*>(&between)}) {
    rig.core.addAccessor(a);
  }
  rig.core.installLabelLayer(std::make_unique<LoggingLabelLayer>(log));
  ASSERT_EQ(rig.core.accessors().front(), &rig.core.horizon());
  rig.drawAt(2);
  EXPECT_EQ(log, (std::vector<std::string>{"layer0", "layer1", "labels", "layer2"}));
  log.clear();
  rig.drawAt(1);
  EXPECT_EQ(log, (std::vector<std::string>{"layer0", "layer1", "layer2"}));
  log.clear();
  rig.core.removeAccessor(&before);
  rig.drawAt(1);
  EXPECT_EQ(log, (std::vector<std::string>{"layer1", "layer2"}));
}

TEST(ViewCoreTest, PreparationKeepsHoldersOfCategoriesItCannotDraw) {
  CoreRig rig(64, 48);
  rig.addCategory(5000, kind::kLine, {colour(0xFF0000)}, false);  // no farm
  rig.addCategory(5001, kind::kLine, {});                         // a farm active at no zoom
  Points kept{{1, 1}, {5, 5}};
  for (std::uint16_t id : {5000, 5001}) {
    rig.add(id, 0, {{4, 10}, {60, 10}});
    magma::MpvData r;
    r.category = id;
    r.entity = 77;
    r.geometryKind = kind::kLine;
    r.points = kept.data();
    r.pointCount = 2;
    rig.core.holderOf(id)->addEntity(r, false);
  }
  rig.drawAt(3);
  for (std::uint16_t id : {5000, 5001}) {
    ASSERT_EQ(rig.core.holderOf(id)->count(), 1u) << id;
    EXPECT_EQ(rig.core.holderOf(id)->itemAt(0).entity, 77) << id;
  }
}

TEST(ViewCoreTest, ManagesHoldersAndLoadsOnlyUserCategories) {
  CoreRig rig(64, 48);
  rig.addCategory(5000, kind::kArea, {colour(0x00FF00)});
  DrawHolder* holder = rig.core.holderOf(5000);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->kind(), kind::kArea);
  EXPECT_EQ(rig.core.addCategory(5000, kind::kLine), ViewCore::kUnchanged);
  EXPECT_EQ(rig.core.holderOf(5000), holder);
  EXPECT_EQ(rig.core.addCategory(7, kind::kLine), ViewCore::kDone);
  EXPECT_EQ(rig.core.dropCategory(7), ViewCore::kDone);
  EXPECT_EQ(rig.core.dropCategory(7), ViewCore::kUnchanged);
  EXPECT_EQ(rig.core.holderOf(7), nullptr);

  rig.add(5000, 0, {{2, 2}, {40, 2}, {40, 40}, {2, 40}, {2, 2}});
  rig.core.setRedrawLevel(0);
  rig.core.loadCategory(5000);
  EXPECT_EQ(holder->count(), 1u);
  EXPECT_EQ(rig.core.redrawLevel(), 0);
  // A map category (and an id the set does not hold) is left alone.
  rig.core.addCategory(8, kind::kLine);
  Points p{{1, 1}, {3, 3}};
  magma::MpvData r;
  r.category = 8;
  r.geometryKind = kind::kLine;
  r.points = p.data();
  r.pointCount = 2;
  rig.core.holderOf(8)->addEntity(r, false);
  rig.core.loadCategory(8);
  EXPECT_EQ(rig.core.holderOf(8)->count(), 1u);

  // rebuildHolders takes the style's colours and may skip user categories.
  EXPECT_EQ(rig.core.rebuildHolders(true), 3);
  EXPECT_EQ(rig.core.holderOf(5000), nullptr);
  EXPECT_EQ(rig.core.holderOf(8), nullptr);
  EXPECT_EQ(rig.core.redrawLevel(), 3);
  rig.core.rebuildHolders(false);
  EXPECT_NE(rig.core.holderOf(5000), nullptr);
}

// The label layer's calls other than the frame's start, for a line category
// whose entities 1 and 3 are class 0, 2 and 4 class 1, entity 4 being held
// by the clipper's margin above the frame but outside the label rectangle.
TEST(ViewCoreTest, LabelCandidatesComeRunByRunFromTheLastRecord) {
  struct Case {
    bool accept;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases{
      {true,
       {"beginClass 5000 1 1000", "pushCandidate 5000 2", "endClass", "beginClass 5000 0 1000",
        "pushCandidate 5000 3", "pushCandidate 5000 1", "endClass", "endFrame"}},
      {false, {"beginClass 5000 1 1000", "beginClass 5000 0 1000", "endFrame"}},
  };
  for (const Case& c : cases) {
    CoreRig rig(64, 48);
    rig.addCategory(5000, kind::kLine, {colour(0xFF0000, 9), colour(0x0000FF, 9)});
    rig.add(5000, 0, {{4, 10}, {60, 10}});
    rig.add(5000, 1, {{4, 20}, {60, 20}});
    rig.add(5000, 0, {{4, 30}, {60, 30}});
    rig.add(5000, 1, {{-8, 4}, {4, -8}});
    auto layer = std::make_unique<rendertest::RecordingLabelLayer>();
    layer->acceptClasses = c.accept;
    rendertest::RecordingLabelLayer& calls = *layer;
    rig.core.installLabelLayer(std::move(layer));
    calls.calls.clear();
    rig.drawAt(3);
    ASSERT_GE(calls.calls.size(), 2u);
    EXPECT_EQ(calls.calls.front(), "beginFrame 0 0 64 48");
    EXPECT_EQ(calls.calls.back(), "draw");
    EXPECT_EQ(std::vector<std::string>(calls.calls.begin() + 1, calls.calls.end() - 1), c.calls) << c.accept;
    EXPECT_EQ(rig.core.holderOf(5000)->count(), 4u);
  }
}

// Categories hand their classes to the label layer by ascending (label
// rank, id), the rank being the id unless the farm sets one; each category
// from its highest class down.
TEST(ViewCoreTest, LabelClassesComeByRankThenIdHighestClassFirst) {
  struct Case {
    const char16_t* rank21;  // null: none
    std::vector<std::string> classes;
  };
  const std::vector<Case> cases{
      {nullptr, {"1 1", "1 0", "10 1", "10 0", "21 1", "21 0"}},
      {u"0", {"21 1", "21 0", "1 1", "1 0", "10 1", "10 0"}},
  };
  for (const Case& c : cases) {
    CoreRig rig(64, 48);
    for (std::uint16_t id : {21, 10, 1}) {
      rig.addCategory(id, kind::kLine, {colour(0xFF0000), colour(0x0000FF)});
      rig.add(id, 0, {{4, 10}, {60, 10}});
      rig.add(id, 1, {{4, 20}, {60, 20}});
    }
    if (c.rank21 != nullptr) {
      ASSERT_TRUE(rig.setup.setCategoryProperty(21, ptolemaios::DrawerFarm::kFarmClass, u"label_rank", c.rank21));
    }
    auto layer = std::make_unique<rendertest::RecordingLabelLayer>();
    rendertest::RecordingLabelLayer& calls = *layer;
    rig.core.installLabelLayer(std::move(layer));
    calls.calls.clear();
    rig.drawAt(3);
    std::vector<std::string> classes;
    for (const std::string& call : calls.calls) {
      if (call.rfind("beginClass ", 0) == 0) classes.push_back(call.substr(11, call.rfind(' ') - 11));
    }
    EXPECT_EQ(classes, c.classes) << (c.rank21 != nullptr);
  }
}

TEST(ViewCoreTest, TiltedCandidatesKeepToTheCentralBandAndModesFollow) {
  CoreRig rig(480, 272);
  rig.addCategory(5000, kind::kLine, {colour(0xFF0000, 2)});
  rig.addCategory(5001, kind::kIcon, {rendertest::LineStyle{}});
  rig.addCategory(5002, kind::kText, {rendertest::LineStyle{}});
  auto owned = std::make_unique<rendertest::RecordingLabelLayer>();
  rendertest::RecordingLabelLayer& layer = *owned;
  rig.core.installLabelLayer(std::move(owned));
  EXPECT_EQ(layer.calls.back(), "setMode 1");

  // Flat: short lines, icons and texts in a grid over the frame and beyond it.
  for (int y = -20; y <= 300; y += 24) {
    for (int x = -30; x <= 510; x += 36) {
      rig.add(5000, 0, {{x, y}, {x + 10, y + 6}});
      rig.add(5001, 0, {{x, y}});
      rig.add(5002, 0, {{x + 3, y + 2}});
    }
  }
  rig.core.setRedrawLevel(0);
  rig.core.setTilted(true);
  EXPECT_TRUE(rig.core.tilted());
  EXPECT_EQ(rig.core.redrawLevel(), 3);
  EXPECT_EQ(layer.calls.back(), "setMode 2");
  EXPECT_EQ(rig.core.paint().perspectiveDepth(), 220);

  layer.calls.clear();
  rig.core.draw();
  EXPECT_EQ(layer.calls.front(), "beginFrame 40 68 440 272");
  std::uint32_t pushed = 0;
  for (const std::string& call : layer.calls) {
    unsigned category = 0, entity = 0;
    if (std::sscanf(call.c_str(), "pushCandidate %u %u", &category, &entity) != 2) continue;
    ++pushed;
    magma::MpvIds ids;
    ids.category = static_cast<std::uint16_t>(category);
    ids.sheet = magma::EntityHolder::kUserSheet;
    ids.entity = static_cast<std::uint16_t>(entity);
    const magma::MpvData* r = rig.core.holderOf(ids.category)->find(ids);
    ASSERT_NE(r, nullptr) << call;
    bool inBand = false;
    for (std::int32_t i = 0; i < r->pointCount; ++i) {
      const P& p = r->points[i];
      inBand = inBand || (p.x >= 40 && p.x <= 440 && p.y >= 68 && p.y <= 272);
    }
    EXPECT_TRUE(inBand) << call;
  }
  std::uint32_t loaded = 0;
  for (std::uint16_t id : {5000, 5001, 5002}) loaded += rig.core.holderOf(id)->count();
  EXPECT_GT(pushed, 0u);
  EXPECT_LT(pushed, loaded);

  rig.core.setTilted(false);
  EXPECT_EQ(layer.calls.back(), "setMode 1");
  EXPECT_EQ(rig.core.paint().perspectiveDepth(), 0);
}

TEST(ViewCoreTest, LabelLayerChangesRaiseTheLevelUnlessNothingChanges) {
  CoreRig rig(32, 32);
  rig.core.setRedrawLevel(0);
  rig.core.setLabelLayer(nullptr);  // nothing to delete
  EXPECT_EQ(rig.core.redrawLevel(), 0);
  rig.core.installLabelLayer(std::make_unique<rendertest::RecordingLabelLayer>());
  EXPECT_EQ(rig.core.redrawLevel(), 3);
  rig.core.setRedrawLevel(0);
  LabelLayer* layer = rig.core.labelLayer();
  StyleResolver resolver;
  rig.core.setLabelLayer(&resolver);  // a resolver and a layer: no change
  EXPECT_EQ(rig.core.labelLayer(), layer);
  EXPECT_EQ(rig.core.redrawLevel(), 0);
  rig.core.rebuildHolders(false);
  EXPECT_EQ(static_cast<rendertest::RecordingLabelLayer*>(layer)->calls.back(), "reset");
  rig.core.setRedrawLevel(0);
  rig.core.setLabelLayer(nullptr);
  EXPECT_EQ(rig.core.labelLayer(), nullptr);
  EXPECT_EQ(rig.core.redrawLevel(), 3);
}

TEST(ViewCoreTest, TextsMakeTheLabelPlacerLayerInTheViewsMode) {
  CoreRig rig(32, 32);
  rig.core.setTilted(true);
  rig.core.setRedrawLevel(0);
  LabelTextTable texts;
  rig.core.setLabelLayer(&texts);
  auto* layer = dynamic_cast<Dynamite*>(rig.core.labelLayer());
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->mode(), LabelLayer::kTilted);
  EXPECT_EQ(rig.core.redrawLevel(), 3);
  rig.core.setTilted(false);
  EXPECT_EQ(layer->mode(), LabelLayer::kFlat);
}

// Four categories drawn in the setup's order: line 5000, area 5001, line
// 5002, icon 5003 all under one point.
TEST(ViewCoreTest, HitTestsListTopmostCategoriesFirstIconsBeforeLinesBeforeAreas) {
  CoreRig rig(64, 48);
  rig.addCategory(5000, kind::kLine, {colour(0xFF0000, 5)});
  rig.addCategory(5001, kind::kArea, {colour(0x00FF00)});
  rig.addCategory(5002, kind::kLine, {colour(0x0000FF, 5)});
  rig.addCategory(5003, kind::kIcon, {rendertest::LineStyle{}});
  rig.add(5000, 0, {{4, 20}, {60, 20}});
  rig.add(5001, 0, {{2, 2}, {50, 2}, {50, 40}, {2, 40}, {2, 2}});
  rig.add(5002, 0, {{20, 4}, {20, 44}});
  rig.add(5003, 0, {{20, 20}});
  rig.drawAt(3);
  struct Case {
    std::int32_t kind;
    std::vector<std::uint16_t> categories;
  };
  for (const Case& c : std::vector<Case>{{0, {5003, 5002, 5000, 5001}}, {3, {5002, 5000}}, {4, {5001}}}) {
    std::vector<magma::MpvIdsEx> hits;
    rig.core.collectVisible(P{20, 20}, hits, c.kind);
    std::vector<std::uint16_t> categories;
    for (const magma::MpvIdsEx& h : hits) categories.push_back(h.category);
    EXPECT_EQ(categories, c.categories) << c.kind;
  }
}

}  // namespace
}  // namespace crust

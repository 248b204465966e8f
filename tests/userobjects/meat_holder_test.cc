#include "userobjects/meat_holder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/doc.h"
#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "mapdata/EntityHolder.h"
#include "render/canvas.h"
#include "render/renderer_setup.h"
#include "render/view_core.h"
#include "userobjects/attribute.h"
#include "support/mapdata/atlas_fixture.h"
#include "userobjects/map_effectors.h"

namespace kanagom {
namespace {

using P = TmPoint<int>;

// A frame core that counts, per category, the entities its user holders
// were (re)loaded with: between frames drawn at level 2 only a reload
// loads entities.
class CountingView : public crust::ViewCore {
 public:
  using ViewCore::ViewCore;
  bool processEntity() override {
    ++loaded[currentEntity().category];
    return ViewCore::processEntity();
  }
  std::map<std::uint16_t, int> loaded;
};

// The map view's stack over an empty map: category set, provider, renderer
// setup, a 320 x 240 memory canvas and the frame core at scale 8000, drawn
// once, and the meat holder with both map effectors over it.
struct MeatRig {
  MeatRig() : provider(categories), view(provider, canvas, setup) {
    view.setProjection("[Null()]", {-100000, -100000, 100000, 100000});
    view.setViewportSize(320, 240);
    view.setViewState(P{0, 0}, 8000, 0.0);
    view.draw();
    holder = std::make_unique<PdaMeatHolder>(provider, categories, view, setup);
    meat = std::make_unique<MhEffectorMeat>(*holder);
    find = std::make_unique<MhEffectorFind>(*holder);
  }

  // Loads map categories (style-document category elements) into the set,
  // keeping the user categories.
  void loadMapCategories(const std::string& categoryElements) {
    atlas_fixture::Folder folder;
    folder.writeAtlas(atlas_fixture::sheet("europe_ta"), "");
    std::unique_ptr<AtlasTree> atlas = folder.open();
    const std::string path = folder.dir().file("style.xml");
    atlas_fixture::writeXml(path, "<style><grinder><ordered_categories>" + categoryElements +
                                      "</ordered_categories></grinder></style>");
    std::unique_ptr<beacon::Doc> doc = beacon::createDoc(1);
    doc->open(atlas_fixture::wide(path));
    categories.load(*atlas, *doc, false);
  }

  int frames() const { return canvas.endCount(); }
  std::int32_t zoom() const {
    std::int32_t scale = 0;
    view.getViewState(nullptr, &scale, nullptr);
    return scale;
  }
  P centre() const {
    P c;
    view.getViewState(&c, nullptr, nullptr);
    return c;
  }

  // Runs a meat operation by name; `out` gets results[0].
  bool meatOp(const std::string& name, const std::vector<attribute>& args, attribute* out = nullptr) {
    return runOp(*meat, name, args, out);
  }
  bool findOp(const std::string& name, const std::vector<attribute>& args, attribute* out = nullptr) {
    return runOp(*find, name, args, out);
  }
  static bool runOp(effector& e, const std::string& name, const std::vector<attribute>& args, attribute* out) {
    argList list;
    for (const attribute& a : args) list.push_back(&a);
    attribute scratch;
    cursorSlot cursor;
    return e.run(e.opIndex(name), cursor, list, {out != nullptr ? out : &scratch});
  }
  bool addPict(std::uint32_t category, std::uint32_t entity, P point) {
    return meatOp("add_entity_pict",
                  {attribute::fromUint(category), attribute::fromUint(entity), attribute::fromCoord(point)});
  }

  magma::CategorySet categories;
  magma::DataProvider provider;
  ptolemaios::RendererSetup setup;
  ptolemaios::MemoryCanvas canvas;
  CountingView view;
  std::unique_ptr<PdaMeatHolder> holder;
  std::unique_ptr<MhEffectorMeat> meat;
  std::unique_ptr<MhEffectorFind> find;
};

TEST(MeatHolderTest, BlocksNestAndTheLastReleaseDrawsOneFrame) {
  MeatRig rig;
  const int before = rig.frames();
  rig.holder->blockRedraw(true);
  ASSERT_TRUE(rig.addPict(4096, 1, {10, 10}));
  rig.holder->blockRedraw(true);
  rig.holder->blockRedraw(false);
  EXPECT_EQ(rig.frames(), before);
  rig.holder->blockRedraw(false);
  EXPECT_EQ(rig.frames(), before + 1);
  EXPECT_EQ(rig.holder->blockCount, 0u);

  // With the counter at 0 a release draws at once.
  rig.holder->redrawNeeded = true;
  rig.holder->blockRedraw(false);
  EXPECT_EQ(rig.frames(), before + 2);
  EXPECT_EQ(rig.holder->blockCount, 0u);
}

TEST(MeatHolderTest, ABatchReloadsEachChangedCategoryOnce) {
  MeatRig rig;
  rig.holder->blockRedraw(true);
  ASSERT_TRUE(rig.addPict(4096, 1, {10, 10}));
  ASSERT_TRUE(rig.addPict(4096, 1, {20, 20}));
  ASSERT_TRUE(rig.addPict(4097, 1, {30, 30}));
  EXPECT_TRUE(rig.view.loaded.empty());
  const int before = rig.frames();
  rig.holder->blockRedraw(false);
  EXPECT_EQ(rig.frames(), before + 1);
  EXPECT_EQ(rig.view.loaded, (std::map<std::uint16_t, int>{{4096, 1}, {4097, 1}}));
}

TEST(MeatHolderTest, ARedrawWithNothingPendingDrawsNoFrameAndForgetsTheChanges) {
  MeatRig rig;
  rig.holder->markCategoryChanged(4200);
  rig.holder->markCategoryChanged(0);
  // A focus box without a focus flag does not move the view.
  rig.holder->addFocus(geometry::Rect(0, 0, 1000, 1000), false, false, false);
  const int before = rig.frames();
  rig.holder->redrawIfDirty();
  EXPECT_EQ(rig.frames(), before);
  EXPECT_TRUE(rig.holder->changedCategories.empty());
  EXPECT_TRUE(rig.holder->focusBox.empty);
  EXPECT_EQ(rig.zoom(), 8000);
}

TEST(MeatHolderTest, ChangedCategoriesStaySortedWithoutDuplicates) {
  MeatRig rig;
  for (std::uint16_t id : {4300, 4100, 4300, 0, 4200, 4100}) rig.holder->markCategoryChanged(id);
  EXPECT_EQ(rig.holder->changedCategories, (std::vector<std::uint16_t>{4100, 4200, 4300}));
}

TEST(MeatHolderTest, CategoriesAreRegisteredInAllFourPlacesAndRemovedFromThem) {
  MeatRig rig;
  magma::EntityHolder* holder = nullptr;
  ptolemaios::DrawerFarm* farm = nullptr;
  ASSERT_TRUE(rig.holder->addCategory(4096, 2, 1, &holder, &farm));
  EXPECT_EQ(holder, rig.provider.findProviderByCategory(4096));
  EXPECT_EQ(farm, rig.setup.farmOf(4096));
  EXPECT_NE(rig.view.holderOf(4096), nullptr);
  // Again with the same model: success; with another model: refused.
  EXPECT_TRUE(rig.holder->addCategory(4096, 2, 1, nullptr, nullptr));
  EXPECT_FALSE(rig.holder->addCategory(4096, 3, 1, nullptr, nullptr));

  EXPECT_TRUE(rig.meatOp("remove_category", {attribute::fromUint(4096)}));
  EXPECT_EQ(rig.categories.find(4096), nullptr);
  EXPECT_EQ(rig.provider.findProviderByCategory(4096), nullptr);
  EXPECT_EQ(rig.setup.farmOf(4096), nullptr);
  EXPECT_EQ(rig.view.holderOf(4096), nullptr);
}

TEST(MeatHolderTest, AMapCategoryIsNotTakenAsAUserCategory) {
  MeatRig rig;
  rig.loadMapCategories("<category><num_id>12</num_id><data_meaning>line</data_meaning></category>");
  ASSERT_EQ(rig.categories.kindOf(12), magma::CategoryRecord::kMapCategory);
  EXPECT_FALSE(rig.holder->addCategory(12, 3, 1, nullptr, nullptr));
  EXPECT_EQ(rig.provider.findProviderByCategory(12), nullptr);
}

TEST(MeatHolderTest, UnusedIdAndAddCategory) {
  MeatRig rig;
  attribute id;
  EXPECT_TRUE(rig.meatOp("unused_id", {}, &id));
  EXPECT_EQ(id.valueUint(0), 4096u);
  const int before = rig.frames();
  EXPECT_TRUE(rig.meatOp("add_category", {attribute::fromUint(4096), attribute::fromUint(3)}));
  EXPECT_TRUE(rig.holder->changedCategories.empty());
  EXPECT_EQ(rig.frames(), before + 1);
  EXPECT_EQ(rig.categories.dataMeaningOf(4096), 3);
}

// At 320 x 240 a box of 576 x 432 map units fits at 3000, 288 x 216 at
// 1500.
TEST(MeatHolderTest, TheFocusMovesAndZoomsTheViewAsItsFlagsAllow) {
  struct Case {
    const char* what;
    geometry::Rect box;
    bool zoomIn, zoomOut, centre;
    std::int32_t zoomBefore;
    std::int32_t zoom;
    P centreAfter;
  };
  const geometry::Rect empty;
  const Case cases[] = {
      {"a twelfth of margin", geometry::Rect(0, 0, 576, 432), true, true, false, 8000, 3250, {0, 0}},
      {"zooming in not allowed", geometry::Rect(0, 0, 576, 432), false, true, false, 5000, 5000, {0, 0}},
      {"zooming out not allowed", geometry::Rect(0, 0, 5760, 4320), true, false, false, 8000, 8000, {0, 0}},
      {"zooming out", geometry::Rect(0, 0, 5760, 4320), false, true, false, 8000, 32500, {0, 0}},
      {"closer than 2000", geometry::Rect(0, 0, 288, 216), true, true, false, 8000, 1999, {0, 0}},
      {"a point keeps the centre", geometry::Rect(1000, 1000, 1000, 1000), true, false, false, 8000, 1999, {0, 0}},
      {"a point, centred", geometry::Rect(1000, 1000, 1000, 1000), true, false, true, 8000, 1999, {1000, 1000}},
      {"centre alone keeps the zoom", geometry::Rect(2000, 2000, 2576, 2432), false, false, true, 8000, 8000,
       {2288, 2216}},
      {"an empty box", empty, true, true, true, 8000, 8000, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeatRig rig;
    rig.view.setViewState(P{0, 0}, c.zoomBefore);
    rig.holder->addFocus(c.box, c.zoomIn, c.zoomOut, c.centre);
    rig.holder->redrawIfDirty();
    EXPECT_EQ(rig.zoom(), c.zoom);
    EXPECT_EQ(rig.centre(), c.centreAfter);
  }
}

TEST(MeatHolderTest, FocusBoxesAndFlagsAccumulate) {
  MeatRig rig;
  rig.holder->blockRedraw(true);
  rig.holder->addFocus(geometry::Rect(0, 0, 10, 10), true, false, false);
  rig.holder->addFocus(geometry::Rect(), false, false, true);
  rig.holder->addFocus(geometry::Rect(-20, 5, 0, 30), false, false, false);
  EXPECT_EQ(rig.holder->focusBox.box(), (geometry::Box{-20, 0, 10, 30}));
  EXPECT_TRUE(rig.holder->focusZoomIn && rig.holder->focusCentre);
  EXPECT_FALSE(rig.holder->focusZoomOut);
}

}  // namespace
}  // namespace kanagom

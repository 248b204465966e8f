/*
 * Drives the meat holder over an empty map under the "[Null()]" projection, partly by direct calls
 * and partly through the named operations of its two effectors. A change passes from an operation
 * to the holder, which updates the category set, the data provider, the renderer setup and the
 * view, and then leaves one frame pending for the map. The tests read the result back from those
 * four objects and from the canvas's frame count. They share one rig type but build a fresh rig
 * for each test or table row, so blocks, focus and categories do not carry over. Anything that
 * reads the holder's collected changes or focus must do so while a block is held, because a redraw
 * uses them up.
 */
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
#include "recording_meat.h"
#include "render/canvas.h"
#include "render/drawer.h"
#include "render/drawer_farm.h"
#include "render/renderer_setup.h"
#include "render/view_core.h"
#include "support/mapdata/atlas_fixture.h"
#include "userobjects/attribute.h"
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
  // Counts the entity under its category before handing it on, so the base class's answer, which
  // the caller sees, stays the same as without counting.
  bool processEntity() override {
    ++loaded[currentEntity().category];
    return ViewCore::processEntity();
  }
  // Adds up over the whole life of the view and is not reset between frames. Tests compare the
  // entire map, so an unexpected category fails them just as a second load does.
  std::map<std::uint16_t, int> loaded;
};

// The map view's stack over an empty map: category set, provider, renderer
// setup, a 320 x 240 memory canvas and the frame core at scale 8000, drawn
// once, and the meat holder with both map effectors over it.
struct MeatRig {
  // The view is built on the provider, canvas and setup, and the provider on the categories, so
  // the member order below matters: each is constructed after what it refers to and destroyed
  // before it.
  MeatRig() : provider(categories), view(provider, canvas, setup) {
    view.setProjection("[Null()]", {-100000, -100000, 100000, 100000});
    view.setViewportSize(320, 240);
    view.setViewState(P{0, 0}, 8000, 0.0);
    // Nothing has been added yet, so this first frame leaves `loaded` empty, and later counts come
    // from the holder's changes alone.
    view.draw();
    holder = std::make_unique<PdaMeatHolder>(provider, categories, view, setup);
    meat = std::make_unique<MhEffectorMeat>(*holder);
    find = std::make_unique<MhEffectorFind>(*holder);
  }

  // Loads map categories (style-document category elements) into the set,
  // keeping the user categories.
  void loadMapCategories(const std::string &categoryElements) {
    // The folder, atlas and document are locals of this call; only what `load` puts into the
    // category set is there for the test afterwards.
    atlas_fixture::Folder folder;
    folder.writeAtlas(atlas_fixture::sheet("europe_ta"), "");
    std::unique_ptr<AtlasTree> atlas = folder.open();
    const std::string path = folder.dir().file("style.xml");
    atlas_fixture::writeXml(
        path, "<style><grinder><ordered_categories>" + categoryElements + "</ordered_categories></grinder></style>");
    std::unique_ptr<beacon::Doc> doc = beacon::createDoc(1);
    doc->open(atlas_fixture::wide(path));
    categories.load(*atlas, *doc, false);
  }

  // The frames drawn so far, counting the one the map's next frame draws:
  // the holder draws nothing itself, it leaves its changes to that frame.
  int frames() {
    // Calling this has an effect: it takes up a pending frame. With nothing pending, or while a
    // block is held, the count stays as it was, so two calls in a row without a change between
    // them give the same number.
    view.draw();
    return canvas.endCount();
  }
  // Frames the holder drew by itself, without the map's next frame.
  int framesSoFar() const { return canvas.endCount(); }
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
  bool meatOp(const std::string &name, const std::vector<attribute> &args, attribute *out = nullptr) {
    return runOp(*meat, name, args, out);
  }
  bool findOp(const std::string &name, const std::vector<attribute> &args, attribute *out = nullptr) {
    return runOp(*find, name, args, out);
  }
  // Looks the code up by name and runs it with a fresh cursor. Both effectors go through here, so
  // a test exercises the same name table and argument list as a caller by name would.
  static bool runOp(effector &e, const std::string &name, const std::vector<attribute> &args, attribute *out) {
    argList list;
    // The list holds pointers into `args`, so `args` must outlive the run; a reference to the
    // caller's vector ensures that.
    for (const attribute &a : args) list.push_back(&a);
    // Stands in as the result slot when the caller passes no `out`, so the operation gets a place
    // for results[0] in either case.
    attribute scratch;
    cursorSlot cursor;
    return e.run(e.opIndex(name), cursor, list, {out != nullptr ? out : &scratch});
  }
  // The category need not exist beforehand: the operation registers it when it is missing, and
  // most tests here rely on that.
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

TEST(MeatHolderTest, BlocksNestAndTheLastReleaseLeavesOneFrameToDraw) {
  MeatRig rig;
  const int before = rig.frames();
  // The four calls take the counter through 1, 2, 1 and 0. Only the step to 0 may release the
  // frame, so the check after the third call still expects the old count.
  rig.holder->blockRedraw(true);
  ASSERT_TRUE(rig.addPict(4096, 1, {10, 10}));
  rig.holder->blockRedraw(true);
  rig.holder->blockRedraw(false);
  EXPECT_EQ(rig.frames(), before);
  rig.holder->blockRedraw(false);
  // This must be `framesSoFar`, not `frames`: the latter would draw the pending frame itself and
  // hide whether the release had drawn one.
  EXPECT_EQ(rig.framesSoFar(), before);
  EXPECT_EQ(rig.view.redrawLevel(), 2);
  EXPECT_EQ(rig.frames(), before + 1);
  EXPECT_EQ(rig.holder->blockCount, 0u);
  // The frame drawn shows the icon's category, loaded once.
  EXPECT_EQ(rig.view.loaded, (std::map<std::uint16_t, int>{{4096, 1}}));

  // With the counter at 0 a release asks for a frame at once.
  rig.holder->redrawNeeded = true;
  rig.holder->blockRedraw(false);
  EXPECT_EQ(rig.framesSoFar(), before + 1);
  EXPECT_EQ(rig.frames(), before + 2);
  // A release without a matching block leaves the counter at 0 and does not take it below, so a
  // later block and release pair still balances.
  EXPECT_EQ(rig.holder->blockCount, 0u);
}

// `loaded` counts entities, not reloads. The second add of entity 1 replaces the first, so
// category 4096 holds one entity and a count of 1 means one reload; reloading after each add would
// give at least 2.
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
  // The second call finds nothing left to draw, which shows that the two changed categories were
  // combined into a single frame.
  EXPECT_EQ(rig.frames(), before + 1);
  EXPECT_EQ(rig.view.loaded, (std::map<std::uint16_t, int>{{4096, 1}, {4097, 1}}));
}

TEST(MeatHolderTest, ARedrawWithNothingPendingDrawsNoFrameAndForgetsTheChanges) {
  MeatRig rig;
  // Marking a category as changed records it but does not ask for a frame; that takes
  // `redrawNeeded` or a focus that moves the view.
  rig.holder->markCategoryChanged(4200);
  rig.holder->markCategoryChanged(0);
  // A focus box without a focus flag does not move the view.
  rig.holder->addFocus(geometry::Rect(0, 0, 1000, 1000), false, false, false);
  const int before = rig.frames();
  rig.holder->redrawIfDirty();
  EXPECT_EQ(rig.frames(), before);
  // The marks and the focus box are dropped even though no frame came of them, so they cannot leak
  // into the next redraw.
  EXPECT_TRUE(rig.holder->changedCategories.empty());
  EXPECT_TRUE(rig.holder->focusBox.empty);
  EXPECT_EQ(rig.zoom(), 8000);
}

TEST(MeatHolderTest, ChangedCategoriesStaySortedWithoutDuplicates) {
  MeatRig rig;
  // Of the six ids, the repeated 4300 and 4100 are kept once and 0 is dropped as no category,
  // which leaves three in ascending order.
  for (std::uint16_t id : {4300, 4100, 4300, 0, 4200, 4100}) rig.holder->markCategoryChanged(id);
  EXPECT_EQ(rig.holder->changedCategories, (std::vector<std::uint16_t>{4100, 4200, 4300}));
}

TEST(MeatHolderTest, CategoriesAreRegisteredInAllFourPlacesAndRemovedFromThem) {
  MeatRig rig;
  magma::EntityHolder *holder = nullptr;
  ptolemaios::DrawerFarm *farm = nullptr;
  // The arguments are the id, the model and the number of classes. The holder and farm handed back
  // must be the very objects the provider and the setup find under the id, not copies.
  ASSERT_TRUE(rig.holder->addCategory(4096, 2, 1, &holder, &farm));
  EXPECT_EQ(holder, rig.provider.findProviderByCategory(4096));
  EXPECT_EQ(farm, rig.setup.farmOf(4096));
  EXPECT_NE(rig.view.holderOf(4096), nullptr);
  // Again with the same model: success; with another model: refused.
  EXPECT_TRUE(rig.holder->addCategory(4096, 2, 1, nullptr, nullptr));
  // Refused since the category already exists with model 2; the model of a registered category is
  // not changed by adding it again.
  EXPECT_FALSE(rig.holder->addCategory(4096, 3, 1, nullptr, nullptr));

  // The category was added on the holder directly and is removed by the named operation, so both
  // routes must act on the same registrations.
  EXPECT_TRUE(rig.meatOp("remove_category", {attribute::fromUint(4096)}));
  EXPECT_EQ(rig.categories.find(4096), nullptr);
  EXPECT_EQ(rig.provider.findProviderByCategory(4096), nullptr);
  EXPECT_EQ(rig.setup.farmOf(4096), nullptr);
  EXPECT_EQ(rig.view.holderOf(4096), nullptr);
}

TEST(MeatHolderTest, AMapCategoryIsNotTakenAsAUserCategory) {
  MeatRig rig;
  rig.loadMapCategories(
      "<category><num_id>12</num_id><data_meaning>line</"
      "data_meaning></category>");
  // Checks the starting point first: without a loaded map category 12 the refusal below would
  // prove nothing.
  ASSERT_EQ(rig.categories.kindOf(12), magma::CategoryRecord::kMapCategory);
  EXPECT_FALSE(rig.holder->addCategory(12, 3, 1, nullptr, nullptr));
  // The refusal must come without side effects, so no entity holder may have been created for the
  // id.
  EXPECT_EQ(rig.provider.findProviderByCategory(12), nullptr);
}

TEST(MeatHolderTest, UnusedIdAndAddCategory) {
  MeatRig rig;
  attribute id;
  EXPECT_TRUE(rig.meatOp("unused_id", {}, &id));
  EXPECT_EQ(id.valueUint(0), 4096u);
  const int before = rig.frames();
  EXPECT_TRUE(rig.meatOp("add_category", {attribute::fromUint(4096), attribute::fromUint(3)}));
  // No block is held, so the operation has already run its redraw, which emptied the list and left
  // one frame pending.
  EXPECT_TRUE(rig.holder->changedCategories.empty());
  EXPECT_EQ(rig.frames(), before + 1);
  EXPECT_EQ(rig.categories.dataMeaningOf(4096), 3);
}

// At 320 x 240 a box of 576 x 432 map units fits at 3000, 288 x 216 at
// 1500.
TEST(MeatHolderTest, TheFocusMovesAndZoomsTheViewAsItsFlagsAllow) {
  // The scale grows as the view moves out. The fitting scale gets a twelfth added: 3000 becomes
  // 3250 and 30000 becomes 32500. For the small box 1500 becomes 1625, which is below 2000, so the
  // view stops at 1999.
  struct Case {
    const char *what;
    geometry::Rect box;
    // Zooming in applies only when the new scale is smaller than the present one, zooming out only
    // when it is larger. From 5000 the first box would need 3250, so without `zoomIn` the scale
    // stays at 5000.
    bool zoomIn, zoomOut, centre;
    std::int32_t zoomBefore;
    std::int32_t zoom;
    P centreAfter;
  };
  // A default rectangle is empty and gives no focus at all, unlike the box from (1000, 1000) to
  // the same point, which has no extent but still zooms and centres.
  const geometry::Rect empty;
  const Case cases[] = {
      {"a twelfth of margin", geometry::Rect(0, 0, 576, 432), true, true, false, 8000, 3250, {0, 0}},
      {"zooming in not allowed", geometry::Rect(0, 0, 576, 432), false, true, false, 5000, 5000, {0, 0}},
      {"zooming out not allowed", geometry::Rect(0, 0, 5760, 4320), true, false, false, 8000, 8000, {0, 0}},
      {"zooming out", geometry::Rect(0, 0, 5760, 4320), false, true, false, 8000, 32500, {0, 0}},
      {"closer than 2000", geometry::Rect(0, 0, 288, 216), true, true, false, 8000, 1999, {0, 0}},
      {"a point keeps the centre", geometry::Rect(1000, 1000, 1000, 1000), true, false, false, 8000, 1999, {0, 0}},
      {"a point, centred", geometry::Rect(1000, 1000, 1000, 1000), true, false, true, 8000, 1999, {1000, 1000}},
      {"centre alone keeps the zoom",
       geometry::Rect(2000, 2000, 2576, 2432),
       false,
       false,
       true,
       8000,
       8000,
       {2288, 2216}},
      {"an empty box", empty, true, true, true, 8000, 8000, {0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A new rig per case, since the previous case has moved the view and set focus flags.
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
  // The block keeps the collected focus in place; a redraw in between would use it up before the
  // checks.
  rig.holder->blockRedraw(true);
  rig.holder->addFocus(geometry::Rect(0, 0, 10, 10), true, false, false);
  rig.holder->addFocus(geometry::Rect(), false, false, true);
  rig.holder->addFocus(geometry::Rect(-20, 5, 0, 30), false, false, false);
  // The union of the first and third boxes: x from -20 to 10, y from 0 to 30. The empty second box
  // adds its flag but no extent.
  EXPECT_EQ(rig.holder->focusBox.box(), (geometry::Box{-20, 0, 10, 30}));
  // Flags are joined by "or": zooming in comes from the first call and centring from the second,
  // and the third call, with none set, clears neither.
  EXPECT_TRUE(rig.holder->focusZoomIn && rig.holder->focusCentre);
  EXPECT_FALSE(rig.holder->focusZoomOut);
}

// Builds the id under which entities added by the operations are found: they stand on the user
// sheet, so an id with another sheet would not match.
magma::MpvIds userId(std::uint16_t category, std::uint16_t entity) {
  magma::MpvIds ids;
  ids.category = category;
  ids.sheet = magma::EntityHolder::kUserSheet;
  ids.entity = entity;
  return ids;
}

attribute idList(const std::vector<magma::MpvIds> &ids) {
  attribute a;
  a.setMpvArray(ids);
  return a;
}

// An entity is identified by its category and number, so the second add replaces the point and the
// count stays at 1. The points are read back with `userId`, which checks that the effectors agree
// on the id.
TEST(MapEffectorsTest, AnEntityAddedTwiceStandsAtItsSecondPoint) {
  MeatRig rig;
  ASSERT_TRUE(rig.addPict(4096, 7, {10, 20}));
  ASSERT_TRUE(rig.addPict(4096, 7, {30, 40}));
  attribute count;
  EXPECT_TRUE(rig.meatOp("entity_count", {attribute::fromUint(4096)}, &count));
  EXPECT_EQ(count.valueUint(0), 1u);
  attribute points;
  EXPECT_TRUE(rig.findOp("entity_points", {attribute::fromMpvId(userId(4096, 7))}, &points));
  EXPECT_EQ(points.coordArray(), (std::vector<P>{{30, 40}}));
  attribute extended;
  EXPECT_TRUE(rig.findOp("entity_extend", {attribute::fromMpvId(userId(4096, 7))}, &extended));
  EXPECT_EQ(extended.valueMpvIdsEx().entity, 7);
  attribute meaning;
  EXPECT_TRUE(rig.findOp("data_meaning", {attribute::fromUint(4096)}, &meaning));
  // No "add_category" was run: "add_entity_pict" registered the category itself, with data meaning
  // 2.
  EXPECT_EQ(meaning.valueUint(9), 2u);
}

TEST(MapEffectorsTest, BatchAdditionsAndRemovals) {
  MeatRig rig;
  // Texts are not drawn here (no fonts): the category goes before the
  // block is released.
  rig.holder->blockRedraw(true);
  // The three arrays run in parallel, so entity 1 takes the second point and the second text. The
  // holder sorts by entity, which moves it to index 0 while its point (2, 2) and text "a" stay
  // with it.
  ASSERT_TRUE(rig.meatOp("add_entities_text", {attribute::fromUint(4100), attribute::fromUintArray({3, 1, 2}),
                                               attribute::fromCoordArray({{1, 1}, {2, 2}, {3, 3}}),
                                               attribute::fromWstringArray({u"c", u"a", u"b"})}));
  magma::EntityHolder *texts = rig.provider.findProviderByCategory(4100);
  ASSERT_NE(texts, nullptr);
  ASSERT_EQ(texts->count(), 3u);
  EXPECT_TRUE(texts->isSorted());
  EXPECT_EQ(texts->itemAt(0).entity, 1);
  EXPECT_EQ(std::u16string(texts->itemAt(0).text), u"a");
  EXPECT_EQ(texts->itemAt(0).points[0], (P{2, 2}));
  rig.holder->removeCategory(4100);
  // Clears the mark left by the additions, so that the release does not try to reload a category
  // that has just been removed.
  rig.holder->changedCategories.clear();
  rig.holder->blockRedraw(false);

  ASSERT_TRUE(rig.meatOp("add_entities_pict", {attribute::fromUint(4101), attribute::fromUintArray({3, 1, 2}),
                                               attribute::fromCoordArray({{1, 1}, {2, 2}, {3, 3}})}));
  magma::EntityHolder *icons = rig.provider.findProviderByCategory(4101);
  ASSERT_NE(icons, nullptr);
  EXPECT_EQ(icons->count(), 3u);
  // No block is held, so the batch above left a frame pending; this call takes it up and the
  // counts below start clean.
  const int before = rig.frames();
  // Entity 9 is not there and is passed over without failing the call; 1 and 3 go, and the whole
  // batch costs one frame.
  EXPECT_TRUE(rig.meatOp("remove_entities", {attribute::fromUint(4101), attribute::fromUintArray({1, 9, 3})}));
  ASSERT_EQ(icons->count(), 1u);
  EXPECT_EQ(icons->itemAt(0).entity, 2);
  EXPECT_EQ(rig.frames(), before + 1);
  // With an existing category, removing an absent entity still succeeds and asks for a frame. With
  // an unknown category, as in the next call, the answer is false and no frame follows.
  EXPECT_TRUE(rig.meatOp("remove_entity", {attribute::fromUint(4101), attribute::fromUint(9)}));
  EXPECT_EQ(rig.frames(), before + 2);
  EXPECT_FALSE(rig.meatOp("remove_entity", {attribute::fromUint(4200), attribute::fromUint(1)}));
  EXPECT_EQ(rig.frames(), before + 2);
}

TEST(MapEffectorsTest, AnswersForWhatIsNotThere) {
  MeatRig rig;
  // The results are filled beforehand so that the checks can tell an answer that was written from
  // one left untouched.
  attribute out = attribute::fromUint(5);
  EXPECT_TRUE(rig.meatOp("entity_count", {attribute::fromUint(4200)}, &out));
  // The largest 32-bit value marks a category that does not exist, which keeps it apart from an
  // existing but empty one.
  EXPECT_EQ(out.valueUint(0), 4294967295u);

  attribute points = attribute::fromCoordArray({{1, 1}});
  EXPECT_FALSE(rig.findOp("entity_points", {attribute::fromMpvId(userId(4200, 1))}, &points));
  EXPECT_TRUE(points.coordArray().empty());
  attribute extended;
  EXPECT_FALSE(rig.findOp("entity_extend", {attribute::fromMpvId(userId(4200, 1))}, &extended));
  EXPECT_TRUE(extended.isEmpty());
  attribute meaning = attribute::fromUint(5);
  EXPECT_TRUE(rig.findOp("data_meaning", {attribute::fromUint(4200)}, &meaning));
  // An unknown category is no failure here: the operation succeeds with meaning 0, while the two
  // entity queries above answer false and leave an empty result.
  EXPECT_EQ(meaning.valueUint(9), 0u);
}

TEST(MapEffectorsTest, ModelParameters) {
  MeatRig rig;
  ASSERT_TRUE(rig.meatOp("add_category", {attribute::fromUint(4096), attribute::fromUint(3)}));
  attribute value;
  // Nothing has set an opacity on the new category yet, so reading it under class 0xFFFF answers
  // false.
  EXPECT_FALSE(rig.meatOp("model_param",
                          {attribute::fromUint(4096), attribute::fromUint(0xFFFF), attribute::fromString("opacity")},
                          &value));
  EXPECT_FALSE(
      rig.meatOp("set_model_param", {attribute::fromUint(0), attribute::fromUint(0), attribute::fromString("opacity"),
                                     attribute::fromWstringTyped(u"99", 9)}));
  // Class 70000 does not fit in 16 bits. It is limited to 0xFFFF, where the next check finds the
  // value, and does not wrap round to 70000 - 65536 = 4464.
  EXPECT_TRUE(
      rig.meatOp("set_model_param", {attribute::fromUint(4096), attribute::fromUint(70000),
                                     attribute::fromString("opacity"), attribute::fromWstringTyped(u"160", 9)}));
  EXPECT_EQ(rig.setup.categoryProperty(4096, 0xFFFF, u"opacity"), u"160");
  EXPECT_TRUE(rig.meatOp(
      "model_param", {attribute::fromUint(4096), attribute::fromUint(0), attribute::fromString("line_width")}, &value));
  EXPECT_EQ(value.valueWstring(u"?"), rig.setup.categoryProperty(4096, 0, u"line_width"));
}

TEST(MapEffectorsTest, CodesAndArgumentDefaults) {
  MeatRig rig;
  cursorSlot cursor;
  attribute out;
  // The valid codes are 0 to 18 for this effector and 0 to 3 for the finder, so 19 and 4 are the
  // first past the end; `run` must refuse them by itself as well.
  EXPECT_FALSE(rig.meat->isValidOp(19, cursor));
  EXPECT_FALSE(rig.meat->run(19, cursor, {}, {&out}));
  EXPECT_TRUE(rig.meat->isValidOp(18, cursor));
  EXPECT_FALSE(rig.find->isValidOp(4, cursor));
  EXPECT_FALSE(rig.find->run(4, cursor, {}, {&out}));

  // An empty "block_redraw" argument releases a block.
  rig.holder->blockRedraw(true);
  rig.holder->blockRedraw(true);
  const attribute none;
  // The empty argument reads as false, so the counter goes from 2 to 1. The block that remains is
  // needed below, where the focus must still be there to be read.
  EXPECT_TRUE(rig.meatOp("block_redraw", {none}));
  EXPECT_EQ(rig.holder->blockCount, 1u);

  // Empty show flags are all set.
  ASSERT_TRUE(rig.addPict(4096, 1, {10, 10}));
  EXPECT_TRUE(rig.meatOp("show_highlight", {attribute::fromUint(4096), none, none, none}));
  EXPECT_TRUE(rig.holder->focusZoomIn && rig.holder->focusZoomOut && rig.holder->focusCentre);
  // The box is the icon's single point, which counts as a focus although it has no width or
  // height.
  EXPECT_EQ(rig.holder->focusBox.box(), (geometry::Box{10, 10, 10, 10}));
}

// Input the operations cannot use answers false and changes nothing.
TEST(MapEffectorsTest, MalformedInputChangesNothing) {
  const attribute none;
  // Each row fails for its own reason: two ids with one point, texts missing, no points for a line
  // or an area, no ids, ids from a category that does not exist, a highlight category that does
  // not exist, or an empty list of ids.
  const std::vector<std::pair<const char *, std::vector<attribute>>> cases = {
      {"add_entities_pict",
       {attribute::fromUint(4096), attribute::fromUintArray({1, 2}), attribute::fromCoordArray({{1, 1}})}},
      {"add_entities_text",
       {attribute::fromUint(4096), attribute::fromUintArray({1}), attribute::fromCoordArray({{1, 1}}), none}},
      {"add_entity_line", {attribute::fromUint(4096), attribute::fromUint(1), attribute::fromCoordArray({})}},
      {"add_entity_area", {attribute::fromUint(4096), attribute::fromUint(1), none}},
      {"set_highlight_entity", {attribute::fromUint(4096), none}},
      {"set_highlight_entity", {attribute::fromUint(4096), idList({userId(33, 1)})}},
      {"show_highlight", {attribute::fromUint(4096), none, none, none}},
      {"show_highlight_partial", {attribute::fromUint(4096), none, none, none, idList({})}},
  };
  for (const auto &[name, args] : cases) {
    SCOPED_TRACE(name);
    MeatRig rig;
    const int before = rig.frames();
    EXPECT_FALSE(rig.meatOp(name, args));
    EXPECT_EQ(rig.frames(), before);
    // The operations that add would normally register the category, so a refused call must leave
    // it in none of the places where it is kept.
    EXPECT_EQ(rig.categories.find(4096), nullptr);
    EXPECT_EQ(rig.provider.findProviderByCategory(4096), nullptr);
    EXPECT_EQ(rig.view.holderOf(4096), nullptr);
    EXPECT_TRUE(rig.holder->focusBox.empty);
  }
}

// A source category of `model` with two classes, the main drawers of
// classes 0 and 1 of widths 4 and 6, and two entities; answers their ids.
std::vector<magma::MpvIds> highlightSource(MeatRig &rig, std::uint16_t source, std::int32_t model) {
  // Model 3 makes lines; any other value takes the area operation, so callers pass 3 or 4. The
  // widths differ per class so that a copied style can be told apart class by class.
  EXPECT_TRUE(rig.holder->addCategory(source, model, 2, nullptr, nullptr));
  rig.setup.setCategoryProperty(source, 0, u"line_width", u"4");
  rig.setup.setCategoryProperty(source, 1, u"line_width", u"6");
  const std::string op = model == 3 ? "add_entity_line" : "add_entity_area";
  for (std::uint32_t e : {1, 2}) {
    // Entity 1 spans 100 to 150 on both axes and entity 2 spans 200 to 250. The first point is
    // repeated at the end, so the same coordinates also serve as a closed outline for areas.
    const int d = static_cast<int>(e) * 100;
    EXPECT_TRUE(rig.meatOp(op, {attribute::fromUint(source), attribute::fromUint(e),
                                attribute::fromCoordArray({{d, d}, {d + 50, d}, {d + 50, d + 50}, {d, d}})}));
  }
  return {userId(source, 1), userId(source, 2)};
}

TEST(MapEffectorsTest, AHighlightOfRoadsIsAWiderBlinkingCopy) {
  MeatRig rig;
  const std::vector<magma::MpvIds> ids = highlightSource(rig, 4200, 3);
  // Only one entity is highlighted, yet both classes are checked below, because the style of the
  // whole source category is copied. Each line gets 10 wider: 4 becomes 14 and 6 becomes 16.
  ASSERT_TRUE(rig.meatOp("set_highlight_entity", {attribute::fromUint(4300), idList({ids[0]})}));
  const auto property = [&](std::uint16_t cls, const char16_t *name) {
    return rig.setup.categoryProperty(4300, cls, name);
  };
  for (std::uint16_t cls : {0, 1}) {
    SCOPED_TRACE(cls);
    EXPECT_EQ(property(cls, u"drawer_status"), u"blinking");
    EXPECT_EQ(property(cls, u"zoom_min"), u"minimum");
    EXPECT_EQ(property(cls, u"zoom_max"), u"maximum");
    EXPECT_EQ(property(cls, u"line_width"), cls == 0 ? u"14" : u"16");
    EXPECT_EQ(property(cls, u"line_width_min"), u"7");
  }
  EXPECT_EQ(property(0xFFFF, u"frame_zoom"), u"maximum");
  EXPECT_EQ(property(0xFFFF, u"opacity"), u"160");
  for (ptolemaios::Drawer *drawer : rig.setup.farmOf(4300)->collectDrawers(-1, 0)) {
    // Guards the reads of step 0 that follow.
    ASSERT_TRUE(drawer->stepCount() > 0);
    EXPECT_NE(drawer->step(0).slots[9] & 0x40000000, 0);
    EXPECT_NE(drawer->step(0).slots[10] & 0x40000000, 0);
  }
  magma::EntityHolder *highlight = rig.provider.findProviderByCategory(4300);
  ASSERT_NE(highlight, nullptr);
  EXPECT_EQ(highlight->count(), 1u);

  // A second call only adds the entities.
  rig.setup.setCategoryProperty(4300, 0, u"line_width", u"9");
  ASSERT_TRUE(rig.meatOp("set_highlight_entity", {attribute::fromUint(4300), idList({ids[1]})}));
  EXPECT_EQ(highlight->count(), 2u);
  EXPECT_EQ(property(0, u"line_width"), u"9");
}

// Roads (category 1) of two highlights share the highlight category: the
// view centres on the roads listed, not on all of them.
TEST(MapEffectorsTest, ShowingPartOfARoadHighlightCentresOnThePartListed) {
  MeatRig rig;
  const std::vector<magma::MpvIds> roads = highlightSource(rig, 1, 3);
  ASSERT_TRUE(rig.meatOp("set_highlight_entity", {attribute::fromUint(4300), idList(roads)}));
  attribute no = attribute::fromBool(false), yes = attribute::fromBool(true);
  ASSERT_TRUE(rig.meatOp("show_highlight_partial", {attribute::fromUint(4300), no, no, yes, idList({roads[1]})}));
  // Road 2 alone runs from 200 to 250, so its middle is 225. Both roads together run from 100 to
  // 250 and would centre the view on 175.
  EXPECT_EQ(rig.centre(), (P{225, 225}));
}

TEST(MapEffectorsTest, AHighlightOfAreasGetsNoLineSettings) {
  MeatRig rig;
  const std::vector<magma::MpvIds> ids = highlightSource(rig, 4200, 4);
  ASSERT_TRUE(rig.meatOp("set_highlight_entity", {attribute::fromUint(4300), idList(ids)}));
  // Blinking and opacity are set for areas just as for roads, while the smallest line width and
  // the frame zoom keep the source's values, as the comparisons with category 4200 show.
  EXPECT_EQ(rig.setup.categoryProperty(4300, 0, u"drawer_status"), u"blinking");
  EXPECT_EQ(rig.setup.categoryProperty(4300, 0xFFFF, u"opacity"), u"160");
  EXPECT_EQ(rig.setup.categoryProperty(4300, 0, u"line_width_min"),
            rig.setup.categoryProperty(4200, 0, u"line_width_min"));
  EXPECT_EQ(rig.setup.categoryProperty(4300, 0xFFFF, u"frame_zoom"),
            rig.setup.categoryProperty(4200, 0xFFFF, u"frame_zoom"));
}

TEST(MapEffectorsTest, HighlightRefusalsAndAnEmptyReset) {
  MeatRig rig;
  rig.loadMapCategories(
      "<category><num_id>12</num_id><data_meaning>line</"
      "data_meaning></category>");
  const std::vector<magma::MpvIds> ids = highlightSource(rig, 4200, 3);
  // Category 12 comes from the map, and a map category cannot be taken over to hold a highlight.
  EXPECT_FALSE(rig.meatOp("set_highlight_entity", {attribute::fromUint(12), idList(ids)}));

  ASSERT_TRUE(rig.meatOp("add_category", {attribute::fromUint(4300), attribute::fromUint(3)}));
  const int before = rig.frames();
  // The category exists but holds none of the listed entities, so the reset succeeds without
  // asking for a frame; "remove_entity" does ask for one in the same situation.
  EXPECT_TRUE(rig.meatOp("reset_highlight_entity", {attribute::fromUint(4300), idList(ids)}));
  EXPECT_EQ(rig.frames(), before);

  ASSERT_TRUE(rig.meatOp("set_highlight_entity", {attribute::fromUint(4300), idList(ids)}));
  EXPECT_EQ(rig.frames(), before + 1);
  EXPECT_TRUE(rig.meatOp("reset_highlight_entity", {attribute::fromUint(4300), idList({ids[1]})}));
  EXPECT_EQ(rig.provider.findProviderByCategory(4300)->count(), 1u);
  EXPECT_EQ(rig.frames(), before + 2);
}

TEST(MapEffectorsTest, FindNearestWithoutHitsAndOutsideTheArea) {
  MeatRig rig;
  ASSERT_TRUE(rig.addPict(4096, 1, {0, 0}));
  // The empty second argument searches every sheet. The maximum is in metres, and 0 means no
  // limit.
  const auto nearest = [&](P point, std::uint32_t maximum, attribute &out) {
    return rig.findOp("find_nearest",
                      {attribute::fromUint(4096), attribute(), attribute::fromCoord(point), attribute::fromUint(3),
                       attribute::fromUint(maximum)},
                      &out);
  };
  // A category without entities near the point: no hit, an emptied list.
  attribute found = attribute::fromUintArray({1, 2, 3});
  ASSERT_TRUE(rig.meatOp("add_category", {attribute::fromUint(4097), attribute::fromUint(2)}));
  EXPECT_TRUE(rig.findOp("find_nearest",
                         {attribute::fromUint(4097), attribute(), attribute::fromCoord({0, 0}), attribute::fromUint(3),
                          attribute::fromUint(0)},
                         &found));
  EXPECT_TRUE(found.uintArray().empty());
  // Far outside the search area with a maximum: refused, the list emptied.
  found = attribute::fromUintArray({1, 2, 3});
  // The point lies 49900000 units beyond the boundary at 100000, about 1540 km at 0.0309 m a unit,
  // far over the maximum of 300 m.
  EXPECT_FALSE(nearest({50000000, 0}, 300, found));
  EXPECT_TRUE(found.uintArray().empty());
  // The icon itself: six words, distance 0.
  EXPECT_TRUE(nearest({0, 0}, 0, found));
  // Each hit is six words: sheet, plot, entity, class, flags and distance. The size is asserted
  // before single words are read.
  ASSERT_EQ(found.uintArray().size(), 6u);
  EXPECT_EQ(found.uintArray()[0], magma::EntityHolder::kUserSheet);
  EXPECT_EQ(found.uintArray()[2], 1u);
  EXPECT_EQ(found.uintArray()[5], 0u);
  // Of one sheet: the icon on its own sheet, nothing on another.
  const auto onSheet = [&](std::uint32_t sheet, attribute &out) {
    return rig.findOp("find_nearest",
                      {attribute::fromUint(4096), attribute::fromUint(sheet), attribute::fromCoord({0, 0}),
                       attribute::fromUint(3), attribute::fromUint(0)},
                      &out);
  };
  EXPECT_TRUE(onSheet(magma::EntityHolder::kUserSheet, found));
  EXPECT_EQ(found.uintArray().size(), 6u);
  // A sheet without the icon is no error: the search succeeds with an empty list.
  EXPECT_TRUE(onSheet(7, found));
  EXPECT_TRUE(found.uintArray().empty());
}

// Map units are milliarcseconds; at the equator one of latitude is
// 6380935.276 m x pi / 648000000 = 0.0309349 m on the finder's sphere, so
// lines 485 and 1293 units north of the point lie 15.003 m and 39.999 m away.
TEST(MapEffectorsTest, FindNearestListsTheNearestRoadFirst) {
  // The farther line is added first and has the lower entity number, so neither the order of
  // adding nor the order of ids can produce the expected order; only the distance can.
  MeatRig rig;
  ASSERT_TRUE(rig.meatOp("add_entity_line", {attribute::fromUint(4096), attribute::fromUint(1),
                                             attribute::fromCoordArray({{-3000, 1293}, {3000, 1293}})}));
  ASSERT_TRUE(rig.meatOp("add_entity_line", {attribute::fromUint(4096), attribute::fromUint(2),
                                             attribute::fromCoordArray({{-3000, 485}, {3000, 485}})}));
  attribute found;
  ASSERT_TRUE(rig.findOp("find_nearest",
                         {attribute::fromUint(4096), attribute(), attribute::fromCoord({0, 0}), attribute::fromUint(5),
                          attribute::fromUint(0)},
                         &found));
  // Words 4 and 10, the flags of the two hits, are taken from the result itself and so are not
  // tested. Reading them with `at` throws when the list is too short, where an index would read
  // past its end.
  const std::vector<std::uint32_t> expected = {magma::EntityHolder::kUserSheet, 0, 2, 0, found.uintArray().at(4),  15,
                                               magma::EntityHolder::kUserSheet, 0, 1, 0, found.uintArray().at(10), 40};
  EXPECT_EQ(found.uintArray(), expected);
}

// The highlight tests stand in a recording "EffectorMeat" for this one;
// both must offer the same operations under the same codes.
TEST(MapEffectorsTest, TheRecordingStandInHasTheSameTable) {
  MeatRig rig;
  uotest::recordingMeat recording;
  // The sizes must agree before the loop indexes both tables by the same code.
  ASSERT_EQ(rig.meat->operations().size(), recording.operations().size());
  for (size_t code = 0; code < recording.operations().size(); ++code) {
    // An operation's place in the table is its code, so a different order fails here even when
    // both tables hold the same names.
    const effector::operation &ours = rig.meat->operations()[code];
    const effector::operation &theirs = recording.operations()[code];
    EXPECT_STREQ(ours.name, theirs.name) << code;
    EXPECT_STREQ(ours.argSignature, theirs.argSignature) << code;
    EXPECT_STREQ(ours.resultSignature, theirs.resultSignature) << code;
  }
}

}  // namespace
}  // namespace kanagom

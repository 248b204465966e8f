// Loads served from the loaders' kept plots against fresh loads: however the
// view, the projection or the sheets change between loads, a provider that
// has loaded before delivers what a new one delivers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/convertor/screen_projector.h"
#include "mapdata/DataProvider.h"
#include "mapdata/DecodedPlots.h"
#include "mapdata/EntityHolder.h"
#include "mapdata/EntityProcessor.h"
#include "mapdata/LoadArea.h"
#include "mapdata/loader_test_support.h"
#include "mapdata/map_rig.h"
#include "mapdata/mef_fixtures.h"
#include "platform/text_codec.h"
#include "render_core/category_class_mask.h"

namespace magma {
namespace {

using loader_test::MapRig;
using loader_test::RecordingProcessor;

struct View {
  const char* recipe;
  int32_t centreX, centreY;
  int32_t scale;
  double angle;
  // Of the detail level.
  int32_t zoom;
  bool tilted = false;
};

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 480;

void aim(convertor::ScreenProjector& projector, const View& view) {
  projector.setRecipe(view.recipe);
  projector.setViewState({kWidth, kHeight}, {view.centreX, view.centreY, view.scale, view.angle});
  projector.setPerspective(view.tilted);
}

// Everything the provider delivers for the screen of `projector`, as a map
// view loads it, at the detail level of `zoom`.
std::string load(DataProvider& provider, convertor::ScreenProjector& projector, int32_t zoom) {
  RecordingProcessor processor;
  processor.setProjector(&projector);
  LoadArea area(&projector, nullptr);
  area.setRect(true, 0, 0, kWidth, kHeight);
  provider.loadInView(processor, zoom, area, CategoryClassMask(0));
  return processor.text();
}

// What the provider delivers for `ids` (each id alone when `oneByOne`),
// projected by `projector` when there is one.
std::string loadByIds(DataProvider& provider, convertor::PlanarProjector* projector, const std::vector<MpvIds>& ids,
                      bool oneByOne) {
  RecordingProcessor processor;
  processor.setProjector(projector);
  if (!oneByOne) provider.loadByAddresses(processor, ids, true);
  for (size_t i = 0; oneByOne && i < ids.size(); ++i) provider.loadByAddresses(processor, {ids[i]}, true);
  return processor.text();
}

std::string freshLoad(const MapRig& rig, const View& view) {
  DataProvider provider(rig.categories);
  provider.refresh(rig.atlas, true);
  convertor::ScreenProjector projector;
  aim(projector, view);
  return load(provider, projector, view.zoom);
}

// One provider and one projector through changes of centre, scale (and with
// it the detail level), rotation, perspective and projection chain, back
// and forth, each view loaded twice (the second time from what the first
// kept).
TEST(KeptPlotsTest, ViewChangesDeliverWhatFreshLoadsDeliver) {
  MapRig rig;
  DataProvider provider(rig.categories);
  provider.refresh(rig.atlas, true);
  convertor::ScreenProjector projector;
  // Around the corner of the fixtures' plots 0 and 3, where their short
  // lines lie.
  const std::vector<View> views = {
      {"[Miller(0)]", -807000, -412000, 2000, 0.0, 2000},  {"[Miller(0)]", -807000, -412000, 2000, 0.0, 2000},
      {"[Miller(0)]", -805000, -411000, 2000, 0.0, 2000},  {"[Miller(0)]", -805000, -411000, 2000, 0.7, 2000},
      {"[Miller(0)]", -821000, -426000, 50000, 0.7, 50000}, {"[Null()]", -812000, -412000, 60000, 0.7, 2000},
      {"[Miller(0)]", -807000, -412000, 2000, 0.0, 2000},  {"[Miller(0)]", -807000, -410000, 2400, 0.0, 2000},
      {"[Miller(0)]", -807000, -410000, 2400, 0.0, 2000, true},
  };
  for (size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE("view " + std::to_string(i));
    aim(projector, views[i]);
    const std::string kept = load(provider, projector, views[i].zoom);
    EXPECT_EQ(kept, freshLoad(rig, views[i]));
    EXPECT_NE(kept, "");
    EXPECT_EQ(load(provider, projector, views[i].zoom), kept);
  }
  EXPECT_GT(provider.decodedPlots().count(), 0u);
}

// Another projector (tilted) of the same recipe, and a refresh after the
// sheets changed (sheet 20 gone, the file of category 1 on sheet 10 now
// another file), deliver what fresh loads deliver.
TEST(KeptPlotsTest, AnotherProjectorOrOtherSheetsDeliverWhatFreshLoadsDeliver) {
  MapRig rig;
  DataProvider provider(rig.categories);
  provider.refresh(rig.atlas, true);
  const View view{"[Miller(0)]", -807000, -412000, 2000, 0.0, 2000};
  convertor::ScreenProjector first;
  aim(first, view);
  const std::string before = load(provider, first, view.zoom);

  convertor::ScreenProjector tilted;
  aim(tilted, view);
  tilted.setPerspective(true);
  DataProvider fresh(rig.categories);
  fresh.refresh(rig.atlas, true);
  EXPECT_EQ(load(provider, tilted, view.zoom), load(fresh, tilted, view.zoom));

  std::erase_if(rig.atlas.files, [](const AtlasFile& f) { return f.mapId == 20; });
  for (AtlasFile& f : rig.atlas.files) {
    if (f.number == 1 && f.mapId == 10) f.path = platform::utf8ToUtf16(mef_fixtures::path("icons"));
  }
  ASSERT_GT(provider.decodedPlots().count(), 0u);
  provider.refresh(rig.atlas, true);
  // The loaders gone took their plots along: a new loader may come to
  // stand where an old one stood.
  EXPECT_EQ(provider.decodedPlots().count(), 0u);
  const std::string after = load(provider, first, view.zoom);
  EXPECT_EQ(after, freshLoad(rig, view));
  EXPECT_NE(after, before);
}

// Loads by id after a view kept plots deliver what a provider that kept
// nothing delivers: ids of kept plots up to past their last entity, of
// plots not viewed and of plots without data, one by one and as one list
// (kept and not kept plots in one batch), with and without a projector.
TEST(KeptPlotsTest, LoadsByIdDeliverWhatFreshLoadsDeliver) {
  MapRig rig;
  DataProvider provider(rig.categories);
  provider.refresh(rig.atlas, true);
  convertor::ScreenProjector projector;
  const View view{"[Miller(0)]", -807000, -412000, 2000, 0.0, 2000};
  aim(projector, view);
  ASSERT_NE(load(provider, projector, view.zoom), "");
  ASSERT_GT(provider.decodedPlots().count(), 0u);
  DataProvider fresh(rig.categories);
  fresh.refresh(rig.atlas, true);
  std::vector<MpvIds> ids;
  for (uint16_t category : {1, 3, 10}) {
    for (uint16_t sheet : {10, 20}) {
      for (uint16_t plot = 0; plot < 6; ++plot) {
        for (uint16_t entity = 0; entity < 40; entity += 3) ids.push_back({category, sheet, plot, entity});
      }
    }
  }
  for (convertor::PlanarProjector* used : {static_cast<convertor::PlanarProjector*>(nullptr),
                                           static_cast<convertor::PlanarProjector*>(&projector)}) {
    SCOPED_TRACE(used == nullptr ? "map points" : "projected");
    const std::string alone = loadByIds(provider, used, ids, true);
    EXPECT_EQ(alone, loadByIds(fresh, used, ids, true));
    EXPECT_NE(alone, "");
    EXPECT_EQ(loadByIds(provider, used, ids, false), loadByIds(fresh, used, ids, false));
  }
}

// Copies what it is handed into a holder, as a highlight copies map roads.
class CopyingProcessor : public EntityProcessor {
 public:
  explicit CopyingProcessor(EntityHolder& holder) : holder_(holder) {}
  bool processEntity() override {
    holder_.addEntity(currentEntity(), false);
    return true;
  }

 private:
  EntityHolder& holder_;
};

// Counts the projections a load makes point by point, and from planar
// points.
class CountingProjector : public convertor::ScreenProjector {
 public:
  void forwardAll(geometry::PointArray& points, int mode) override {
    ++calls;
    ScreenProjector::forwardAll(points, mode);
  }
  void forwardFromPlanar(const TmPoint<int>* planar, std::uint32_t count, geometry::PointArray& out,
                         int mode) override {
    ++fromPlanar;
    ScreenProjector::forwardFromPlanar(planar, count, out, mode);
  }
  int calls = 0;
  int fromPlanar = 0;
};

// A user line category holding copies of map lines, projected from what
// their loaders keep for a view, delivers what a holder of the same
// records delivers without any kept plot, whatever changed after the view:
// the view itself, the projection chain, the copy's points.
TEST(KeptPlotsTest, CopiesOfMapLinesInAHolderDeliverWhatFreshLoadsDeliver) {
  constexpr uint16_t kUser = 4101;
  const View shown{"[Miller(0)]", -807000, -412000, 2000, 0.0, 2000};
  const View moved{"[Miller(0)]", -807100, -412000, 2100, 0.2, 2000};
  const View otherChain{"[Null()]", -812000, -412000, 60000, 0.7, 2000};
  struct Case {
    const char* name;
    // The view the copies are loaded for; null for the one shown, left
    // as it is.
    const View* load;
    // Moves the copies' first points one unit.
    bool edited;
    // Whether copies of shown lines are projected from kept planar points
    // (without a projection point by point), and from kept output (without
    // a projection at all).
    bool fromPlanar;
    bool fromOutput;
  };
  const Case cases[] = {
      {"the view shown", nullptr, false, true, true},
      {"the view shown, set again", &shown, false, true, false},
      {"moved and turned", &moved, false, true, false},
      {"another chain", &otherChain, false, false, false},
      {"edited copies", nullptr, true, false, false},
  };
  std::vector<MpvIds> ids;
  for (uint16_t sheet : {10, 20}) {
    for (uint16_t plot : {0, 2, 3, 4, 5, 6}) {
      for (uint16_t entity = 0; entity < 7; ++entity) ids.push_back({1, sheet, plot, entity});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapRig rig;
    ASSERT_EQ(rig.categories.addUserCategory(kUser, kKindLine, 1), CategorySet::kDone);
    DataProvider provider(rig.categories);
    provider.refresh(rig.atlas, true);
    DataProvider fresh(rig.categories);
    fresh.refresh(rig.atlas, true);
    provider.addUserEntityHolder(kUser, kKindLine);
    fresh.addUserEntityHolder(kUser, kKindLine);
    EntityHolder& copies = *provider.findProviderByCategory(kUser);
    EntityHolder& freshCopies = *fresh.findProviderByCategory(kUser);

    CountingProjector projector;
    aim(projector, shown);
    // The second load makes the kept plots' planar points and output.
    ASSERT_NE(load(provider, projector, shown.zoom), "");
    ASSERT_NE(load(provider, projector, shown.zoom), "");
    CopyingProcessor copying(copies);
    provider.loadByAddresses(copying, ids, true);
    copies.sort();
    ASSERT_GT(copies.count(), 0u);
    for (uint32_t i = 0; i < copies.count(); ++i) {
      if (c.edited) ++copies.itemAt(i).points[0].x;
      freshCopies.addEntity(copies.itemAt(i), false);
    }
    freshCopies.sort();

    const View& view = c.load != nullptr ? *c.load : shown;
    if (c.load != nullptr) aim(projector, view);
    auto loadCopies = [&](DataProvider& from) {
      RecordingProcessor processor;
      processor.setProjector(&projector);
      LoadArea area(&projector, nullptr);
      area.setRect(true, 0, 0, kWidth, kHeight);
      from.loadInView(processor, view.zoom, area, CategoryClassMask(kUser));
      return processor.text();
    };
    projector.calls = projector.fromPlanar = 0;
    const std::string delivered = loadCopies(provider);
    const int projected = projector.calls;
    // forwardAll's own mapping counts once for each projection.
    const int fromPlanar = projector.fromPlanar - projected;
    EXPECT_NE(delivered, "");
    EXPECT_EQ(delivered, loadCopies(fresh));
    EXPECT_EQ(projected < static_cast<int>(copies.count()), c.fromPlanar);
    EXPECT_EQ(fromPlanar == 0, !c.fromPlanar || c.fromOutput);
  }
}

}  // namespace
}  // namespace magma

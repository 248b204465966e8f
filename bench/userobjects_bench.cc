// User objects: attribute access, pattern matching and the tube's mass
// operations.
// Targets: attrOrCreate of an existing name in a 20-attribute set >= 10 M/s;
// matches of a 20-attribute object against a 3-attribute pattern (uint,
// enumeration against text, mode-1 wide text) >= 2 M/s; findMatching over
// 1,000 stored objects with a 2-attribute pattern <= 0.5 ms; deleteMatching
// of 100 evenly spread matches among 1,000 objects <= 5 ms; "show" of a
// 5,000-record route highlight with a recording "EffectorMeat" <= 2 ms; 200
// icon entities added inside one redraw block at 320 x 240, exactly one
// frame, <= 20 ms in all.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../tests/userobjects/recording_meat.h"
#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "render/canvas.h"
#include "render/renderer_setup.h"
#include "render/view_core.h"
#include "userobjects/attribute.h"
#include "userobjects/attribute_set.h"
#include "userobjects/highlights_profile.h"
#include "userobjects/map_effectors.h"
#include "userobjects/meat_holder.h"
#include "userobjects/object.h"
#include "userobjects/tube.h"
#include "userobjects/whole_simple.h"

namespace {

// An object of 20 attributes: "kind" (uint), "type" (enumeration), "name"
// (wide text) and 17 fillers.
kanagom::usrObject twentyAttributes() {
  kanagom::usrObject object;
  object.attrOrCreate("kind").setUint(7);
  object.attrOrCreate("type") = kanagom::attribute(7, "departure,waypoint,destination");
  object.attrOrCreate("type") = "waypoint";
  object.attrOrCreate("name").setWstring(u"Abbey Road 3");
  for (int i = 0; object.attrCount() < 20; ++i) object.attrOrCreate("filler" + std::to_string(i)).setUint(i);
  return object;
}

void BM_AttrOrCreateExisting(benchmark::State& state) {
  kanagom::usrObjectLoose set;
  kanagom::usrObject object = twentyAttributes();
  set.assignFrom(object);
  const std::string name = "filler9";
  for (auto _ : state) benchmark::DoNotOptimize(&set.attrOrCreate(name));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AttrOrCreateExisting);

void BM_MatchesThreeAttributePattern(benchmark::State& state) {
  kanagom::usrObject object = twentyAttributes();
  kanagom::usrObjectLoose pattern;
  pattern.attrOrCreate("kind").setUint(7);
  pattern.attrOrCreate("type").assignString("waypoint");
  pattern.attrOrCreate("name").setWstring(u"abbey");
  for (auto _ : state) {
    if (!object.matches(pattern, 1)) state.SkipWithError("no match");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatchesThreeAttributePattern);

// A tube whose store holds `count` objects; every `every`-th has "group" 1,
// the others 0, and all have "kind" 3.
void fillStore(kanagom::tube& engine, int count, int every) {
  for (int i = 0; i < count; ++i) {
    kanagom::usrObject o;
    o.attrOrCreate("group").setUint(i % every == 0 ? 1 : 0);
    o.attrOrCreate("kind").setUint(3);
    engine.put(o);
  }
}

kanagom::usrObjectLoose groupOne() {
  kanagom::usrObjectLoose pattern;
  pattern.attrOrCreate("group").setUint(1);
  pattern.attrOrCreate("kind").setUint(3);
  return pattern;
}

void BM_FindMatchingOf1000(benchmark::State& state) {
  kanagom::tube engine;
  kanagom::wholeSimple whole;
  engine.registerEffector(&whole);
  fillStore(engine, 1000, 10);
  kanagom::usrObjectLoose pattern = groupOne();
  for (auto _ : state) benchmark::DoNotOptimize(engine.findMatching(pattern));
}
BENCHMARK(BM_FindMatchingOf1000)->Unit(benchmark::kMillisecond);

void BM_DeleteMatching100Of1000(benchmark::State& state) {
  kanagom::tube engine;
  kanagom::wholeSimple whole;
  engine.registerEffector(&whole);
  kanagom::usrObjectLoose pattern = groupOne();
  for (auto _ : state) {
    state.PauseTiming();
    fillStore(engine, 1000, 10);
    state.ResumeTiming();
    if (engine.deleteMatching(pattern) != 100) state.SkipWithError("wrong count");
    state.PauseTiming();
    engine.deleteMatching(kanagom::usrObjectLoose());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteMatching100Of1000)->Unit(benchmark::kMillisecond);

// A route of 5,000 road edges, one entry, never shown: each "show" finds
// its highlight category and writes it into every record.
void BM_ShowRouteHighlightOf5000(benchmark::State& state) {
  kanagom::tube engine;
  kanagom::wholeSimple whole;
  uotest::recordingMeat meat;
  engine.registerEffector(&whole);
  engine.registerEffector(&meat);
  kanagom::HighlightsProfile profile(&engine);
  std::vector<std::uint16_t> route;
  for (std::uint16_t edge = 0; edge < 5000; ++edge) {
    route.insert(route.end(), {0, 0, 0, 20, static_cast<std::uint16_t>(edge / 100), edge, 1});
  }
  {
    kanagom::usrObject object = kanagom::usrObject::withProfile(kanagom::usrObjectLoose(), &profile);
    for (auto _ : state) {
      state.PauseTiming();
      object.attrOrCreate("highlight_data").setUshortArray(route);
      object.attrOrCreate("visible").setBool(false);
      meat.calls.clear();
      state.ResumeTiming();
      benchmark::DoNotOptimize(object.apply("show", nullptr));
    }
    if (meat.callsOf("set_highlight_entity").size() != 1) state.SkipWithError("the route was not sent as one batch");
  }
}
BENCHMARK(BM_ShowRouteHighlightOf5000)->Unit(benchmark::kMillisecond);

// 200 icons of a new user category inside one block, over the map view's
// stack on an empty map: one reload when the block ends, and the one frame
// that the view's next draw makes of it.
void BM_AddIconsInOneBlock(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    magma::CategorySet categories;
    magma::DataProvider provider(categories);
    ptolemaios::RendererSetup setup;
    ptolemaios::MemoryCanvas canvas;
    crust::ViewCore view(provider, canvas, setup);
    view.setProjection("[Null()]", {-100000, -100000, 100000, 100000});
    view.setViewportSize(320, 240);
    view.setViewState(TmPoint<int>{0, 0}, 8000, 0.0);
    view.draw();
    kanagom::PdaMeatHolder holder(provider, categories, view, setup);
    kanagom::MhEffectorMeat meat(holder);
    const int framesBefore = canvas.endCount();
    state.ResumeTiming();
    meat.blockRedraw(true);
    for (std::uint32_t entity = 0; entity < 200; ++entity) {
      const int x = static_cast<int>(entity % 20) * 40 - 400;
      const int y = static_cast<int>(entity / 20) * 40 - 200;
      meat.addEntityPict(4096, entity, {x, y});
    }
    meat.blockRedraw(false);
    view.draw();
    state.PauseTiming();
    if (canvas.endCount() != framesBefore + 1) state.SkipWithError("the batch did not draw exactly one frame");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddIconsInOneBlock)->Unit(benchmark::kMillisecond);

}  // namespace

// User entities on the map: line objects taking the line profile, icon and
// text objects taking the icon-and-text profile.
// Targets, each inside one redraw block with a recording "EffectorMeat":
// attaching 1,000 line objects of 10 styles <= 10 ms; attaching 500
// icon-and-text objects of 20 styles <= 10 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../tests/userobjects/model_meat.h"
#include "../tests/userobjects/recording_meat.h"
#include "userobjects/attribute.h"
#include "userobjects/attribute_set.h"
#include "userobjects/object.h"
#include "userobjects/tube.h"
#include "userobjects/user_entity_icon_and_text_profile.h"
#include "userobjects/user_entity_line_profile.h"
#include "userobjects/whole_simple.h"

namespace {

// "EffectorFind" answering "data_meaning" 3 (line) for every category.
class lineFinder : public kanagom::effector {
 public:
  // The row of null pointers ends the table, as no count is passed along with it. The one real row
  // has index 0, the only code that isValidOp accepts.
  lineFinder() {
    static const operation kTable[] = {{"data_meaning", "uint", "uint"}, {nullptr, nullptr, nullptr}};
    registerOperations(kTable, false);
  }
  std::string name() const override { return "EffectorFind"; }
  bool run(std::int32_t, kanagom::cursorSlot&, const kanagom::argList&, const kanagom::resultList& results) override {
    // The answer is written only when the caller gave a result slot; with none the call still
    // succeeds.
    if (!results.empty()) results[0]->setUint(3);
    return true;
  }
  bool isValidOp(std::int32_t code, const kanagom::cursorSlot&) const override { return code == 0; }
};

void BM_AttachLinesOf10StylesInOneBlock(benchmark::State& state) {
  const std::vector<TmPoint<int>> points = {{0, 0}, {100, 50}, {200, 0}, {300, 80}};
  for (auto _ : state) {
    state.PauseTiming();
    // Categories and styles are static and outlive the pass. Without both resets a later pass
    // would meet the styles of the one before, and the count of ten new categories below would
    // fail.
    UserEntityCoreProfile::resetCategories();
    UserEntityLineProfile::resetStyles();
    kanagom::tube engine;
    kanagom::wholeSimple whole;
    uotest::recordingMeat meat;
    lineFinder find;
    engine.registerEffector(&whole);
    engine.registerEffector(&meat);
    engine.registerEffector(&find);
    UserEntityLineProfile line(&engine, nullptr);
    std::vector<kanagom::usrObject> objects(1000);
    for (size_t i = 0; i < objects.size(); ++i) {
      objects[i].attrOrCreate("coordinates").setCoordArray(points);
      // The widths run from 2 to 11 and repeat every ten objects: objects 0, 10 and 20 all get
      // width 2. That makes ten styles of 100 objects each.
      objects[i].attrOrCreate("line_width").setUint(static_cast<std::uint32_t>(2 + i % 10));
    }
    state.ResumeTiming();
    line.blockRedraw(true);
    for (kanagom::usrObject& object : objects) {
      // The profile is set before put, so the object enters the tube already carrying it.
      object.setProf(&line);
      engine.put(object);
    }
    line.blockRedraw(false);
    state.PauseTiming();
    if (meat.callsOf("add_category").size() != 10) state.SkipWithError("10 styles did not make 10 categories");
    // The objects were given a pointer to the profile, so they go before it is removed. The timer
    // must run again by the end of the pass, because the next one starts by pausing it.
    objects.clear();
    line.remove();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AttachLinesOf10StylesInOneBlock)->Unit(benchmark::kMillisecond);

void BM_AttachIconsAndTextsOf20StylesInOneBlock(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    uotest::modelTube<> rig;
    kanagom::tube& engine = rig.engine;
    UserEntityIconAndTextProfile profile(&engine, nullptr);
    std::vector<kanagom::usrObject> objects(500);
    for (size_t i = 0; i < objects.size(); ++i) {
      // One number picks both icon and colour, so there are 20 pairs and not 400. Objects 5 and 25
      // both get "icons/f" and colour 5.
      const int style = static_cast<int>(i % 20);
      objects[i].attrOrCreate("name").setWstring(u"Point");
      objects[i].attrOrCreate("position").setCoord({static_cast<int>(i) * 10, 500});
      objects[i].attrOrCreate("icon_file_path").setWstringAsType(u"icons/" + std::u16string(1, u'a' + style), 12);
      objects[i].attrOrCreate("text_color").setUint(static_cast<std::uint32_t>(style));
    }
    state.ResumeTiming();
    profile.blockRedraw(true);
    for (kanagom::usrObject& object : objects) {
      object.setProf(&profile);
      engine.put(object);
    }
    profile.blockRedraw(false);
    state.PauseTiming();
    // Each style is shared by 25 objects, yet its icon and its text need a category each.
    if (rig.meat.callsOf("add_category").size() != 40) state.SkipWithError("20 styles did not make 20 + 20 categories");
    objects.clear();
    profile.remove();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AttachIconsAndTextsOf20StylesInOneBlock)->Unit(benchmark::kMillisecond);

}  // namespace

// User objects: attribute access and pattern matching.
// Targets: attrOrCreate of an existing name in a 20-attribute set >= 10 M/s;
// matches of a 20-attribute object against a 3-attribute pattern (uint,
// enumeration against text, mode-1 wide text) >= 2 M/s.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "userobjects/attribute.h"
#include "userobjects/attribute_set.h"
#include "userobjects/object.h"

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

}  // namespace

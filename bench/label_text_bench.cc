// Label texts: street-word abbreviation, the two-line split and the text
// ids of the style and label resolver.
// Targets: abbreviate of a four-word name <= 1 µs; splitInTwoLines of a
// 30-character name <= 0.5 µs; textIdOf of cached entities >= 5 M calls/s.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mapdata/MpvData.h"
#include "render/paver.h"
#include "render/street_words.h"
#include "render/style_resolver.h"

namespace {

// The known word is the first of four, so every word is looked up.
void BM_AbbreviateFourWords(benchmark::State& state) {
  const laytext_engine::dictionary words;
  const std::u16string name = u"Calle de los Reyes";
  for (auto _ : state) benchmark::DoNotOptimize(words.abbreviate(name));
}
BENCHMARK(BM_AbbreviateFourWords);

void BM_SplitThirtyUnits(benchmark::State& state) {
  const std::u16string name = u"Avenue des Champs-Elysees Nord";
  std::u16string first, second;
  for (auto _ : state) {
    benchmark::DoNotOptimize(laytext::paver::splitInTwoLines(name, first, second));
  }
}
BENCHMARK(BM_SplitThirtyUnits);

// 4096 entities of a frame, every one already in the resolver's entity
// cache (an unbound resolver caches each as having no texts, which takes
// the same path through the cache as an entity with texts).
void BM_TextIdOfCachedEntities(benchmark::State& state) {
  StyleResolver resolver;
  std::vector<magma::MpvIdsEx> entities;
  for (std::uint16_t i = 0; i < 4096; ++i) {
    magma::MpvIdsEx id;
    id.category = 1;
    id.sheet = 10;
    id.plot = static_cast<std::uint16_t>(i / 64);
    id.entity = static_cast<std::uint16_t>(i % 64);
    id.flags = 0x18;
    entities.push_back(id);
    resolver.textIdOf(StyleResolver::kStreetName, id);
  }
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(resolver.textIdOf(StyleResolver::kStreetName, entities[next]));
    next = (next + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextIdOfCachedEntities);

}  // namespace

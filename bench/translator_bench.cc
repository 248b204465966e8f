// The translator: text ids, source-text lookups beside a hash map of the same
// keys, and loading a dictionary.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/TranslatorRC.h"
#include "platform_gui/language_library.h"
#include "platform/message_box.h"

namespace {

// Goes into the .qmm header as one 16-bit unit, so it must not exceed 65535; 2000 is 0x07D0 and is
// written as the bytes D0 07.
constexpr int kPairs = 2000;

// The generator is taken by reference so that successive calls continue one sequence; passing a
// copy would give the same text each time.
std::u16string randomSource(std::mt19937& rng) {
  std::uniform_int_distribution<int> letter('a', 'z');
  std::u16string text;
  for (int i = 0; i < 20; ++i) text.push_back(static_cast<char16_t>(letter(rng)));
  return text;
}

void putUnit(std::string& out, char16_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

// A language library in the temporary folder: 100 strings and a dictionary
// of kPairs 20-character sources.
struct Library {
  Library() {
    base = std::string(P_tmpdir) + "/ambrel_translator_bench_" + std::to_string(getpid());
    std::ofstream strings(base + ".strings");
    strings << "#version 1.0.0\n";
    for (int id = 1; id <= 100; ++id) strings << id << "\tText number " << id << "\n";
    // Closed explicitly because the stream lives until the constructor ends, and text still in its
    // buffer would not be on disk for open() below.
    strings.close();
    std::mt19937 rng(7);
    std::string qmm = "qmm\x01";
    putUnit(qmm, kPairs);
    for (int i = 0; i < kPairs; ++i) {
      sources.push_back(randomSource(rng));
      // Source first, then its translation, each ended by a zero unit: 2 x 21 units, or 84 bytes,
      // per pair. With the 6 bytes of header the file comes to 168,006 bytes.
      for (const std::u16string& text : {sources.back(), randomSource(rng)}) {
        for (char16_t unit : text) putUnit(qmm, unit);
        putUnit(qmm, 0);
      }
    }
    // The temporary stream is flushed and closed at the end of this statement, before open() runs.
    std::ofstream(base + ".qmm", std::ios::binary) << qmm;
    std::string error;
    library = platform::LanguageLibrary::open(base, error);
  }
  ~Library() {
    std::remove((base + ".strings").c_str());
    std::remove((base + ".qmm").c_str());
  }
  std::string base;
  std::vector<std::u16string> sources;
  std::unique_ptr<platform::LanguageLibrary> library;
};

// Built on the first call and shared by the benchmarks, which call it ahead of their timed loops;
// the files are removed when the static is destroyed at normal exit.
Library& fixture() {
  static Library library;
  return library;
}

void BM_TranslateId(benchmark::State& state) {
  korvane::TranslatorRC translator(fixture().library.get());
  uint32_t id = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(translator.translateId(id));
    // Cycles through 1 to 100, the ids the fixture writes: 99 gives 100, and 100 gives 1.
    id = id % 100 + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TranslateId);

void BM_TranslateText(benchmark::State& state) {
  korvane::TranslatorRC translator(fixture().library.get());
  const std::vector<std::u16string>& keys = fixture().sources;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(translator.translateText(keys[i]));
    // 7 and 2000 share no factor, so each key is visited once before any repeats; index 1995 is
    // followed by 2. A new kPairs should not be a multiple of 7.
    i = (i + 7) % keys.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TranslateText);

// The peer: the same keys in a hash map, returning a copy as the translator does.
void BM_UnorderedMapLookup(benchmark::State& state) {
  korvane::TranslatorRC translator(fixture().library.get());
  std::unordered_map<std::u16string, std::u16string> map(translator.dictionary().begin(),
                                                         translator.dictionary().end());
  const std::vector<std::u16string>& keys = fixture().sources;
  size_t i = 0;
  for (auto _ : state) {
    auto found = map.find(keys[i]);
    benchmark::DoNotOptimize(found != map.end() ? found->second : keys[i]);
    // The same stride as in BM_TranslateText, so both benchmarks ask for the keys in the same
    // order.
    i = (i + 7) % keys.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnorderedMapLookup);

void BM_ConstructOver2000Pairs(benchmark::State& state) {
  const platform::LanguageLibrary* library = fixture().library.get();
  for (auto _ : state) {
    // Construction and, at the end of each pass, destruction are both timed; opening the library
    // is not.
    korvane::TranslatorRC translator(library);
    benchmark::DoNotOptimize(translator.dictionary().size());
  }
}
BENCHMARK(BM_ConstructOver2000Pairs)->Unit(benchmark::kMicrosecond);

}  // namespace

// Timing shared by the side-by-side programs: each iteration of a "ratio"
// benchmark times one pass of ours and one of the peer's, in turn, on the same
// data; the counters give each side's minimum and median pass time and the
// ratio peer / ours of each (> 1: we are faster).
#ifndef AMBREL_BENCH_SIDE_BY_SIDE_H_
#define AMBREL_BENCH_SIDE_BY_SIDE_H_

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "pass_times.h"

namespace side_by_side {

using pass_times::Samples;
using pass_times::secondsOf;

// Freed memory stays with the process (no trimming, big blocks from the heap
// rather than from mappings of their own), so that neither side pays the
// page faults of a fresh heap on every pass: a warm heap, as the files are
// read from a warm cache.
inline const bool kWarmHeap = [] {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  return true;
}();

// Runs `ours` and `peer` (each returning its pass time in seconds) once per
// iteration and reports both sides' times in milliseconds and the ratios.
template <typename Ours, typename Peer>
void compare(benchmark::State& state, Ours&& ours, Peer&& peer) {
  Samples o, p;
  for (auto _ : state) {
    o.add(ours());
    p.add(peer());
  }
  if (o.empty()) return;
  state.counters["ours_min_ms"] = o.min() * 1e3;
  state.counters["ours_med_ms"] = o.median() * 1e3;
  state.counters["peer_min_ms"] = p.min() * 1e3;
  state.counters["peer_med_ms"] = p.median() * 1e3;
  state.counters["ratio_min"] = p.min() / o.min();
  state.counters["ratio_med"] = p.median() / o.median();
}

// A street name of one or two invented words of one to three syllables and a
// kind of street ("Kilmore Ashby Road"), the same for every program given the
// same generator. Raising the fewest words and syllables makes names that
// seldom repeat among a million.
inline std::string streetName(std::mt19937& rng, int fewestWords = 1, int fewestSyllables = 1) {
  static const char* const syllables[] = {"glen", "moor", "ash", "by", "bally", "kil", "dun", "more", "ross",
                                          "carr", "ick", "lough", "ford", "wood", "bridge", "ton", "ard", "rath",
                                          "na", "mon", "shee", "caher", "derry", "beg"};
  static const char* const kinds[] = {"Street", "Road", "Avenue", "Lane", "Park", "Close", "Drive", "Way", "Hill",
                                      "Terrace", "Square", "Grove"};
  std::uniform_int_distribution<int> syllable(0, 23), kind(0, 11), count(fewestSyllables, 3), words(fewestWords, 2);
  std::string name;
  for (int w = words(rng); w > 0; --w) {
    std::string word;
    for (int s = count(rng); s > 0; --s) word += syllables[syllable(rng)];
    word[0] = static_cast<char>(word[0] - 'a' + 'A');
    name += word + " ";
  }
  return name + kinds[kind(rng)];
}

}  // namespace side_by_side

#endif  // AMBREL_BENCH_SIDE_BY_SIDE_H_

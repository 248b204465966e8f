// Hot paths of the foundation: log lines and code-page conversion.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/logger.h"
#include "foundation/text_conversion.h"

namespace {

void BM_FormatLogLine(benchmark::State& state) {
  const std::u16string text(60, u'x');
  const platform::CalendarTime time{2007, 9, 14, 8, 5, 3, 0, 5};
  std::string line;
  // Reserved once, outside the timed loop: clear() keeps the capacity, so appending up to 256
  // characters does not reallocate.
  line.reserve(256);
  for (auto _ : state) {
    line.clear();
    formatLogLine("ERR", time, text, line);
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatLogLine);

void BM_ToWide(benchmark::State& state) {
  std::string text;
  // i * 3 reaches only 189, so the modulo by 192 never wraps: the bytes climb by 3 from 0x40 to
  // 0xFD, 22 of them ASCII and 42 above 0x7F.
  for (int i = 0; i < 64; ++i) text.push_back(static_cast<char>(0x40 + i * 3 % 0xC0));
  for (auto _ : state) benchmark::DoNotOptimize(nolt::toWide(text));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToWide);

void BM_ToNarrow(benchmark::State& state) {
  std::u16string text;
  // The values of BM_ToWide again, as units U+0040 to U+00FD.
  for (int i = 0; i < 64; ++i) text.push_back(static_cast<char16_t>(0x40 + i * 3 % 0xC0));
  for (auto _ : state) benchmark::DoNotOptimize(nolt::toNarrow(text));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToNarrow);

}  // namespace

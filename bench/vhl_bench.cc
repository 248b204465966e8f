// Vehicle history files: appending one point to a full day's file (one
// point per second) with the cache warm, and loading such a file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "tracking_core/VhlFile.h"

namespace {

// Packed as 2024, 3 and 10 from high to low, which gives 0x07E8030A.
constexpr uint32_t kDay = (2024u << 16) | (3 << 8) | 10;
constexpr uint32_t kSecondsPerDay = 86400;

GpsTrackPoint pointAt(uint32_t second) {
  GpsFixRecord fix = clearedGpsFix();
  fix.longitude = 180000000 + static_cast<int32_t>(second);
  fix.latitude = 50000000;
  fix.date = kDay;
  // Second 86399, the last of the day, becomes 23, 59, 59, or 0x173B3B.
  fix.time = (second / 3600) << 16 | (second / 60 % 60) << 8 | second % 60;
  return gpsTrackPointMake(fix, 2);
}

// A folder with a day file of `records` points, removed at the end.
struct DayFile {
  explicit DayFile(uint32_t records) {
    // The process id keeps two runs at the same time from sharing, and deleting, one folder.
    folder = std::filesystem::temp_directory_path() / ("vhl_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    prefix = platform::utf8ToUtf16(folder.string() + "/");
    std::vector<GpsTrackPoint> points;
    for (uint32_t s = 0; s < records; ++s) points.push_back(pointAt(s));
    // This writer is destroyed when the constructor ends, before a benchmark opens the day file
    // with a VhlFile of its own.
    vhl::VhlFile file;
    file.open(prefix, kDay, false, true);
    file.appendRecords(points.data(), records);
  }
  ~DayFile() { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
  std::u16string prefix;
};

void BM_VhlAppendOnePoint(benchmark::State& state) {
  // The file starts one point short, with seconds 0 to 86398. The appended point is second 86399,
  // so the first append completes the day, and each later pass sends that same point again.
  DayFile day(kSecondsPerDay - 1);
  vhl::VhlFile file;
  if (!file.open(day.prefix, kDay, true, false)) state.SkipWithError("day file not opened");
  GpsTrackPoint last = pointAt(kSecondsPerDay - 1);
  for (auto _ : state) {
    if (!file.appendRecords(&last, 1)) state.SkipWithError("append failed");
  }
}
BENCHMARK(BM_VhlAppendOnePoint)->Unit(benchmark::kMillisecond);

void BM_VhlLoadAll(benchmark::State& state) {
  DayFile day(kSecondsPerDay);
  vhl::VhlFile file;
  if (!file.open(day.prefix, kDay, false, false)) state.SkipWithError("day file not opened");
  for (auto _ : state) {
    if (!file.loadAll(true)) state.SkipWithError("load failed");
  }
  // Each pass loads the whole day, so the rate is reported in points and not in files.
  state.SetItemsProcessed(state.iterations() * kSecondsPerDay);
}
BENCHMARK(BM_VhlLoadAll)->Unit(benchmark::kMillisecond);

}  // namespace


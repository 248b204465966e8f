// Map data access: building the atlas, listing its data files, decoding
// cached plot data and finding cached plots.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "mapdata/AtlasTree.h"
#include "mapdata/MefPool.h"
#include "platform/text_codec.h"

namespace {

// A folder under the temporary folder, removed at exit.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/ambrel-mapdata-bench-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// 500 sheets (10 continents of 49 countries, the countries' folders holding
// 20 files each) in an atlas document.
const std::string& bigAtlas() {
  // Both statics are set up on the first call only, so the benchmarks share one atlas. The folder
  // comes first because the lambda writes into it.
  static ScratchFolder folder;
  static std::string path = [] {
    std::string sheets;
    for (int c = 0; c < 10; ++c) {
      sheets += "<sheet><id>continent" + std::to_string(c) + "</id><boundary>0,0,10,10</boundary>";
      for (int s = 0; s < 49; ++s) {
        std::string data = folder.path() + "/s" + std::to_string(c) + "_" + std::to_string(s) + "/";
        std::filesystem::create_directories(data);
        for (int f = 0; f < 20; ++f) {
          // Numbers are padded to two digits, even ones .ttr and odd ones .mef: f = 3 gives
          // cat03.mef, f = 12 gives cat12.ttr.
          writeBytes(data + (f < 10 ? "cat0" : "cat") + std::to_string(f) + (f % 2 ? ".mef" : ".ttr"), "");
        }
        sheets += "<sheet><id>s" + std::to_string(c) + "_" + std::to_string(s) + "</id><data_path>" + data +
                  "</data_path><boundary>1,2,3,4</boundary></sheet>";
      }
      sheets += "</sheet>";
    }
    std::string atlas = folder.path() + "/atlas.xml";
    writeBytes(atlas, "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><atlas>" + sheets + "</atlas><app/></root>");
    return atlas;
  }();
  return path;
}

void BM_AtlasConstruction(benchmark::State& state) {
  std::u16string path = platform::utf8ToUtf16(bigAtlas());
  for (auto _ : state) {
    // The atlas is destroyed within the iteration, so its teardown is timed along with its
    // construction.
    AtlasTree atlas(path);
    benchmark::DoNotOptimize(atlas.sheetStore().size());
  }
}
BENCHMARK(BM_AtlasConstruction)->Unit(benchmark::kMillisecond);

void BM_BlockFilesOfActiveSheets(benchmark::State& state) {
  AtlasTree atlas(platform::utf8ToUtf16(bigAtlas()));
  atlas.setSelectionById(u"allmaps", 1);
  atlas.selectAll(0);
  // The caller keeps its list until the next one replaces it.
  std::vector<AtlasFile> files;
  for (auto _ : state) {
    files = atlas.filesOfKind(1, 0);
    benchmark::DoNotOptimize(files.data());
  }
  state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_BlockFilesOfActiveSheets)->Unit(benchmark::kMicrosecond);

// Plot data of line entities: one variable group (F = 4, D = 2) of
// `entities` lines of 12 points each.
std::string linePlot(int entities) {
  // The entity count goes low byte first: 1000 (0x3E8) becomes 0xE8, 0x03, and it must stay below
  // 65,536 to fit. The last byte packs D above the three bits of F: 2 << 3 | 4 = 20.
  std::string bytes = {0, 0, 0, 0, 1, static_cast<char>(entities & 0xFF), static_cast<char>(entities >> 8),
                       static_cast<char>(2 << 3 | 4)};
  for (int e = 0; e < entities; ++e) {
    // A line takes 29 bytes: one that decodeLines skips, two for the point count, four for the
    // first point and 11 steps of two. A plot of 1000 lines is therefore 8 + 29,000 = 29,008
    // bytes.
    bytes += {static_cast<char>(e & 31), 12, 0};
    bytes += {static_cast<char>(e), 1, static_cast<char>(e >> 3), 2};
    for (int k = 1; k < 12; ++k) bytes += {static_cast<char>(k - 6), static_cast<char>(5 - k)};
  }
  return bytes;
}

struct CachedPlots {
  static constexpr int kPlots = 100;
  static constexpr int kEntities = 1000;
  // entry is bound to what pool returns, so pool must be declared before it. Writing the file and
  // loading the plots happen here, outside the timed loops.
  CachedPlots() : entry(pool.addEntry(1, kPlots, 32768)) {
    std::string plot = linePlot(kEntities);
    std::string bytes;
    for (int p = 0; p < kPlots; ++p) bytes += plot;
    path = folder.path() + "/lines.mef";
    writeBytes(path, bytes);
    entry.beginPass();
    for (int p = 0; p < kPlots; ++p) {
      // The file holds the same plot 100 times end to end, so plot p starts at p * 29,008: plot 2
      // at 58,016.
      entry.load(1, p, static_cast<uint32_t>(p * plot.size()), static_cast<uint32_t>(plot.size()),
                 platform::utf8ToUtf16(path));
    }
  }
  ScratchFolder folder;
  std::string path;
  MefPool pool;
  MefPoolEntry& entry;
};

// Decodes every entity of the current plot; answers the points decoded.
int64_t decodeLines(MefPoolEntry& entry, int64_t& checksum) {
  const magma::PlotInfoEx& info = entry.plotInfo();
  magma::PairCursor& at = entry.cursor();
  int shift = info.header.shift;
  int64_t points = 0;
  for (uint32_t g = 0; g < info.count(); ++g) {
    const magma::PlotInfoMember& group = info.members[g];
    magma::PairDecoder first = magma::pairDecoder(group.firstCoding);
    magma::PairDecoder delta = magma::pairDecoder(group.deltaCoding);
    for (int32_t e = 0; e < group.entityCount && !at.bad; ++e) {
      at.readU8();
      uint32_t n = group.isVariable() ? at.readU16() : group.fixedExtra + 1u;
      first(at);
      // The first point is placed from the plot's origin and each later one from the point before
      // it, so the steps must be decoded in order.
      int32_t x = magma::placeCoordinate(at.x, shift, info.header.originX);
      int32_t y = magma::placeCoordinate(at.y, shift, info.header.originY);
      for (uint32_t k = 1; k < n; ++k) {
        delta(at);
        x = magma::placeCoordinate(at.x, shift, x);
        y = magma::placeCoordinate(at.y, shift, y);
      }
      // Adding each line's last point to the checksum, which the caller hands to DoNotOptimize,
      // keeps the compiler from dropping the decoding.
      checksum += x ^ y;
      points += n;
    }
  }
  return points;
}

void BM_DecodeCachedLines(benchmark::State& state) {
  CachedPlots cached;
  int64_t points = 0;
  int64_t checksum = 0;
  for (auto _ : state) {
    // 100 plots of 1000 lines: 100,000 entities of 12 points.
    for (int p = 0; p < CachedPlots::kPlots; ++p) {
      // Decoding uses up the cursor, so the plot is found anew before each run and the lookup is
      // timed too. One iteration decodes 100 * 1000 * 12 = 1,200,000 points.
      cached.entry.find(1, p);
      points += decodeLines(cached.entry, checksum);
    }
  }
  benchmark::DoNotOptimize(checksum);
  state.SetItemsProcessed(points);
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeCachedLines)->Unit(benchmark::kMillisecond);

void BM_FindCachedPlot(benchmark::State& state) {
  CachedPlots cached;
  int p = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cached.entry.find(1, p));
    // Wraps from 99 to 0, so that successive lookups ask for different plots and stay among the
    // loaded ones.
    p = (p + 1) % CachedPlots::kPlots;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FindCachedPlot);

}  // namespace

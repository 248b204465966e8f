// The sample atlas compiler over the whole Liechtenstein extract.
// Target: one compile into a temporary folder <= 10 s (real time).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/file_io.h"

namespace {

void BM_CompileLiechtenstein(benchmark::State& state) {
  std::string out = platform::temporaryFolder() + "/ambrel-bench-atlas-" + std::to_string(getpid());
  std::string source(AMBREL_SOURCE_DIR);
  std::string command = "PYTHONHASHSEED=1 PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 " + source +
                        "/tools/atlas/build_atlas.py " + source + "/data/osm/liechtenstein-2013-08-03.osm.bz2 " +
                        out + "/liechtenstein";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("the compiler failed");
      break;
    }
  }
  std::filesystem::remove_all(out);
}
BENCHMARK(BM_CompileLiechtenstein)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

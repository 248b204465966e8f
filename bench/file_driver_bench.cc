// The buffered file streams: many small typed reads and writes turned into
// 4096-byte system calls. Targets: >= 200 MB/s each way on a 64 MB file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/filedriver/file_stream_reader.h"
#include "foundation/filedriver/file_stream_writer.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"

namespace {

// 64 x 1,048,576 = 67,108,864 bytes, which makes 16,777,216 four-byte calls in each pass.
constexpr uint32_t kFileBytes = 64u << 20;

// The process id separates runs going on at the same time, and name separates the two benchmarks.
std::string benchPath(const char* name) {
  return platform::temporaryFolder() + "/ambrel-bench-" + std::to_string(getpid()) + "-" + name;
}

void BM_StreamReaderReadU32(benchmark::State& state) {
  std::string path = benchPath("read");
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::vector<char> block(1 << 20, 'x');
    // 64 blocks of 1 MiB. The file size has to stay a multiple of the block, or the division would
    // drop the rest and the reader would run past the end.
    for (uint32_t i = 0; i < kFileBytes / block.size(); ++i) std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
  }
  std::u16string widePath = platform::utf8ToUtf16(path);
  filedriver::FileStreamReader reader;
  for (auto _ : state) {
    reader.open(widePath, 1);
    uint32_t sum = 0;
    // The unsigned sum may wrap without harm; it is there so that the compiler cannot discard the
    // reads.
    for (uint32_t i = 0; i < kFileBytes / 4; ++i) sum += reader.readU32();
    benchmark::DoNotOptimize(sum);
    reader.close();
  }
  state.SetBytesProcessed(int64_t{kFileBytes} * state.iterations());
  std::remove(path.c_str());
}
BENCHMARK(BM_StreamReaderReadU32)->Unit(benchmark::kMillisecond);

void BM_StreamWriterWriteU32(benchmark::State& state) {
  std::string path = benchPath("write");
  std::u16string widePath = platform::utf8ToUtf16(path);
  filedriver::FileStreamWriter writer;
  for (auto _ : state) {
    writer.open(widePath, 6);
    for (uint32_t i = 0; i < kFileBytes / 4; ++i) writer.writeU32(i);
    // Closing belongs to the timed pass, because bytes still in the buffer are written out only
    // then, and a failed write can show up here.
    if (!writer.close()) state.SkipWithError("close failed");
  }
  state.SetBytesProcessed(int64_t{kFileBytes} * state.iterations());
  std::remove(path.c_str());
}
BENCHMARK(BM_StreamWriterWriteU32)->Unit(benchmark::kMillisecond);

}  // namespace

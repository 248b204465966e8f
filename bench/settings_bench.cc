// Settings documents: typed reads through absolute paths, the way every
// subsystem reads its settings.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "platform/text_codec.h"

namespace {

// A settings document of 2,000 elements: 40 areas of 49 keys each.
std::unique_ptr<beacon::Doc> settingsDocument() {
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings>\n";
  for (int area = 0; area < 40; ++area) {
    text += " <AREA" + std::to_string(area) + ">\n";
    for (int key = 0; key < 49; ++key) {
      // The value encodes its place: key 40 of area 30 holds 3040, the number the benchmark
      // checks. With fewer than 100 keys an area, no two values are equal.
      text += "  <key" + std::to_string(key) + ">" + std::to_string(area * 100 + key) + "</key" +
              std::to_string(key) + ">\n";
    }
    text += " </AREA" + std::to_string(area) + ">\n";
  }
  text += "</settings>\n";
  const char* folder = getenv("TMPDIR");
  // The process id in the name keeps runs at the same time from writing over each other's file.
  const std::string path = std::string(folder != nullptr ? folder : "/tmp") +
                           "/ambrel-settings-bench." + std::to_string(getpid());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  auto doc = beacon::createDoc(1);
  doc->open(platform::utf8ToUtf16(path));
  // The file is needed only for open; the timed reads go through the document returned.
  std::remove(path.c_str());
  return doc;
}

void BM_GetIntAbsolutePath(benchmark::State& state) {
  auto doc = settingsDocument();
  beacon::ROperator cursor(*doc, u"/");
  for (auto _ : state) {
    // The path starts at the root, so the cursor's position does not matter. A failed read that
    // yields the default 0 would differ from 3040 and be reported.
    int value = cursor.getInt(u"/AREA30/key40", 0, std::nothrow);
    if (value != 3040) state.SkipWithError("wrong value");
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetIntAbsolutePath);

}  // namespace

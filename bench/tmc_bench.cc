// Traffic messages: the group parser's filter and assembly, the message
// processor and a location table lookup.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gps/TmcLocationDb.h"
#include "gps/TmcMessageBoard.h"
#include "gps/TmcParser.h"
#include "gps/TmcProcessor.h"
#include "platform/text_codec.h"

namespace {

// 10,000 distinct single-group messages, each received twice, after the
// system group that names the table.
void BM_TmcParserOnGroup(benchmark::State& state) {
  constexpr int kMessages = 10000;
  std::vector<RdsGroup> groups;
  for (int i = 0; i < kMessages; ++i) {
    RdsGroup g{static_cast<uint16_t>(0x8008 | (i & 7)), static_cast<uint16_t>(i >> 3), static_cast<uint16_t>(i),
               0xD123};
    groups.push_back(g);
    groups.push_back(g);
  }
  int64_t messages = 0;
  for (auto _ : state) {
    rdstmc::TmcParser parser;
    parser.onGroup(RdsGroup{0x3010, 0x0040, 0xCD46, 0xD123});
    for (const RdsGroup& g : groups) {
      parser.onGroup(g);
      if (parser.hasMessage()) ++messages;
    }
  }
  if (messages != static_cast<int64_t>(state.iterations()) * kMessages) state.SkipWithError("messages lost");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(groups.size()));
}
BENCHMARK(BM_TmcParserOnGroup)->Unit(benchmark::kMillisecond);

class Identity : public rdstmc::ATmcMessageBoard::TranslatorCbk {
 public:
  std::u16string translate(const std::u16string& text) override { return text; }
};

// A multi-group message with a quantifier, a speed limit and an additional
// event, without a location table.
void BM_TmcProcessorProcess(benchmark::State& state) {
  Identity identity;
  std::string folder = (std::filesystem::temp_directory_path() / "ambrel_tmc_bench_empty").string();
  std::filesystem::create_directories(folder);
  rdstmc::TmcProcessor processor(std::make_unique<rdstmc::TmcLocationDb>(platform::utf8ToUtf16(folder + "/")),
                                 nullptr, nullptr, identity);
  TmcDecodedMessage message;
  message.locationTableId = "D01";
  message.event = 1601;
  message.location = 4660;
  message.extent = 1;
  message.duration = 255;
  message.diversion = 2;
  message.optionalFields = {{4, 3}, {3, 16}, {9, 101}};
  for (auto _ : state) benchmark::DoNotOptimize(processor.process(message));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TmcProcessorProcess)->Unit(benchmark::kMicrosecond);

// The board handling the group that completes a message while 200
// messages are current, without a location table: each new message
// replaces the one at its location, so the count stays at 200.
void BM_TmcBoardCompletingGroup(benchmark::State& state) {
  constexpr int kPlaces = 200;
  Identity identity;
  std::string folder = (std::filesystem::temp_directory_path() / "ambrel_tmc_bench_board").string();
  std::filesystem::create_directories(folder);
  rdstmc::TmcMessageBoard board(std::make_unique<rdstmc::TmcProcessor>(
      std::make_unique<rdstmc::TmcLocationDb>(platform::utf8ToUtf16(folder + "/")), nullptr, nullptr, identity));
  board.onGroup(RdsGroup{0x3010, 0x0040, 0xCD46, 0xD123});
  // Variant i: location i % 200; event 1 or 2 (both class 1), duration and
  // diversion bit from the rest, so no group repeats within the run.
  auto variant = [](int i) {
    int rest = i / kPlaces;
    return RdsGroup{static_cast<uint16_t>(0x8008 | (rest & 7)),
                    static_cast<uint16_t>(((rest >> 3) & 1) << 15 | (1 + ((rest >> 4) & 1))),
                    static_cast<uint16_t>(i % kPlaces), 0xD123};
  };
  int next = 0;
  for (; next < kPlaces; ++next) {
    board.onGroup(variant(next));
    board.onGroup(variant(next));
  }
  for (auto _ : state) {
    RdsGroup g = variant(next++);
    state.PauseTiming();
    board.onGroup(g);
    state.ResumeTiming();
    board.onGroup(g);
  }
  if (board.currentMessages().size() != kPlaces) state.SkipWithError("messages were not replaced");
  std::filesystem::remove_all(folder);
}
// Variants repeat after 32 per place.
BENCHMARK(BM_TmcBoardCompletingGroup)->Unit(benchmark::kMicrosecond)->Iterations(6000);

// Location 100 over extent 1: three rows of a small table D01.
void BM_TmcLocationLookup(benchmark::State& state) {
  std::string folder = (std::filesystem::temp_directory_path() / "ambrel_tmc_bench_tables").string();
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/table.json")
      << R"({"id": "D01", "slot_count": 17,
  "p": {"rows": [[10,1,1,12], [10,1,2,10], [10,1,3,13], [10,2,1,25], [10,2,2,13], [0,0,0,0], [0,0,0,1]],
        "index": {"100": [0], "101": [3], "102": [5], "103": [0, 3]}},
  "m": {"rows": [[10,1,9,13], [10,3,1,13]], "index": {"100": [0], "200": [1]}}})";
  std::string command = "/usr/bin/python3 " + std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures/mktmcloc.py " + folder +
                        " < " + folder + "/table.json";
  if (std::system(command.c_str()) != 0) std::abort();
  rdstmc::TmcLocationDb db(platform::utf8ToUtf16(folder + "/"));
  if (!db.selectTable("D01")) std::abort();
  if (db.lookup(100, 0, 1).roadElements.size() != 3) std::abort();
  for (auto _ : state) benchmark::DoNotOptimize(db.lookup(100, 0, 1));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TmcLocationLookup)->Unit(benchmark::kMicrosecond);

}  // namespace

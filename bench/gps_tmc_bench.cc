// The GPS/TMC hub: one fix dispatched to ten listeners.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/doc.h"
#include "gps/GpsTmc.h"
#include "gps/TmcLocationDb.h"
#include "gps/TmcMessageBoard.h"
#include "platform/text_codec.h"

namespace {

class Identity : public rdstmc::ATmcMessageBoard::TranslatorCbk {
 public:
  std::u16string translate(const std::u16string& text) override { return text; }
};

// Sources that never start: the hub's dispatch alone is timed.
class IdleSource : public gpstmc::ComSource {
 public:
  explicit IdleSource(const SourceSettings& s) : ComSource(s) {}
  void start() override {}
  void stop() override {}
  intptr_t windowProc(platform::WindowHandle, uint32_t, uintptr_t, intptr_t) override { return 0; }
};

class IdleFactory : public gpstmc::AGpsSourceFactory {
 public:
  std::unique_ptr<gpstmc::ComSource> makeGpsSource(const SourceSettings& s) override {
    return std::make_unique<IdleSource>(s);
  }
  std::unique_ptr<rdstmc::ARdsTmcSource> makeTmcSource(const SourceSettings& s) override {
    return std::make_unique<IdleSource>(s);
  }
};

class Sum : public gpstmc::AGpsTmc::AGpsDataEvent {
 public:
  void onGpsData(const GpsFixRecord* fix) override { total += fix->longitude; }
  void onStateChanged(const int*) override {}
  int64_t total = 0;
};

void BM_GpsDispatchToTenListeners(benchmark::State& state) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "ambrel_gps_tmc_bench";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "settings.xml") << "<?xml version=\"1.0\"?><settings><GPS/></settings>";
  std::unique_ptr<beacon::Doc> doc = beacon::createDoc(1);
  doc->open(platform::utf8ToUtf16((folder / "settings.xml").string()));
  Identity identity;
  {
    auto board = std::make_unique<rdstmc::TmcMessageBoard>(std::make_unique<rdstmc::TmcProcessor>(
        std::make_unique<rdstmc::TmcLocationDb>(platform::utf8ToUtf16(folder.string() + "/")), nullptr, nullptr,
        identity));
    gpstmc::GpsTmc hub(*doc, std::make_unique<IdleFactory>(), std::move(board));
    std::vector<Sum> listeners(10);
    for (Sum& l : listeners) hub.addGpsListener(&l);
    GpsFixRecord fix = clearedGpsFix();
    fix.longitude = 1000;
    fix.latitude = 2000;
    for (auto _ : state) {
      ++fix.longitude;
      hub.dispatch(fix);
    }
    benchmark::DoNotOptimize(listeners[9].total);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GpsDispatchToTenListeners)->Unit(benchmark::kMicrosecond);

}  // namespace

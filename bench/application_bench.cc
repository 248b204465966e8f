// The program's start and its map refresh on the sample atlas, in this
// process as the program runs them: a headless display, per-user folders
// and a registry of the benchmark's own. The application reads its skins and
// language files from the program folder, which the build links beside this
// program.
//
// BM_RefreshMap (the application's refreshMap at 800 x 480 around Vaduz, the
// view reloaded and painted whole as after a move) should stay within 1.3x
// of BM_FrameCoreDraw (the frame core drawing the same view at the same
// level into a memory canvas); BM_StartOnTheMap (context, resources and the
// first render) within 1 s.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/EntryPoint.h"
#include "app/ResourceContainer.h"
#include "app/SearchDatabase.h"
#include "app/ScreenMetrics.h"
#include "app/program/KorvaneApplication.h"
#include "app_core/TranslateCbk.h"
#include "foundation/registry_settings.h"
#include "foundation/settings/doc.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/DbsConfig.h"
#include "mapdata/SearchRelations.h"
#include "mapview/map_view.h"
#include "platform/gui/display.h"
#include "platform/text_codec.h"
#include "query/core/base.h"
#include "render/canvas.h"
#include "render/view_core.h"
#include "storage/driver_ttr.h"

namespace {

const std::string kSample = AMBREL_SAMPLE_DIR;

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The sample's default settings without the drivers' warning.
std::string startSettings() {
  std::string text = readText(kSample + "/settings_def.xml");
  text.replace(text.find("</APP>"), 0, "<warn_drivers>no</warn_drivers>");
  return text;
}

// The drawing level of a frame after the view moved: every category
// reloaded, then painted.
constexpr int kWholeFrame = 3;

// Made once per process: the environment the application reads.
const std::string& programProcess() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/ambrel_bench_XXXXXX";
    std::string base = mkdtemp(pattern);
    mkdir((base + "/runtime").c_str(), 0700);
    const std::string user = base + "/config/Ambrel/7.1";
    mkdir((base + "/config").c_str(), 0700);
    mkdir((base + "/config/Ambrel").c_str(), 0700);
    mkdir(user.c_str(), 0700);
    writeText(base + "/registry.ini", "[SOFTWARE\\Brastovel\\Set\\glenmoor_7]\nAtlas=" + kSample +
                                          "/atlas.xml\nmaps=allmaps\nmajor_ver=7\nminor_ver=1\n");
    setenv("AMBREL_REGISTRY_FILE", (base + "/registry.ini").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
    setenv("AMBREL_VIDEO", "headless", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    korvane::initScreenSize();
    RegistrySettings::instance().identifier = korvane::kProgramIdentifier;
    platform::startDisplay();
    return user;
  }();
  return folder;
}

void resetUserSettings() { writeText(programProcess() + "/settings.xml", startSettings()); }

void BM_StartOnTheMap(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    resetUserSettings();
    state.ResumeTiming();
    auto application = std::make_unique<korvane::KorvaneApplication>(std::vector<std::string>{});
    benchmark::DoNotOptimize(application->mainWindow());
    state.PauseTiming();
    application.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartOnTheMap)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RefreshMap(benchmark::State& state) {
  resetUserSettings();
  korvane::KorvaneApplication application(std::vector<std::string>{});
  crust::ViewCore& core = application.context().mapView->viewCore();
  for (auto _ : state) {
    core.setRedrawLevel(kWholeFrame);
    application.refreshMap();
  }
}
BENCHMARK(BM_RefreshMap)->Unit(benchmark::kMillisecond);

void BM_FrameCoreDraw(benchmark::State& state) {
  resetUserSettings();
  AtlasTree atlas(platform::utf8ToUtf16(kSample + "/atlas.xml"));
  atlas.setSelectionById(u"allmaps", 1);
  atlas.selectAll(AtlasSheet::kOn);
  std::unique_ptr<beacon::Doc> style = beacon::createDoc(1);
  std::unique_ptr<beacon::Doc> settings = beacon::createDoc(1);
  style->open(platform::utf8ToUtf16(kSample + "/style.xml"));
  settings->open(platform::utf8ToUtf16(programProcess() + "/settings.xml"));
  // The search side and the screen test as the program has them, so that
  // the labels and images are the same.
  UntranslatedText translator;
  tie_deps::DbsConfig config;
  korvane::initSearchConfig(config, atlas, translator);
  std::unique_ptr<tie_engine::driverTtr> files = korvane::createDatabaseDriver(atlas);
  tie::base base;
  std::unique_ptr<tie_deps::SearchRelations> codes = korvane::openSearchTables(config, base, *files);
  mapview::setLargeScreenTest(korvane::isLargeScreen);
  ptolemaios::MemoryCanvas canvas;
  std::unique_ptr<mapview::MapView> view = mapview::createMapView(atlas, *style, *settings, &config, &base, canvas);
  view->setViewportSize(800, 480);
  crust::ViewCore& core = view->viewCore();
  for (auto _ : state) {
    core.setRedrawLevel(kWholeFrame);
    core.draw();
  }
  view.reset();
  codes.reset();
  base.unregisterDriver(*files);
}
BENCHMARK(BM_FrameCoreDraw)->Unit(benchmark::kMillisecond);

}  // namespace

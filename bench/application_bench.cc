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
//
// BM_SliderDrag (one drag step of the zoom slider at 800 x 480: the scale at
// the percentage, the canvas copied, the preview stretched, the knob placed,
// composed and presented) should stay within 5 ms, so that a drag follows
// the finger at 60 moves a second; its stretch, BM_PreviewStretch, within
// 1.5x of BM_SdlBlitScaled (SDL stretching the same RGB565 surfaces, nearest
// pixel). BM_ModeColumnTick (a column button shown, composed and presented)
// within 2 ms, so that the 100 ms steps never stutter.
//
// BM_MainMenuOpen (the main menu built with its three pages of icon buttons,
// laid out, painted and composed into the first 800 x 480 frame) should
// stay within 30 ms, so that a tap on the menu button answers within a frame
// or two. BM_ProgressBarPercent (one percentage drawn, and the bar's
// rectangle composed and presented at 800 x 480) within 2 ms, so that the
// seventy updates of a route search add under 150 ms.
//
// BM_FindRoute (the navigation controller's findRoute Vaduz - Malbun,
// shortest: the previous route removed, the progress bar shown and damped,
// the route computed and handed to the highlight layer) should stay within
// 30 ms, so that the route shows within a few frames, and the first one after
// the start (BM_FindRouteAfterStart, with the frame that shows the route)
// within 2 x a warm one; BM_BareComputeRoute is the routing core's
// computeRoute of the same points beside it. Neither BM_FindRoute nor the
// bare search draws the map: the frame after them does. BM_FindRouteBesideBareSearch
// times, in turn, Find route with the frame that shows the route, the bare
// search (releasing the provider's caches after it, as Find route does) and
// that frame alone (per-thread CPU): Find route should stay within 2 x the
// bare search plus one frame (budget_over_find_route >= 1).
// BM_InCorridor (the corridor test walking 1,500 m of that route from its
// start for a point beside none of it) within 50 us: it runs for every
// camera near the route on every fix.
//
// BM_GpsFixStep (one fix through the GPS controller's onGpsData at
// 800 x 480, centred and rotated by the course: the merge, the status strip
// drawn, the car's tour and head set and the view following it; no map
// render, compose or present) should stay within 0.3 ms: a fix a second
// shares the GUI thread with a map render of about 10 ms.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/EntryPoint.h"
#include "app/ProgressBar.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "app/SearchDatabase.h"
#include "app/SettingReader.h"
#include "app_core/TranslateCbk.h"
#include "foundation/settings/doc.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/DbsConfig.h"
#include "mapdata/SearchRelations.h"
#include "mapview/map_view.h"
#include "platform/dc.h"
#include "platform_gui/dialogs.h"
#include "platform_gui/display.h"
#include "platform_gui/surface.h"
#include "platform/text_codec.h"
#include "platform/window.h"
#include "program/KorvaneApplication.h"
#include "program/MainMenu.h"
#include "query_core/base.h"
#include "render/canvas.h"
#include "render/view_core.h"
#include "routing/NavigationCore.h"
#include "routing/Route.h"
#include "routing/RtgCore.h"
#include "routing/SnappedRoutePosition.h"
#include "routing/SoundsPlayer.h"
#include "screens/BubbleGui.h"
#include "screens/GpsTmcGui.h"
#include "screens/MapScreen.h"
#include "screens/NavigationGui.h"
#include "screens/NavigationScreen.h"
#include "screens/RouteCorridorCbk.h"
#include "screens/ScoutGui.h"
#include "storage/driver_ttr.h"
#include "userobjects/object.h"
#include "userobjects/rtg_point_profile.h"
#include "userobjects/user_object_manager.h"
#include "pass_times.h"
#include "program_process.h"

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
  static const std::string folder = benchsupport::startProgramProcess();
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
  crust::ViewCore& core = application.context().mapView()->viewCore();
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

void BM_SliderDrag(benchmark::State& state) {
  resetUserSettings();
  korvane::KorvaneApplication application(std::vector<std::string>{});
  korvane::MapScreen& screen = *application.mapScreen();
  screen.setMode(korvane::MapScreen::kZoomSlider);
  screen.sliderPress(760, 300);
  // Below the view's percentage: each preview stretches a part of the map.
  int y = 300;
  for (auto _ : state) {
    screen.sliderDrag(760, y);
    y = y == 400 ? 300 : y + 5;
  }
}
BENCHMARK(BM_SliderDrag)->Unit(benchmark::kMillisecond);

// The centre half of an 800 x 480 picture stretched over all of it.
constexpr int kPreviewWidth = 800;
constexpr int kPreviewHeight = 480;

void BM_PreviewStretch(benchmark::State& state) {
  platform::Surface source(kPreviewWidth, kPreviewHeight);
  for (int y = 0; y < kPreviewHeight; ++y) {
    for (int x = 0; x < kPreviewWidth; ++x) source.row(y)[x] = static_cast<uint16_t>(x * 37 + y * 11);
  }
  platform::Surface picture(kPreviewWidth, kPreviewHeight);
  const platform::Rect whole{0, 0, kPreviewWidth, kPreviewHeight};
  const platform::Rect centre{kPreviewWidth / 4, kPreviewHeight / 4, kPreviewWidth * 3 / 4, kPreviewHeight * 3 / 4};
  for (auto _ : state) {
    picture.blt(whole, source, centre, platform::kBltStretch);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PreviewStretch)->Unit(benchmark::kMicrosecond);

void BM_SdlBlitScaled(benchmark::State& state) {
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, kPreviewWidth, kPreviewHeight, 16, SDL_PIXELFORMAT_RGB565);
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, kPreviewWidth, kPreviewHeight, 16, SDL_PIXELFORMAT_RGB565);
  for (int y = 0; y < kPreviewHeight; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(source->pixels) + y * source->pitch);
    for (int x = 0; x < kPreviewWidth; ++x) row[x] = static_cast<uint16_t>(x * 37 + y * 11);
  }
  // This SDL stretches surfaces by the nearest pixel only.
  SDL_Rect centre{kPreviewWidth / 4, kPreviewHeight / 4, kPreviewWidth / 2, kPreviewHeight / 2};
  for (auto _ : state) {
    SDL_BlitScaled(source, &centre, picture, nullptr);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(picture);
  SDL_FreeSurface(source);
}
BENCHMARK(BM_SdlBlitScaled)->Unit(benchmark::kMicrosecond);

void BM_ModeColumnTick(benchmark::State& state) {
  resetUserSettings();
  korvane::KorvaneApplication application(std::vector<std::string>{});
  for (auto _ : state) {
    application.handleMessage(application.mainWindow(), platform::kWmTimer, korvane::kColumnOpenTimer, 0);
  }
}
BENCHMARK(BM_ModeColumnTick)->Unit(benchmark::kMillisecond);

// Paints the window and its children, each that has an update area.
void paintTree(platform::WindowHandle window) {
  platform::updateWindow(window);
  for (platform::WindowHandle child : platform::childWindows(window)) paintTree(child);
}

// The main menu that ends itself once its first frame is composed: after
// the screen is laid out, the queued messages run, every window of the
// screen paints and the screen is composed.
class FirstFrameMenu : public korvane::MainMenu {
 public:
  using MainMenu::MainMenu;
  intptr_t dialogProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    const intptr_t result = MainMenu::dialogProc(window, message, wParam, lParam);
    if (message == korvane::kWmLayoutScreen) {
      korvane::pumpPendingMessages();
      paintTree(window);
      platform::compose(frame_.data(), 800, 480, 800);
      platform::endDialog(window, 0);
    }
    return result;
  }

 private:
  std::vector<uint32_t> frame_ = std::vector<uint32_t>(800 * 480);
};

void BM_MainMenuOpen(benchmark::State& state) {
  resetUserSettings();
  korvane::KorvaneApplication application(std::vector<std::string>{});
  for (auto _ : state) {
    FirstFrameMenu menu(application.context());
    benchmark::DoNotOptimize(menu.doModal(application.mainWindow()));
  }
}
BENCHMARK(BM_MainMenuOpen)->Unit(benchmark::kMillisecond);

void BM_ProgressBarPercent(benchmark::State& state) {
  resetUserSettings();
  korvane::KorvaneApplication application(std::vector<std::string>{});
  korvane::ProgressBar bar(application.context());
  bar.setText(u"Route");
  bar.show();
  unsigned percent = 0;
  for (auto _ : state) {
    bar.setPercent(percent);
    percent = percent == 100 ? 0 : percent + 1;
  }
}
BENCHMARK(BM_ProgressBarPercent)->Unit(benchmark::kMillisecond);

// Vaduz and Malbun, as routing points are placed (x longitude, y latitude).
constexpr TmPoint<int> kVaduz{34281198, 169699872};
constexpr TmPoint<int> kMalbun{34592175, 169570409};

void BM_FindRoute(benchmark::State& state) {
  resetUserSettings();
  korvane::KorvaneApplication application(std::vector<std::string>{});
  korvane::NavigationGui& navigation = *application.navigation();
  navigation.setRoutingPointAt(korvane::NavigationGui::kDeparture, kVaduz, false);
  navigation.setRoutingPointAt(korvane::NavigationGui::kDestination, kMalbun, false);
  for (auto _ : state) {
    if (!navigation.findRoute(false)) state.SkipWithError("no route");
  }
}
BENCHMARK(BM_FindRoute)->Unit(benchmark::kMillisecond);

// Find route as the first one after the program starts, beside a warm one,
// as a user sees it: from the tap until the frame that shows the route is
// presented. Each iteration starts the application and draws the map it
// starts with (untimed), places the points and, while the driver's finger
// would move to the button, runs the GUI thread's messages until none is
// left, idle ones included, as the program's own loop does before it waits
// for the tap (untimed). It then times the first Find route with the map
// refresh after it, then a second one in the same application (per-thread
// CPU), each also split into Find route and the frame. Nothing the first
// opens or decodes (the road graph's mapping, the progress bar's fonts, the
// labels' glyphs) outlives the application that the iteration ends.
void BM_FindRouteAfterStart(benchmark::State& state) {
  pass_times::Samples first, warm, firstSearch, warmSearch, firstFrame, warmFrame;
  for (auto _ : state) {
    state.PauseTiming();
    resetUserSettings();
    auto application = std::make_unique<korvane::KorvaneApplication>(std::vector<std::string>{});
    application->refreshMap();
    korvane::NavigationGui& navigation = *application->navigation();
    navigation.setRoutingPointAt(korvane::NavigationGui::kDeparture, kVaduz, false);
    navigation.setRoutingPointAt(korvane::NavigationGui::kDestination, kMalbun, false);
    korvane::pumpPendingMessages();
    state.ResumeTiming();
    for (pass_times::Samples* samples : {&first, &warm}) {
      const double search = pass_times::secondsOf([&] {
        if (!navigation.findRoute(false)) state.SkipWithError("no route");
      });
      const double frame = pass_times::secondsOf([&] { application->refreshMap(); });
      samples->add(search + frame);
      (samples == &first ? firstSearch : warmSearch).add(search);
      (samples == &first ? firstFrame : warmFrame).add(frame);
    }
    state.PauseTiming();
    application.reset();
    // The main window's end posts the quit that ends the program's loop;
    // the next application's loop starts without it.
    platform::Message left;
    while (platform::peekMessage(left)) {
    }
    state.ResumeTiming();
  }
  if (first.empty()) return;
  state.counters["first_min_ms"] = first.min() * 1e3;
  state.counters["first_med_ms"] = first.median() * 1e3;
  state.counters["warm_min_ms"] = warm.min() * 1e3;
  state.counters["warm_med_ms"] = warm.median() * 1e3;
  state.counters["first_over_warm"] = first.median() / warm.median();
  // Where each goes: Find route itself, then the frame after it.
  state.counters["first_search_med_ms"] = firstSearch.median() * 1e3;
  state.counters["first_frame_med_ms"] = firstFrame.median() * 1e3;
  state.counters["warm_search_med_ms"] = warmSearch.median() * 1e3;
  state.counters["warm_frame_med_ms"] = warmFrame.median() * 1e3;
}
BENCHMARK(BM_FindRouteAfterStart)->Unit(benchmark::kMillisecond)->Iterations(30);

// A routing core of the benchmark's own over the program's user objects and
// atlas, with the guidance loop that follows its route.
struct RouteRig {
  explicit RouteRig(korvane::ResourceContainer& context)
      : core(context.userObjects()->tube(), *context.atlas()),
        guidance(core, *context.soundPlayer(), *context.unitConvertor()) {
    core.init(true, 0, 0, *context.settingsDocument(), context.styleDocument());
    guidance.loadVoiceTemplate(context.voiceFolder(), u"");
    for (const auto& [type, at] : {std::pair{"departure", kVaduz}, std::pair{"destination", kMalbun}}) {
      points.push_back(kanagom::usrObject::build(
          core.pointProfile(), {{"type", 7, {profileRtgPoint::typeEnumText(), std::string(type)}},
                                {"unsnapped_coordinate", 10, {int64_t{at.y}, int64_t{at.x}}},
                                {"conversion", 8, {std::string()}},
                                {"rtg_points_set_name", 9, {std::u16string(u"bench")}}}));
    }
  }
  rtg::RtgCore core;
  NavigationCore guidance;
  std::vector<kanagom::usrObject> points;
};

void BM_BareComputeRoute(benchmark::State& state) {
  resetUserSettings();
  korvane::KorvaneApplication application(std::vector<std::string>{});
  RouteRig rig(application.context());
  for (auto _ : state) {
    const uint32_t id = rig.core.computeRoute(rig.points, 0, 0, rtg::RtgCore::kNoHeading);
    if (id == 0) state.SkipWithError("no route");
    rig.core.removeRoute(id);
  }
}
BENCHMARK(BM_BareComputeRoute)->Unit(benchmark::kMillisecond);

void BM_FindRouteBesideBareSearch(benchmark::State& state) {
  resetUserSettings();
  korvane::KorvaneApplication application(std::vector<std::string>{});
  korvane::NavigationGui& navigation = *application.navigation();
  navigation.setRoutingPointAt(korvane::NavigationGui::kDeparture, kVaduz, false);
  navigation.setRoutingPointAt(korvane::NavigationGui::kDestination, kMalbun, false);
  RouteRig rig(application.context());
  crust::ViewCore& core = application.context().mapView()->viewCore();
  pass_times::Samples find, bare, frame;
  for (auto _ : state) {
    // The level the route's frame is drawn at, so that the lone frame is
    // one of the same kind.
    int level = 0;
    find.add(pass_times::secondsOf([&] {
      if (!navigation.findRoute(false)) state.SkipWithError("no route");
      level = core.redrawLevel();
      application.refreshMap();
    }));
    bare.add(pass_times::secondsOf([&] {
      const uint32_t id = rig.core.computeRoute(rig.points, 0, 0, rtg::RtgCore::kNoHeading);
      if (id == 0) state.SkipWithError("no route");
      // As Find route leaves the provider after its search, so that each
      // search starts from the same caches.
      rig.core.provider()->releaseCache();
      rig.core.removeRoute(id);
    }));
    frame.add(pass_times::secondsOf([&] {
      core.setRedrawLevel(level);
      application.refreshMap();
    }));
  }
  if (find.empty()) return;
  state.counters["find_route_min_ms"] = find.min() * 1e3;
  state.counters["find_route_med_ms"] = find.median() * 1e3;
  state.counters["bare_search_min_ms"] = bare.min() * 1e3;
  state.counters["bare_search_med_ms"] = bare.median() * 1e3;
  state.counters["frame_min_ms"] = frame.min() * 1e3;
  state.counters["frame_med_ms"] = frame.median() * 1e3;
  state.counters["budget_over_find_route"] = (2 * bare.median() + frame.median()) / find.median();
}
BENCHMARK(BM_FindRouteBesideBareSearch)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_InCorridor(benchmark::State& state) {
  resetUserSettings();
  korvane::KorvaneApplication application(std::vector<std::string>{});
  RouteRig rig(application.context());
  const uint32_t id = rig.core.computeRoute(rig.points, 0, 0, rtg::RtgCore::kNoHeading);
  if (id == 0 || !rig.guidance.startWithRoute(id, 170)) {
    state.SkipWithError("no route");
    return;
  }
  rig.guidance.snappedPosition().setPosition(rig.core.routeById(id), 0, 0, 0);
  korvane::RouteCorridorCbk corridor(rig.guidance, rig.core);
  // Far north of the route: every item up to 1,500 m is tested.
  const TmPoint<int> camera{34281198, 170500000};
  uint16_t mapId = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(corridor.inCorridor(camera, korvane::ScoutGui::CorridorCbk::kAnyHeading, 100, 1500, mapId));
  }
}
BENCHMARK(BM_InCorridor)->Unit(benchmark::kMicrosecond);


// BM_NavigationStep (one fix through the navigation controller's per-fix
// step on the route Vaduz - Malbun: the guidance loop, the record, the
// panel and both panes drawn into their sprites; no map render, compose or
// present) should stay within 2 ms: fixes come once a second and share the
// GUI thread with a map render of about 10 ms. BM_GuidanceStep is
// NavigationCore::onGpsData alone on the same fixes beside it.
// BM_DrawNavigationScreen (the panel and two panes cleared and drawn at
// 800 x 480) within 0.5 ms, its share of the step.

// A fix a second at each point of the route's edges (each edge turned to
// start where the one before ended) but the last few, so that the drive
// never arrives.
std::vector<GpsFixRecord> routeFixes(rtg::Route& route) {
  std::vector<TmPoint<int>> points;
  for (uint32_t leg = 0; leg < route.legCount(); ++leg) {
    for (const RouteItem& item : route.leg(leg).items()) {
      geometry::Vector edge;
      if (!route.core().edgePoints(item.key(), edge) || edge.count() == 0) continue;
      std::vector<TmPoint<int>> run;
      for (uint32_t i = 0; i < edge.count(); ++i) run.push_back(edge[i]);
      const auto distance = [](TmPoint<int> a, TmPoint<int> b) {
        return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
      };
      if (!points.empty() && distance(points.back(), run.back()) < distance(points.back(), run.front())) {
        std::reverse(run.begin(), run.end());
      }
      points.insert(points.end(), run.begin(), run.end());
    }
  }
  std::vector<GpsFixRecord> fixes;
  for (size_t i = 0; i + 10 < points.size(); ++i) {
    GpsFixRecord fix = clearedGpsFix();
    fix.longitude = points[i].x;
    fix.latitude = points[i].y;
    fix.speed = 50;
    fix.satellites = 8;
    fix.fix = 1;
    fix.date = 2007 << 16 | 9 << 8 | 15;
    fix.time = static_cast<uint32_t>((12 + i / 3600) << 16 | (i / 60 % 60) << 8 | i % 60);
    fixes.push_back(fix);
  }
  return fixes;
}

// Navigating the planned route from its start.
void startNavigation(korvane::NavigationGui& navigation) {
  navigation.setNavigationActive(false);
  navigation.findRoute(false);
  navigation.setNavigationActive(true);
}

void BM_NavigationStep(benchmark::State& state) {
  resetUserSettings();
  korvane::KorvaneApplication application(std::vector<std::string>{});
  korvane::NavigationGui& navigation = *application.navigation();
  navigation.setRoutingPointAt(korvane::NavigationGui::kDeparture, kVaduz, false);
  navigation.setRoutingPointAt(korvane::NavigationGui::kDestination, kMalbun, false);
  startNavigation(navigation);
  const std::vector<GpsFixRecord> fixes = routeFixes(*navigation.currentRoute());
  if (fixes.empty()) return state.SkipWithError("no route geometry");
  size_t next = 0;
  for (auto _ : state) {
    if (next == fixes.size()) {
      state.PauseTiming();
      startNavigation(navigation);
      next = 0;
      state.ResumeTiming();
    }
    navigation.onGpsData(fixes[next++]);
  }
  if (navigation.navigationScreen() == nullptr) state.SkipWithError("navigation ended");
}
BENCHMARK(BM_NavigationStep)->Unit(benchmark::kMicrosecond);

void BM_GuidanceStep(benchmark::State& state) {
  resetUserSettings();
  korvane::KorvaneApplication application(std::vector<std::string>{});
  RouteRig rig(application.context());
  const uint32_t id = rig.core.computeRoute(rig.points, 0, 0, rtg::RtgCore::kNoHeading);
  if (id == 0) return state.SkipWithError("no route");
  const std::vector<GpsFixRecord> fixes = routeFixes(*rig.core.routeById(id));
  if (fixes.empty()) return state.SkipWithError("no route geometry");
  size_t next = fixes.size();
  size_t processed = 0;
  for (auto _ : state) {
    if (next == fixes.size()) {
      state.PauseTiming();
      // The guidance loop drops the route it recalculated away from.
      rig.guidance.reset(true);
      const uint32_t fresh = rig.core.computeRoute(rig.points, 0, 0, rtg::RtgCore::kNoHeading);
      if (!rig.guidance.startWithRoute(fresh, 170)) return state.SkipWithError("not followed");
      next = 0;
      state.ResumeTiming();
    }
    processed += rig.guidance.onGpsData(fixes[next++]) == NavigationCore::kProcessed;
  }
  state.counters["processed"] = benchmark::Counter(static_cast<double>(processed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GuidanceStep)->Unit(benchmark::kMicrosecond);

void BM_DrawNavigationScreen(benchmark::State& state) {
  resetUserSettings();
  korvane::KorvaneApplication application(std::vector<std::string>{});
  korvane::NavigationScreen screen(application.context());
  korvane::ManoeuvreAhead record;
  record.kind = 2;
  record.words[0] = 3;
  record.distance = 450;
  record.time = 40;
  record.text = u"Städtle - keep left";
  record.remainingDistance = 12345;
  record.remainingTime = 900;
  GpsFixRecord fix = clearedGpsFix();
  fix.date = 2007 << 16 | 9 << 8 | 15;
  fix.time = 12 << 16;
  fix.satellites = 7;
  for (auto _ : state) screen.update(record, fix);
}
BENCHMARK(BM_DrawNavigationScreen)->Unit(benchmark::kMicrosecond);

// The application without its map render: the controller's own share of a
// fix is timed, not the frame it asks for.
class UnrenderedProgram : public korvane::KorvaneApplication {
 public:
  using KorvaneApplication::KorvaneApplication;
  void refreshMap() override {}
};

// A fix a second eastwards from Vaduz at 50 km/h (about 660 ms of arc of
// longitude there), 9 satellites.
std::vector<GpsFixRecord> eastwardFixes(size_t count) {
  std::vector<GpsFixRecord> fixes;
  for (size_t i = 0; i < count; ++i) {
    GpsFixRecord fix = clearedGpsFix();
    fix.longitude = kVaduz.x + static_cast<int32_t>(i) * 660;
    fix.latitude = kVaduz.y;
    fix.altitude = 455;
    fix.speed = 50;
    fix.course = 90;
    fix.satellites = 9;
    fix.fix = 1;
    fix.date = 2007 << 16 | 9 << 8 | 15;
    fix.time = static_cast<uint32_t>(12 << 16 | (i / 60 % 60) << 8 | i % 60);
    fixes.push_back(fix);
  }
  return fixes;
}

void BM_GpsFixStep(benchmark::State& state) {
  // The sample centres the car already.
  std::string settings = startSettings();
  const std::string northUp = "<rotatemap>no</rotatemap>";
  settings.replace(settings.find(northUp), northUp.size(), "<rotatemap>yes</rotatemap>");
  writeText(programProcess() + "/settings.xml", settings);
  UnrenderedProgram application(std::vector<std::string>{});
  korvane::GpsTmcGui& gps = *application.gpsTmc();
  if (!gps.isCentred() || !gps.isRotateMap()) return state.SkipWithError("not centred and rotated");
  const std::vector<GpsFixRecord> fixes = eastwardFixes(600);
  size_t next = 0;
  for (auto _ : state) {
    gps.onGpsData(fixes[next]);
    next = (next + 1) % fixes.size();
  }
}
BENCHMARK(BM_GpsFixStep)->Unit(benchmark::kMicrosecond);
// BM_ScoutCheck (the speed-camera warner's per-fix step at node 223 of
// Vorarlberger Strasse, its seven cameras tracked and their details cached,
// every warning on) should stay within 0.2 ms, a tenth of the per-fix
// step's 2 ms.
void BM_ScoutCheck(benchmark::State& state) {
  resetUserSettings();
  korvane::KorvaneApplication application(std::vector<std::string>{});
  korvane::ResourceContainer& context = application.context();
  for (const char16_t* key : {u"/SCOUT/warn100", u"/SCOUT/warn500", u"/SCOUT/warn1000"}) {
    korvane::writeSetting(context, key, u"yes");
  }
  korvane::ScoutGui scout(context, nullptr);
  scout.activate();
  GpsFixRecord fix = clearedGpsFix();
  fix.longitude = 34432783;
  fix.latitude = 169971801;
  if (!scout.check(fix)) {
    state.SkipWithError("no camera tracked");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(scout.check(fix));
}
BENCHMARK(BM_ScoutCheck)->Unit(benchmark::kMicrosecond);

// BM_FindNearestAny (find nearest's "any" around the sample's Agip station:
// the three nearest of each of the 13 POI kinds within 10 km through the
// user-object manager, merged nearest first and described as the screen
// lists them) should stay within 30 ms and within 1.5x of
// BM_FindNearestAnyDirect, the same 13 searches on the entity reader alone.
constexpr TmPoint<int> kAgip{34251561, 169723628};
constexpr uint16_t kPoiCategory = 10;
constexpr int32_t kLastPoiKind = 12;

void BM_FindNearestAny(benchmark::State& state) {
  resetUserSettings();
  korvane::KorvaneApplication application(std::vector<std::string>{});
  korvane::ResourceContainer& context = application.context();
  size_t described = 0;
  for (auto _ : state) {
    std::vector<magma::FindProcessor::MpvDistance> hits;
    for (int32_t kind = 0; kind <= kLastPoiKind; ++kind) {
      std::vector<magma::FindProcessor::MpvDistance> found;
      context.userObjects()->findNearest(kPoiCategory, static_cast<uint32_t>(kind), magma::FindProcessor::kAllSheets,
                                         kAgip, 3, 10000, found);
      hits.insert(hits.end(), found.begin(), found.end());
    }
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
    std::vector<magma::MpvIdsEx> entities;
    for (const auto& hit : hits) entities.push_back(hit.id);
    described = korvane::describeMapObjects(context, entities).size();
  }
  if (described == 0) state.SkipWithError("nothing described");
}
BENCHMARK(BM_FindNearestAny)->Unit(benchmark::kMillisecond);

void BM_FindNearestAnyDirect(benchmark::State& state) {
  resetUserSettings();
  korvane::KorvaneApplication application(std::vector<std::string>{});
  magma::FindProcessor& reader = application.context().userObjects()->entityReader();
  for (auto _ : state) {
    for (int32_t kind = 0; kind <= kLastPoiKind; ++kind) {
      std::vector<magma::FindProcessor::MpvDistance> found;
      reader.findNearestOfClass(kPoiCategory, magma::FindProcessor::kAllSheets, kind, kAgip, 3, 10000, found);
      benchmark::DoNotOptimize(found.data());
    }
  }
}
BENCHMARK(BM_FindNearestAnyDirect)->Unit(benchmark::kMillisecond);

}  // namespace

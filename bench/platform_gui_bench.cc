// The window layer's hot paths against what they replace: messages waited
// for in poll as the headless display does, a timer taken among many, the
// composition of the windows' stores (against SDL_BlitSurface) and cached
// text (against cairo_show_text); and the file chooser over a folder of
// 10,000 recordings until its first page is drawn.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "scratch_folder.h"

#include "platform/clock.h"
#include "platform/dc.h"
#include "platform_gui/file_chooser.h"
#include "platform_gui/fonts.h"
#include "platform/input.h"
#include "platform/poll_backend.h"
#include "platform/text_codec.h"
#include "platform/window.h"

namespace {

using namespace platform;

// Times message passing, timers, window composition, text drawing and the file chooser, with SDL
// and cairo doing comparable work beside composition and text. benchWindow makes the plain
// windows, whose procedure answers 0 to everything and only reads the lParam of kWmUser.
// Benchmarks that need a clock or message backend install one from their own stack. They withdraw
// it with a null pointer before returning, after their window is destroyed, so that no pointer to
// a dead local stays installed.
intptr_t quietProcedure(WindowHandle, uint32_t message, uintptr_t, intptr_t lParam) {
  if (message == kWmUser) benchmark::DoNotOptimize(lParam);
  return 0;
}

WindowHandle benchWindow(Rect rect = Rect{}, uint32_t style = 0) {
  // A static local's initializer runs once, so the class is registered on the first call and later
  // calls go straight to creating a window.
  static bool registered = registerClass(WindowClass{u"gui_bench", quietProcedure, 0, 0x845100, Cursor::kArrow});
  (void)registered;
  CreateParameters p;
  p.className = u"gui_bench";
  p.rect = rect;
  p.style = style;
  return createWindow(p);
}

void BM_PostAndDispatchHeadless(benchmark::State& state) {
  constexpr int kBatch = 10000;
  PollBackend backend;
  setMessageBackend(&backend);
  WindowHandle window = benchWindow();
  for (auto _ : state) {
    // The window handle is captured by value, and kBatch needs no capture because it is a constant
    // expression. Starting and joining the thread fall inside the timed loop, spread over 10,000
    // messages.
    std::thread worker([window] {
      for (int i = 0; i < kBatch; ++i) postMessage(window, kWmUser, 0, i);
    });
    Message m;
    // The count is tested before getMessage, so the loop does not wait for a message after the
    // 10,000th, which nobody would post.
    for (int i = 0; i < kBatch && getMessage(m); ++i) dispatchMessage(m);
    // A std::thread that is still joinable when destroyed ends the program, so each iteration
    // joins its worker.
    worker.join();
  }
  destroyWindow(window);
  setMessageBackend(nullptr);
  state.SetItemsProcessed(state.iterations() * kBatch);
}
// Real time is used because the work is split over two threads: the main thread's processor time
// would leave out the worker's share and the time spent waiting.
BENCHMARK(BM_PostAndDispatchHeadless)->UseRealTime();

// 1000 live timers of 10 ms to 5 s; each iteration moves the clock to the
// next due one and takes its WM_TIMER.
void BM_TakeOneTimerAmong1000(benchmark::State& state) {
  ManualClock clock;
  setClockSource(&clock);
  WindowHandle window = benchWindow();
  // The fixed seed gives the same set of periods on each run with the same standard library.
  std::mt19937 random(7);
  std::uniform_int_distribution<uint32_t> period(10, 5000);
  for (uint32_t id = 1; id <= 1000; ++id) setTimer(window, id, period(random));
  Message m;
  for (auto _ : state) {
    // Time moves only by this call, so a timer of 5 s comes due without any real waiting.
    clock.advance(millisecondsToNextTimer());
    peekMessage(m);
    benchmark::DoNotOptimize(m.wParam);
  }
  destroyWindow(window);
  setClockSource(nullptr);
}
BENCHMARK(BM_TakeOneTimerAmong1000);

void BM_ComposeTwoStores(benchmark::State& state) {
  // Both windows cover the whole 800 x 480 frame, the same area as the two surfaces in
  // BM_SdlBlitTwoSurfaces. The two sizes should change together.
  WindowHandle back = benchWindow(Rect{0, 0, 800, 480}, kWsVisible);
  WindowHandle front = benchWindow(Rect{0, 0, 800, 480}, kWsVisible);
  std::vector<uint32_t> frame(800 * 480);
  for (auto _ : state) {
    compose(frame.data(), 800, 480, 800);
    benchmark::DoNotOptimize(frame.data());
  }
  destroyWindow(front);
  destroyWindow(back);
}
BENCHMARK(BM_ComposeTwoStores);

void BM_SdlBlitTwoSurfaces(benchmark::State& state) {
  // All three surfaces share one 32-bit format without alpha, so the blits neither convert nor
  // blend. The null rectangles below mean the whole surface.
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* a = SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* b = SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_RGB888);
  for (auto _ : state) {
    SDL_BlitSurface(a, nullptr, frame, nullptr);
    SDL_BlitSurface(b, nullptr, frame, nullptr);
    benchmark::DoNotOptimize(frame->pixels);
  }
  SDL_FreeSurface(b);
  SDL_FreeSurface(a);
  SDL_FreeSurface(frame);
}
BENCHMARK(BM_SdlBlitTwoSurfaces);

// The same 30 characters as UTF-16 for our text drawing and as UTF-8 for cairo. A change to one
// has to be made to the other, or the two timings no longer cover equal text.
const char16_t kThirty[] = u"Route recalculated at 12:34:56";
const char kThirtyUtf8[] = "Route recalculated at 12:34:56";

void BM_DrawText30AtHeight32(benchmark::State& state) {
  std::unique_ptr<Font> font = createFont(32, kFwNormal, u"tahoma");
  // The font and the bitmap are declared before the Dc that selects them, so they are destroyed
  // after it.
  Bitmap bitmap(800, 100);
  Dc dc;
  dc.selectBitmap(&bitmap);
  dc.selectFont(font.get());
  dc.setBkMode(kTransparent);
  Rect rect{0, 0, 800, 100};
  dc.drawText(kThirty, rect, kDtSingleLine);  // fills the glyph cache
  for (auto _ : state) {
    dc.drawText(kThirty, rect, kDtSingleLine);
    benchmark::DoNotOptimize(bitmap.pixels());
  }
}
BENCHMARK(BM_DrawText30AtHeight32);

void BM_CairoShowText30(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 100);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 27);  // the em size of a 32-pixel DejaVu Sans cell
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, 0, 30);
  // An untimed first draw, so that cairo too has its glyphs ready before the loop.
  cairo_show_text(cr, kThirtyUtf8);
  for (auto _ : state) {
    // Showing text moves cairo's current point to the end of that text. Without this step back,
    // each draw would start further right and soon leave the 800-pixel surface.
    cairo_move_to(cr, 0, 30);
    cairo_show_text(cr, kThirtyUtf8);
  }
  cairo_surface_flush(surface);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoShowText30);

// Closes the chooser once every paint is done: timers come after paints.
intptr_t closingProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // The timer is killed on its first message so that it does not fire again. Escape goes to
  // whichever window is active, not to the owner that received the timer.
  if (message != kWmTimer) return defaultWindowProcedure(window, message, wParam, lParam);
  killTimer(window, 1);
  postMessage(getActiveWindow(), kWmKeyDown, kVkEscape, 0);
  return 0;
}

void BM_ChooserFirstPageOf10000(benchmark::State& state) {
  benchsupport::ScratchFolder scratch;
  std::string folder = utf16ToUtf8(scratch.wide());
  for (int n = 0; n < 10000; ++n) {
    char name[40];
    // n = 42 gives "gps-000042-1200.nmea": 20 characters and the terminator, well within the 40
    // bytes. The name is appended to the folder directly, so the folder's path has to end in a
    // slash.
    std::snprintf(name, sizeof name, "gps-%06d-1200.nmea", n);
    if (FILE* file = std::fopen((folder + name).c_str(), "w")) std::fclose(file);
  }
  ManualClock clock;
  setClockSource(&clock);
  PollBackend backend;
  setMessageBackend(&backend);
  registerClass(WindowClass{u"chooser_bench", closingProcedure, 0, 0x845100, Cursor::kArrow});
  CreateParameters p;
  p.className = u"chooser_bench";
  p.style = kWsPopup | kWsVisible;
  p.rect = Rect{0, 0, systemMetric(kCxScreen), systemMetric(kCyScreen)};
  WindowHandle owner = createWindow(p);
  for (auto _ : state) {
    // closingProcedure kills the timer, so every iteration sets a new one. Advancing the clock by
    // the same 10 ms makes it due before chooseFile is called, and the first page is still drawn
    // because paints come before timers. Without the timer nothing here would close the chooser.
    setTimer(owner, 1, 10);
    clock.advance(10);
    benchmark::DoNotOptimize(chooseFile(owner, {folder}, ".nmea"));
  }
  destroyWindow(owner);
  setMessageBackend(nullptr);
  setClockSource(nullptr);
}
BENCHMARK(BM_ChooserFirstPageOf10000)->Unit(benchmark::kMillisecond);

}  // namespace

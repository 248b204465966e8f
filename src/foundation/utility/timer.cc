/*
 * Drives a periodic callback from the timer messages of a hidden window. The constructor creates
 * the window and hands it the object's address, the create message stores that address with the
 * window, and each timer message reads it back to reach the event. The event has to be set before
 * the start.
 */
#include "foundation/utility/timer.h"

#include <atomic>

#include "foundation/logger.h"

namespace utility {
namespace {

constexpr char16_t kClassName[] = u"timer_wnd_cls";
constexpr char16_t kWindowTitle[] = u"timer";

std::atomic<bool> g_classRegistered{false};

}  // namespace

std::unique_ptr<Timer> Timer::create() { return std::make_unique<Timer>(); }

Timer::Timer() {
  // The exchange reads and sets the flag in one step, so of several threads building timers only
  // one registers the class.
  if (!g_classRegistered.exchange(true)) {
    if (!platform::registerClass(kClassName, windowProc)) {
      logError(Logger::instance(), true, u"register timer window class failed");
    }
  }
  window_ = platform::createWindow(kClassName, kWindowTitle, this);
  if (window_ == platform::kNoWindow) {
    logError(Logger::instance(), true, u"create timer window failed");
  }
}

Timer::~Timer() {
  if (window_ != platform::kNoWindow) platform::destroyWindow(window_);
}

ATickEvent* Timer::setTickEvent(ATickEvent* event) {
  tickEvent_ = event;
  return event;
}

void Timer::start(uint32_t milliseconds) {
  // Returns before stop(), so without an event a timer already running keeps its old period.
  if (tickEvent_ == nullptr) return;
  stop();
  period_ = milliseconds;
  if (window_ != platform::kNoWindow) platform::setTimer(window_, kTimerId, milliseconds);
}

void Timer::stop() {
  if (window_ != platform::kNoWindow) platform::killTimer(window_, kTimerId);
}

intptr_t Timer::windowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) {
  switch (message) {
    case platform::kWmCreate:
      platform::setWindowUserData(window, lParam);
      return 0;
    case platform::kWmTimer: {
      Timer* timer = reinterpret_cast<Timer*>(platform::windowUserData(window));
      // Checked again on each tick, as the event may be cleared while the window timer runs.
      if (timer != nullptr && timer->tickEvent_ != nullptr) timer->tickEvent_->tick();
      return 0;
    }
    default:
      return platform::defaultWindowProcedure(window, message, wParam, lParam);
  }
}

}  // namespace utility

// A periodic timer that calls its tick event on the thread that created it,
// through that thread's message loop: a hidden window of the class
// "timer_wnd_cls" titled "timer" whose window timer (id 3583) ticks. So a
// tick never runs alongside other code of that thread, and waits while the
// thread is busy. Build, use and destroy a timer on one thread.
#ifndef AMBREL_FOUNDATION_UTILITY_TIMER_H_
#define AMBREL_FOUNDATION_UTILITY_TIMER_H_

#include <cstdint>
#include <memory>

#include "platform/window.h"

namespace utility {

class ATickEvent {
 public:
  virtual ~ATickEvent() = default;
  virtual void tick() = 0;
};

class ATimer {
 public:
  virtual ~ATimer() = default;
  virtual ATickEvent* setTickEvent(ATickEvent* event) = 0;
  virtual void start(uint32_t milliseconds) = 0;
  virtual void stop() = 0;
};

class Timer : public ATimer {
 public:
  static constexpr uint32_t kTimerId = 3583;

  static std::unique_ptr<Timer> create();

  // Registers the window class the first time any timer is built in the
  // process (only then, even when that fails) and creates the hidden window.
  // Failures are logged as errors with a message box.
  Timer();
  // Destroys the window, which ends its timer.
  ~Timer() override;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Stores the event (not owned; it must outlive its use) and returns it.
  ATickEvent* setTickEvent(ATickEvent* event) override;
  // Without a tick event (or window) does nothing. Otherwise stops the timer
  // and starts it with the period `milliseconds`, counted from now.
  void start(uint32_t milliseconds) override;
  void stop() override;

 private:
  static intptr_t windowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                             intptr_t lParam);

  ATickEvent* tickEvent_ = nullptr;
  uint32_t period_ = 0;
  platform::WindowHandle window_ = platform::kNoWindow;
};

}  // namespace utility

#endif  // AMBREL_FOUNDATION_UTILITY_TIMER_H_

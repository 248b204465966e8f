// Hidden windows and the message queue of each GUI thread, in the manner of
// Win32: window classes with a procedure, windows owned by the thread that
// created them, posted and sent messages, window timers and quit messages.
// The message numbers are Win32's, so "user message 5" is kWmUser + 5.
//
// Every thread that creates a window or reads messages gets a queue of its
// own. Any thread may post to a window; the other calls act on the calling
// thread's queue or on windows it owns. Loops may nest (a modal loop inside a
// window procedure reads the same queue). When a thread ends, its windows are
// gone without further messages and senders waiting on them get 0.
#ifndef AMBREL_PLATFORM_WINDOW_H_
#define AMBREL_PLATFORM_WINDOW_H_

#include <cstdint>
#include <string_view>

namespace platform {

constexpr uint32_t kWmCreate = 0x0001;
constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmQuit = 0x0012;
constexpr uint32_t kWmTimer = 0x0113;
constexpr uint32_t kWmUser = 0x0400;

// A window's handle; handles are never reused, so a stale one is refused.
enum class WindowHandle : uint64_t {};
constexpr WindowHandle kNoWindow{};

struct Message {
  WindowHandle window = kNoWindow;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// Called on the window's thread. kWmCreate carries the creation parameter
// (a pointer) as lParam; kWmTimer carries the timer id as wParam.
using WindowProcedure = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam);

// Registers a class for the whole process. False when the name is empty, the
// procedure null, or the class already registered.
bool registerClass(std::u16string_view className, WindowProcedure procedure);

// Creates a hidden window of a registered class owned by the calling thread
// and delivers kWmCreate with `creationParameter` before returning. A window
// whose procedure answers kWmCreate with -1 is destroyed again. kNoWindow on
// failure.
WindowHandle createWindow(std::u16string_view className, std::u16string_view title,
                          void* creationParameter);

// On the owning thread: delivers kWmDestroy, then kills the window's timers,
// drops the messages still queued for it and answers its waiting senders
// with 0. False for an unknown window or one of another thread.
bool destroyWindow(WindowHandle window);

// A value the window's owner keeps with it (0 at creation). Setting returns
// the previous value; both answer 0 for an unknown window. Any thread.
intptr_t setWindowUserData(WindowHandle window, intptr_t value);
intptr_t windowUserData(WindowHandle window);

// The procedure's default for messages it does not handle: answers 0.
intptr_t defaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                                intptr_t lParam);

// Queues a message for the window; any thread. False for an unknown window.
bool postMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Calls the window's procedure on its own thread and returns its answer. On
// that thread it is a direct call; from another thread the caller waits until
// the owner's message loop (getMessage or peekMessage) has handled it. 0 for
// an unknown window, or when the window or its thread ends first. The caller
// must not itself be a thread the owner is waiting on.
intptr_t sendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Takes the calling thread's next message, waiting for one: first handling
// messages sent from other threads, then posted messages in their order,
// then a pending quit, then a due timer. False, with kWmQuit and the exit
// code as wParam, once the quit is taken; true otherwise.
bool getMessage(Message& message);

// As getMessage without waiting: false when nothing is there. With `remove`
// clear the message stays queued. Unlike getMessage it answers true for
// kWmQuit.
bool peekMessage(Message& message, bool remove = true);

// Calls the procedure of the message's window; answers its result, or 0 when
// the window is gone (or none, as for kWmQuit).
intptr_t dispatchMessage(const Message& message);

// Makes the calling thread's loop see kWmQuit with `exitCode` once no posted
// message waits.
void postQuitMessage(int exitCode);

// Starts (or restarts, with a fresh period) the timer `id` of a window of the
// calling thread. When a period has passed and no posted message waits, the
// loop makes one kWmTimer; periods that pass before it is taken add no
// second one. The period is kept within 10 ms to 0x7FFFFFFF ms and read from
// the clock hook (platform/clock.h). Answers `id`, or 0 for an unknown
// window or one of another thread.
uint32_t setTimer(WindowHandle window, uint32_t id, uint32_t periodMilliseconds);

// Stops the timer; false when there was none.
bool killTimer(WindowHandle window, uint32_t id);

// How a GUI thread waits for its next message. The default waits on a
// condition variable; the application core replaces it with its event loop.
class MessageBackend {
 public:
  static constexpr uint32_t kWaitForever = 0xFFFFFFFF;
  virtual ~MessageBackend() = default;
  // On the queue's thread: returns when wake() is called, or after
  // `timeoutMilliseconds` (kWaitForever: no limit). A wake() that came since
  // the last wait ends the next one at once.
  virtual void wait(uint32_t timeoutMilliseconds) = 0;
  // Any thread: ends the current or next wait.
  virtual void wake() = 0;
};

// Sets the calling thread's backend; nullptr restores the default. Set it
// before other threads post; the backend must outlive its use.
void setMessageBackend(MessageBackend* backend);

}  // namespace platform

#endif  // AMBREL_PLATFORM_WINDOW_H_

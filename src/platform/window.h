// Windows and the message queue of each GUI thread, in the manner of Win32:
// window classes with a procedure, windows owned by the thread that created
// them, posted and sent messages, window timers and quit messages. Message
// numbers, styles and key codes are Win32's, so "user message 5" is
// kWmUser + 5.
//
// Every thread that creates a window or reads messages gets a queue of its
// own. Any thread may post to a window; the other calls act on the calling
// thread's queue or on windows it owns. Loops may nest (a modal loop inside a
// window procedure reads the same queue). When a thread ends, its windows are
// gone without further messages and senders waiting on them get 0.
//
// Windows have a place on the screen: top-levels in screen coordinates,
// children (kWsChild) relative to their parent's client area. Focus, capture
// and the active window are the process's; input, painting and the display
// back ends (platform/display.h) serve the thread that created the first
// visible top-level.
#ifndef AMBREL_PLATFORM_WINDOW_H_
#define AMBREL_PLATFORM_WINDOW_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr uint32_t kWmNull = 0x0000;  // does nothing; wakes a loop
constexpr uint32_t kWmCreate = 0x0001;
constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmMove = 0x0003;
constexpr uint32_t kWmSize = 0x0005;
constexpr uint32_t kWmActivate = 0x0006;
constexpr uint32_t kWmSetFocus = 0x0007;
constexpr uint32_t kWmKillFocus = 0x0008;
constexpr uint32_t kWmEnable = 0x000A;
constexpr uint32_t kWmSetText = 0x000C;
constexpr uint32_t kWmPaint = 0x000F;
constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmQuit = 0x0012;
constexpr uint32_t kWmEraseBkgnd = 0x0014;
constexpr uint32_t kWmShowWindow = 0x0018;
constexpr uint32_t kWmDrawItem = 0x002B;
constexpr uint32_t kWmSetFont = 0x0030;
constexpr uint32_t kWmNotify = 0x004E;
constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kWmKeyUp = 0x0101;
constexpr uint32_t kWmChar = 0x0102;
constexpr uint32_t kWmInitDialog = 0x0110;
constexpr uint32_t kWmCommand = 0x0111;
constexpr uint32_t kWmTimer = 0x0113;
constexpr uint32_t kWmCtlColorEdit = 0x0133;
constexpr uint32_t kWmCtlColorBtn = 0x0135;
constexpr uint32_t kWmCtlColorDlg = 0x0136;
constexpr uint32_t kWmCtlColorStatic = 0x0138;
constexpr uint32_t kWmMouseMove = 0x0200;
constexpr uint32_t kWmLButtonDown = 0x0201;
constexpr uint32_t kWmLButtonUp = 0x0202;
constexpr uint32_t kWmLButtonDblClk = 0x0203;
constexpr uint32_t kWmRButtonDown = 0x0204;
constexpr uint32_t kWmRButtonUp = 0x0205;
constexpr uint32_t kWmHotKey = 0x0312;
constexpr uint32_t kWmUser = 0x0400;

// Window styles.
constexpr uint32_t kWsPopup = 0x80000000;
constexpr uint32_t kWsChild = 0x40000000;
constexpr uint32_t kWsMinimize = 0x20000000;
constexpr uint32_t kWsVisible = 0x10000000;
constexpr uint32_t kWsDisabled = 0x08000000;
constexpr uint32_t kWsCaption = 0x00C00000;  // border and dialog frame
constexpr uint32_t kWsDlgFrame = 0x00400000;
constexpr uint32_t kWsTabStop = 0x00010000;

// Class styles.
constexpr uint32_t kCsDblClks = 0x0008;

// showWindow commands.
constexpr int kSwHide = 0;
constexpr int kSwShowNormal = 1;
constexpr int kSwMinimize = 6;
constexpr int kSwShow = 5;
constexpr int kSwRestore = 9;

// setWindowPos flags.
constexpr uint32_t kSwpNoSize = 0x0001;
constexpr uint32_t kSwpNoMove = 0x0002;
constexpr uint32_t kSwpNoZOrder = 0x0004;
constexpr uint32_t kSwpNoActivate = 0x0010;
constexpr uint32_t kSwpFrameChanged = 0x0020;

// Mouse key state of mouse messages' wParam.
constexpr uintptr_t kMkLButton = 0x0001;

// WM_ACTIVATE's wParam.
constexpr uintptr_t kWaInactive = 0;
constexpr uintptr_t kWaActive = 1;

// A window's handle; handles are never reused, so a stale one is refused.
enum class WindowHandle : uint64_t {};
constexpr WindowHandle kNoWindow{};

struct Message {
  WindowHandle window = kNoWindow;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// Rectangles: right and bottom are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const Rect&) const = default;
};

// The common part (empty: all zero) and the bounding box of two rectangles.
Rect intersect(const Rect& a, const Rect& b);
Rect unite(const Rect& a, const Rect& b);

struct Point {
  int x = 0;
  int y = 0;
};

// Called on the window's thread. kWmCreate carries the creation parameter
// (a pointer) as lParam; kWmTimer carries the timer id as wParam.
using WindowProcedure = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam);

enum class Cursor { kArrow, kWait };

struct WindowClass {
  std::u16string name;
  WindowProcedure procedure = nullptr;
  uint32_t style = 0;  // kCsDblClks
  // The background brush's colour (GDI 0x00BBGGRR); kNoBrush leaves the
  // background alone.
  uint32_t background = kNoBrush;
  Cursor cursor = Cursor::kArrow;
  static constexpr uint32_t kNoBrush = 0xFFFFFFFF;
};

// Registers a class for the whole process. False when the name is empty, the
// procedure null, or the class already registered.
bool registerClass(const WindowClass& windowClass);
bool registerClass(std::u16string_view className, WindowProcedure procedure);
// False when the class is unknown or windows of it still exist.
bool unregisterClass(std::u16string_view className);

struct CreateParameters {
  std::u16string_view className;
  std::u16string_view title;
  uint32_t style = 0;
  Rect rect;  // screen (top-level) or parent client coordinates (child)
  // kWsChild: the parent; otherwise the owner (kNoWindow: none).
  WindowHandle parent = kNoWindow;
  int id = 0;  // a child's control id
  void* creationParameter = nullptr;
};

// Creates a window of a registered class owned by the calling thread and
// delivers kWmCreate with the creation parameter before returning; a window
// created kWsVisible is then shown. A window whose procedure answers
// kWmCreate with -1 is destroyed again. kNoWindow on failure (unknown class,
// a parent or owner that does not exist).
WindowHandle createWindow(const CreateParameters& parameters);
// A hidden top-level without place or owner.
WindowHandle createWindow(std::u16string_view className, std::u16string_view title,
                          void* creationParameter);

// On the owning thread: destroys the windows it owns first (deepest first),
// then delivers kWmDestroy to the window and then to its children; kills
// their timers, drops their queued messages and answers their waiting
// senders with 0. Focus, capture and activation leave them. False for an
// unknown window or one of another thread.
bool destroyWindow(WindowHandle window);

// A value the window's owner keeps with it (0 at creation). Setting returns
// the previous value; both answer 0 for an unknown window. Any thread.
intptr_t setWindowUserData(WindowHandle window, intptr_t value);
intptr_t windowUserData(WindowHandle window);

// The defaults for messages a procedure does not handle: kWmClose destroys
// the window, kWmPaint validates it, kWmEraseBkgnd fills the update area
// with the class brush (answers 1), kWmSetText keeps the text (lParam: a
// zero-ended char16_t string); everything else answers 0.
intptr_t defaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                                intptr_t lParam);

// Queues a message for the window; any thread. False for an unknown window.
bool postMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Queues a message for the window that its thread's loop takes only when it
// is otherwise idle: after every sent and posted message, input, a pending
// quit, paints and due timers, so that work done in slices (each message
// posting the next) never delays what the user does. Idle messages keep
// their order among themselves; destroying the window drops them. Any
// thread. False for an unknown window.
bool postIdleMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Calls the window's procedure on its own thread and returns its answer. On
// that thread it is a direct call; from another thread the caller waits until
// the owner's message loop (getMessage or peekMessage) has handled it. 0 for
// an unknown window, or when the window or its thread ends first. The caller
// must not itself be a thread the owner is waiting on.
intptr_t sendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Takes the calling thread's next message, waiting for one: first handling
// messages sent from other threads, then posted messages in their order,
// then input, then a pending quit, then kWmPaint for a window with an update
// area (parents first; again until validated), then a due timer, then idle
// messages (postIdleMessage). False, with
// kWmQuit and the exit code as wParam, once the quit is taken; true
// otherwise.
bool getMessage(Message& message);

// As getMessage without waiting: false when nothing is there. With `remove`
// clear the message stays queued. Unlike getMessage it answers true for
// kWmQuit.
bool peekMessage(Message& message, bool remove = true);

// As peekMessage, taking only posted messages of `window` whose number lies
// within `first` to `last`, oldest first; other messages stay queued in their
// order. Sent messages, input, timers and paints are not looked at.
bool peekMessage(Message& message, WindowHandle window, uint32_t first, uint32_t last,
                 bool remove = true);

// Adds kWmChar after a key-down of Enter, Backspace, Tab or Escape, with the
// key-down's lParam; true when it did.
bool translateMessage(const Message& message);

// Calls the procedure of the message's window; answers its result, or 0 when
// the window is gone (or none, as for kWmQuit). Mouse and key input for a
// window that is now disabled or hidden, itself or a parent, is dropped
// (0): it was aimed there before the window stopped taking input, as when
// the second click of a double tap waits behind the modal dialog the first
// one opened.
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
// condition variable; the display back ends (platform/display.h) replace it.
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
  // On the queue's thread, whenever nothing is queued or due, before
  // waiting: true when it queued something (then the loop looks again
  // instead of waiting).
  virtual bool idle() { return false; }
};

// Sets the calling thread's backend; nullptr restores the default. Set it
// before other threads post; the backend must outlive its use.
void setMessageBackend(MessageBackend* backend);

// True when the calling thread has nothing queued (idle messages included)
// and no timer due.
bool queueIdle();

// The time until the calling thread's next timer is due (kWaitForever: no
// timer).
uint32_t millisecondsToNextTimer();

// --- Text, place and state ---

// Sends kWmSetText; false for an unknown window.
bool setWindowText(WindowHandle window, std::u16string_view text);
std::u16string windowText(WindowHandle window);
// The child of `dialog` with control id `id`, searched depth first.
WindowHandle getDlgItem(WindowHandle dialog, int id);
int dialogControlId(WindowHandle window);
std::u16string windowClassName(WindowHandle window);

// Moves and sizes the window (coordinates as at creation); sends kWmMove
// (client origin, y << 16 | x) and kWmSize (client size, height << 16 |
// width) when they change. kSwpNoZOrder keeps the z order (it is kept in any
// case); without kSwpNoActivate a top-level is activated.
bool setWindowPos(WindowHandle window, int x, int y, int width, int height, uint32_t flags);

// Moves of several windows made at once by endDeferWindowPos.
class DeferredPositions {
 public:
  void add(WindowHandle window, int x, int y, int width, int height, uint32_t flags);
  // Applies every move in the order added.
  bool end();

 private:
  struct Move {
    WindowHandle window;
    int x, y, width, height;
    uint32_t flags;
  };
  std::vector<Move> moves_;
};

// Shows, hides, minimises or restores; answers whether it was visible
// before. kSwMinimize of the main window minimises the display's window,
// kSwRestore of it restores, maps, raises and activates the display's window.
bool showWindow(WindowHandle window, int command);
// What kSwMinimize of the main window calls (the display back end's).
void setMinimizeHandler(void (*handler)());
// What kSwRestore of the main window calls (the display back end's).
void setRestoreHandler(void (*handler)());
// Enables or disables (kWmEnable); answers whether it was disabled before.
// Disabling the focus window or a parent of it takes the focus away.
bool enableWindow(WindowHandle window, bool enable);

// Moves the focus (kWmKillFocus to the old one, kWmSetFocus to the new one,
// each with the other as wParam); answers the previous focus. kNoWindow
// clears it; a disabled or hidden window is refused (answers kNoWindow).
WindowHandle setFocus(WindowHandle window);
WindowHandle getFocus();
// Mouse capture: every mouse message goes to the capturing window.
WindowHandle setCapture(WindowHandle window);
bool releaseCapture();
WindowHandle getCapture();
// Activates a top-level (kWmActivate kWaInactive to the one before with
// this one as lParam, kWaActive to this one with the one before); answers
// the previous active window.
WindowHandle setActiveWindow(WindowHandle window);
WindowHandle getActiveWindow();
// The first top-level of the class (empty: any) with the title (empty:
// any), visible or not.
WindowHandle findWindow(std::u16string_view className, std::u16string_view title);

Rect windowRect(WindowHandle window);  // screen coordinates
Rect clientRect(WindowHandle window);  // from (0, 0)
Point clientToScreen(WindowHandle window, Point point);
Point screenToClient(WindowHandle window, Point point);
WindowHandle getParent(WindowHandle window);
WindowHandle getOwner(WindowHandle window);
bool isWindow(WindowHandle window);
bool isChild(WindowHandle parent, WindowHandle window);  // any depth
// Visible: the window and all its parents have kWsVisible.
bool isWindowVisible(WindowHandle window);
bool isWindowEnabled(WindowHandle window);
uint32_t windowStyle(WindowHandle window);
// Replaces the style; visibility and enabling go through showWindow and
// enableWindow, so those two bits are kept.
void setWindowStyle(WindowHandle window, uint32_t style);
// Children in z order (top first); top-levels for kNoWindow.
std::vector<WindowHandle> childWindows(WindowHandle parent);
// The main window: the first visible top-level without owner.
WindowHandle mainWindow();

// --- Screen ---

constexpr int kCxScreen = 0;
constexpr int kCyScreen = 1;
constexpr int kCxDlgFrame = 7;
constexpr int kCyDlgFrame = 8;
constexpr int kCyCaption = 4;
// kCxScreen/kCyScreen from AMBREL_SCREEN (platform/screen_environment.h)
// until setScreenSize gives another; caption 20, dialog frames 3; 0 for other
// indices.
int systemMetric(int index);
// The size of the screen the program shows on, when the display changes it
// (a window resized by its user); sizes not above 0 are ignored.
void setScreenSize(int width, int height);
// AMBREL_DPI; by default 96, or 48 for a screen of AMBREL_SCREEN shorter
// than 400 pixels on a side (platform/screen_environment.h).
int screenDpi();

// The display shows the cursor set (through the cursor handler) and rings
// its bell on a beep (through the beep handler); both are counted for tests.
void setCursor(Cursor cursor);
Cursor currentCursor();
void messageBeep(unsigned type);
int beepCount();
void setCursorHandler(void (*handler)(Cursor cursor));
void setBeepHandler(void (*handler)());

}  // namespace platform

#endif  // AMBREL_PLATFORM_WINDOW_H_

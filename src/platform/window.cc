/*
 * Keeps one process-wide table of windows and classes behind a recursive mutex, and gives a thread
 * its own message queue on first use. Creating a window ties it to the creating thread's queue;
 * from then on a post goes to that queue, while a send calls the procedure directly on the owning
 * thread and otherwise waits for that thread to answer. Functions ending in Locked rely on the
 * caller holding the registry mutex, and the Window pointers they return hold only that long. The
 * other calls change state under the lock, release it, and only then run window procedures and
 * display handlers, which may call back in here.
 */
#include "platform/window.h"

#include <algorithm>
#include <atomic>

#include "platform/message_queue.h"
#include "platform/screen_environment.h"
#include "platform/window_internal.h"

namespace platform {
namespace {

// The calling thread's queue, made on first use and closed when the thread
// ends.
struct ThreadQueue {
  // Null until currentQueue() is first called on this thread.
  std::shared_ptr<MessageQueue> queue;
  ~ThreadQueue() {
    if (!queue) return;
    // Closing comes first because its answer is the list of windows to drop. They leave the
    // registry without their procedures being called, so no kWmDestroy reaches them at thread end.
    std::vector<WindowHandle> gone = queue->close();
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    for (WindowHandle window : gone) {
      forgetInputStateLocked(window);
      std::erase(r.topLevels, window);
      r.windows.erase(static_cast<uint64_t>(window));
    }
  }
};

thread_local ThreadQueue t_threadQueue;

// Display hooks; null means none is set. They are atomic because one thread may set them while
// another calls them, and callers load the pointer once into a local so that the null test and the
// call see the same value.
std::atomic<void (*)()> g_minimizeHandler{nullptr};
std::atomic<void (*)()> g_restoreHandler{nullptr};
std::atomic<void (*)(Cursor)> g_cursorHandler{nullptr};
std::atomic<void (*)()> g_beepHandler{nullptr};

const std::shared_ptr<MessageQueue>& currentQueue() {
  if (!t_threadQueue.queue) t_threadQueue.queue = std::make_shared<MessageQueue>();
  return t_threadQueue.queue;
}

// Creates no queue. A thread without one compares its null pointer with a window's queue, which
// createWindow always sets before the window can be found, so such a thread owns nothing.
bool ownedByCallingThread(const Window& window) { return window.queue == t_threadQueue.queue; }

// The inset of the client area within the window rectangle.
Rect frameInset(uint32_t style) {
  int frame = (style & kWsDlgFrame) != 0 ? 3 : 0;
  // kWsCaption is two bits, one of them kWsDlgFrame, so the whole mask has to match. With only
  // kWsDlgFrame the insets are 3 on every side; with the full caption they are 3 left, 23 top, 3
  // right and 3 bottom.
  int caption = (style & kWsCaption) == kWsCaption ? 20 : 0;
  return Rect{frame, frame + caption, frame, frame};
}

Rect clientSizeOf(const Window& window) {
  Rect inset = frameInset(window.style);
  // Clamped at 0 so a window smaller than its frame has an empty client area, not a negative one.
  // A captioned window of 200 by 100 has a client area of 194 by 74.
  return Rect{0, 0, std::max(0, window.rect.width() - inset.left - inset.right),
              std::max(0, window.rect.height() - inset.top - inset.bottom)};
}

void insertTopLevelLocked(Registry& r, Window& window) {
  // An owned window (a screen, a message) goes on top of every window, as
  // a new Win32 window does: a message raised while a screen is open shows
  // above that screen whoever owns it. Others (the main window, the hidden
  // windows of workers and timers) go below every existing one.
  r.topLevels.insert(window.owner != kNoWindow ? r.topLevels.begin() : r.topLevels.end(), window.handle);
}

// Windows owned by `owner`, deepest first; lock held.
void collectOwnedLocked(Registry& r, WindowHandle owner, std::vector<WindowHandle>& out) {
  for (WindowHandle top : r.topLevels) {
    Window* w = lookUpLocked(top);
    if (w != nullptr && w->owner == owner && std::find(out.begin(), out.end(), top) == out.end()) {
      // Recursing before the push puts the deepest first: if A owns B and B owns C, asking for A
      // gives C, then B.
      collectOwnedLocked(r, top, out);
      out.push_back(top);
    }
  }
}

// Call without the registry lock held, as the window may belong to another thread whose procedure
// needs that lock. Each coordinate is cut to 16 bits so a negative x cannot spill into y's half: x
// = -5 is sent as 0xFFFB. A client size of 194 by 74 is sent as 0x004A00C2.
void sendMoveAndSize(WindowHandle handle, const Rect& oldClient, const Point& oldOrigin,
                     const Rect& newClient, const Point& newOrigin) {
  if (oldOrigin.x != newOrigin.x || oldOrigin.y != newOrigin.y) {
    sendMessage(handle, kWmMove, 0,
                static_cast<intptr_t>((static_cast<uint32_t>(newOrigin.y & 0xFFFF) << 16) |
                                      (newOrigin.x & 0xFFFF)));
  }
  if (oldClient.width() != newClient.width() || oldClient.height() != newClient.height()) {
    sendMessage(handle, kWmSize, 0,
                static_cast<intptr_t>((static_cast<uint32_t>(newClient.height() & 0xFFFF) << 16) |
                                      (newClient.width() & 0xFFFF)));
  }
}

// The main window's client origin as kWmMove reports it: screen for
// top-levels, parent client coordinates for children.
Point clientOriginLocked(const Window& w) {
  Rect inset = frameInset(w.style);
  return Point{w.rect.left + inset.left, w.rect.top + inset.top};
}

}  // namespace

Registry& registry() {
  // Allocated once and never freed, so it is still there when a ThreadQueue destructor locks it
  // late in the life of the process.
  static Registry* r = new Registry;
  return *r;
}

// The shared pointer keeps the window alive after the lock is released, even if its owner destroys
// it meanwhile. Use this form whenever a procedure or a queue is to be called.
std::shared_ptr<Window> lookUp(WindowHandle handle) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  auto it = r.windows.find(static_cast<uint64_t>(handle));
  return it == r.windows.end() ? nullptr : it->second;
}

// The raw pointer is good only while the caller holds the registry lock, since destroyWindow may
// erase the entry as soon as it is free.
Window* lookUpLocked(WindowHandle handle) {
  auto& windows = registry().windows;
  auto it = windows.find(static_cast<uint64_t>(handle));
  return it == windows.end() ? nullptr : it->second.get();
}

Window* topLevelOfLocked(Window* window) {
  while (window != nullptr && (window->style & kWsChild) != 0) window = lookUpLocked(window->parent);
  return window;
}

// Works together with windowScreenRectLocked: each child asks for its parent's client rectangle,
// which asks for that parent's window rectangle, up to a top-level. A child at (10, 10) in a
// captioned top-level at (100, 50) starts at (113, 83), because the parent's client area begins at
// (103, 73).
Rect clientScreenRectLocked(const Window& window) {
  Rect inset = frameInset(window.style);
  Rect outer = windowScreenRectLocked(window);
  return Rect{outer.left + inset.left, outer.top + inset.top, outer.right - inset.right,
              outer.bottom - inset.bottom};
}

Rect windowScreenRectLocked(const Window& window) {
  Rect r = window.rect;
  if ((window.style & kWsChild) != 0) {
    if (Window* parent = lookUpLocked(window.parent)) {
      Rect origin = clientScreenRectLocked(*parent);
      r.left += origin.left;
      r.right += origin.left;
      r.top += origin.top;
      r.bottom += origin.top;
    }
  }
  return r;
}

// Climbs until a window without kWsChild. A hidden link anywhere, or a parent that no longer
// exists, makes the answer false. A minimised window still counts as visible, since minimising
// keeps kWsVisible set.
bool visibleLocked(const Window& window) {
  const Window* w = &window;
  while (w != nullptr) {
    if ((w->style & kWsVisible) == 0) return false;
    if ((w->style & kWsChild) == 0) return true;
    w = lookUpLocked(w->parent);
  }
  return false;
}

Rect intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // Rectangles that do not meet give crossed edges here; they are turned into the all-zero
  // rectangle so that equal "nothing" results compare equal.
  return r.empty() ? Rect{} : r;
}

Rect unite(const Rect& a, const Rect& b) {
  // Empty rectangles must be skipped: an all-zero one would otherwise stretch the box to the
  // origin.
  if (a.empty()) return b;
  if (b.empty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

intptr_t deliverMessage(const Message& message) {
  // The local shared pointer keeps the window alive through the call, even when the procedure
  // destroys it.
  std::shared_ptr<Window> window = lookUp(message.window);
  if (!window) return 0;
  return window->windowClass->procedure(message.window, message.message, message.wParam,
                                        message.lParam);
}

bool registerClass(const WindowClass& windowClass) {
  if (windowClass.name.empty() || windowClass.procedure == nullptr) return false;
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  // The class is copied into a shared constant object that its windows point to. emplace leaves an
  // existing class of the same name untouched and reports false.
  return r.classes.emplace(windowClass.name, std::make_shared<const WindowClass>(windowClass))
      .second;
}

bool registerClass(std::u16string_view className, WindowProcedure procedure) {
  WindowClass c;
  c.name = std::u16string(className);
  c.procedure = procedure;
  return registerClass(c);
}

bool unregisterClass(std::u16string_view className) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  auto found = r.classes.find(std::u16string(className));
  if (found == r.classes.end()) return false;
  for (const auto& entry : r.windows) {
    // Windows share the registered object, so comparing pointers is enough to find one still using
    // the class.
    if (entry.second->windowClass == found->second) return false;
  }
  r.classes.erase(found);
  return true;
}

WindowHandle createWindow(std::u16string_view className, std::u16string_view title,
                          void* creationParameter) {
  CreateParameters p;
  p.className = className;
  p.title = title;
  p.creationParameter = creationParameter;
  return createWindow(p);
}

WindowHandle createWindow(const CreateParameters& p) {
  auto window = std::make_shared<Window>();
  {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    auto found = r.classes.find(std::u16string(p.className));
    if (found == r.classes.end()) return kNoWindow;
    Window* related = nullptr;
    // A parent or owner that was named must exist, and a child must name one. These refusals come
    // before anything is recorded, so a failed call leaves no trace in the window lists.
    if (p.parent != kNoWindow && (related = lookUpLocked(p.parent)) == nullptr) return kNoWindow;
    if ((p.style & kWsChild) != 0 && related == nullptr) return kNoWindow;
    window->windowClass = found->second;
    window->queue = currentQueue();
    // Handles count upwards and are not reused; mainWindow() relies on this to find the oldest
    // window.
    window->handle = static_cast<WindowHandle>(r.nextHandle++);
    window->text = std::u16string(p.title);
    // The visible bit is held back so that kWmCreate runs on a hidden window and the later
    // showWindow sees a real change, which is what sends kWmShowWindow and activates a top-level.
    window->style = p.style & ~kWsVisible;
    window->rect = p.rect;
    window->id = p.id;
    if ((p.style & kWsChild) != 0) {
      window->parent = p.parent;
      // Children are listed top first, so a new child goes below its siblings.
      related->children.push_back(window->handle);
    } else {
      // An owner is always a top-level.
      Window* owner = topLevelOfLocked(related);
      window->owner = owner != nullptr ? owner->handle : kNoWindow;
      insertTopLevelLocked(r, *window);
    }
    r.windows.emplace(static_cast<uint64_t>(window->handle), window);
  }
  WindowHandle handle = window->handle;
  window->queue->addWindow(handle);
  // Runs with the lock released and the window already in the registry, so the procedure can use
  // the handle, for example to create children.
  intptr_t created = window->windowClass->procedure(
      handle, kWmCreate, 0, reinterpret_cast<intptr_t>(p.creationParameter));
  if (created == -1) {
    // A refused creation still goes through the full destruction, so the procedure gets kWmDestroy
    // after answering -1.
    destroyWindow(handle);
    return kNoWindow;
  }
  if ((p.style & kWsVisible) != 0) showWindow(handle, kSwShow);
  return handle;
}

bool destroyWindow(WindowHandle handle) {
  std::shared_ptr<Window> window = lookUp(handle);
  // The destroying flag stops a second destruction begun from within the window's own kWmDestroy.
  if (!window || !ownedByCallingThread(*window) || window->destroying) return false;
  std::vector<WindowHandle> owned;
  {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    collectOwnedLocked(r, handle, owned);
  }
  for (WindowHandle w : owned) destroyWindow(w);
  window->destroying = true;
  bool wasVisible;
  {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    // Read before kWmDestroy, whose handler may change the style; it decides below whether the
    // parent must be repainted.
    wasVisible = visibleLocked(*window);
    forgetInputStateLocked(handle);
  }
  // The children still exist at this point, so the procedure can read its controls one last time.
  window->windowClass->procedure(handle, kWmDestroy, 0, 0);
  std::vector<WindowHandle> children;
  {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    // Copied only now, so children added or removed during kWmDestroy are accounted for. A copy is
    // needed because each child erases itself from this list as it is destroyed.
    children = window->children;
  }
  for (WindowHandle child : children) destroyWindow(child);
  window->queue->removeWindow(handle);
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  if (Window* parent = lookUpLocked(window->parent)) {
    std::erase(parent->children, handle);
    if (wasVisible) invalidateLocked(*parent, nullptr, true);
  }
  std::erase(r.topLevels, handle);
  // Done a second time because the procedures that ran since the first call may have given this
  // window the focus or capture again.
  forgetInputStateLocked(handle);
  r.windows.erase(static_cast<uint64_t>(handle));
  r.frameGeneration++;
  return true;
}

intptr_t setWindowUserData(WindowHandle handle, intptr_t value) {
  std::shared_ptr<Window> window = lookUp(handle);
  // The exchange is atomic, so threads can swap the value without the registry lock and each gets
  // the one it replaced.
  return window ? window->userData.exchange(value) : 0;
}

intptr_t windowUserData(WindowHandle handle) {
  std::shared_ptr<Window> window = lookUp(handle);
  return window ? window->userData.load() : 0;
}

bool postMessage(WindowHandle handle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  std::shared_ptr<Window> window = lookUp(handle);
  // The shared pointer keeps the window and its queue alive even if the owner destroys the window
  // between the look-up and the post.
  return window && window->queue->post(Message{handle, message, wParam, lParam});
}

bool postIdleMessage(WindowHandle handle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  std::shared_ptr<Window> window = lookUp(handle);
  return window && window->queue->postIdle(Message{handle, message, wParam, lParam});
}

intptr_t sendMessage(WindowHandle handle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  std::shared_ptr<Window> window = lookUp(handle);
  if (!window) return 0;
  // A direct call is required on the owning thread: queueing the message and waiting would leave
  // the thread waiting for itself.
  if (ownedByCallingThread(*window)) {
    return window->windowClass->procedure(handle, message, wParam, lParam);
  }
  // Blocks until the owner answers. Never get here while holding the registry lock, or an owner
  // whose procedure needs that lock could not finish.
  return window->queue->send(Message{handle, message, wParam, lParam});
}

bool getMessage(Message& message) {
  currentQueue()->next(message, true, true);
  return message.message != kWmQuit;
}

bool peekMessage(Message& message, bool remove) {
  return currentQueue()->next(message, remove, false);
}

bool peekMessage(Message& message, WindowHandle window, uint32_t first, uint32_t last,
                 bool remove) {
  return currentQueue()->takePosted(window, first, last, remove, message);
}

intptr_t dispatchMessage(const Message& message) { return takesInput(message) ? deliverMessage(message) : 0; }

void postQuitMessage(int exitCode) { currentQueue()->quit(exitCode); }

uint32_t setTimer(WindowHandle handle, uint32_t id, uint32_t periodMilliseconds) {
  std::shared_ptr<Window> window = lookUp(handle);
  if (!window || !ownedByCallingThread(*window)) return 0;
  // A timer is named by window and id together. Since 0 means failure, a caller needs a nonzero id
  // to recognise success.
  return window->queue->setTimer(handle, id, periodMilliseconds) ? id : 0;
}

bool killTimer(WindowHandle handle, uint32_t id) {
  std::shared_ptr<Window> window = lookUp(handle);
  if (!window || !ownedByCallingThread(*window)) return false;
  return window->queue->killTimer(handle, id);
}

void setMessageBackend(MessageBackend* backend) { currentQueue()->setBackend(backend); }

bool queueIdle() { return currentQueue()->idle(); }

uint32_t millisecondsToNextTimer() { return currentQueue()->timeToNextTimer(); }

bool setWindowText(WindowHandle window, std::u16string_view text) {
  if (!lookUp(window)) return false;
  // The message carries a bare pointer to zero-ended text, which a view need not be. The copy
  // outlives its use because sendMessage returns only after the message is dealt with.
  std::u16string copy(text);
  sendMessage(window, kWmSetText, 0, reinterpret_cast<intptr_t>(copy.c_str()));
  return true;
}

std::u16string windowText(WindowHandle handle) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Window* w = lookUpLocked(handle);
  // Reads the stored text directly and sends no message, so it never waits for the window's
  // thread.
  return w ? w->text : std::u16string();
}

WindowHandle getDlgItem(WindowHandle dialog, int id) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Window* w = lookUpLocked(dialog);
  if (w == nullptr) return kNoWindow;
  // Direct children are all tried before any nested search, so a direct child with id 5 wins over
  // a grandchild with id 5 under an earlier sibling. Only the second pass goes depth first. The
  // recursion takes the lock again, which the recursive mutex allows.
  for (WindowHandle child : w->children) {
    Window* c = lookUpLocked(child);
    if (c != nullptr && c->id == id) return child;
  }
  for (WindowHandle child : w->children) {
    WindowHandle found = getDlgItem(child, id);
    if (found != kNoWindow) return found;
  }
  return kNoWindow;
}

int dialogControlId(WindowHandle handle) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Window* w = lookUpLocked(handle);
  return w ? w->id : 0;
}

std::u16string windowClassName(WindowHandle handle) {
  std::shared_ptr<Window> w = lookUp(handle);
  return w ? w->windowClass->name : std::u16string();
}

bool setWindowPos(WindowHandle handle, int x, int y, int width, int height, uint32_t flags) {
  Rect oldClient, newClient;
  Point oldOrigin, newOrigin;
  bool topLevel;
  {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Window* w = lookUpLocked(handle);
    if (w == nullptr) return false;
    // The old client size and origin are taken before the change and compared afterwards, so
    // messages go out only for what really changed.
    oldClient = clientSizeOf(*w);
    oldOrigin = clientOriginLocked(*w);
    Window* parent = lookUpLocked(w->parent);
    bool visible = visibleLocked(*w);
    if (visible && parent != nullptr) invalidateLocked(*parent, nullptr, true);
    Rect rect = w->rect;
    if ((flags & kSwpNoMove) == 0) {
      // Moving keeps the size: (10, 10, 60, 40) moved to (100, 20) becomes (100, 20, 150, 50).
      rect = Rect{x, y, x + rect.width(), y + rect.height()};
    }
    if ((flags & kSwpNoSize) == 0) {
      // Must follow the move, as the new right and bottom are measured from the new left and top.
      // Negative sizes become 0.
      rect.right = rect.left + std::max(0, width);
      rect.bottom = rect.top + std::max(0, height);
    }
    w->rect = rect;
    newClient = clientSizeOf(*w);
    newOrigin = clientOriginLocked(*w);
    topLevel = (w->style & kWsChild) == 0;
    refreshStoreLocked(*w);
    if (visible) invalidateLocked(*w, nullptr, true);
    r.frameGeneration++;
  }
  sendMoveAndSize(handle, oldClient, oldOrigin, newClient, newOrigin);
  // Visibility is asked for afresh because the kWmMove and kWmSize handlers may have hidden or
  // destroyed the window.
  if (topLevel && (flags & kSwpNoActivate) == 0 && isWindowVisible(handle)) {
    setActiveWindow(handle);
  }
  return true;
}

void DeferredPositions::add(WindowHandle window, int x, int y, int width, int height,
                            uint32_t flags) {
  moves_.push_back(Move{window, x, y, width, height, flags});
}

bool DeferredPositions::end() {
  bool all = true;
  // The call stands left of && so that every move is made even after one has failed; the other way
  // round, the first failure would skip the rest.
  for (const Move& m : moves_) all = setWindowPos(m.window, m.x, m.y, m.width, m.height, m.flags) && all;
  moves_.clear();
  return all;
}

bool showWindow(WindowHandle handle, int command) {
  bool wasVisible, nowVisible, topLevel;
  {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Window* w = lookUpLocked(handle);
    if (w == nullptr) return false;
    // Only the window's own bit, not its parents'. This is also the answer returned, so a child
    // shown inside a hidden parent reports true.
    wasVisible = (w->style & kWsVisible) != 0;
    topLevel = (w->style & kWsChild) == 0;
    switch (command) {
      case kSwHide:
        w->style &= ~kWsVisible;
        break;
      case kSwMinimize:
        w->style |= kWsVisible | kWsMinimize;
        break;
      default:
        // Every other command shows the window and ends its minimised state.
        w->style = (w->style | kWsVisible) & ~kWsMinimize;
        break;
    }
    nowVisible = (w->style & kWsVisible) != 0;
    if (wasVisible != nowVisible) {
      if (nowVisible) {
        invalidateLocked(*w, nullptr, true);
      } else {
        if (Window* parent = lookUpLocked(w->parent)) invalidateLocked(*parent, nullptr, true);
        // A hidden window has nothing left to paint, so its pending update area is dropped.
        w->invalid = Rect{};
        notePaintLocked(*w);
        // The focus is cleared directly, without kWmKillFocus, as no procedure may run while the
        // lock is held.
        if (r.focus == handle || isChild(handle, r.focus)) r.focus = kNoWindow;
      }
      if (topLevel) refreshStoreLocked(*w);
      r.frameGeneration++;
    }
  }
  if (wasVisible != nowVisible) sendMessage(handle, kWmShowWindow, nowVisible ? 1 : 0, 0);
  // Asked after the style change, so a main window that was hidden until now already counts as
  // visible.
  if (command == kSwMinimize && handle == mainWindow()) {
    if (void (*handler)() = g_minimizeHandler.load()) handler();
  }
  // Whatever the window's own flags say: the display's window may have been
  // minimised by its user, behind the program's back.
  if (command == kSwRestore && handle == mainWindow()) {
    if (void (*handler)() = g_restoreHandler.load()) handler();
  }
  // Only a change from hidden to shown activates; showing a window that is already visible, or
  // minimising it, does not.
  if (topLevel && nowVisible && !wasVisible && command != kSwMinimize) setActiveWindow(handle);
  return wasVisible;
}

void setMinimizeHandler(void (*handler)()) { g_minimizeHandler.store(handler); }

void setRestoreHandler(void (*handler)()) { g_restoreHandler.store(handler); }

bool enableWindow(WindowHandle handle, bool enable) {
  bool wasDisabled;
  {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Window* w = lookUpLocked(handle);
    if (w == nullptr) return false;
    wasDisabled = (w->style & kWsDisabled) != 0;
    // Already in the wanted state: no repaint and no kWmEnable. Disabling a disabled window
    // returns true here, enabling an enabled one false.
    if (wasDisabled == !enable) return wasDisabled;
    w->style = enable ? (w->style & ~kWsDisabled) : (w->style | kWsDisabled);
    if (visibleLocked(*w)) invalidateLocked(*w, nullptr, true);
  }
  if (!enable) {
    WindowHandle focus = getFocus();
    // Moving the focus away sends messages, so it waits until the lock is released; it happens
    // before the window hears kWmEnable. Capture is given up only when this very window holds it.
    if (focus == handle || isChild(handle, focus)) setFocus(kNoWindow);
    if (getCapture() == handle) releaseCapture();
  }
  sendMessage(handle, kWmEnable, enable ? 1 : 0, 0);
  return wasDisabled;
}

WindowHandle findWindow(std::u16string_view className, std::u16string_view title) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  // The list runs from top to bottom, so of several matches the topmost is returned.
  for (WindowHandle top : r.topLevels) {
    Window* w = lookUpLocked(top);
    if (w == nullptr) continue;
    if (!className.empty() && w->windowClass->name != className) continue;
    if (!title.empty() && w->text != title) continue;
    return top;
  }
  return kNoWindow;
}

Rect windowRect(WindowHandle handle) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Window* w = lookUpLocked(handle);
  return w ? windowScreenRectLocked(*w) : Rect{};
}

Rect clientRect(WindowHandle handle) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Window* w = lookUpLocked(handle);
  return w ? clientSizeOf(*w) : Rect{};
}

Point clientToScreen(WindowHandle handle, Point point) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Window* w = lookUpLocked(handle);
  // For an unknown window the point comes back unchanged. Otherwise, with a client area starting
  // at (103, 73), the point (5, 5) becomes (108, 78); screenToClient subtracts the same offset.
  if (w == nullptr) return point;
  Rect c = clientScreenRectLocked(*w);
  return Point{point.x + c.left, point.y + c.top};
}

Point screenToClient(WindowHandle handle, Point point) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Window* w = lookUpLocked(handle);
  if (w == nullptr) return point;
  Rect c = clientScreenRectLocked(*w);
  return Point{point.x - c.left, point.y - c.top};
}

WindowHandle getParent(WindowHandle handle) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Window* w = lookUpLocked(handle);
  // Unlike Win32's GetParent, an owned top-level gets kNoWindow here; its owner comes from
  // getOwner.
  return w ? w->parent : kNoWindow;
}

WindowHandle getOwner(WindowHandle handle) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Window* w = lookUpLocked(handle);
  return w ? w->owner : kNoWindow;
}

bool isWindow(WindowHandle handle) { return lookUp(handle) != nullptr; }

bool isChild(WindowHandle parent, WindowHandle handle) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Window* w = lookUpLocked(handle);
  // Climbs from the window towards the top and stops at the first one without kWsChild, so
  // ownership does not count. A window is not its own child, which is why callers also compare the
  // handles.
  while (w != nullptr && (w->style & kWsChild) != 0) {
    if (w->parent == parent) return true;
    w = lookUpLocked(w->parent);
  }
  return false;
}

bool isWindowVisible(WindowHandle handle) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Window* w = lookUpLocked(handle);
  return w != nullptr && visibleLocked(*w);
}

bool isWindowEnabled(WindowHandle handle) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Window* w = lookUpLocked(handle);
  // Looks at the window's own bit only; a disabled parent does not change the answer.
  return w != nullptr && (w->style & kWsDisabled) == 0;
}

uint32_t windowStyle(WindowHandle handle) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Window* w = lookUpLocked(handle);
  return w ? w->style : 0;
}

void setWindowStyle(WindowHandle handle, uint32_t style) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Window* w = lookUpLocked(handle);
  if (w == nullptr) return;
  // The child bit is kept too, because it decides whether the window is listed under a parent or
  // among the top-levels. For example, a style of 0x50000000 given 0x08C00000 becomes 0x50C00000:
  // the caption is taken and the disabled bit ignored. The window rectangle stays, so a new frame
  // changes the client area, and no kWmSize is sent.
  constexpr uint32_t kKept = kWsVisible | kWsDisabled | kWsChild | kWsMinimize;
  w->style = (w->style & kKept) | (style & ~kKept);
  refreshStoreLocked(*w);
  if (visibleLocked(*w)) invalidateLocked(*w, nullptr, true);
}

std::vector<WindowHandle> childWindows(WindowHandle parent) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  // Both answers are copies, so a caller may create or destroy windows while walking the list.
  if (parent == kNoWindow) return r.topLevels;
  Window* w = lookUpLocked(parent);
  return w ? w->children : std::vector<WindowHandle>{};
}

WindowHandle mainWindow() {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  WindowHandle first = kNoWindow;
  // The lowest handle is the oldest window, so the choice does not depend on the z order. Starting
  // from the largest value lets the first candidate win.
  uint64_t firstOrder = UINT64_MAX;
  for (WindowHandle top : r.topLevels) {
    Window* w = lookUpLocked(top);
    if (w != nullptr && w->owner == kNoWindow && (w->style & kWsVisible) != 0 &&
        static_cast<uint64_t>(top) < firstOrder) {
      first = top;
      firstOrder = static_cast<uint64_t>(top);
    }
  }
  return first;
}

namespace {

// The screen's size: AMBREL_SCREEN's until the display reports another.
std::atomic<int> g_screenWidth{0};
std::atomic<int> g_screenHeight{0};

}  // namespace

void setScreenSize(int width, int height) {
  // Refusing these keeps 0 free to mean "not reported yet", on which systemMetric falls back to
  // the environment's size.
  if (width <= 0 || height <= 0) return;
  g_screenWidth.store(width);
  g_screenHeight.store(height);
}

int systemMetric(int index) {
  switch (index) {
    case kCxScreen: {
      const int set = g_screenWidth.load();
      return set > 0 ? set : screenEnvironment().width;
    }
    case kCyScreen: {
      const int set = g_screenHeight.load();
      return set > 0 ? set : screenEnvironment().height;
    }
    // The frame and caption sizes here must agree with frameInset, or callers computing a window
    // size from them would get a different client area.
    case kCxDlgFrame:
    case kCyDlgFrame:
      return 3;
    case kCyCaption:
      return 20;
    default:
      return 0;
  }
}

int screenDpi() { return screenEnvironment().dpi; }

void setCursor(Cursor cursor) {
  {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    r.cursor = cursor;
  }
  // Called after the lock is released, so the handler neither blocks other threads' window calls
  // nor runs with the registry held.
  if (void (*handler)(Cursor) = g_cursorHandler.load()) handler(cursor);
}

void setCursorHandler(void (*handler)(Cursor cursor)) { g_cursorHandler.store(handler); }

void setBeepHandler(void (*handler)()) { g_beepHandler.store(handler); }

Cursor currentCursor() {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  return r.cursor;
}

// The kind of beep makes no difference, and the count rises even when no handler is set.
void messageBeep(unsigned) {
  {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    r.beeps++;
  }
  if (void (*handler)() = g_beepHandler.load()) handler();
}

int beepCount() {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  return r.beeps;
}

}  // namespace platform

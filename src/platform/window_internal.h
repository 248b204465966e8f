// The window records shared by the window, input and painting code of the
// platform layer (not for use outside it).
#ifndef AMBREL_PLATFORM_WINDOW_INTERNAL_H_
#define AMBREL_PLATFORM_WINDOW_INTERNAL_H_

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/window.h"

namespace platform {

class MessageQueue;

struct Window {
  WindowHandle handle = kNoWindow;
  std::shared_ptr<const WindowClass> windowClass;
  std::shared_ptr<MessageQueue> queue;
  std::atomic<intptr_t> userData{0};
  bool destroying = false;
  // Everything below is guarded by the registry's mutex.
  std::u16string text;
  uint32_t style = 0;
  Rect rect;  // as given: screen or parent client coordinates
  WindowHandle parent = kNoWindow;
  WindowHandle owner = kNoWindow;
  std::vector<WindowHandle> children;  // z order, top first
  int id = 0;
  // The update area (client coordinates; empty: none) and whether the
  // background is to be erased when painting starts.
  Rect invalid;
  bool erasePending = false;
  // A visible top-level's pixels, 0x00RRGGBB, the window rectangle's size.
  std::vector<uint32_t> store;
};

// Classes and windows of the process. Never destroyed, so threads that end
// during exit still find it.
struct Registry {
  std::recursive_mutex mutex;
  std::unordered_map<std::u16string, std::shared_ptr<const WindowClass>> classes;
  std::unordered_map<uint64_t, std::shared_ptr<Window>> windows;
  std::vector<WindowHandle> topLevels;  // z order, top first
  uint64_t nextHandle = 1;
  WindowHandle focus = kNoWindow;
  WindowHandle capture = kNoWindow;
  WindowHandle active = kNoWindow;
  Cursor cursor = Cursor::kArrow;
  int beeps = 0;
  // Counts every change of what compose() shows.
  std::atomic<uint64_t> frameGeneration{0};
};

Registry& registry();

// The window record, or null; takes the registry lock only briefly.
std::shared_ptr<Window> lookUp(WindowHandle handle);
// With the registry lock held.
Window* lookUpLocked(WindowHandle handle);

// The top-level a window belongs to (itself for a top-level); lock held.
Window* topLevelOfLocked(Window* window);
// The window's client area in screen coordinates; lock held.
Rect clientScreenRectLocked(const Window& window);
// The window's rectangle in screen coordinates; lock held.
Rect windowScreenRectLocked(const Window& window);
// Visible with all parents; lock held.
bool visibleLocked(const Window& window);

// Calls the procedure of the message's window; 0 when it is gone.
intptr_t deliverMessage(const Message& message);

// Marks the window's whole client area and its visible children's for
// painting; lock held.
void invalidateLocked(Window& window, const Rect* rect, bool erase);
// Sizes a visible top-level's store to its rectangle, or drops the store of
// a hidden one; lock held.
void refreshStoreLocked(Window& window);
// Tells the window's queue whether it has an update area; lock held.
void notePaintLocked(Window& window);

// Whether dispatchMessage may hand the message to its window now: any
// message but mouse and key input may; input only while its window is
// enabled and visible with all its parents (window.h says why).
bool takesInput(const Message& message);

// Forgets focus, capture and activation of a window that goes; lock held.
void forgetInputStateLocked(WindowHandle handle);

}  // namespace platform

#endif  // AMBREL_PLATFORM_WINDOW_INTERNAL_H_

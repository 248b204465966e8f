/*
 * Tracks which part of each window needs painting, hands out drawing contexts, and copies the
 * finished pixels to the screen image. Only top-levels own pixels; a child draws into its
 * top-level's store at an offset, clipped by its parents. Invalidating grows a window's update
 * area, spreads to its visible children and tells the queue, and beginPaint then takes the area
 * over and clears it. compose reads the stores alone, so it never calls a window procedure.
 */
#include <algorithm>
#include <iterator>

#include "platform/dc.h"
#include "platform/message_queue.h"
#include "platform/window_internal.h"

namespace platform {
namespace {

// 0 for a top-level, 1 for its child, 2 for a grandchild; the queue gets it with each paint
// notice.
int depthLocked(const Window& window) {
  int depth = 0;
  for (const Window* w = &window; w != nullptr && (w->style & kWsChild) != 0;
       w = lookUpLocked(w->parent)) {
    ++depth;
  }
  return depth;
}

// The window's client area within its top-level's store, clipped by its
// parents' client areas; lock held.
Rect storeClipLocked(const Window& window, const Window& top) {
  Rect topRect = windowScreenRectLocked(top);
  // Starting from the store's own size keeps the clip inside the buffer, even where a client area
  // reaches beyond it.
  Rect clip = Rect{0, 0, top.rect.width(), top.rect.height()};
  for (const Window* w = &window; w != nullptr; w = lookUpLocked(w->parent)) {
    Rect c = clientScreenRectLocked(*w);
    // Screen coordinates become store coordinates: with the window at (100, 50) and the client
    // area at (108, 80), the clip starts at (8, 30).
    clip = intersect(clip, Rect{c.left - topRect.left, c.top - topRect.top, c.right - topRect.left,
                                c.bottom - topRect.top});
    if ((w->style & kWsChild) == 0) break;
  }
  return clip;
}

// A DC on the window's client area with the clip narrowed to `area`
// (client coordinates; null: all of it); lock held. A window that is not
// shown (itself or an ancestor hidden) draws nothing: its pixels would land
// over whatever took its place.
std::unique_ptr<Dc> windowDcLocked(Window& window, const Rect* area) {
  Window* top = topLevelOfLocked(&window);
  if (top == nullptr || top->store.empty() || !visibleLocked(window)) return std::make_unique<Dc>();
  Rect topRect = windowScreenRectLocked(*top);
  Rect client = clientScreenRectLocked(window);
  Point origin{client.left - topRect.left, client.top - topRect.top};
  Rect clip = storeClipLocked(window, *top);
  if (area != nullptr) {
    clip = intersect(clip, Rect{area->left + origin.x, area->top + origin.y,
                                area->right + origin.x, area->bottom + origin.y});
  }
  // Counted when the DC is handed out, because drawing then goes straight into the store and is
  // not reported here.
  registry().frameGeneration++;
  // The DC gets a raw pointer into the store, which holds only until refreshStoreLocked resizes or
  // drops it.
  return std::make_unique<Dc>(top->store.data(), top->rect.width(), origin, clip);
}

}  // namespace

// A hidden window keeps its area but is reported as having nothing to paint. Call this after each
// change of the area, or the queue works from an old answer.
void notePaintLocked(Window& window) {
  bool pending = !window.invalid.empty() && visibleLocked(window);
  window.queue->setPaintPending(window.handle, depthLocked(window), pending);
}

void invalidateLocked(Window& window, const Rect* rect, bool erase) {
  // Nothing is recorded for a window that cannot be seen, so showing it has to invalidate it
  // again.
  if (!visibleLocked(window)) return;
  Rect client = clientRect(window.handle);
  Rect area = rect != nullptr ? intersect(*rect, client) : client;
  if (area.empty()) return;
  window.invalid = unite(window.invalid, area);
  // Once asked for, an erase stays due until painting or full validation; a later call without it
  // does not cancel it.
  window.erasePending = window.erasePending || erase;
  notePaintLocked(window);
  Rect parentClient = clientScreenRectLocked(window);
  for (WindowHandle handle : window.children) {
    Window* child = lookUpLocked(handle);
    if (child == nullptr || (child->style & kWsVisible) == 0) continue;
    Rect childClient = clientScreenRectLocked(*child);
    // The area in the child's client coordinates.
    int dx = parentClient.left - childClient.left, dy = parentClient.top - childClient.top;
    // With the parent's client area at (100, 100) and the child's at (130, 110), the shift is
    // (-30, -10), so x from 0 to 50 becomes -30 to 20. The recursive call clips that to the child
    // and stops if nothing is left.
    Rect inChild{area.left + dx, area.top + dy, area.right + dx, area.bottom + dy};
    invalidateLocked(*child, &inChild, erase);
  }
}

void refreshStoreLocked(Window& window) {
  if ((window.style & kWsChild) != 0) return;
  if ((window.style & kWsVisible) == 0) {
    // An empty store is also how compose and windowDcLocked recognize a window that is not shown.
    window.store.clear();
    window.store.shrink_to_fit();
    return;
  }
  // A negative size counts as 0; cast to size_t unclamped, it would become huge.
  size_t size = static_cast<size_t>(std::max(0, window.rect.width())) *
                static_cast<size_t>(std::max(0, window.rect.height()));
  // An unchanged pixel count keeps the picture; otherwise it starts out black and the old content
  // is lost.
  if (window.store.size() != size) window.store.assign(size, 0);
}

// Never null: an unknown or hidden window gets a DC without pixels. The clip ignores the update
// area, which stays pending.
std::unique_ptr<Dc> getDc(WindowHandle handle) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Window* w = lookUpLocked(handle);
  return w != nullptr ? windowDcLocked(*w, nullptr) : std::make_unique<Dc>();
}

Dc* beginPaint(WindowHandle handle, PaintStruct& paint) {
  bool erase;
  {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Window* w = lookUpLocked(handle);
    if (w == nullptr) {
      paint.dc = std::make_unique<Dc>();
      return paint.dc.get();
    }
    // Taken and cleared before any drawing, so whatever is invalidated during painting counts as
    // new and leads to another paint. The DC below is clipped to the saved copy, as the window's
    // own area is empty by then.
    paint.paint = w->invalid;
    erase = w->erasePending;
    w->invalid = Rect{};
    w->erasePending = false;
    notePaintLocked(*w);
    paint.dc = windowDcLocked(*w, &paint.paint);
  }
  // Sent after the lock is released. A result of 0 means the background was not erased, and
  // paint.erase then leaves that to the caller.
  paint.erase = erase && sendMessage(handle, kWmEraseBkgnd,
                                     reinterpret_cast<uintptr_t>(paint.dc.get()), 0) == 0;
  return paint.dc.get();
}

// Only drops the DC; beginPaint has already cleared the update area.
void endPaint(WindowHandle, PaintStruct& paint) { paint.dc.reset(); }

bool invalidateRect(WindowHandle handle, const Rect* rect, bool erase) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Window* w = lookUpLocked(handle);
  if (w == nullptr) return false;
  invalidateLocked(*w, rect, erase);
  return true;
}

// The area shrinks only for a full cover or a full-width band at its top or bottom. A side strip,
// a corner or a hole leaves it whole, which repaints too much but never too little.
bool validateRect(WindowHandle handle, const Rect* rect) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Window* w = lookUpLocked(handle);
  if (w == nullptr) return false;
  if (rect == nullptr ||
      (rect->left <= w->invalid.left && rect->top <= w->invalid.top &&
       rect->right >= w->invalid.right && rect->bottom >= w->invalid.bottom)) {
    w->invalid = Rect{};
    w->erasePending = false;
  } else if (rect->left <= w->invalid.left && rect->right >= w->invalid.right) {
    // A band across the whole width shortens the area from above or below.
    if (rect->top <= w->invalid.top && rect->bottom > w->invalid.top) w->invalid.top = rect->bottom;
    // For an area from y 0 to 100, a band from 70 to 110 moves the bottom to 70, while one from 0
    // to 30 has moved the top to 30 above.
    if (rect->bottom >= w->invalid.bottom && rect->top < w->invalid.bottom) {
      w->invalid.bottom = rect->top;
    }
    if (w->invalid.empty()) w->invalid = Rect{};
  }
  notePaintLocked(*w);
  return true;
}

Rect updateRect(WindowHandle handle) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Window* w = lookUpLocked(handle);
  return w ? w->invalid : Rect{};
}

// Paints at once through sendMessage instead of waiting for the queue, and does nothing when no
// area is pending.
void updateWindow(WindowHandle handle) {
  if (!updateRect(handle).empty()) sendMessage(handle, kWmPaint, 0, 0);
}

// The stride counts pixels, not bytes, and may exceed the width; what lies beyond the width is
// left untouched.
void compose(uint32_t* pixels, int width, int height, int stride) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Rect screen{0, 0, width, height};
  auto shown = [&](WindowHandle handle) -> Window* {
    Window* w = lookUpLocked(handle);
    // A minimized window may still have a store, so it is ruled out by its style.
    return w == nullptr || w->store.empty() || (w->style & kWsMinimize) != 0 ? nullptr : w;
  };
  // The topmost window that covers the whole screen hides the black and
  // every window below it: drawing starts with it.
  auto bottom = r.topLevels.rbegin();
  bool covered = false;
  for (auto it = r.topLevels.begin(); it != r.topLevels.end() && !covered; ++it) {
    Window* w = shown(*it);
    covered = w != nullptr && intersect(w->rect, screen) == screen;
    // A reverse iterator refers to the element before its base, hence the step. If B covers the
    // screen in A, B, C, drawing starts at B, goes on to A and skips C.
    if (covered) bottom = std::make_reverse_iterator(std::next(it));
  }
  if (!covered) {
    for (int y = 0; y < height; ++y) {
      std::fill(pixels + static_cast<ptrdiff_t>(y) * stride, pixels + static_cast<ptrdiff_t>(y) * stride + width, 0);
    }
  }
  // Runs from back to front, so upper windows overwrite lower ones.
  for (auto it = bottom; it != r.topLevels.rend(); ++it) {
    Window* w = shown(*it);
    if (w == nullptr) continue;
    Rect to = intersect(w->rect, screen);
    for (int y = to.top; y < to.bottom; ++y) {
      // Skips the part off the screen: a window whose left is -20 is read from column 20.
      const uint32_t* in = w->store.data() +
                           static_cast<ptrdiff_t>(y - w->rect.top) * w->rect.width() +
                           (to.left - w->rect.left);
      std::copy(in, in + to.width(), pixels + static_cast<ptrdiff_t>(y) * stride + to.left);
    }
  }
}

// The counter is atomic, so polling it needs no lock.
uint64_t frameGeneration() { return registry().frameGeneration.load(); }

intptr_t defaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                                intptr_t lParam) {
  switch (message) {
    case kWmClose:
      destroyWindow(window);
      return 0;
    case kWmPaint: {
      // Even with nothing to draw, beginPaint must run: it clears the update area, withdraws the
      // pending paint and has the background erased.
      PaintStruct paint;
      beginPaint(window, paint);
      endPaint(window, paint);
      return 0;
    }
    case kWmEraseBkgnd: {
      // The shared pointer keeps the record alive, as the fill runs without the registry lock.
      std::shared_ptr<Window> w = lookUp(window);
      auto* dc = reinterpret_cast<Dc*>(wParam);
      if (!w || dc == nullptr || w->windowClass->background == WindowClass::kNoBrush) return 0;
      Brush brush{false, w->windowClass->background};
      dc->fillRect(clientRect(window), &brush);
      return 1;
    }
    case kWmSetText: {
      auto* text = reinterpret_cast<const char16_t*>(lParam);
      Registry& r = registry();
      std::lock_guard<std::recursive_mutex> lock(r.mutex);
      Window* w = lookUpLocked(window);
      if (w == nullptr) return 0;
      // A null text counts as empty. The window is then invalidated with an erase, so the old text
      // does not show through.
      w->text = text != nullptr ? std::u16string(text) : std::u16string();
      invalidateLocked(*w, nullptr, true);
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace platform

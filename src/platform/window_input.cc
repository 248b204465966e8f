/*
 * Turns mouse, key and character events into messages on the queue of the window that should get
 * them, and keeps the focus, capture and active window that decide which one that is. The inject
 * functions choose a target and post to it under the registry's recursive mutex, while takesInput
 * judges at dispatch time, because a window can be hidden or disabled after its input was queued.
 * Focus and activation are recorded under the lock but announced with sendMessage only after the
 * function has released it. Hot keys, key states and the last left down share one record under the
 * same mutex.
 */
#include <cstdlib>
#include <map>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/message_queue.h"
#include "platform/window_internal.h"

namespace platform {
namespace {

// Guarded by the registry's mutex, like the focus and capture it is used with.
struct InputState {
  // The last left down, for double clicks.
  WindowHandle lastDownWindow = kNoWindow;
  uint32_t lastDownTick = 0;
  // Screen coordinates, so the distance between two downs does not depend on where the window
  // lies.
  int lastDownX = 0;
  int lastDownY = 0;
  bool lastDownCounts = false;
  bool leftDown = false;
  std::vector<HotKey> hotKeys;
  // Keyed by the low byte of the virtual key. Bit 15 means held down, bit 0 means pressed since
  // getAsyncKeyState last asked.
  std::map<uint32_t, uint16_t> keyState;
};

// Allocated once and never deleted, so threads still running during exit can use it.
InputState& inputState() {
  static InputState* s = new InputState;
  return *s;
}

// Packs y into the high word and x into the low one. The masks keep a negative x from spilling
// into y: (-1, 2) gives 0x0002FFFF.
intptr_t pointLParam(int x, int y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                               static_cast<uint32_t>(x & 0xFFFF));
}

// Scan codes of a PC keyboard (set 1) for the keys the program uses.
uint8_t scanCode(uint32_t vk) {
  // A letter's index plus 0x10 is its scan code; the zeros stand for the codes between the letter
  // rows. A is at index 14, which gives 0x1E, and Z at 28, which gives 0x2C.
  static const char kLetters[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
  if (vk >= 'A' && vk <= 'Z') {
    for (int i = 0; i < static_cast<int>(sizeof kLetters); ++i) {
      if (static_cast<uint32_t>(kLetters[i]) == vk) return static_cast<uint8_t>(0x10 + i);
    }
  }
  // The digit row runs from 1 at 0x02 to 9 at 0x0A, with 0 after it, so 0 needs its own case
  // below.
  if (vk >= '1' && vk <= '9') return static_cast<uint8_t>(0x02 + vk - '1');
  switch (vk) {
    case '0': return 0x0B;
    case kVkEscape: return 0x01;
    case kVkBack: return 0x0E;
    case kVkTab: return 0x0F;
    case kVkReturn: return 0x1C;
    case kVkSpace: return 0x39;
    case kVkHome: return 0x47;
    case kVkUp: return 0x48;
    case kVkLeft: return 0x4B;
    case kVkRight: return 0x4D;
    case kVkEnd: return 0x4F;
    case kVkDown: return 0x50;
    case kVkDelete: return 0x53;
    case kVkOemMinus: return 0x0C;
    case kVkOemPlus: return 0x0D;
    case kVkOemComma: return 0x33;
    case kVkOemPeriod: return 0x34;
    default: return 0;
  }
}

// The key that types a character, for its kWmChar's lParam.
uint32_t keyOfChar(char16_t unit) {
  // Letters share one virtual key for both cases, the capital's code; whether Shift was held is
  // lost here.
  if (unit >= u'a' && unit <= u'z') return unit - u'a' + 'A';
  if ((unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9')) return unit;
  switch (unit) {
    case u'\r': return kVkReturn;
    case u'\b': return kVkBack;
    case u'\t': return kVkTab;
    case 0x1B: return kVkEscape;
    case u' ': return kVkSpace;
    case u'-': case u'_': return kVkOemMinus;
    case u'=': case u'+': return kVkOemPlus;
    case u',': case u'<': return kVkOemComma;
    case u'.': case u'>': return kVkOemPeriod;
    default: return 0;
  }
}

// A character of a key we cannot name (a national letter, a sign of the
// layout, a composed one) carries the scan code of the key ISO keyboards add
// beside the left Shift: whatever its key, a character typed on a real
// keyboard has a scan code, which tells it from those a program makes up
// with an lParam of 1.
constexpr uint8_t kUnnamedKeyScanCode = 0x56;

// False also when the window is gone. The lookup and the post happen under one lock, so the record
// cannot vanish between them.
bool postInputLocked(WindowHandle target, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Window* w = lookUpLocked(target);
  return w != nullptr && w->queue->postInput(Message{target, message, wParam, lParam});
}

// The deepest visible enabled child of `w` under the screen point; lock held.
Window* deepestChildLocked(Window* w, int x, int y) {
  // Goes down one level per round. Children are in z order, so the first hit is the one on top; a
  // hidden or disabled child is passed over, and the point falls to a sibling beneath it or to the
  // parent.
  for (;;) {
    Window* hit = nullptr;
    for (WindowHandle child : w->children) {
      Window* c = lookUpLocked(child);
      if (c == nullptr || (c->style & kWsVisible) == 0 || (c->style & kWsDisabled) != 0) continue;
      if (windowScreenRectLocked(*c).contains(x, y)) {
        hit = c;
        break;
      }
    }
    if (hit == nullptr) return w;
    w = hit;
  }
}

Window* hitTestLocked(int x, int y) {
  Registry& r = registry();
  for (WindowHandle top : r.topLevels) {
    Window* w = lookUpLocked(top);
    // Hidden and minimized windows let the point through to the next top-level.
    if (w == nullptr || (w->style & kWsVisible) == 0 || (w->style & kWsMinimize) != 0) continue;
    if (!windowScreenRectLocked(*w).contains(x, y)) continue;
    // A disabled window still blocks the point: the input is dropped, not given to the window
    // below.
    if ((w->style & kWsDisabled) != 0) return nullptr;
    if (!clientScreenRectLocked(*w).contains(x, y)) return nullptr;  // the frame
    return deepestChildLocked(w, x, y);
  }
  return nullptr;
}

// A release clears only the held bit, so a short press between two polls still shows: 0x8001
// becomes 0x0001.
void noteKeyLocked(uint32_t vk, bool down) {
  uint16_t& state = inputState().keyState[vk & 0xFF];
  state = down ? static_cast<uint16_t>(0x8001) : static_cast<uint16_t>(state & 1);
}

}  // namespace

bool takesInput(const Message& message) {
  const uint32_t m = message.message;
  const bool input = (m >= kWmKeyDown && m <= kWmChar) || (m >= kWmMouseMove && m <= kWmRButtonUp);
  if (!input) return true;
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  // Climbs from the window to its top-level, and one hidden or disabled link is enough to refuse.
  // A missing record ends the loop and refuses as well.
  for (const Window* w = lookUpLocked(message.window); w != nullptr; w = lookUpLocked(w->parent)) {
    if ((w->style & kWsVisible) == 0 || (w->style & kWsDisabled) != 0) return false;
    if ((w->style & kWsChild) == 0) return true;
  }
  return false;
}

// Only clears the records and sends no message to the window that goes. Dropping its hot keys
// frees their virtual keys for registerHotKey.
void forgetInputStateLocked(WindowHandle handle) {
  Registry& r = registry();
  if (r.focus == handle) r.focus = kNoWindow;
  if (r.capture == handle) r.capture = kNoWindow;
  if (r.active == handle) r.active = kNoWindow;
  std::erase_if(inputState().hotKeys, [handle](const HotKey& k) { return k.window == handle; });
  if (inputState().lastDownWindow == handle) inputState().lastDownWindow = kNoWindow;
}

// Passing kNoWindow takes the focus away from whichever window has it. A missing or disabled
// window leaves the focus alone and returns kNoWindow, the same answer as when nothing had the
// focus before.
WindowHandle setFocus(WindowHandle handle) {
  WindowHandle previous;
  {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    previous = r.focus;
    if (handle != kNoWindow) {
      Window* w = lookUpLocked(handle);
      if (w == nullptr || (w->style & kWsDisabled) != 0) return kNoWindow;
    }
    if (previous == handle) return previous;
    r.focus = handle;
  }
  // The new focus is already stored, so a handler that calls getFocus here sees the new window,
  // not the one losing it.
  if (previous != kNoWindow) {
    sendMessage(previous, kWmKillFocus, static_cast<uintptr_t>(handle), 0);
  }
  if (handle != kNoWindow) sendMessage(handle, kWmSetFocus, static_cast<uintptr_t>(previous), 0);
  return previous;
}

WindowHandle getFocus() {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  return r.focus;
}

// An unknown handle leaves the capture as it was; the previous holder is returned either way and
// is sent no message.
WindowHandle setCapture(WindowHandle handle) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  WindowHandle previous = r.capture;
  if (lookUpLocked(handle) != nullptr) r.capture = handle;
  return previous;
}

bool releaseCapture() {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  r.capture = kNoWindow;
  return true;
}

WindowHandle getCapture() {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  return r.capture;
}

WindowHandle setActiveWindow(WindowHandle handle) {
  WindowHandle previous;
  {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    previous = r.active;
    Window* w = lookUpLocked(handle);
    // Only top-levels can be active. A refusal returns the current active window, just as a call
    // that changes nothing does.
    if (w == nullptr || (w->style & kWsChild) != 0) return previous;
    if (previous == handle) return previous;
    r.active = handle;
  }
  if (previous != kNoWindow) {
    sendMessage(previous, kWmActivate, kWaInactive, static_cast<intptr_t>(handle));
  }
  sendMessage(handle, kWmActivate, kWaActive, static_cast<intptr_t>(previous));
  return previous;
}

WindowHandle getActiveWindow() {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  return r.active;
}

// Bits 0 to 15 hold a repeat count of 1, bits 16 to 23 the scan code, and a release sets bits 30
// and 31. For A that is 0x001E0001 down and 0xC01E0001 up, sign-extended where intptr_t is wider.
intptr_t keyLParam(uint32_t virtualKey, bool down) {
  uint32_t lParam = 1u | static_cast<uint32_t>(scanCode(virtualKey)) << 16;
  if (!down) lParam |= 0xC0000000u;
  return static_cast<intptr_t>(static_cast<int32_t>(lParam));
}

void injectMouse(MouseAction action, int x, int y) {
  WindowHandle activate = kNoWindow;
  {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    InputState& s = inputState();
    // Noted before a target is sought, so a release over no window still ends the drag state.
    if (action == MouseAction::kLeftDown) s.leftDown = true;
    if (action == MouseAction::kLeftUp) s.leftDown = false;
    // A captured window gets the mouse wherever it is, with no hit test.
    Window* target = r.capture != kNoWindow ? lookUpLocked(r.capture) : hitTestLocked(x, y);
    if (target == nullptr) return;
    Rect client = clientScreenRectLocked(*target);
    // Under capture the point may lie outside the client area: x 90 with the client's left at 100
    // gives -10, sent as 0xFFF6.
    intptr_t lParam = pointLParam(x - client.left, y - client.top);
    uintptr_t keys = s.leftDown ? kMkLButton : 0;
    uint32_t message = kWmMouseMove;
    switch (action) {
      case MouseAction::kMove:
        break;
      case MouseAction::kLeftDown: {
        message = kWmLButtonDown;
        uint32_t now = tickCount();
        // A double click needs the same window, a class that asks for it, at most 500 ticks and at
        // most 4 pixels each way. The unsigned difference survives a wrap of the counter: 0x10
        // minus 0xFFFFFFF0 is 32.
        bool dbl = s.lastDownCounts && s.lastDownWindow == target->handle &&
                   (target->windowClass->style & kCsDblClks) != 0 && now - s.lastDownTick <= 500 &&
                   std::abs(x - s.lastDownX) <= 4 && std::abs(y - s.lastDownY) <= 4;
        if (dbl) message = kWmLButtonDblClk;
        // The down after a double click starts a new pair.
        s.lastDownCounts = !dbl;
        s.lastDownWindow = target->handle;
        s.lastDownTick = now;
        s.lastDownX = x;
        s.lastDownY = y;
        Window* top = topLevelOfLocked(target);
        // Only the handle is kept, because setActiveWindow sends messages and must wait until the
        // lock is released below.
        if (top != nullptr && r.active != top->handle) activate = top->handle;
        break;
      }
      case MouseAction::kLeftUp:
        message = kWmLButtonUp;
        break;
      case MouseAction::kRightDown:
        message = kWmRButtonDown;
        break;
      case MouseAction::kRightUp:
        message = kWmRButtonUp;
        break;
    }
    postInputLocked(target->handle, message, keys, lParam);
  }
  if (activate != kNoWindow) setActiveWindow(activate);
}

void injectKey(uint32_t virtualKey, bool down) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  // Comes before the hot key search, so getAsyncKeyState reports hot keys too.
  noteKeyLocked(virtualKey, down);
  // A hot key takes the press from the focus window. Its release is not matched and goes on as an
  // ordinary key-up.
  if (down) {
    for (const HotKey& k : inputState().hotKeys) {
      if (k.virtualKey == virtualKey) {
        // The high word of lParam is the virtual key; the low word, where Win32 puts the
        // modifiers, stays 0.
        postInputLocked(k.window, kWmHotKey, static_cast<uintptr_t>(k.id),
                        static_cast<intptr_t>(virtualKey << 16));
        return;
      }
    }
  }
  // Without a focus window, keys go to the active one.
  WindowHandle target = r.focus != kNoWindow ? r.focus : r.active;
  postInputLocked(target, down ? kWmKeyDown : kWmKeyUp, virtualKey, keyLParam(virtualKey, down));
}

void injectChar(char16_t unit) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  WindowHandle target = r.focus != kNoWindow ? r.focus : r.active;
  const uint8_t code = scanCode(keyOfChar(unit));
  // For 'a' the key is 'A' and lParam 0x001E0001; a letter keyOfChar does not know gets
  // 0x00560001.
  const uint32_t lParam = 1u | static_cast<uint32_t>(code != 0 ? code : kUnnamedKeyScanCode) << 16;
  postInputLocked(target, kWmChar, unit, static_cast<intptr_t>(lParam));
}

// Handles just the keys whose character is a control code. Letters and digits yield nothing here,
// since injectChar posts characters itself. The key-down's lParam is passed on, so the scan code
// stays with the character.
bool translateMessage(const Message& message) {
  if (message.message != kWmKeyDown) return false;
  char16_t unit;
  switch (message.wParam) {
    case kVkReturn: unit = u'\r'; break;
    case kVkBack: unit = u'\b'; break;
    case kVkTab: unit = u'\t'; break;
    case kVkEscape: unit = 0x1B; break;
    default: return false;
  }
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Window* w = lookUpLocked(message.window);
  // Ahead of whatever input is queued after the key-down, as Win32 does.
  return w != nullptr && w->queue->post(Message{message.window, kWmChar, unit, message.lParam});
}

bool registerHotKey(WindowHandle window, int id, uint32_t /*modifiers*/, uint32_t virtualKey) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  if (lookUpLocked(window) == nullptr) return false;
  // A virtual key belongs to one hot key across all windows, which lets injectKey stop at its
  // first match. An id must be unique only within its window.
  for (HotKey& k : inputState().hotKeys) {
    if (k.virtualKey == virtualKey) return false;
    if (k.window == window && k.id == id) return false;
  }
  inputState().hotKeys.push_back(HotKey{window, id, virtualKey});
  return true;
}

bool unregisterHotKey(WindowHandle window, int id) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  return std::erase_if(inputState().hotKeys,
                       [&](const HotKey& k) { return k.window == window && k.id == id; }) != 0;
}

// Returns a copy, which the caller can read without the lock.
std::vector<HotKey> hotKeys() {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  return inputState().hotKeys;
}

// Each key takes the lock by itself, so input from another thread may fall between two of them.
void sendInput(const std::vector<KeyInput>& keys) {
  for (const KeyInput& k : keys) injectKey(k.virtualKey, !k.up);
}

uint16_t getAsyncKeyState(uint32_t virtualKey) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  uint16_t& state = inputState().keyState[virtualKey & 0xFF];
  uint16_t answer = state;
  // Reading uses up the pressed bit: a held key answers 0x8001 once and 0x8000 after that.
  state &= 0x8000;
  return answer;
}

}  // namespace platform

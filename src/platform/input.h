// Mouse and keyboard input as the display back ends and the test driver
// hand it in, routed to windows as Win32 does: mouse messages to the window
// under the point (or the capturing one) in its client coordinates, keys to
// the focus window, system hot keys to their holder.
#ifndef AMBREL_PLATFORM_INPUT_H_
#define AMBREL_PLATFORM_INPUT_H_

#include <cstdint>
#include <vector>

#include "platform/window.h"

namespace platform {

// Virtual keys.
constexpr uint32_t kVkBack = 0x08;
constexpr uint32_t kVkTab = 0x09;
constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkEscape = 0x1B;
constexpr uint32_t kVkSpace = 0x20;
constexpr uint32_t kVkEnd = 0x23;
constexpr uint32_t kVkHome = 0x24;
constexpr uint32_t kVkLeft = 0x25;
constexpr uint32_t kVkUp = 0x26;
constexpr uint32_t kVkRight = 0x27;
constexpr uint32_t kVkDown = 0x28;
constexpr uint32_t kVkDelete = 0x2E;
constexpr uint32_t kVkShift = 0x10;
constexpr uint32_t kVkControl = 0x11;
constexpr uint32_t kVkMenu = 0x12;   // Alt
constexpr uint32_t kVkPrior = 0x21;  // Page Up
constexpr uint32_t kVkNext = 0x22;   // Page Down
constexpr uint32_t kVkInsert = 0x2D;
constexpr uint32_t kVkNumpad0 = 0x60;  // to kVkNumpad0 + 9
constexpr uint32_t kVkMultiply = 0x6A;
constexpr uint32_t kVkAdd = 0x6B;
constexpr uint32_t kVkSubtract = 0x6D;
constexpr uint32_t kVkDecimal = 0x6E;
constexpr uint32_t kVkDivide = 0x6F;
constexpr uint32_t kVkF1 = 0x70;        // to kVkF1 + 11 (F12)
constexpr uint32_t kVkOemPlus = 0xBB;   // the "=+" key
constexpr uint32_t kVkOemComma = 0xBC;  // the "," key
constexpr uint32_t kVkOemMinus = 0xBD;  // the "-" key
constexpr uint32_t kVkOemPeriod = 0xBE; // the "." key

enum class MouseAction { kMove, kLeftDown, kLeftUp, kRightDown, kRightUp };

// A mouse event at a screen point. The hit window is the topmost visible
// top-level under the point when it is enabled, then its deepest visible
// enabled child there; the capture overrides. A left down that follows
// another on the same window of a kCsDblClks class within 500 ms and 4
// pixels becomes kWmLButtonDblClk. A left down activates its top-level.
void injectMouse(MouseAction action, int x, int y);

// A key going down or up: kWmHotKey to the holder of a hot key on a
// key-down (its key-up goes on to the focus), else kWmKeyDown/kWmKeyUp to
// the focus window (the active window when nothing has the focus).
void injectKey(uint32_t virtualKey, bool down);

// A typed character (one UTF-16 unit) as kWmChar to the focus window, with
// the lParam of the key-down that types it. Its scan code is never 0, so no
// real key's character has the lParam 1 that marks characters a program
// made up itself.
void injectChar(char16_t unit);

// The lParam of a key message: repeat count 1, the scan code in bits 16-23,
// bits 30 and 31 on key-up.
intptr_t keyLParam(uint32_t virtualKey, bool down);

// System hot keys: false when another window holds the key.
bool registerHotKey(WindowHandle window, int id, uint32_t modifiers, uint32_t virtualKey);
bool unregisterHotKey(WindowHandle window, int id);
struct HotKey {
  WindowHandle window;
  int id;
  uint32_t virtualKey;
};
std::vector<HotKey> hotKeys();

// Keys queued as if typed, in order.
struct KeyInput {
  uint32_t virtualKey = 0;
  bool up = false;
};
void sendInput(const std::vector<KeyInput>& keys);

// 0x8000 while the key is down, | 1 when it went down since the last ask.
uint16_t getAsyncKeyState(uint32_t virtualKey);

}  // namespace platform

#endif  // AMBREL_PLATFORM_INPUT_H_

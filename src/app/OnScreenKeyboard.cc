/*
 * Runs a child window of keys that turns pointer presses into edits of an entry line or of its own
 * buffer. Creating the window binds it to its object, and messages then flow through
 * handleMessage: a button press enters trackPointer, which waits for the release and calls press,
 * which switches layout or shift, or edits through typeText and tells the parent. Characters from
 * a real keyboard only move the highlight and are passed on to the entry line. setLayout replaces
 * the whole key list, so references into it do not outlive a layout change.
 */
#include "app/OnScreenKeyboard.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "app/Aurora.h"
#include "app/JsonRect.h"
#include "app/FontFactory.h"
#include "app/MemoryPicture.h"
#include "app/Placeholder.h"
#include "app/ResourceContainer.h"
#include "app/SettingReader.h"
#include "foundation/settings/r_operator.h"
#include "platform_gui/dialogs.h"
#include "platform_gui/display.h"
#include "platform/input.h"
#include "platform/text_codec.h"

namespace korvane {
namespace {

constexpr std::u16string_view kKeyboardClassName = u"KorvaneKeyboard";
constexpr std::u16string_view kDeleteCommand = u"bckspc";

// GDI colours.
constexpr uint32_t kDayKeyBackground = 0x845100;
constexpr uint32_t kNightKeyBackground = 0x000000;
constexpr uint32_t kDayHighlight = 0xF7CF83;
constexpr uint32_t kNightHighlight = 0x0000DC;
constexpr uint32_t kUpperEdge = 0x939698;
constexpr uint32_t kUpperEdgePressed = 0x262627;
constexpr uint32_t kLowerEdge = 0x363838;
constexpr uint32_t kLowerEdgePressed = 0x141414;
constexpr uint32_t kKeyWhite = 0xFFFFFF;
constexpr uint32_t kOrange = 0x0080FF;
constexpr int kKeyIconOpacity = 255;

// Skin icons shown instead of a label.
constexpr int kSpaceIcon = 162;
constexpr int kDeleteIcon = 163;
constexpr int kShiftIcon = 164;

// A settings key with its built-in characters.
struct LayoutSetting {
  std::u16string_view key;
  std::u16string_view builtIn;
};

constexpr LayoutSetting kLetters{u"/APP/kbd_layout_abc", u"abcdefghijklmnopqrstuvwxyz"};
constexpr LayoutSetting kLettersCapital{u"/APP/kbd_layout_abc_capital", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
constexpr LayoutSetting kQwerty{u"/APP/kbd_layout_qwe", u"qwertyuiopasdfghjklzxcvbnm"};
constexpr LayoutSetting kQwertyCapital{u"/APP/kbd_layout_qwe_capital", u"QWERTYUIOPASDFGHJKLZXCVBNM"};
constexpr LayoutSetting kDigitsLetters{u"/APP/kbd_layout_spec_abc", u"1234567890abcdefghijklmnopqrstuvwxyz-."};
constexpr LayoutSetting kDigitsLettersCapital{u"/APP/kbd_layout_spec_abc_capital",
                                              u"1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ-."};
constexpr LayoutSetting kDigitsQwerty{u"/APP/kbd_layout_spec_qwe", u"1234567890qwertyuiopasdfghjklzxcvbnm.-"};
constexpr LayoutSetting kDigitsQwertyCapital{u"/APP/kbd_layout_spec_qwe_capital",
                                             u"1234567890QWERTYUIOPASDFGHJKLZXCVBNM.-"};
constexpr LayoutSetting kNumpad{u"/APP/kbd_layout_numpad", u"(),.789\\/*+456-:'1230"};
constexpr LayoutSetting kNumpadLandscape{u"/APP/kbd_layout_numpad_landscape", u"(),.789\\/*+456-:'0123"};
constexpr LayoutSetting kNational1{u"/APP/kbd_layout_national1", u"àáâãąăäåæçćčďđðèéêëęěìíîïłľĺ"};
constexpr LayoutSetting kNational2{u"/APP/kbd_layout_national2", u"ñńňòóôõøőöřŕśšşťţűùúûüůýÿźžż"};

// Keyboards alive (for the class registration) and those with a window
// (for the dump). GUI thread only.
int g_keyboardCount = 0;
std::vector<OnScreenKeyboard*> g_keyboardsWithWindow;

int keyIcon(int type) {
  switch (type) {
    case kSpaceKey: return kSpaceIcon;
    case kDeleteKey: return kDeleteIcon;
    case kShiftKey: return kShiftIcon;
    default: return 0;
  }
}

bool usesCharacterFont(int type) {
  return type == kCharacterKey || type == kSpaceKey || type == kDeleteKey || type == kShiftKey;
}

// Needs at least one point, the start. The old pen goes back into the DC before the new one is
// destroyed at the end of the scope, since GDI must not lose a pen that is still selected.
void drawLine(platform::Dc& dc, uint32_t colour, std::initializer_list<platform::Point> points) {
  std::unique_ptr<platform::Pen> pen = platform::createPen(colour);
  const platform::Pen* previous = dc.selectPen(pen.get());
  const platform::Point* first = points.begin();
  dc.moveTo(first->x, first->y);
  for (const platform::Point* p = first + 1; p != points.end(); ++p) dc.lineTo(p->x, p->y);
  dc.selectPen(previous);
}


}  // namespace

OnScreenKeyboard::OnScreenKeyboard(ResourceContainer& context)
    : characterFont_(createGdiFont(1)),
      switchFont_(createGdiFont(2)),
      context_(context) {
  // Only the step from 0 to 1 registers, and it does so before any attach can ask for the class by
  // name.
  if (g_keyboardCount++ == 0) {
    platform::registerClass(
        platform::WindowClass{std::u16string(kKeyboardClassName), windowProcedure, 0, kNightKeyBackground, platform::Cursor::kArrow});
    platform::registerDumpSection("keyboards", [] { return dumpJson(); });
  }
}

OnScreenKeyboard::~OnScreenKeyboard() {
  // The window goes first: destroying it sends kWmDestroy back into this object, which must still
  // be whole, and a class cannot be unregistered while a window of it exists. The test covers a
  // window already destroyed with its parent.
  if (platform::isWindow(window_)) platform::destroyWindow(window_);
  if (--g_keyboardCount == 0) platform::unregisterClass(kKeyboardClassName);
}

// Decides which settings buildLayout reads for the letters and digits layouts. Without a settings
// document, or with a value other than exactly "qwerty", the abc ones are used.
bool OnScreenKeyboard::isQwertyKeyboard(const ResourceContainer& context) {
  if (context.settingsDocument() == nullptr) return false;
  return beacon::ROperator(*context.settingsDocument(), u"/").getStringOr(u"/APP/kbd_layout", u"", std::nothrow) ==
         u"qwerty";
}

bool OnScreenKeyboard::isKeyboardVisible(const ResourceContainer& context) {
  if (context.settingsDocument() == nullptr) return true;
  return beacon::ROperator(*context.settingsDocument(), u"/").getStringOr(u"/APP/kbd_visible", u"yes", std::nothrow) ==
         u"yes";
}

bool OnScreenKeyboard::attach(platform::WindowHandle placeholder, bool landscape) {
  // Stored before the window is made, because its kWmCreate arrives inside replacePlaceholder and
  // already builds a layout that reads this flag.
  landscape_ = landscape;
  return replacePlaceholder(placeholder, kKeyboardClassName, 0, this) != platform::kNoWindow;
}

intptr_t OnScreenKeyboard::windowProcedure(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                           intptr_t lParam) {
  // At creation lParam is the keyboard pointer that attach passed in. The user data and window_
  // are set before the message is handed on, since building the first layout needs window_ for the
  // client size.
  if (message == platform::kWmCreate) {
    auto* keyboard = reinterpret_cast<OnScreenKeyboard*>(lParam);
    platform::setWindowUserData(window, lParam);
    keyboard->window_ = window;
    g_keyboardsWithWindow.push_back(keyboard);
  }
  auto* keyboard = reinterpret_cast<OnScreenKeyboard*>(platform::windowUserData(window));
  if (keyboard == nullptr) return platform::defaultWindowProcedure(window, message, wParam, lParam);
  return keyboard->handleMessage(message, wParam, lParam);
}

intptr_t OnScreenKeyboard::handleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case platform::kWmCreate:
      setLayout(kLettersLayout, true);
      return 0;
    case platform::kWmSize:
      // A new size needs new key rectangles, so the current layout is forced; without force
      // setLayout would return at once.
      setLayout(layout_, true);
      return 0;
    case platform::kWmDestroy:
      keys_.keys.clear();
      highlighted_ = -1;
      g_keyboardsWithWindow.erase(std::remove(g_keyboardsWithWindow.begin(), g_keyboardsWithWindow.end(), this), g_keyboardsWithWindow.end());
      window_ = platform::kNoWindow;
      return 0;
    case platform::kWmEraseBkgnd:
      // Reports the background as erased: paint covers the whole client area from an off-screen
      // picture, so a separate erase would only flicker.
      return 1;
    case platform::kWmPaint: {
      platform::PaintStruct paintStruct;
      platform::Dc* dc = platform::beginPaint(window_, paintStruct);
      paint(dc);
      platform::endPaint(window_, paintStruct);
      return 0;
    }
    case platform::kWmSetFocus:
    case platform::kWmKillFocus:
      platform::invalidateRect(window_, nullptr, false);
      return 0;
    case platform::kWmLButtonDown:
      platform::setFocus(window_);
      // The coordinates are signed 16-bit halves of lParam, x low and y high, so 0xFFFF means -1,
      // not 65535.
      trackPointer(static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>(lParam >> 16 & 0xFFFF));
      return 0;
    case platform::kWmKeyUp:
      // Enter is the screen's: it presses the default button (the screen's
      // Enter hot key), never the highlighted key, which would type again
      // what the real keyboard has just typed.
      onArrow(static_cast<uint32_t>(wParam));
      return 0;
    case platform::kWmChar:
      onCharacter(wParam, lParam);
      return 0;
    default:
      return platform::defaultWindowProcedure(window_, message, wParam, lParam);
  }
}

void OnScreenKeyboard::setText(std::u16string_view text) {
  if (text == buffer_) return;
  buffer_ = text.substr(0, kBufferLimit);
  if (entry_ != platform::kNoWindow) platform::setWindowText(entry_, text);
}

void OnScreenKeyboard::setShift(bool shift) {
  shift_ = shift;
  platform::invalidateRect(window_, nullptr, false);
}

void OnScreenKeyboard::setLayout(int layout, bool force) {
  if (layout == layout_ && !force) return;
  layout_ = layout;
  buildLayout();
  // Key positions of the old layout mean nothing in the new one, so the highlight restarts at the
  // first key; -1 marks an empty layout and makes onArrow do nothing.
  highlighted_ = keys_.keys.empty() ? -1 : 0;
  platform::invalidateRect(window_, nullptr, false);
}

// Picks the character strings for layout_ and lays them out for the present client size, so it
// needs an existing window and must run after layout_ has changed.
void OnScreenKeyboard::buildLayout() {
  const bool qwerty = isQwertyKeyboard(context_);
  auto read = [this](const LayoutSetting& setting) {
    return builtInLayouts_ ? std::u16string(setting.builtIn) : readSettingOr(context_, setting.key, setting.builtIn);
  };
  std::u16string lower, capital;
  switch (layout_) {
    case kLettersLayout:
      lower = read(qwerty ? kQwerty : kLetters);
      capital = read(qwerty ? kQwertyCapital : kLettersCapital);
      break;
    case kNationalLayout1: lower = read(kNational1); break;
    case kNationalLayout2: lower = read(kNational2); break;
    case kNumericLayout: lower = read(landscape_ ? kNumpadLandscape : kNumpad); break;
    default:
      lower = read(qwerty ? kDigitsQwerty : kDigitsLetters);
      capital = read(qwerty ? kDigitsQwertyCapital : kDigitsLettersCapital);
      break;
  }
  // Layouts without case pass the same string twice, so both cases of their keys come from the
  // same characters.
  if (layout_ != kLettersLayout && layout_ != kDigitsLettersLayout) capital = lower;
  const platform::Rect client = platform::clientRect(window_);
  keys_ = buildKeyboardLayout(layout_, qwerty, landscape_, client.width(), client.height(), lower, capital);
}

// With shift on, a plain press of the a key gives A and a long press gives a; with shift off it is
// the other way round.
const std::u16string& OnScreenKeyboard::keyText(const KeyboardKey& key) const {
  return shift_ != key.alternateTaken ? key.alternate : key.primary;
}

// Carries out a completed press. The four layout switches return straight after setLayout, both
// because it replaces the list that key refers to and because the last line would at once close a
// national page they had just opened.
void OnScreenKeyboard::press(int index) {
  KeyboardKey& key = keys_.keys[index];
  if (key.empty) return;
  switch (key.type) {
    case kNational1Key: setLayout(kNationalLayout1, false); return;
    case kNational2Key: setLayout(kNationalLayout2, false); return;
    case kNumericKey: setLayout(kNumericLayout, false); return;
    case kLettersKey: setLayout(kLettersLayout, false); return;
    case kShiftKey:
      setShift(!shift_);
      break;
    case kDeleteKey:
      typeText(kDeleteCommand);
      notifyParent();
      break;
    default: {
      // The text is picked before the flag is cleared, since keyText depends on it; clearing it
      // makes a long press count for one character only.
      const std::u16string text = keyText(key);
      if (key.alternateTaken) {
        key.alternateTaken = false;
        repaintKey(key);
      }
      typeText(text);
      notifyParent();
      break;
    }
  }
  // A national page lasts for one key: after a character, a deletion or a shift the letters come
  // back.
  if (layout_ == kNationalLayout1 || layout_ == kNationalLayout2) setLayout(kLettersLayout, false);
}

void OnScreenKeyboard::typeText(std::u16string_view text) {
  if (entry_ == platform::kNoWindow) {
    if (text == kDeleteCommand) {
      if (!buffer_.empty()) buffer_.pop_back();
    } else {
      // Appends only what still fits: with 190 characters held and 10 given, 195 - 190 leaves room
      // for 5. The inner min keeps the unsigned subtraction from wrapping below zero.
      buffer_.append(text.substr(0, kBufferLimit - std::min(buffer_.size(), kBufferLimit)));
    }
    return;
  }
  uint32_t start = 0, end = 0;
  platform::sendMessage(entry_, platform::kEmGetSel, reinterpret_cast<uintptr_t>(&start),
                        reinterpret_cast<intptr_t>(&end));
  if (text == kDeleteCommand) {
    // With no selection the character before the caret is selected first: a caret at 5 becomes the
    // selection 4 to 5, and start drops to 4 so that the replacement below runs. At position 0
    // nothing is selected and nothing is deleted.
    if (start == end && start > 0) {
      platform::sendMessage(entry_, platform::kEmSetSel, start - 1, start);
      start -= 1;
    }
    if (start != end) platform::sendMessage(entry_, platform::kEmReplaceSel, 0, reinterpret_cast<intptr_t>(u""));
  } else {
    const std::u16string replacement(text);
    platform::sendMessage(entry_, platform::kEmReplaceSel, 0, reinterpret_cast<intptr_t>(replacement.c_str()));
  }
  // The entry line decides what it accepts, so the buffer is read back from it. Without a newline
  // find gives npos, and min then picks the limit.
  const std::u16string line = platform::windowText(entry_);
  buffer_ = line.substr(0, std::min(line.find(u'\n'), kBufferLimit));
}

void OnScreenKeyboard::notifyParent() {
  // The message is sent, not posted, so the pointer into buffer_ need only last for the call; a
  // handler that wants the text later must copy it.
  platform::sendMessage(platform::getParent(window_), platform::kWmNotify,
                        static_cast<uintptr_t>(platform::dialogControlId(window_)),
                        reinterpret_cast<intptr_t>(buffer_.c_str()));
}

// Follows the pointer from a press on a key until it is released: inside
// the key it presses it; a hold of kLongPress first flips the key's case
// once. A quit met meanwhile is posted again and ends without a press.
void OnScreenKeyboard::trackPointer(int x, int y) {
  const auto hit = std::find_if(keys_.keys.begin(), keys_.keys.end(),
                                [&](const KeyboardKey& k) { return !k.empty && k.rect.contains(x, y); });
  if (hit == keys_.keys.end()) return;
  const int index = static_cast<int>(hit - keys_.keys.begin());
  // A local copy, because window_ is cleared by kWmDestroy, which may be handled inside the loop
  // below.
  const platform::WindowHandle window = window_;
  platform::setCapture(window);
  hit->pressed = true;
  repaintKey(*hit);
  platform::setTimer(window, kLongPressTimer, kLongPress);
  bool inside = true;
  bool released = false;
  platform::Message m;
  // Messages dispatched here can destroy the window or rebuild the keys, so both are tested on
  // each turn and the key is fetched anew by index. isWindow comes first: if the keyboard itself
  // was destroyed, its window went with it and keys_ is not touched.
  while (platform::isWindow(window) && index < static_cast<int>(keys_.keys.size())) {
    if (!platform::getMessage(m)) {
      // getMessage has taken the quit message off the queue; posting it again lets the outer
      // message loop end as well.
      platform::postQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    KeyboardKey& key = keys_.keys[index];
    if (m.window == window && m.message == platform::kWmMouseMove) {
      const bool now = key.rect.contains(static_cast<int16_t>(m.lParam & 0xFFFF), static_cast<int16_t>(m.lParam >> 16 & 0xFFFF));
      if (now != key.pressed) {
        key.pressed = now;
        repaintKey(key);
      }
    } else if (m.window == window && m.message == platform::kWmTimer && m.wParam == kLongPressTimer) {
      // The timer would fire again every kLongPress ms; stopping it here makes the flip happen
      // once per hold.
      platform::killTimer(window, kLongPressTimer);
      key.alternateTaken = true;
      repaintKey(key);
    } else if (m.window == window && m.message == platform::kWmLButtonUp) {
      inside = key.rect.contains(static_cast<int16_t>(m.lParam & 0xFFFF), static_cast<int16_t>(m.lParam >> 16 & 0xFFFF));
      released = true;
      break;
    } else {
      platform::translateMessage(m);
      platform::dispatchMessage(m);
    }
  }
  platform::releaseCapture();
  if (!platform::isWindow(window) || index >= static_cast<int>(keys_.keys.size())) return;
  platform::killTimer(window, kLongPressTimer);
  KeyboardKey& key = keys_.keys[index];
  key.pressed = false;
  // A press given up must not leave the flipped case behind for the next press of the key.
  if (!released || !inside) key.alternateTaken = false;
  repaintKey(key);
  if (!released || !inside) return;
  // Set before press, because a layout change there moves the highlight to the first key of the
  // new list.
  highlighted_ = index;
  press(index);
}

int OnScreenKeyboard::keyAt(int row, int column) const {
  for (size_t i = 0; i < keys_.keys.size(); ++i) {
    if (keys_.keys[i].row == row && keys_.keys[i].column == column) return static_cast<int>(i);
  }
  return -1;
}

// Moves the highlight one key and wraps at the edges. In a row with columns 0 to 9, right from 9
// finds no column 10 and goes to 0, and left from 0 goes to 9. Up and down keep the column; if the
// target row has no key there, the highlight stays.
void OnScreenKeyboard::onArrow(uint32_t virtualKey) {
  if (highlighted_ < 0) return;
  const int row = keys_.keys[highlighted_].row;
  const int column = keys_.keys[highlighted_].column;
  int target = -1;
  switch (virtualKey) {
    case platform::kVkLeft:
      if (column > 0) {
        target = keyAt(row, column - 1);
      } else {
        int last = -1;
        for (const KeyboardKey& k : keys_.keys) {
          if (k.row == row) last = std::max(last, k.column);
        }
        target = keyAt(row, last);
      }
      break;
    case platform::kVkRight:
      target = keyAt(row, column + 1);
      if (target < 0) target = keyAt(row, 0);
      break;
    case platform::kVkUp: target = keyAt(row > 0 ? row - 1 : keys_.lastRow, column); break;
    case platform::kVkDown: target = keyAt(row < keys_.lastRow ? row + 1 : 0, column); break;
    default: return;
  }
  if (target < 0) return;
  highlighted_ = target;
  platform::invalidateRect(window_, nullptr, false);
}

// Highlights the first key whose lower or capital text starts with the character, or the delete
// key for a backspace. The key is not pressed: the entry line gets the character and does the
// editing, even when no key matches.
void OnScreenKeyboard::onCharacter(uintptr_t unit, intptr_t lParam) {
  if (lParam == 1) return;
  const auto found = std::find_if(keys_.keys.begin(), keys_.keys.end(), [unit](const KeyboardKey& k) {
    if (unit == u'\b') return k.type == kDeleteKey;
    return (!k.primary.empty() && k.primary[0] == unit) || (!k.alternate.empty() && k.alternate[0] == unit);
  });
  if (found != keys_.keys.end()) {
    highlighted_ = static_cast<int>(found - keys_.keys.begin());
    platform::invalidateRect(window_, nullptr, false);
  }
  if (entry_ != platform::kNoWindow) platform::sendMessage(entry_, platform::kWmChar, unit, lParam);
}

void OnScreenKeyboard::repaintKey(const KeyboardKey& key) { platform::invalidateRect(window_, &key.rect, false); }

// The keys are drawn into an off-screen picture that is copied in one go, so a half-drawn keyboard
// is not seen. The highlight shows only with the focus, which is why focus messages cause a
// repaint.
void OnScreenKeyboard::paint(platform::Dc* hdc) {
  if (!platform::isWindow(window_)) return;
  const platform::Rect client = platform::clientRect(window_);
  MemoryPicture picture(client);
  std::unique_ptr<platform::Brush> background =
      platform::createSolidBrush(context_.nightMode() ? kNightKeyBackground : kDayKeyBackground);
  picture.dc.fillRect(client, background.get());
  const bool focused = platform::getFocus() == window_;
  for (size_t i = 0; i < keys_.keys.size(); ++i) {
    drawKey(picture.dc, keys_.keys[i], focused && static_cast<int>(i) == highlighted_);
  }
  if (hdc != nullptr) {
    picture.copyTo(*hdc);
  } else {
    std::unique_ptr<platform::Dc> own = platform::getDc(window_);
    picture.copyTo(*own);
  }
}

void OnScreenKeyboard::drawKey(platform::Dc& dc, const KeyboardKey& key, bool highlighted) {
  if (key.empty) return;
  const bool night = context_.nightMode();
  const platform::Rect& r = key.rect;
  uint32_t fill = night ? kNightKeyBackground : kDayKeyBackground;
  if (highlighted) fill = night ? kNightHighlight : kDayHighlight;
  std::unique_ptr<platform::Brush> brush = platform::createSolidBrush(fill);
  dc.fillRect(r, brush.get());
  drawLine(dc, key.pressed ? kUpperEdgePressed : kUpperEdge,
           {{r.right - 1, r.top}, {r.left, r.top}, {r.left, r.bottom - 1}});
  // GDI leaves out the last point of a line, so the path ends at r.top - 1: for a key with top 0
  // and bottom 30 the right side is drawn from y 29 up to 0.
  drawLine(dc, key.pressed ? kLowerEdgePressed : kLowerEdge,
           {{r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}, {r.right - 1, r.top - 1}});
  if (const int icon = keyIcon(key.type)) {
    Aurora::blendSkin(dc, &r, icon, *context_.skinLibrary(), kAlignCentre, nullptr, kKeyIconOpacity);
    return;
  }
  const bool typing = key.type == kCharacterKey;
  // By day characters are white and switch labels orange; at night the two colours change places.
  const uint32_t light = night ? kOrange : kKeyWhite;
  const uint32_t dark = night ? kKeyWhite : kOrange;
  dc.selectFont(usesCharacterFont(key.type) ? characterFont_.get() : switchFont_.get());
  dc.setTextColor(typing ? light : dark);
  dc.setBkMode(platform::kTransparent);
  platform::Rect box = r;
  dc.drawText(keyText(key), box, platform::kDtCenter | platform::kDtVCenter | platform::kDtSingleLine);
}

std::string OnScreenKeyboard::dumpJson() {
  std::ostringstream out;
  out << '[';
  for (size_t i = 0; i < g_keyboardsWithWindow.size(); ++i) {
    const OnScreenKeyboard& k = *g_keyboardsWithWindow[i];
    if (i > 0) out << ',';
    out << "{\"id\":" << platform::dialogControlId(k.window_) << ",\"layout\":" << k.layout_
        << ",\"shift\":" << (k.shift_ ? "true" : "false") << ",\"highlighted\":" << k.highlighted_ << ",\"keys\":[";
    for (size_t j = 0; j < k.keys_.keys.size(); ++j) {
      const KeyboardKey& key = k.keys_.keys[j];
      const platform::Point origin = platform::clientToScreen(k.window_, platform::Point{key.rect.left, key.rect.top});
      // Only the corner is converted and the size added: a key 30 wide whose corner lands at x 110
      // spans 110 to 140.
      const platform::Rect onScreen{origin.x, origin.y, origin.x + key.rect.width(), origin.y + key.rect.height()};
      if (j > 0) out << ',';
      out << "{\"text\":" << platform::jsonString(platform::utf16ToUtf8(k.keyText(key))) << ",\"type\":" << key.type
          << ",\"rect\":" << rectJson(onScreen) << ",\"row\":" << key.row << ",\"column\":" << key.column
          << ",\"empty\":" << (key.empty ? "true" : "false") << '}';
    }
    out << "]}";
  }
  out << ']';
  return out.str();
}

}  // namespace korvane

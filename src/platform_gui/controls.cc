// The "button", "static" and "edit" controls.
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/dc.h"
#include "platform_gui/dialogs.h"
#include "platform_gui/fonts.h"
#include "platform_gui/dialog_class.h"
#include "platform/input.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// One record per control window, shared by the three classes. The first state() call creates it
// with these defaults and kWmDestroy erases it.
struct ControlState {
  Font* font = nullptr;  // WM_SETFONT
  bool pressed = false;  // a button held down
  // Set between Space going down and coming up, so a release whose press went to another window
  // makes no click.
  bool spaceDown = false;
  // selStart may lie after selEnd, since kEmSetSel keeps the order it is given; code that needs a
  // range takes the minimum and maximum first.
  int selStart = 0;  // an edit's selection; the caret is at selEnd
  int selEnd = 0;
};

// Controls live on the GUI thread; the map is guarded for the dump's readers.
std::mutex g_controlsMutex;
std::unordered_map<uint64_t, ControlState> g_controls;

// The reference outlives the lock because an unordered_map does not move its elements when it
// grows; it ends when forget erases the entry.
ControlState& state(WindowHandle window) {
  std::lock_guard<std::mutex> lock(g_controlsMutex);
  return g_controls[static_cast<uint64_t>(window)];
}

void forget(WindowHandle window) {
  std::lock_guard<std::mutex> lock(g_controlsMutex);
  g_controls.erase(static_cast<uint64_t>(window));
}

void notifyParent(WindowHandle control, uint16_t code) {
  // The id fills the low word and the code the high word, so id 7 with code 2 makes 0x20007. The
  // parent handles the message before sendMessage returns and may destroy the control meanwhile,
  // so callers finish with their state first.
  int id = dialogControlId(control);
  sendMessage(getParent(control), kWmCommand,
              static_cast<uintptr_t>(static_cast<uint16_t>(id)) | static_cast<uintptr_t>(code) << 16,
              static_cast<intptr_t>(control));
}

// Procedures answering true take the message; the rest go to the defaults.
intptr_t commonMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                       bool& handled) {
  handled = true;
  switch (message) {
    case kWmSetFont:
      // Only the pointer is kept, so the font must outlive its use here.
      state(window).font = reinterpret_cast<Font*>(wParam);
      if (lParam != 0) invalidateRect(window, nullptr, true);
      return 0;
    case kWmSetFocus:
    case kWmKillFocus:
    case kWmEnable:
      invalidateRect(window, nullptr, true);
      return 0;
    case kWmDestroy:
      forget(window);
      return 0;
    default:
      handled = false;
      return 0;
  }
}

// Asks the parent for the colours; answers the brush it gave, or null.
const Brush* askColours(WindowHandle window, uint32_t message, Dc& dc) {
  // The parent also gets the device context and can set its text colour there, which the edit
  // later reads back for its caret.
  return reinterpret_cast<const Brush*>(sendMessage(getParent(window), message,
                                                    reinterpret_cast<uintptr_t>(&dc),
                                                    static_cast<intptr_t>(window)));
}

void click(WindowHandle window) { notifyParent(window, kBnClicked); }

intptr_t buttonProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) {
  // Handled ahead of commonMessage, which answers this message itself and would end the procedure
  // before the two flags are cleared.
  if (message == kWmKillFocus) {
    // A button held by Space is let go without a click when the focus leaves.
    state(window).pressed = false;
    state(window).spaceDown = false;
  }
  bool handled;
  intptr_t answer = commonMessage(window, message, wParam, lParam, handled);
  if (handled) return answer;
  ControlState& s = state(window);
  switch (message) {
    case kWmLButtonDown:
    case kWmLButtonDblClk:
      setFocus(window);
      setCapture(window);
      s.pressed = true;
      invalidateRect(window, nullptr, true);
      return 0;
    case kWmMouseMove:
      // Capture keeps the moves coming while the pointer is outside, so the button can show itself
      // released there and pressed again on return.
      if (getCapture() == window) {
        // The words are signed: just left of the window x arrives as 0xFFFF, which must become -1
        // and not 65535 for the test against the rectangle.
        int x = static_cast<int16_t>(lParam & 0xFFFF), y = static_cast<int16_t>(lParam >> 16 & 0xFFFF);
        bool inside = clientRect(window).contains(x, y);
        if (inside != s.pressed) {
          s.pressed = inside;
          invalidateRect(window, nullptr, true);
        }
      }
      return 0;
    case kWmLButtonUp: {
      // Without the capture the press began elsewhere or was taken away, so the release counts for
      // nothing.
      if (getCapture() != window) return 0;
      releaseCapture();
      int x = static_cast<int16_t>(lParam & 0xFFFF), y = static_cast<int16_t>(lParam >> 16 & 0xFFFF);
      s.pressed = false;
      invalidateRect(window, nullptr, true);
      // The click comes last, because its handler may destroy the window and with it the entry
      // that s refers to.
      if (clientRect(window).contains(x, y)) click(window);
      return 0;
    }
    case kWmKeyDown:
      if (wParam == kVkSpace) {
        s.spaceDown = true;
        s.pressed = true;
        invalidateRect(window, nullptr, true);
      }
      return 0;
    case kWmKeyUp:
      if (wParam == kVkSpace && s.spaceDown) {
        s.spaceDown = false;
        s.pressed = false;
        invalidateRect(window, nullptr, true);
        click(window);
      }
      return 0;
    case kWmEraseBkgnd:
      return 1;  // the paint covers everything
    case kWmPaint: {
      PaintStruct paint;
      Dc* dc = beginPaint(window, paint);
      Rect rect = clientRect(window);
      uint32_t itemState = (s.pressed ? kOdsSelected : 0) |
                           (isWindowEnabled(window) ? 0 : kOdsDisabled) |
                           (getFocus() == window ? kOdsFocus : 0);
      // The button kind is a number in the low four bits, not a set of flags, so it is compared as
      // a whole.
      if ((windowStyle(window) & 0xF) == kBsOwnerDraw) {
        DrawItem item{kOdtButton, dialogControlId(window), kOdaDrawEntire, itemState, window, dc, rect};
        sendMessage(getParent(window), kWmDrawItem, static_cast<uintptr_t>(dialogControlId(window)),
                    reinterpret_cast<intptr_t>(&item));
      } else {
        const Brush* brush = askColours(window, kWmCtlColorBtn, *dc);
        Brush face{false, s.pressed ? 0x808080u : 0xC0C0C0u};
        dc->fillRect(rect, brush != nullptr ? brush : &face);
        // With the null brush, rectangle draws only the outline and leaves the fill above intact.
        dc->selectBrush(stockBrush(StockBrush::kNull));
        dc->rectangle(rect.left, rect.top, rect.right, rect.bottom);
        dc->selectFont(s.font);
        dc->setBkMode(kTransparent);
        std::u16string text = windowText(window);
        dc->drawText(text, rect, kDtCenter | kDtVCenter | kDtSingleLine);
      }
      endPaint(window, paint);
      return 0;
    }
    default:
      return defaultWindowProcedure(window, message, wParam, lParam);
  }
}

intptr_t staticProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) {
  bool handled;
  intptr_t answer = commonMessage(window, message, wParam, lParam, handled);
  if (handled) return answer;
  switch (message) {
    case kWmEraseBkgnd:
      return 1;
    case kWmPaint: {
      PaintStruct paint;
      Dc* dc = beginPaint(window, paint);
      Rect rect = clientRect(window);
      // Set before the parent is asked, so that its handler can still choose another mode.
      dc->setBkMode(kTransparent);
      if (const Brush* brush = askColours(window, kWmCtlColorStatic, *dc)) dc->fillRect(rect, brush);
      dc->selectFont(state(window).font);
      uint32_t style = windowStyle(window);
      uint32_t format = kDtWordBreak | ((style & kSsCenter) != 0 ? kDtCenter : 0) |
                        ((style & kSsRight) != 0 ? kDtRight : 0);
      std::u16string text = windowText(window);
      dc->drawText(text, rect, format);
      endPaint(window, paint);
      return 0;
    }
    default:
      return defaultWindowProcedure(window, message, wParam, lParam);
  }
}

// Replaces the edit's selection with `text`, leaves the caret after it and
// notifies the parent.
void replaceSelection(WindowHandle window, std::u16string_view text) {
  ControlState& s = state(window);
  std::u16string content = windowText(window);
  int from = std::min(s.selStart, s.selEnd), to = std::max(s.selStart, s.selEnd);
  // For "abcd" with selStart 3, selEnd 1 and the text "xy", units 1 and 2 go, giving "axyd" with
  // the caret at 3.
  content.replace(from, to - from, text);
  // The default procedure is called directly, because the edit's own kWmSetText would put the
  // caret at 0 and send a second kEnChange.
  defaultWindowProcedure(window, kWmSetText, 0, reinterpret_cast<intptr_t>(content.c_str()));
  s.selStart = s.selEnd = from + static_cast<int>(text.size());
  notifyParent(window, kEnChange);
}

void moveCaret(WindowHandle window, int to) {
  ControlState& s = state(window);
  s.selStart = s.selEnd = std::clamp(to, 0, static_cast<int>(windowText(window).size()));
  invalidateRect(window, nullptr, true);
}

intptr_t editProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) {
  bool handled;
  intptr_t answer = commonMessage(window, message, wParam, lParam, handled);
  if (handled) return answer;
  ControlState& s = state(window);
  // Selections count UTF-16 units; the keys step over whole characters, a
  // surrogate pair being one.
  std::u16string content = windowText(window);
  int length = static_cast<int>(content.size());
  // Both read the text as it was when the message came, so they hold only until replaceSelection
  // changes it.
  auto before = [&](int at) { return static_cast<int>(previousCharacterStart(content, static_cast<size_t>(at))); };
  auto after = [&](int at) { return static_cast<int>(nextCharacterEnd(content, static_cast<size_t>(at))); };
  switch (message) {
    case kWmLButtonDown:
      setFocus(window);
      return 0;
    case kWmChar:
      if (wParam == u'\b') {
        // With no selection, Backspace first selects the character before the caret and then
        // deletes it like any selection; at position 0 nothing is selected and the parent hears
        // nothing.
        if (s.selStart == s.selEnd && s.selEnd > 0) s.selStart = before(s.selEnd);
        if (s.selStart != s.selEnd) replaceSelection(window, u"");
      } else if (wParam >= 0x20) {
        char16_t unit = static_cast<char16_t>(wParam);
        replaceSelection(window, std::u16string_view(&unit, 1));
      }
      return 0;
    case kWmKeyDown:
      switch (wParam) {
        // A selection collapses to its near side instead of moving the caret on: from 2 to 5, Left
        // goes to 2 and Right to 5.
        case kVkLeft: moveCaret(window, s.selStart == s.selEnd ? before(s.selEnd) : std::min(s.selStart, s.selEnd)); break;
        case kVkRight: moveCaret(window, s.selStart == s.selEnd ? after(s.selEnd) : std::max(s.selStart, s.selEnd)); break;
        case kVkHome: moveCaret(window, 0); break;
        case kVkEnd: moveCaret(window, length); break;
        case kVkDelete:
          if (s.selStart == s.selEnd && s.selEnd < length) s.selEnd = after(s.selStart);
          if (s.selStart != s.selEnd) replaceSelection(window, u"");
          break;
        default: break;
      }
      return 0;
    case kEmGetSel: {
      int from = std::min(s.selStart, s.selEnd), to = std::max(s.selStart, s.selEnd);
      if (wParam != 0) *reinterpret_cast<uint32_t*>(wParam) = static_cast<uint32_t>(from);
      if (lParam != 0) *reinterpret_cast<uint32_t*>(lParam) = static_cast<uint32_t>(to);
      // For a selection from 2 to 5 the answer is 0x50002, end in the high word; the pointers,
      // each optional, get the same positions as 32-bit values.
      return static_cast<intptr_t>(static_cast<uint32_t>(to) << 16 | static_cast<uint32_t>(from));
    }
    case kEmSetSel: {
      // -1 as the start removes the selection; -1 as the end selects to the end.
      int from = static_cast<int>(static_cast<intptr_t>(wParam)), to = static_cast<int>(lParam);
      if (from < 0) {
        s.selStart = s.selEnd;
      } else {
        s.selStart = std::min(from, length);
        s.selEnd = to < 0 ? length : std::min(to, length);
      }
      invalidateRect(window, nullptr, true);
      return 0;
    }
    case kEmReplaceSel: {
      auto* text = reinterpret_cast<const char16_t*>(lParam);
      replaceSelection(window, text != nullptr ? std::u16string_view(text) : u"");
      return 0;
    }
    case kWmSetText:
      defaultWindowProcedure(window, message, wParam, lParam);
      // The old positions may lie past the end of the new text; they are reset before the parent
      // is told, so its handler sees text and caret agree.
      s.selStart = s.selEnd = 0;
      notifyParent(window, kEnChange);
      return 1;
    case kWmEraseBkgnd:
      return 1;
    case kWmPaint: {
      PaintStruct paint;
      Dc* dc = beginPaint(window, paint);
      Rect rect = clientRect(window);
      dc->setBkMode(kTransparent);
      const Brush* brush = askColours(window, kWmCtlColorEdit, *dc);
      Brush white{false, kWhite};
      dc->fillRect(rect, brush != nullptr ? brush : &white);
      dc->selectFont(s.font);
      std::u16string text = windowText(window);
      size_t caret = std::min(static_cast<size_t>(s.selEnd), text.size());
      if ((windowStyle(window) & kEsPassword) != 0) {
        // The caret must be turned from units into characters before the text becomes stars, one
        // per character: after a surrogate pair and a letter, unit 3 becomes star 2.
        caret = characterCount(std::u16string_view(text).substr(0, caret));
        text.assign(characterCount(text), u'*');
      }
      Size extent = dc->getTextExtent(text);
      int top = (rect.height() - extent.cy) / 2;
      dc->textOut(2, top, text);
      if (getFocus() == window) {
        int caretX = 2 + dc->getTextExtent(std::u16string_view(text).substr(0, caret)).cx;
        auto pen = createPen(dc->textColor());
        const Pen* old = dc->selectPen(pen.get());
        dc->moveTo(caretX, top);
        dc->lineTo(caretX, top + extent.cy);
        // The context must give up the pen before pen goes out of scope and is destroyed.
        dc->selectPen(old);
      }
      endPaint(window, paint);
      return 0;
    }
    default:
      return defaultWindowProcedure(window, message, wParam, lParam);
  }
}

}  // namespace

bool editSelection(WindowHandle edit, int& start, int& end) {
  if (windowClassName(edit) != u"edit") return false;
  // state() cannot be called under this lock, as it takes the same mutex; holding it here covers
  // the reading of both fields.
  std::lock_guard<std::mutex> lock(g_controlsMutex);
  const ControlState& s = g_controls[static_cast<uint64_t>(edit)];
  start = std::min(s.selStart, s.selEnd);
  end = std::max(s.selStart, s.selEnd);
  return true;
}

bool isPasswordEdit(WindowHandle edit) {
  return windowClassName(edit) == u"edit" && (windowStyle(edit) & kEsPassword) != 0;
}

void registerControlClasses() {
  static std::once_flag once;
  // Each dialog built comes through here, so the classes must register only the first time.
  std::call_once(once, [] {
    registerClass(WindowClass{u"button", buttonProcedure, 0, WindowClass::kNoBrush, Cursor::kArrow});
    registerClass(WindowClass{u"static", staticProcedure, 0, WindowClass::kNoBrush, Cursor::kArrow});
    registerClass(WindowClass{u"edit", editProcedure, 0, WindowClass::kNoBrush, Cursor::kArrow});
    registerDialogClass();
  });
}

}  // namespace platform

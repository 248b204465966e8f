/*
 * Builds a dialog from a caption, a text and one or two buttons, runs it modally and turns its
 * result into a button id. The entry function measures the text and publishes its Box through
 * g_box before the dialog starts; the dialog procedure reads it there to place the controls and to
 * map keys and clicks to answers. The previous pointer is put back once the dialog has ended.
 */
#include "platform_gui/message_dialog.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/dc.h"
#include "platform_gui/dialogs.h"
#include "platform_gui/fonts.h"
#include "platform/input.h"
#include "platform/message_box.h"

namespace platform {
namespace {

constexpr int kCaption = 10;
constexpr int kText = 11;
constexpr int kMessageMostWidth = 360;
constexpr int kMessageMargin = 10;
constexpr int kCaptionHeight = 22;
constexpr int kButtonWidth = 90;
constexpr int kMessageButtonHeight = 30;
constexpr int kMessageGap = 8;

struct Button {
  int id;
  const char16_t* text;
};

// Order matters: the dialog procedure answers Enter with the first entry and Escape with the last,
// and the last is also what defaultBoxAnswer gives for the style. The low four bits choose the
// set; other values get a lone OK.
std::vector<Button> buttonsOf(unsigned style) {
  switch (style & 0xF) {
    case kMbYesNo: return {{kIdYes, u"Yes"}, {kIdNo, u"No"}};
    case kMbOkCancel: return {{kIdOk, u"OK"}, {kIdCancel, u"Cancel"}};
    default: return {{kIdOk, u"OK"}};
  }
}

// The box runs modally on the GUI thread; boxes nest.
struct Box {
  std::u16string caption;
  std::vector<Button> buttons;
  int textHeight = 0;
};
Box* g_box = nullptr;

int boxWidth() { return std::min(kMessageMostWidth, systemMetric(kCxScreen)); }

int textHeightOf(std::u16string_view text) {
  Dc dc;
  dc.selectFont(guiDefaultFont());
  // The width must equal innerWidth in the dialog procedure, or the lines would wrap differently
  // from what was measured. kDtCalcRect measures without drawing and extends the rectangle
  // downwards.
  Rect rect{0, 0, boxWidth() - 2 * kMessageMargin, 0};
  dc.drawText(text, rect, kDtWordBreak | kDtCalcRect);
  return rect.height();
}

intptr_t boxProcedure(WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t) {
  switch (message) {
    case kWmInitDialog: {
      setWindowText(dialog, g_box->caption);
      const int width = boxWidth();
      const int innerWidth = width - 2 * kMessageMargin;
      const int textTop = kMessageMargin + kCaptionHeight + kMessageGap;
      // With a text 48 high, textTop is 40, buttonsTop 96 and the height 136; a screen 100 high
      // would limit it to 100.
      const int buttonsTop = textTop + g_box->textHeight + kMessageGap;
      const int height = std::min(buttonsTop + kMessageButtonHeight + kMessageMargin, systemMetric(kCyScreen));
      setWindowPos(dialog, (systemMetric(kCxScreen) - width) / 2, (systemMetric(kCyScreen) - height) / 2, width,
                   height, kSwpNoZOrder);
      setWindowPos(getDlgItem(dialog, kCaption), kMessageMargin, kMessageMargin, innerWidth, kCaptionHeight,
                   kSwpNoActivate);
      // A text taller than the screen allows is cut, never the buttons.
      const int buttonTop = height - kMessageMargin - kMessageButtonHeight;
      // Worked back from the final height: on that screen 100 high the buttons start at 60 and the
      // text gets 60 - 8 - 40 = 12.
      const int textHeight = std::max(0, buttonTop - kMessageGap - textTop);
      setWindowPos(getDlgItem(dialog, kText), kMessageMargin, textTop, innerWidth, textHeight, kSwpNoActivate);
      const int count = static_cast<int>(g_box->buttons.size());
      // Centres the row: two buttons in a width of 360 give (360 - 180 - 8) / 2 = 86, so they
      // start at 86 and 184.
      const int left = (width - count * kButtonWidth - (count - 1) * kMessageGap) / 2;
      for (int i = 0; i < count; ++i) {
        setWindowPos(getDlgItem(dialog, g_box->buttons[static_cast<size_t>(i)].id),
                     left + i * (kButtonWidth + kMessageGap), buttonTop, kButtonWidth, kMessageButtonHeight,
                     kSwpNoActivate);
      }
      return 0;  // no control takes the focus: keys come to the dialog
    }
    case kWmKeyDown:
      if (wParam == kVkReturn) endDialog(dialog, g_box->buttons.front().id);
      if (wParam == kVkEscape) endDialog(dialog, g_box->buttons.back().id);
      return 1;
    case kWmCommand: {
      int id = static_cast<int>(wParam & 0xFFFF);
      for (const Button& button : g_box->buttons) {
        if (button.id == id) endDialog(dialog, id);
      }
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace

int defaultBoxAnswer(unsigned style) {
  switch (style & 0xF) {
    case kMbYesNo: return kIdNo;
    case kMbOkCancel: return kIdCancel;
    default: return kIdOk;
  }
}

int showMessageDialog(std::u16string_view caption, std::u16string_view text, unsigned style) {
  Box box{std::u16string(caption), buttonsOf(style), textHeightOf(text)};
  DialogTemplate layout{1, false, {}};
  const uint32_t shown = kWsChild | kWsVisible;
  layout.controls.push_back(ControlTemplate{kCaption, u"static", std::u16string(caption), shown | kSsCenter});
  layout.controls.push_back(ControlTemplate{kText, u"static", std::u16string(text), shown});
  for (const Button& button : box.buttons) {
    layout.controls.push_back(ControlTemplate{button.id, u"button", button.text, shown});
  }
  DialogTemplates templates;
  templates.add(std::move(layout));
  // box lives on this stack frame; the pointer stays valid because dialogBox returns once the
  // modal run is over.
  Box* outer = std::exchange(g_box, &box);
  intptr_t answer = dialogBox(templates, 1, getActiveWindow(), boxProcedure, 0);
  g_box = outer;
  // 0: the box went with its owner; -1: it could not be made.
  return answer > 0 ? static_cast<int>(answer) : defaultBoxAnswer(style);
}

}  // namespace platform

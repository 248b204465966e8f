/*
 * Shows a one-line entry with an on-screen keyboard and keeps a copy of what is typed. The
 * keyboard writes into the entry line, whose change notification reaches onCommand; that refreshes
 * the copy text() returns and switches the host's Next button. layout divides the page between
 * entry line and keyboard according to the keyboard setting and the screen orientation.
 */
#include "app/InputPage.h"

#include <algorithm>

#include "app/FontFactory.h"
#include "app/ResourceContainer.h"
#include "app/Rounding.h"
#include "app/ScreenMetrics.h"
#include "platform_gui/dialogs.h"

namespace korvane {
namespace {

constexpr uint32_t kEntryColour = 0xDFE5C7;

}  // namespace

InputPage::InputPage(ResourceContainer& context, std::u16string_view initialText, bool allowEmpty, bool variant)
    : WizardPage(context),
      initialText_(initialText),
      keyboard_(context),
      allowEmpty_(allowEmpty),
      variant_(variant),
      entryBrush_(platform::createSolidBrush(kEntryColour)),
      entryFont_(createGdiFont(1)) {
  templateId_ = variant ? 92 : 90;
}

platform::WindowHandle InputPage::create(platform::WindowHandle parent) {
  const platform::WindowHandle page = createFromTemplate(parent);
  // Gives Next its first state even if no change notification came, as with an empty initial text.
  updateNext();
  return page;
}

void InputPage::onInitDialog() {
  const platform::WindowHandle entry = platform::getDlgItem(window(), kEntryLine);
  keyboard_.attach(platform::getDlgItem(window(), kKeyboardPlace), isLandscapeArea());
  keyboard_.setEntryLine(entry);
  // Comes after setEntryLine, because the keyboard needs to know the entry line the text belongs
  // in.
  keyboard_.setText(initialText_);
  if (variant_) keyboard_.setShift(true);
  platform::sendMessage(entry, platform::kWmSetFont, reinterpret_cast<uintptr_t>(entryFont_.get()), 0);
}

void InputPage::layout() {
  platform::Rect r;
  pageClientRect(r);
  r.top += titleBarHeight();
  const int width = r.width();
  const int entryHeight = inputLineHeight();
  // A page 240 wide gives x 18 and width 204, which leaves 18 on the right as well.
  const int entryX = nint(0.075 * width);
  const int entryWidth = nint(0.85 * width);
  const platform::WindowHandle entry = platform::getDlgItem(window(), kEntryLine);
  const uint32_t flags = platform::kSwpNoZOrder | platform::kSwpNoActivate;
  int entryY;
  if (OnScreenKeyboard::isKeyboardVisible(context())) {
    // The keyboard takes its height up to what leaves the entry line a gap
    // above and below it: the typed text stays in sight on a low screen.
    const int gap = scaledY(4);
    // With 200 pixels of height, an entry of 30 and a gap of 4, the keyboard gets at most 162;
    // entryY then lies 4 below the top.
    const int keyboardHeight = std::min(korvane::keyboardHeight(OnScreenKeyboard::isQwertyKeyboard(context())),
                                        r.height() - entryHeight - 2 * gap);
    int keyboardX = 0, keyboardWidth = width;
    if (screenOrientation() == 1) {
      // A width of 320 gives a keyboard of 240 starting at 40.
      keyboardWidth = nint(0.75 * width);
      keyboardX = nint((width - keyboardWidth) / 2.0);
    }
    platform::setWindowPos(keyboard_.window(), keyboardX, r.bottom - keyboardHeight, keyboardWidth, keyboardHeight,
                           flags);
    platform::showWindow(keyboard_.window(), platform::kSwShow);
    entryY = r.top + nint((r.height() - entryHeight - keyboardHeight) / 2.0);
  } else {
    platform::showWindow(keyboard_.window(), platform::kSwHide);
    entryY = r.top + nint((r.height() - entryHeight) / 2.0);
  }
  platform::setWindowPos(entry, entryX, entryY, entryWidth, entryHeight, flags);
}

void InputPage::onCommand(int id, int notifyCode, intptr_t) {
  if (id != kEntryLine || notifyCode != platform::kEnChange) return;
  // The limit counts UTF-16 units and applies to the copy; the control's own text is not shortened
  // here.
  entered_ = platform::windowText(platform::getDlgItem(window(), kEntryLine)).substr(0, kEnteredLimit);
  updateNext();
}

void InputPage::updateNext() {
  const platform::WindowHandle host = platform::getParent(window());
  platform::enableWindow(platform::getDlgItem(host, kNextButton), allowEmpty_ || !entered_.empty());
}

void InputPage::activate() {
  const platform::WindowHandle entry = platform::getDlgItem(window(), kEntryLine);
  platform::setFocus(entry);
  platform::sendMessage(entry, platform::kEmSetSel, 0, -1);
}

const platform::Brush* InputPage::colourHook(platform::Dc& hdc) {
  hdc.setBkMode(platform::kTransparent);
  hdc.setBkColor(kDayBackground);
  // The brush is passed both as the dialog result and as the return value. The page keeps
  // ownership, so it has to outlive the control's use of it.
  platform::setDialogResult(window(), reinterpret_cast<intptr_t>(entryBrush_.get()));
  return entryBrush_.get();
}

void InputPage::setEditText(std::u16string_view text) {
  // entered_ is not written here; onCommand is the one place that sets it.
  platform::setWindowText(platform::getDlgItem(window(), kEntryLine), text);
}

}  // namespace korvane

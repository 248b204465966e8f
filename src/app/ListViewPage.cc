/*
 * Places a list, and optionally an on-screen keyboard, inside a wizard page and passes row
 * operations on to the list. The keyboard exists only if the constructor was asked for it, so a
 * null keyboard pointer marks the plain list page throughout. Initialisation puts both controls in
 * their placeholders, layout then sizes them and decides whether the keyboard shows, and activate
 * gives the focus by that outcome. Rows and selections count only once the page window exists.
 */
#include "app/ListViewPage.h"

#include "app/Rounding.h"
#include "app/ScreenMetrics.h"

namespace korvane {
namespace {

constexpr uint32_t kMoveFlags = platform::kSwpNoZOrder | platform::kSwpNoActivate;
// Between the list and the keyboard.
constexpr int kKeyboardGap = 2;
// The information list page lowers its list under its information box.
constexpr int kInfoTemplate = 149;

}  // namespace

ListViewPage::ListViewPage(ResourceContainer& context, bool withKeyboard)
    : WizardPage(context),
      list_(std::make_unique<ListView>(context)),
      blackBrush_(platform::createSolidBrush(0x000000)),
      lightBrush_(platform::createSolidBrush(kLightColour)) {
  templateId_ = withKeyboard ? kKeyboardTemplate : kListTemplate;
  if (withKeyboard) {
    list_->setTextEventsEnabled(true);
    keyboard_ = std::make_unique<OnScreenKeyboard>(context);
  }
}

ListViewPage::~ListViewPage() = default;

platform::Rect ListViewPage::area() {
  platform::Rect r;
  pageClientRect(r);
  r.top += titleBarHeight();
  return r;
}

void ListViewPage::onInitDialog() {
  // The list is created first because the keyboard is given its edit line below.
  list_->create(platform::getDlgItem(window(), kListPlace));
  if (keyboard_ == nullptr) return;
  keyboard_->attach(platform::getDlgItem(window(), kKeyboardPlace), isLandscapeArea());
  keyboard_->setEntryLine(list_->editLine());
  list_->setHighlight(true);
}

void ListViewPage::layout() {
  const platform::Rect r = area();
  const int width = r.width();
  if (keyboard_ != nullptr && OnScreenKeyboard::isKeyboardVisible(context())) {
    platform::showWindow(keyboard_->window(), platform::kSwShow);
    const bool qwerty = OnScreenKeyboard::isQwertyKeyboard(context());
    const int height = keyboardMode_ ? keyboardHeight(qwerty) : compactKeyboardHeight(qwerty);
    int keyboardWidth = width, x = 0;
    // For example, a width of 800 gives a keyboard 600 wide at x = 100, leaving equal margins.
    if (keyboardMode_ && screenOrientation() == 1) {
      keyboardWidth = nint(0.75 * width);
      x = nint((width - keyboardWidth) / 2.0);
    }
    platform::DeferredPositions moves;
    // With the area from 40 to 480 and a keyboard 200 high, the list gets 480 - 200 - 40 - 2 = 238
    // and ends at 278, two above the keyboard's top at 280.
    moves.add(list_->window(), 0, r.top, width, r.bottom - height - r.top - kKeyboardGap, kMoveFlags);
    moves.add(keyboard_->window(), x, r.bottom - height, keyboardWidth, height, kMoveFlags);
    moves.end();
    return;
  }
  if (keyboard_ != nullptr) platform::showWindow(keyboard_->window(), platform::kSwHide);
  const int top = r.top + (templateId_ == kInfoTemplate ? infoHeaderHeight() : 0);
  platform::setWindowPos(list_->window(), 0, top, width, r.bottom - top, kMoveFlags);
}

// The real keyboard types into whichever has the focus: the on-screen
// keyboard passes what it gets on to the entry line, and so does the list
// while the keyboard is hidden (a hidden window gets no input).
void ListViewPage::activate() {
  // Asks the window rather than the setting, so the focus follows what layout last showed or hid.
  const bool keyboardShown = keyboard_ != nullptr && platform::isWindowVisible(keyboard_->window());
  platform::setFocus(keyboardShown ? keyboard_->window() : list_->window());
}

void ListViewPage::refresh() {
  if (window() == platform::kNoWindow) return;
  list_->clear();
  updateButtons();
}

void ListViewPage::addRow(std::u16string_view text, std::string_view key, std::u16string_view rightText, int icon,
                          uint32_t colour, std::vector<TextRange> highlights) {
  if (window() == platform::kNoWindow) return;
  list_->addRow(text, key, rightText, icon, colour, std::move(highlights));
}

void ListViewPage::updateRow(std::u16string_view text, std::string_view key, std::u16string_view rightText,
                             int icon, uint32_t colour) {
  list_->updateRow(text, key, rightText, icon, colour);
}

void ListViewPage::insertRow(size_t index, std::u16string_view text, std::string_view key,
                             std::u16string_view rightText, int icon, uint32_t colour) {
  list_->insertRow(index, text, key, rightText, icon, colour);
}

bool ListViewPage::removeRow(std::string_view key) { return list_->removeRow(key); }

void ListViewPage::setRowEnabled(std::string_view key, bool enabled) { list_->setRowEnabled(key, enabled); }

bool ListViewPage::selectKey(std::string_view key) {
  // The window test comes first, so the list is not asked before the page exists. ListViewDialog
  // enables Next only on a true answer.
  return window() != platform::kNoWindow && list_->selectKey(key);
}

bool ListViewPage::selectIndex(size_t index) {
  return window() != platform::kNoWindow && list_->selectIndex(index);
}

void ListViewPage::setListMode(int mode) { list_->setDisplayMode(mode); }

void ListViewPage::setTextChangedEvent(AWDataEvent* event) {
  if (event == nullptr) return;
  list_->setTextChangedEvent(event);
  list_->setTextEventsEnabled(true);
}

uint32_t ListViewPage::reloadRows() {
  layout();
  list_->layout();
  return list_->rowsPerPage();
}

void ListViewPage::updateButtons() {
  // With page events set, the state of Up and Down is left alone here.
  if (list_->hasPageEvents()) return;
  list_->layout();
  enableUp(list_->firstVisible() > 0);
  // With 12 rows and 5 per page, Down is enabled at first row 6 (11 < 12) and disabled at 7 (12 <
  // 12 fails), where the last row is already in view.
  enableDown(list_->firstVisible() + list_->rowsPerPage() < list_->rows().size());
}

void ListViewPage::setKeyboardMode(bool on) {
  if (on == keyboardMode_ || keyboard_ == nullptr) return;
  keyboard_->setBuiltInLayouts(false);
  keyboard_->setLayout(on ? kDigitsLettersLayout : kLettersLayout, false);
  // Set before layout, which picks the keyboard's height and width by it.
  keyboardMode_ = on;
  layout();
}

void ListViewPage::setFilterText(std::u16string_view text) {
  if (keyboard_ != nullptr) keyboard_->setText(text);
  // Text events are off only while the edit line is written. They end switched on whatever they
  // were before, also on a page without a keyboard.
  list_->setTextEventsEnabled(false);
  list_->setEditText(text);
  list_->setTextEventsEnabled(true);
}

}  // namespace korvane

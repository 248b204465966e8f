/*
 * Implements a paged list control: rows in a vector, two page buttons and an edit line that is
 * created hidden. Window messages pass through classWindowProc to windowProc, which turns them
 * into paging, selection and events for the parent window. Methods that change the rows also
 * maintain the index from key to first row and leave the detail view, whose row number could go
 * stale. paint draws a page through a bitmap and drawSlot a single row directly; both use
 * drawItem, which records whether the text was cut, and the input code relies on that. Event
 * handlers may destroy the window, so it is tested again after such calls.
 */
#include "app/ListView.h"

#include <algorithm>
#include <exception>
#include <set>
#include <sstream>

#include "app/Aurora.h"
#include "app/FontFactory.h"
#include "app/JsonRect.h"
#include "app/Placeholder.h"
#include "app/ResourceContainer.h"
#include "app/Rounding.h"
#include "app/ScreenMetrics.h"
#include "foundation/logger.h"
#include "foundation/site_log.h"
#include "platform_gui/dialogs.h"
#include "platform_gui/display.h"
#include "platform_gui/skin_library.h"
#include "platform/input.h"
#include "platform/text_codec.h"

namespace korvane {
namespace {

constexpr std::u16string_view kClassName = u"KorvaneListView";

// Skin images.
constexpr int kMoreMarker = 157;
constexpr int kCloseImage = 158;
constexpr int kFullOpacity = 255;

// Day and night colours.
struct Colours {
  uint32_t background;
  uint32_t oddRow;
  uint32_t selection;
  uint32_t text;
  uint32_t focusFrame;
};
constexpr Colours kDay{0xDFE5C7, 0xC5C7A9, 0x8C3029, 0x000000, 0xF7CF83};
constexpr Colours kNight{0x000000, 0x002D98, 0x0080FF, 0x0080FF, 0x0000DC};
constexpr uint32_t kTypedTextColour = 0x0000FF;

constexpr int kEditLineHeight = 30;
constexpr int kDetailInset = 5;
constexpr int kKeyGap = 3;  // between the middle of a two-line row and its key

// Lists alive (for the class registration) and those with a window (for the
// dump). GUI thread only.
int g_listCount = 0;
std::vector<ListView*> g_withWindow;
// Icons reported missing, so each is reported once.
std::set<int> g_missingIcons;

platform::Point pointOf(intptr_t lParam) {
  // The halves are signed because a captured mouse can report positions left of or above the
  // window: 0xFFFF in the low half is x = -1.
  return {static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>(lParam >> 16 & 0xFFFF)};
}

// Draws the outline of `r` (right and bottom exclusive) in `colour`.
void frame(platform::Dc& dc, const platform::Rect& r, uint32_t colour) {
  std::unique_ptr<platform::Pen> pen = platform::createPen(colour);
  const platform::Pen* previousPen = dc.selectPen(pen.get());
  const platform::Brush* previousBrush = dc.selectBrush(platform::stockBrush(platform::StockBrush::kNull));
  dc.rectangle(r.left, r.top, r.right, r.bottom);
  dc.selectBrush(previousBrush);
  dc.selectPen(previousPen);
}

void fill(platform::Dc& dc, const platform::Rect& r, uint32_t colour) {
  std::unique_ptr<platform::Brush> brush = platform::createSolidBrush(colour);
  dc.fillRect(r, brush.get());
}

// The first line of an edit's text, at most ListView::kTextLimit long.
std::u16string firstLine(platform::WindowHandle edit) {
  const std::u16string text = platform::windowText(edit);
  // A search without a match gives the largest size_t, so the minimum falls back to the limit. For
  // "ab\r\ncd" the positions are 3 and 2, and "ab" remains.
  return text.substr(0, std::min({text.find(u'\n'), text.find(u'\r'), ListView::kTextLimit}));
}

// Map data name icons by 80000 plus a type code, more than the skin holds:
// an icon that is missing is drawn as none instead of ending the screen.
const platform::SkinImage* iconImage(platform::SkinLibrary& skin, int icon) {
  if (icon <= 0) return nullptr;
  const platform::SkinImage* image = skin.image(icon);
  // insert reports true just the first time, so repeated painting does not repeat the warning.
  if (image == nullptr && g_missingIcons.insert(icon).second) {
    logWarning(Logger::instance(), false, u"List icon %d is not in the skin; rows show no icon.", icon);
  }
  return image;
}

// An enabled, unselected row without highlights.
ListViewRow makeRow(std::u16string_view text, std::string_view key, std::u16string_view rightText, int icon,
                    uint32_t colour) {
  ListViewRow row;
  row.text = text;
  row.key = key;
  row.rightText = rightText;
  row.icon = icon;
  row.colour = colour;
  return row;
}

}  // namespace

ListView::ListView(ResourceContainer& context)
    : context_(context), textFont_(createGdiFont(1)), keyFont_(createGdiFont(0)), detailFont_(createGdiFont(2)) {
  // The window class is shared: the first list registers it and the last one to go unregisters it.
  if (g_listCount++ == 0) {
    platform::registerClass(platform::WindowClass{std::u16string(kClassName), classWindowProc, platform::kCsDblClks,
                                                  platform::WindowClass::kNoBrush, platform::Cursor::kArrow});
    platform::registerDumpSection("lists", [] { return dumpJson(); });
  }
}

ListView::~ListView() {
  // The window goes while the object is still whole, because its destroy message runs through this
  // object and removes it from g_withWindow. A window left behind would call into a dead object.
  if (platform::isWindow(window_)) platform::destroyWindow(window_);
  if (--g_listCount == 0) platform::unregisterClass(kClassName);
}

bool ListView::create(platform::WindowHandle placeholder) {
  // Read while the placeholder is still in place; events are later sent to this window.
  parent_ = platform::getParent(placeholder);
  return replacePlaceholder(placeholder, kClassName, kIdOffset, this) != platform::kNoWindow;
}

intptr_t ListView::classWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                   intptr_t lParam) {
  // On creation lParam carries the ListView itself, as passed by create. It is stored with the
  // window so later messages find their object; a message that arrives earlier gets the default
  // handling.
  if (message == platform::kWmCreate) {
    auto* list = reinterpret_cast<ListView*>(lParam);
    platform::setWindowUserData(window, lParam);
    list->window_ = window;
    g_withWindow.push_back(list);
  }
  auto* list = reinterpret_cast<ListView*>(platform::windowUserData(window));
  if (list == nullptr) return platform::defaultWindowProcedure(window, message, wParam, lParam);
  return list->windowProc(message, wParam, lParam);
}

intptr_t ListView::windowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case platform::kWmCreate:
      // The order matters: layout measures the Up button, and updateScrollButtons needs the rows
      // per page that layout computes.
      createChildren();
      layout();
      updateScrollButtons();
      return 0;
    case platform::kWmSize:
      placeChildren();
      layout();
      updateScrollButtons();
      return 0;
    case platform::kWmDestroy:
      g_withWindow.erase(std::remove(g_withWindow.begin(), g_withWindow.end(), this), g_withWindow.end());
      // The object can outlive its window. With the handles cleared, paint, drawSlot, layout and
      // updateScrollButtons return without doing anything.
      window_ = up_ = down_ = edit_ = platform::kNoWindow;
      return 0;
    case platform::kWmEraseBkgnd:
      // Reports the background as erased, since paint fills it; erasing first would flicker.
      return 1;
    case platform::kWmPaint: {
      platform::PaintStruct paintStruct;
      // The begin and end pair just marks the area as painted. The drawing itself goes through
      // paint's own device context, so paint can also be called outside this message.
      platform::beginPaint(window_, paintStruct);
      platform::endPaint(window_, paintStruct);
      paint();
      return 0;
    }
    case platform::kWmSetFocus:
    // A change of focus alters the colour of the outer frame.
    case platform::kWmKillFocus:
      paint();
      return 0;
    case platform::kWmLButtonDown: {
      const platform::Point p = pointOf(lParam);
      trackPress(p.x, p.y);
      return 0;
    }
    case platform::kWmLButtonDblClk: {
      const platform::Point p = pointOf(lParam);
      onPointer(p.x, p.y, true);
      return 0;
    }
    case platform::kWmKeyUp: {
      // A key can fire an event that closes the screen, so the handle is copied first and no
      // member is touched once the window is gone.
      const platform::WindowHandle window = window_;
      onKeyUp(wParam);
      if (!platform::isWindow(window)) return 0;
      return platform::defaultWindowProcedure(window, message, wParam, lParam);
    }
    // Characters typed while the list has the focus are passed on to the edit line. A resulting
    // change notification comes back as kWmCommand and leads to onTextChanged.
    case platform::kWmChar:
      // lParam 1 marks characters the list sent itself.
      if (lParam != 1) platform::sendMessage(edit_, platform::kWmChar, wParam, lParam);
      return 1;
    case platform::kWmCommand: {
      const int id = static_cast<int>(wParam & 0xFFFF);
      const int code = static_cast<int>(wParam >> 16 & 0xFFFF);
      if (id == kUpButton && code == platform::kBnClicked) pageUp();
      if (id == kDownButton && code == platform::kBnClicked) pageDown();
      if (id == kEditLine && code == platform::kEnChange) onTextChanged();
      return 0;
    }
    case platform::kWmDrawItem:
      drawButton(reinterpret_cast<const void*>(lParam));
      return 1;
    default:
      return platform::defaultWindowProcedure(window_, message, wParam, lParam);
  }
}

void ListView::createChildren() {
  platform::registerControlClasses();
  platform::CreateParameters p;
  p.parent = window_;
  p.className = u"button";
  p.style = platform::kWsChild | platform::kWsVisible | platform::kBsOwnerDraw;
  p.title = u"Up";
  p.id = kUpButton;
  up_ = platform::createWindow(p);
  p.title = u"Down";
  p.id = kDownButton;
  down_ = platform::createWindow(p);
  p.className = u"edit";
  // Created without the visible style, so it takes text without being seen.
  p.style = platform::kWsChild;
  p.title = u"";
  p.id = kEditLine;
  edit_ = platform::createWindow(p);
  placeChildren();
}

void ListView::placeChildren() {
  const platform::Rect client = platform::clientRect(window_);
  // One pixel is left free all round for the frame that paint draws.
  const platform::Rect inset{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
  const int buttonWidth = listButtonSize();
  const int half = inset.height() / 2;
  const uint32_t flags = platform::kSwpNoZOrder | platform::kSwpNoActivate;
  platform::setWindowPos(up_, inset.right - buttonWidth, inset.top, buttonWidth, half, flags);
  // The extra pixel makes up for the halving: an inset height of 101 gives 50 for Up and 51 for
  // Down.
  platform::setWindowPos(down_, inset.right - buttonWidth, inset.top + half, buttonWidth, half + 1, flags);
  platform::setWindowPos(edit_, inset.left, inset.top, inset.width(), kEditLineHeight, flags);
}

void ListView::layout() {
  if (window_ == platform::kNoWindow) return;
  const platform::Rect client = platform::clientRect(window_);
  const int rowHeight = textRowHeight(mode_ != kOneLine);
  if (rowHeight <= 0) return;
  rowHeight_ = rowHeight;
  // A quarter row of slack: a row three-quarters visible still counts.
  height_ = client.height() + nint(rowHeight_ / 4.0) - 2;
  width_ = client.width() - platform::windowRect(up_).width() - 1;
  rowsPerPage_ = static_cast<uint32_t>(std::max(height_ / rowHeight_, 0));
  // The tall first row takes the height of two, so one row fewer fits.
  if (tall_ && rowsPerPage_ > 0) --rowsPerPage_;
}

// Rows start one pixel in, below the frame. With a row height of 40 and the tall style, slot 0
// covers 1 to 81 and slot 1 covers 81 to 121. The tall place belongs to the slot, so whichever row
// tops the page gets it.
platform::Rect ListView::rowRect(int slot) const {
  const int h = rowHeight_;
  if (!tall_) return {1, slot * h + 1, width_, (slot + 1) * h + 1};
  if (slot == 0) return {1, 1, width_, 2 * h + 1};
  return {1, (slot + 1) * h + 1, width_, (slot + 2) * h + 1};
}

// ---- rows

void ListView::leaveDetail() {
  if (detail_ < 0) return;
  detail_ = -1;
  paint();
}

int ListView::firstWithKey(std::string_view key) const {
  const auto found = firstRowOfKey_.find(std::string(key));
  return found == firstRowOfKey_.end() ? -1 : static_cast<int>(found->second);
}

// Needed whenever rows shift. emplace does not replace an existing entry, so the first row of a
// repeated key wins: keys a, b, a give a = 0 and b = 1.
void ListView::rebuildKeyIndex() {
  firstRowOfKey_.clear();
  for (size_t i = 0; i < rows_.size(); ++i) firstRowOfKey_.emplace(rows_[i].key, i);
}

void ListView::noteIcon(int icon) {
  const platform::SkinImage* image = iconImage(*context_.skinLibrary(), icon);
  // The widest icon sets the common left edge of the texts, and it shrinks again only in clear.
  if (image != nullptr) widestIcon_ = std::max(widestIcon_, image->width);
}

bool ListView::visibleIndex(size_t index) const {
  // The first comparison guards the unsigned subtraction, which would wrap round for a row above
  // the page.
  return index >= firstVisible_ && index - firstVisible_ < rowsPerPage_ && index < rows_.size();
}

void ListView::addRow(std::u16string_view text, std::string_view key, std::u16string_view rightText, int icon,
                      uint32_t colour, std::vector<TextRange> highlights) {
  leaveDetail();
  rows_.push_back(makeRow(text, key, rightText, icon, colour));
  rows_.back().highlights = std::move(highlights);
  // Appending moves no other row, so one new entry keeps the index right; insertRow and removeRow
  // have to rebuild it.
  firstRowOfKey_.emplace(rows_.back().key, rows_.size() - 1);
  noteIcon(icon);
  const int first = firstWithKey(key);
  if (visibleIndex(static_cast<size_t>(first))) drawSlot(static_cast<size_t>(first));
  updateScrollButtons();
}

void ListView::insertRow(size_t index, std::u16string_view text, std::string_view key,
                         std::u16string_view rightText, int icon, uint32_t colour) {
  leaveDetail();
  // An index beyond the end appends. The selection is a flag inside the row, so it moves along
  // with its row.
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(std::min(index, rows_.size())),
               makeRow(text, key, rightText, icon, colour));
  rebuildKeyIndex();
  noteIcon(icon);
  if (visibleIndex(static_cast<size_t>(firstWithKey(key)))) paint();
  updateScrollButtons();
}

void ListView::updateRow(std::u16string_view text, std::string_view key, std::u16string_view rightText, int icon,
                         uint32_t colour) {
  // An unknown key changes nothing. The row keeps its key and its enabled and selected flags.
  const int index = firstWithKey(key);
  if (index < 0) return;
  leaveDetail();
  ListViewRow& row = rows_[static_cast<size_t>(index)];
  row.text = text;
  row.rightText = rightText;
  row.icon = icon;
  row.colour = colour;
  noteIcon(icon);
  paint();
}

bool ListView::removeRow(std::string_view key) {
  const int index = firstWithKey(key);
  if (index < 0) return false;
  // If this was the selected row, no row is selected afterwards.
  rows_.erase(rows_.begin() + index);
  rebuildKeyIndex();
  leaveDetail();
  updateScrollButtons();
  paint();
  return true;
}

void ListView::clear() {
  leaveDetail();
  rows_.clear();
  firstRowOfKey_.clear();
  widestIcon_ = 0;
  paint();
}

void ListView::setRowEnabled(std::string_view key, bool enabled) {
  for (ListViewRow& row : rows_) {
    // Applies to all rows with this key. Nothing is repainted, because drawItem does not look at
    // the flag; it matters for taps and keys.
    if (row.key == key) row.enabled = enabled;
  }
}

void ListView::showTypedText(bool show) {
  // With `show` true nothing happens. Otherwise the rows are replaced by one holding the first
  // line of the edit text, or by none if that is empty.
  if (show) return;
  clear();
  const std::u16string typed = firstLine(edit_);
  if (!typed.empty()) addRow(typed, "", u"", 0, kTypedTextColour, {});
}

// ---- selection

bool ListView::selectRow(size_t index) {
  // Callers must pass a valid index. At most one row is selected, so the old one is cleared first
  // and just the two slots are redrawn. A row off the page is selected without scrolling to it.
  if (rows_[index].selected) return true;
  const int previous = selectedIndex();
  if (previous >= 0) {
    rows_[static_cast<size_t>(previous)].selected = false;
    drawSlot(static_cast<size_t>(previous));
  }
  rows_[index].selected = true;
  drawSlot(index);
  return true;
}

bool ListView::selectIndex(size_t index) { return index < rows_.size() && selectRow(index); }

bool ListView::selectKey(std::string_view key) {
  const int index = firstWithKey(key);
  return index >= 0 && selectRow(static_cast<size_t>(index));
}

int ListView::selectedIndex() const {
  const auto found = std::find_if(rows_.begin(), rows_.end(), [](const ListViewRow& r) { return r.selected; });
  return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

const ListViewRow* ListView::selectedRow() const {
  const int index = selectedIndex();
  // Points into rows_ and is good only until rows are added or removed.
  return index < 0 ? nullptr : &rows_[static_cast<size_t>(index)];
}

std::string ListView::selectedKey() const {
  const ListViewRow* row = selectedRow();
  return row == nullptr ? std::string() : row->key;
}

std::u16string ListView::selectedText() const {
  const ListViewRow* row = selectedRow();
  return row == nullptr ? std::u16string() : row->text;
}

int ListView::slotOfRow(size_t index) const {
  const int first = firstWithKey(rows_[index].key);
  if (first < 0) return -1;
  // Signed arithmetic, so a row above the page gives a negative slot and is reported as -1.
  const long slot = static_cast<long>(first) - static_cast<long>(firstVisible_);
  return slot >= 0 && slot < static_cast<long>(rowsPerPage_) ? static_cast<int>(slot) : -1;
}

// ---- display

void ListView::setDisplayMode(int mode) {
  if (mode == mode_) return;
  mode_ = mode;
  // The row height depends on the mode, so the rows per page must be computed again before
  // painting.
  layout();
  paint();
}

void ListView::setStyle(bool tallFirstRow) {
  tall_ = tallFirstRow;
  layout();
  updateScrollButtons();
  paint();
}

void ListView::setEditText(std::u16string_view text) {
  platform::setWindowText(edit_, text);
  // Start and end of the selection are both the text length, which puts the caret behind the last
  // character.
  platform::sendMessage(edit_, platform::kEmSetSel, text.size(), static_cast<intptr_t>(text.size()));
}

void ListView::showDetail(int index) {
  detail_ = index;
  paint();
}

void ListView::hideDetail() {
  detail_ = -1;
  paint();
}

void ListView::updateScrollButtons() {
  // With a page-down event set, paging is handled outside the list, so it leaves the button states
  // alone.
  if (pageDownEvent_ != nullptr || window_ == platform::kNoWindow) return;
  leaveDetail();
  platform::enableWindow(up_, firstVisible_ > 0);
  // With 12 rows, five to a page and row 10 on top, 15 < 12 is false and Down is disabled.
  platform::enableWindow(down_, firstVisible_ + rowsPerPage_ < rows_.size());
}

// ---- paging and stepping

void ListView::pageUp() {
  leaveDetail();
  if (pageUpEvent_ != nullptr) {
    pageUpEvent_->handle(parent_);
  } else {
    // Stops at the top instead of wrapping round below zero: from row 3 with five rows per page it
    // goes to 0.
    firstVisible_ = firstVisible_ > rowsPerPage_ ? firstVisible_ - rowsPerPage_ : 0;
    paint();
    updateScrollButtons();
  }
  // Puts the focus back on the list so that the arrow keys keep working after a press on the
  // button; the event may have destroyed the window.
  if (platform::isWindow(window_)) platform::setFocus(window_);
}

void ListView::pageDown() {
  leaveDetail();
  if (pageDownEvent_ != nullptr) {
    pageDownEvent_->handle(parent_);
  } else {
    if (firstVisible_ + rowsPerPage_ < rows_.size()) {
      // Moves by whole pages, so the last page may be short: 12 rows at five per page start at 0,
      // 5 and 10.
      firstVisible_ += rowsPerPage_;
      paint();
    }
    updateScrollButtons();
  }
  if (platform::isWindow(window_)) platform::setFocus(window_);
}

void ListView::selectPrevious() {
  leaveDetail();
  const bool upEnabled = platform::isWindowEnabled(up_);
  const int selected = selectedIndex();
  if (selected < 0) {
    if (upEnabled) pageUp();
    return;
  }
  if (slotOfRow(static_cast<size_t>(selected)) > 0) {
    selectRow(static_cast<size_t>(selected) - 1);
  } else if (upEnabled) {
    // Cleared before paging, since a page event may replace the rows and `selected` would then
    // mean another one.
    rows_[static_cast<size_t>(selected)].selected = false;
    pageUp();
    const size_t last = std::min<size_t>(firstVisible_ + rowsPerPage_, rows_.size());
    // Going up lands on the last row of the new page: from row 5 with five per page, row 4. The
    // test covers a page without rows.
    if (last > firstVisible_) selectRow(last - 1);
  }
}

void ListView::selectNext() {
  leaveDetail();
  const bool downEnabled = platform::isWindowEnabled(down_);
  const int selected = selectedIndex();
  if (selected < 0) {
    if (downEnabled) pageDown();
    return;
  }
  const size_t index = static_cast<size_t>(selected);
  const int slot = slotOfRow(index);
  // Within the page, or with the selected row off the page, the selection moves one row down. From
  // the last slot it turns the page and takes the top row.
  if (slot < 0 || slot < static_cast<int>(rowsPerPage_) - 1) {
    if (index + 1 < rows_.size()) selectRow(index + 1);
  } else if (downEnabled) {
    rows_[index].selected = false;
    pageDown();
    if (firstVisible_ < rows_.size()) selectRow(firstVisible_);
  }
}

// ---- input

void ListView::onKeyUp(uintptr_t key) {
  const int selected = selectedIndex();
  switch (key) {
    case platform::kVkReturn:
      // Enter opens and closes a cut row's detail view, and takes any other
      // row as Right does.
      if (detail_ >= 0) {
        hideDetail();
      } else if (selected >= 0 && rows_[static_cast<size_t>(selected)].cut) {
        showDetail(selected);
      } else if (selected >= 0 && rows_[static_cast<size_t>(selected)].enabled) {
        notify(clicked_, rows_[static_cast<size_t>(selected)].key);
      }
      break;
    case platform::kVkUp: selectPrevious(); break;
    case platform::kVkDown: selectNext(); break;
    case platform::kVkRight:
      if (detail_ < 0 && selected >= 0 && rows_[static_cast<size_t>(selected)].enabled) {
        notify(clicked_, rows_[static_cast<size_t>(selected)].key);
      }
      break;
    default: break;
  }
}

void ListView::onTextChanged() {
  if (!textEvents_ || textChanged_ == nullptr) return;
  // This event gets the list's own window, whereas notify passes the parent.
  textChanged_->handle(window_, firstLine(edit_));
}

// Selects the row under a press at once and waits for the release: inside
// the slot pressed (or, off every slot, the last one looked at) it is a
// tap. A right button or a quit ends the wait without one; the quit is
// posted again for the loop that waits for it.
void ListView::trackPress(int x, int y) {
  const platform::WindowHandle window = window_;
  // With the mouse captured, a release outside the window still arrives here and ends the wait.
  platform::setCapture(window);
  platform::Rect slotRect;
  for (uint32_t slot = 0; slot < rowsPerPage_ && firstVisible_ + slot < rows_.size(); ++slot) {
    slotRect = rowRect(static_cast<int>(slot));
    if (slotRect.contains(x, y)) {
      if (detail_ < 0) selectRow(firstVisible_ + slot);
      break;
    }
  }
  bool tap = false;
  platform::Point at{x, y};
  platform::Message m;
  while (platform::isWindow(window)) {
    if (!platform::getMessage(m)) {
      platform::postQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (m.message == platform::kWmLButtonUp) {
      at = pointOf(m.lParam);
      tap = slotRect.contains(at.x, at.y);
      break;
    }
    if (m.message == platform::kWmRButtonDown || m.message == platform::kWmRButtonUp) break;
    platform::translateMessage(m);
    // Dispatching goes on as usual while waiting, so a timer or another message may destroy the
    // window. The loop and the tap below therefore test the local handle before using the object.
    platform::dispatchMessage(m);
  }
  platform::releaseCapture();
  if (tap && platform::isWindow(window)) onPointer(at.x, at.y, false);
}

void ListView::onPointer(int x, int y, bool doubleTap) {
  platform::setFocus(window_);
  // While the detail view is open, a tap can close it but does not reach the rows behind it.
  if (detail_ >= 0) {
    if (closeSquare(width_).contains(x, y)) hideDetail();
    return;
  }
  const int index = rowAt(x, y);
  if (index < 0) return;
  ListViewRow& row = rows_[static_cast<size_t>(index)];
  // Tested before the enabled flag, so the full text of a disabled row can still be opened.
  if (row.cut && moreSquare(rowRect(index - static_cast<int>(firstVisible_))).contains(x, y)) {
    showDetail(index);
    return;
  }
  if (!row.enabled) return;
  selectRow(static_cast<size_t>(index));
  const std::string key = row.key;  // the events may change the rows
  if (doubleTap) {
    notify(activated_, key);
    return;
  }
  const platform::WindowHandle window = window_;
  notify(selected_, key);
  // A single tap sends two events; the first may close the screen, in which case the second is
  // dropped.
  if (platform::isWindow(window)) notify(clicked_, key);
}

int ListView::rowAt(int x, int y) const {
  for (uint32_t slot = 0; slot < rowsPerPage_ && firstVisible_ + slot < rows_.size(); ++slot) {
    // Uses the same rectangles as the drawing, so the tall row is hit correctly. The result is a
    // row number, not a slot; below the last row it is -1.
    if (rowRect(static_cast<int>(slot)).contains(x, y)) return static_cast<int>(firstVisible_ + slot);
  }
  return -1;
}

void ListView::notify(ADataEvent* event, const std::string& key) {
  if (event != nullptr) event->handle(parent_, key);
}

// ---- drawing

platform::Rect ListView::moreSquare(const platform::Rect& area) const {
  const int side = Aurora::loadSkinSize(kCloseImage, *context_.skinLibrary()).cx;
  // Centres the square vertically: an area 40 high and a side of 24 leave 8 above and below.
  const int top = area.top + nint((area.height() - side) / 2.0);
  return {area.right - side, top, area.right, top + side};
}

platform::Rect ListView::closeSquare(int areaWidth) const {
  const int side = Aurora::loadSkinSize(kCloseImage, *context_.skinLibrary()).cx;
  return {areaWidth - side - 2, 2, areaWidth - 2, side + 2};
}

void ListView::paint() {
  if (window_ == platform::kNoWindow || width_ <= 0 || height_ <= 0) return;
  const bool focused = platform::getFocus() == window_;
  const Colours& colours = context_.nightMode() ? kNight : kDay;
  // Drawing the page in memory and copying it in one go avoids flicker. The bitmap is declared
  // before the context that uses it, so it is destroyed after it.
  std::unique_ptr<platform::Bitmap> bitmap = platform::createBitmap(width_, height_);
  platform::Dc memory;
  memory.selectBitmap(bitmap.get());
  fill(memory, platform::Rect{0, 0, width_, height_}, colours.background);
  if (detail_ < 0) {
    for (uint32_t slot = 0; slot < rowsPerPage_ && firstVisible_ + slot < rows_.size(); ++slot) {
      drawItem(memory, firstVisible_ + slot, static_cast<int>(slot));
    }
  } else {
    drawDetail(memory);
  }
  std::unique_ptr<platform::Dc> dc = platform::getDc(window_);
  dc->bitBlt(0, 0, width_, height_, memory, 0, 0);
  // Drawn after the copy so that it stays on top. Without the focus the background colour wipes
  // out the earlier focus frame.
  frame(*dc, platform::clientRect(window_), focused ? colours.focusFrame : colours.background);
}

void ListView::drawSlot(size_t index) {
  // In the detail view a single row must not be drawn, as it would land on top of the detail text.
  if (window_ == platform::kNoWindow || detail_ >= 0 || !visibleIndex(index) || rowHeight_ <= 0) return;
  std::unique_ptr<platform::Dc> dc = platform::getDc(window_);
  drawItem(*dc, index, static_cast<int>(index - firstVisible_));
}

void ListView::drawItem(platform::Dc& dc, size_t index, int slot) {
  platform::Font* const previousFont = dc.selectFont(textFont_.get());
  try {
    ListViewRow& row = rows_[index];
    const Colours& colours = context_.nightMode() ? kNight : kDay;
    const platform::Rect slotRect = rowRect(slot);
    // The stripes follow the slot, not the row number, so the top of a page has the plain
    // background after any paging.
    fill(dc, slotRect, slot % 2 == 0 ? colours.background : colours.oddRow);
    if (row.selected) {
      frame(dc, platform::Rect{slotRect.left + 1, slotRect.top + 1, slotRect.right - 1, slotRect.bottom - 1},
            colours.selection);
      // A second frame one pixel further in makes the outline two pixels thick.
      frame(dc, platform::Rect{slotRect.left + 2, slotRect.top + 2, slotRect.right - 2, slotRect.bottom - 2},
            colours.selection);
    }
    platform::Rect text = slotRect;
    text.left += scaledX(2) + 1;
    text.right -= scaledX(2);
    // Colour 0 means the default, so the row follows day and night mode.
    const uint32_t colour = row.colour != 0 ? row.colour : colours.text;
    dc.setTextColor(colour);
    dc.setBkMode(platform::kTransparent);
    const std::vector<TextRange> none;
    const std::vector<TextRange>& ranges = highlight_ ? row.highlights : none;
    bool fitted = true;
    platform::Rect moreArea = text;
    if (mode_ == kTwoLines) {
      text.left += scaledX(2) + 1;
      // For a text area from 1 to 41 the middle is 21: the text takes 1 to 21 and the key 24 to
      // 41.
      const int middle = (text.top + text.bottom) / 2;
      fitted = drawTextFitted(dc, row.text, platform::Rect{text.left, text.top, text.right, middle}, colour, false,
                              ranges);
      dc.selectFont(keyFont_.get());
      const std::u16string key = platform::utf8ToUtf16(row.key);
      // `fitted` stands after the call so that the key is drawn even when the text above it was
      // cut.
      fitted = drawTextFitted(dc, key, platform::Rect{text.left, middle + kKeyGap, text.right, text.bottom}, colour,
                              false, none) && fitted;
      dc.selectFont(textFont_.get());
      moreArea = text;
    } else if (mode_ == kIconText || mode_ == kIconTextColumn) {
      int iconWidth = 0;
      if (iconImage(*context_.skinLibrary(), row.icon) != nullptr) {
        iconWidth =
            Aurora::blendSkin(dc, &text, row.icon, *context_.skinLibrary(), kAlignVertical, nullptr, kFullOpacity).cx;
      }
      // Reserves the widest icon's width in rows with a smaller icon or none, so the texts line
      // up.
      text.left += std::max(iconWidth, widestIcon_) + scaledX(10);
      if (mode_ == kIconTextColumn) {
        const bool wide = screenOrientation() == 1;
        const platform::Rect column{width_ - scaledX(wide ? 128 : 64), text.top, width_, text.bottom};
        // The text ends before the column, which it must never run under.
        text.right = std::max(text.left, column.left - scaledX(4));
        fitted = drawTextFitted(dc, row.text, text, colour, false, ranges);
        fitted = drawTextFitted(dc, row.rightText, column, colour, false, none) && fitted;
        moreArea = column;
      } else {
        fitted = drawTextFitted(dc, row.text, text, colour, false, ranges);
        moreArea = text;
      }
    } else {
      fitted = drawTextFitted(dc, row.text, text, colour, false, ranges);
    }
    // Set anew at each drawing; Enter and taps on the marker depend on it.
    row.cut = !fitted;
    if (row.cut) {
      const platform::Rect square = moreSquare(moreArea);
      Aurora::drawSkinStretched(dc, &square, square.width(), square.height(), kMoreMarker, *context_.skinLibrary(),
                                kAlignNone);
    }
  } catch (const std::exception& e) {
    // A failure is logged and ends just this row; the font is still put back and the other rows
    // are drawn.
    NOLT_LOG_CAUGHT("std::exception& e", e.what());
  }
  dc.selectFont(previousFont);
}

void ListView::drawDetail(platform::Dc& dc) {
  // The index is checked here because showDetail stores it unchecked.
  if (static_cast<size_t>(detail_) >= rows_.size()) return;
  const ListViewRow& row = rows_[static_cast<size_t>(detail_)];
  platform::SkinLibrary& skin = *context_.skinLibrary();
  const platform::Rect close = closeSquare(width_);
  Aurora::drawSkinStretched(dc, &close, close.width(), close.height(), kCloseImage, skin, kAlignNone);
  const int side = close.width();
  const platform::Rect area{kDetailInset, kDetailInset, width_ - kDetailInset, height_ - kDetailInset};
  if ((mode_ == kIconText || mode_ == kIconTextColumn) && iconImage(skin, row.icon) != nullptr) {
    Aurora::drawSkinStretched(dc, &area, side, side, row.icon, skin, kAlignNone);
  }
  platform::Font* const previousFont = dc.selectFont(detailFont_.get());
  dc.setTextColor(context_.nightMode() ? kNight.text : kDay.text);
  dc.setBkMode(platform::kTransparent);
  platform::Rect text{area.left, area.top + side + 2, area.right, area.bottom};
  // A separate copy, because measuring changes the rectangle it is given; its bottom then tells
  // where the key can start.
  platform::Rect measured = text;
  dc.drawText(row.text, text, platform::kDtWordBreak);
  if (mode_ == kTwoLines && !row.key.empty()) {
    dc.drawText(row.text, measured, platform::kDtWordBreak | platform::kDtCalcRect);
    platform::Rect key{area.left, measured.bottom + kDetailInset, area.right, area.bottom};
    dc.drawText(platform::utf8ToUtf16(row.key), key, platform::kDtWordBreak);
  }
  dc.selectFont(previousFont);
}

void ListView::drawButton(const void* drawItem) {
  const auto& item = *static_cast<const platform::DrawItem*>(drawItem);
  const bool disabled = (item.state & platform::kOdsDisabled) != 0;
  const bool up = item.id == kUpButton;
  // Draws either button, told apart by its control id; the disabled and pressed looks come from
  // the state sent with the message.
  Aurora::drawButton(*item.dc, item.rect, scrollSkin(up, disabled), (item.state & platform::kOdsSelected) != 0,
                     disabled, *context_.skinLibrary(), false, context_.nightMode(), up);
}

// ---- dump

std::string ListView::dumpJson() {
  std::ostringstream out;
  out << '[';
  for (size_t i = 0; i < g_withWindow.size(); ++i) {
    // Lists enter g_withWindow on creation and leave it on destruction, so the handles used below
    // belong to existing windows.
    const ListView& l = *g_withWindow[i];
    if (i > 0) out << ',';
    out << "{\"id\":" << platform::dialogControlId(l.window_) << ",\"rect\":" << rectJson(platform::windowRect(l.window_))
        << ",\"mode\":" << l.mode_ << ",\"rowHeight\":" << l.rowHeight_ << ",\"rowsPerPage\":" << l.rowsPerPage_
        << ",\"firstVisible\":" << l.firstVisible_ << ",\"selected\":" << l.selectedIndex()
        << ",\"detail\":" << l.detail_ << ",\"tall\":" << (l.tall_ ? "true" : "false")
        << ",\"up\":" << (platform::isWindowEnabled(l.up_) ? "true" : "false")
        << ",\"down\":" << (platform::isWindowEnabled(l.down_) ? "true" : "false") << ",\"rows\":[";
    for (size_t j = 0; j < l.rows_.size(); ++j) {
      const ListViewRow& r = l.rows_[j];
      if (j > 0) out << ',';
      out << "{\"text\":" << platform::jsonString(platform::utf16ToUtf8(r.text))
          << ",\"rightText\":" << platform::jsonString(platform::utf16ToUtf8(r.rightText))
          << ",\"key\":" << platform::jsonString(r.key) << ",\"icon\":" << r.icon << ",\"colour\":" << r.colour
          << ",\"enabled\":" << (r.enabled ? "true" : "false") << ",\"cut\":" << (r.cut ? "true" : "false") << '}';
    }
    out << "]}";
  }
  out << ']';
  return out.str();
}

}  // namespace korvane

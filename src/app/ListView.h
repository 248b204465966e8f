// The owner-drawn list of every list screen: rows of text (with an icon, a
// second line or a right-hand column by display mode) in fixed-height
// slots, one page at a time, with two skin scroll buttons "Up" and "Down"
// at its right edge and a hidden edit line that collects typed characters.
// A row whose text does not fit shows a more marker; tapping it (or Enter
// on the selected row) opens the detail view, which shows that row alone;
// Enter on a row that is not cut takes it as the Right key does.
//
// The list decides nothing about its rows: taps, double taps, Right and Enter,
// paging (when the page asks for it) and typed text go to the events the
// page sets. Events are not owned. GUI thread only.
//
// Colours are GDI's 0x00BBGGRR.
#ifndef AMBREL_APP_LIST_VIEW_H_
#define AMBREL_APP_LIST_VIEW_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/ScreenEvents.h"
#include "app/TextFitting.h"
#include "platform/dc.h"
#include "platform/window.h"

namespace korvane {

class ResourceContainer;

struct ListViewRow {
  std::u16string text;
  std::u16string rightText;  // the right-hand column of display mode 3
  std::string key;           // need not be unique: lookups take the first row
  int icon = 0;              // skin image id; 0 or negative: none
  uint32_t colour = 0;       // 0: the default text colour
  std::vector<TextRange> highlights;
  bool enabled = true;  // a disabled row is drawn but ignores taps and Right
  bool selected = false;
  bool cut = false;  // set by drawing when a text of the row did not fit
};

class ListView {
 public:
  // The list window's control id is its placeholder's plus this.
  static constexpr int kIdOffset = 400;
  static constexpr int kUpButton = 101;
  static constexpr int kDownButton = 102;
  static constexpr int kEditLine = 103;
  // The skin images of the scroll buttons, also used by pages that move
  // rows up and down.
  static constexpr int kUpSkin = 376;
  static constexpr int kUpDisabledSkin = 378;
  static constexpr int kDownSkin = 373;
  static constexpr int kDownDisabledSkin = 375;
  static int scrollSkin(bool up, bool disabled) {
    return up ? (disabled ? kUpDisabledSkin : kUpSkin) : (disabled ? kDownDisabledSkin : kDownSkin);
  }
  // Text read from the edit line is cut to this many characters.
  static constexpr size_t kTextLimit = 255;

  // Display modes.
  static constexpr int kOneLine = 0;
  static constexpr int kTwoLines = 1;  // text above, key below
  static constexpr int kIconText = 2;
  static constexpr int kIconTextColumn = 3;

  // The first list registers the window class "KorvaneListView", the last
  // one destroyed unregisters it.
  explicit ListView(ResourceContainer& context);
  ~ListView();
  ListView(const ListView&) = delete;
  ListView& operator=(const ListView&) = delete;

  // Replaces `placeholder` (its rectangle in the parent and its id + 400)
  // with the list window. False when the window cannot be made.
  bool create(platform::WindowHandle placeholder);

  // Row changes leave the detail view. Icons the skin does not hold are
  // drawn as none (a warning names each such id once).
  void addRow(std::u16string_view text, std::string_view key, std::u16string_view rightText, int icon,
              uint32_t colour, std::vector<TextRange> highlights);
  // Before position `index` (appends past the end).
  void insertRow(size_t index, std::u16string_view text, std::string_view key, std::u16string_view rightText,
                 int icon, uint32_t colour);
  // The first row with the key takes the texts, icon and colour; its
  // highlights and flags stay. Nothing when no row has the key.
  void updateRow(std::u16string_view text, std::string_view key, std::u16string_view rightText, int icon,
                 uint32_t colour);
  bool removeRow(std::string_view key);
  // Removes every row; the first visible row stays where it was.
  void clear();
  // Every row with the key; no repaint.
  void setRowEnabled(std::string_view key, bool enabled);
  // With `show` false: the list is cleared and, when the edit line holds
  // text, shows that text as one row in red.
  void showTypedText(bool show);

  // Selecting always succeeds; slots off the page are not drawn.
  bool selectRow(size_t index);
  // False past the end.
  bool selectIndex(size_t index);
  // False when no row has the key.
  bool selectKey(std::string_view key);
  int selectedIndex() const;  // -1: none
  const ListViewRow* selectedRow() const;
  std::string selectedKey() const;
  std::u16string selectedText() const;
  // The slot of the first row with the key of row `index`; -1 when there is
  // none or it is off the page.
  int slotOfRow(size_t index) const;

  void setDisplayMode(int mode);
  int displayMode() const { return mode_; }
  void setStyle(bool tallFirstRow);
  // Sets the edit line's text with the caret at its end.
  void setEditText(std::u16string_view text);
  void showDetail(int index);
  void hideDetail();
  void updateScrollButtons();
  void layout();
  void pageUp();
  void pageDown();
  void selectPrevious();
  void selectNext();
  void paint();

  void setActivatedEvent(ADataEvent* event) { activated_ = event; }
  void setSelectedEvent(ADataEvent* event) { selected_ = event; }
  void setClickedEvent(ADataEvent* event) { clicked_ = event; }
  // Present page events replace the list's own paging.
  void setPageUpEvent(AEvent* event) { pageUpEvent_ = event; }
  void setPageDownEvent(AEvent* event) { pageDownEvent_ = event; }
  void setTextChangedEvent(AWDataEvent* event) { textChanged_ = event; }
  bool hasPageEvents() const { return pageUpEvent_ != nullptr && pageDownEvent_ != nullptr; }
  // Off around the page's own writes into the edit line.
  void setTextEventsEnabled(bool enabled) { textEvents_ = enabled; }
  bool textEventsEnabled() const { return textEvents_; }
  void setHighlight(bool on) { highlight_ = on; }

  platform::WindowHandle window() const { return window_; }
  platform::WindowHandle upButton() const { return up_; }
  platform::WindowHandle downButton() const { return down_; }
  platform::WindowHandle editLine() const { return edit_; }
  const std::vector<ListViewRow>& rows() const { return rows_; }
  int rowHeight() const { return rowHeight_; }
  uint32_t rowsPerPage() const { return rowsPerPage_; }
  size_t firstVisible() const { return firstVisible_; }
  int detailRow() const { return detail_; }
  bool tallFirstRow() const { return tall_; }
  int width() const { return width_; }
  // The slot's rectangle in the list's client area.
  platform::Rect rowRect(int slot) const;

  // The lists that have a window, as JSON for the test driver's dump.
  static std::string dumpJson();

 private:
  static intptr_t classWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                  intptr_t lParam);
  intptr_t windowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
  void createChildren();
  void placeChildren();
  void onKeyUp(uintptr_t key);
  void onTextChanged();
  void trackPress(int x, int y);
  void onPointer(int x, int y, bool doubleTap);
  void drawButton(const void* drawItem);

  // Leaves the detail view (repainting) when it is open.
  void leaveDetail();
  // The index of the first row with the key, or -1.
  int firstWithKey(std::string_view key) const;
  void rebuildKeyIndex();
  // Skin image `icon` when the skin holds it, with its width; widens the
  // widest icon.
  void noteIcon(int icon);
  bool visibleIndex(size_t index) const;
  void drawSlot(size_t index);
  void drawItem(platform::Dc& dc, size_t index, int slot);
  void drawDetail(platform::Dc& dc);
  // The square of the more marker against the right end of `area`.
  platform::Rect moreSquare(const platform::Rect& area) const;
  platform::Rect closeSquare(int areaWidth) const;
  int rowAt(int x, int y) const;  // -1: no visible row there
  void notify(ADataEvent* event, const std::string& key);

  ResourceContainer& context_;
  platform::WindowHandle parent_ = platform::kNoWindow;
  platform::WindowHandle window_ = platform::kNoWindow;
  platform::WindowHandle up_ = platform::kNoWindow;
  platform::WindowHandle down_ = platform::kNoWindow;
  platform::WindowHandle edit_ = platform::kNoWindow;
  std::unique_ptr<platform::Font> textFont_;    // kind 1
  std::unique_ptr<platform::Font> keyFont_;     // kind 0
  std::unique_ptr<platform::Font> detailFont_;  // kind 2
  bool textEvents_ = false;
  std::vector<ListViewRow> rows_;
  std::unordered_map<std::string, size_t> firstRowOfKey_;
  int width_ = 0;
  int height_ = 0;
  int rowHeight_ = 0;
  uint32_t rowsPerPage_ = 10;
  size_t firstVisible_ = 0;
  int mode_ = kOneLine;
  ADataEvent* activated_ = nullptr;
  ADataEvent* selected_ = nullptr;
  ADataEvent* clicked_ = nullptr;
  AEvent* pageUpEvent_ = nullptr;
  AEvent* pageDownEvent_ = nullptr;
  AWDataEvent* textChanged_ = nullptr;
  bool highlight_ = false;
  int detail_ = -1;
  bool tall_ = false;
  int widestIcon_ = 0;
};

}  // namespace korvane

#endif  // AMBREL_APP_LIST_VIEW_H_

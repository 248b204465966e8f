/*
 * Offers the files of one or more folders in a modal, paged list and returns the path picked.
 * chooseFile gathers the files, builds a dialog template in memory and hands it to dialogBox,
 * whose messages reach chooserProcedure. The procedure changes the current Chooser through
 * g_chooser and then calls show, which brings the controls in line with its state. That state is
 * the filtered list, the index of the page's first file and the index of the selected file, both
 * counted in the filtered list.
 */
#include "platform_gui/file_chooser.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/dc.h"
#include "platform_gui/dialogs.h"
#include "platform/input.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kOwnFilter = 10;
constexpr int kAllFilter = 11;
constexpr int kPageText = 12;
constexpr int kPrevious = 13;
constexpr int kNext = 14;
// Row i of the page has the id 100 + i. With at most 12 rows the ids end at 111, clear of the
// fixed controls' ids.
constexpr int kFirstRow = 100;

constexpr int kMostRows = 12;
constexpr int kFewestRows = 3;
constexpr int kRowHeight = 24;
constexpr int kMostWidth = 400;
constexpr int kMargin = 8;
constexpr int kTopBarHeight = 26;
constexpr int kButtonHeight = 30;
constexpr int kGap = 5;
// Everything but the rows: margins, the filter bar and the button row.
constexpr int kChromeHeight = kMargin + kTopBarHeight + kGap + kGap + kButtonHeight + kMargin;

// Bytes outside A to Z pass unchanged, so multi-byte UTF-8 characters stay intact.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool endsWithIgnoringCase(const std::string& name, const std::string& tail) {
  // Without this test, a name shorter than the tail would make the iterator below point before the
  // name's start.
  if (name.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), name.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
}

// "NMEA" for ".nmea" or "*.nmea"; "All" for no extension.
std::u16string filterLabel(const std::string& filter) {
  // Only what follows the last dot counts: ".tar.gz" gives "GZ", while "*.*" and a filter without
  // a dot give "All".
  size_t dot = filter.rfind('.');
  std::string extension = dot == std::string::npos ? "" : filter.substr(dot + 1);
  if (extension.empty() || extension == "*") return u"All";
  for (char& c : extension) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return utf8ToUtf16(extension);
}

// The chooser runs modally on the GUI thread, one at a time.
class Chooser {
 public:
  Chooser(std::vector<ChooserFile> files, std::string filter)
      : files_(std::move(files)), filter_(std::move(filter)) {
    // The chrome takes 82 pixels, so a screen 272 high leaves 190 and gets 190 / 24 = 7 rows. A
    // screen 480 high would hold 16 and is held to 12. The count stays fixed afterwards, as the
    // template and the page arithmetic both depend on it.
    rows_ = std::clamp((systemMetric(kCyScreen) - kChromeHeight) / kRowHeight, kFewestRows, kMostRows);
    useFilter(filter_);
  }

  int rows() const { return rows_; }
  int width() const { return std::min(kMostWidth, systemMetric(kCxScreen)); }
  int height() const { return kChromeHeight + rows_ * kRowHeight; }
  // Call only when hasSelection is true: the index is -1 otherwise.
  const std::string& selectedPath() const { return shown_[static_cast<size_t>(selected_)]->path; }
  bool hasSelection() const { return selected_ >= 0; }

  // Centres the dialog and lays out its controls from top to bottom, as templates carry no
  // coordinates. It runs once, at kWmInitDialog; later changes go through show.
  void place(WindowHandle dialog) const {
    int w = width();
    setWindowPos(dialog, (systemMetric(kCxScreen) - w) / 2, (systemMetric(kCyScreen) - height()) / 2, w, height(),
                 kSwpNoZOrder);
    int top = kMargin;
    setWindowPos(getDlgItem(dialog, kOwnFilter), kMargin, top, 70, kTopBarHeight, kSwpNoActivate);
    setWindowPos(getDlgItem(dialog, kAllFilter), kMargin + 70 + kGap, top, 50, kTopBarHeight, kSwpNoActivate);
    // The 120 is the two filter buttons' widths, 70 + 50. In a dialog 400 wide the text starts at
    // 138 and is 254 wide.
    int textLeft = kMargin + 120 + 2 * kGap;
    setWindowPos(getDlgItem(dialog, kPageText), textLeft, top + 4, w - kMargin - textLeft, kTopBarHeight - 4,
                 kSwpNoActivate);
    top += kTopBarHeight + kGap;
    for (int i = 0; i < rows_; ++i) {
      setWindowPos(getDlgItem(dialog, kFirstRow + i), kMargin, top + i * kRowHeight, w - 2 * kMargin, kRowHeight,
                   kSwpNoActivate);
    }
    top += rows_ * kRowHeight + kGap;
    // Four buttons share the width left by two margins and three gaps: at 400 that is 369 / 4 = 92
    // each, and the odd pixel stays free at the right.
    int buttonWidth = (w - 2 * kMargin - 3 * kGap) / 4;
    int buttons[] = {kPrevious, kNext, kOk, kCancel};
    for (int i = 0; i < 4; ++i) {
      setWindowPos(getDlgItem(dialog, buttons[i]), kMargin + i * (buttonWidth + kGap), top, buttonWidth,
                   kButtonHeight, kSwpNoActivate);
    }
  }

  // Shows the page, the page text and what the buttons can do now.
  void show(WindowHandle dialog) const {
    int count = static_cast<int>(shown_.size());
    for (int i = 0; i < rows_; ++i) {
      WindowHandle row = getDlgItem(dialog, kFirstRow + i);
      int index = first_ + i;
      setWindowText(row, index < count ? utf8ToUtf16(shown_[static_cast<size_t>(index)]->label) : u"");
      // The template makes the rows without kWsVisible, so they appear only here, and those past
      // the end of a short last page are hidden.
      showWindow(row, index < count ? kSwShow : kSwHide);
      invalidateRect(row, nullptr, true);
    }
    // One past the last file shown, which is also its number counted from 1. With 25 files and 12
    // rows, the second page reads "13-24 of 25" and the third "25 of 25".
    int last = std::min(first_ + rows_, count);
    std::string text = count == 0 ? "0 of 0"
                       : last - first_ == 1
                           ? std::to_string(last) + " of " + std::to_string(count)
                           : std::to_string(first_ + 1) + "-" + std::to_string(last) + " of " + std::to_string(count);
    setWindowText(getDlgItem(dialog, kPageText), utf8ToUtf16(text));
    enableWindow(getDlgItem(dialog, kPrevious), first_ > 0);
    enableWindow(getDlgItem(dialog, kNext), last < count);
    enableWindow(getDlgItem(dialog, kOk), selected_ >= 0);
  }

  // Rebuilds the list as pointers into files_, which must therefore not change after construction.
  // Both indices refer to the old list, so the selection is dropped and the first page comes back.
  void useFilter(const std::string& filter) {
    shown_.clear();
    for (const ChooserFile& file : files_) {
      if (nameMatches(file.name, filter)) shown_.push_back(&file);
    }
    selected_ = -1;
    first_ = 0;
  }
  const std::string& ownFilter() const { return filter_; }

  // A turn past either end is ignored. The selection stays where it was, so it can be on a page
  // not shown, and OK still answers it.
  void turnPage(int pages) {
    int count = static_cast<int>(shown_.size());
    int first = first_ + pages * rows_;
    if (first >= 0 && first < count) first_ = first;
  }

  // Selects the row shown at `row` of the page.
  void selectRow(int row) {
    if (first_ + row < static_cast<int>(shown_.size())) selected_ = first_ + row;
  }

  // Moves the selection for a key; false for keys it does not take.
  bool moveSelection(uint32_t key) {
    int count = static_cast<int>(shown_.size());
    if (count == 0) return false;
    // With nothing selected, movement counts from the page's first file: Up and Down select that
    // file itself instead of stepping past it.
    int from = selected_ < 0 ? first_ : selected_;
    int to;
    switch (key) {
      case kVkUp: to = selected_ < 0 ? from : from - 1; break;
      case kVkDown: to = selected_ < 0 ? from : from + 1; break;
      case kVkPrior: to = from - rows_; break;
      case kVkNext: to = from + rows_; break;
      case kVkHome: to = 0; break;
      case kVkEnd: to = count - 1; break;
      default: return false;
    }
    // Up on the first file and Down on the last stay put, as do page jumps beyond the ends. The
    // integer division then finds the page's start: with 12 rows, selection 14 gives 14 / 12 * 12
    // = 12.
    selected_ = std::clamp(to, 0, count - 1);
    // The page follows the selection.
    first_ = selected_ / rows_ * rows_;
    return true;
  }

  bool isSelectedRow(int row) const { return first_ + row == selected_; }

 private:
  std::vector<ChooserFile> files_;
  std::string filter_;
  std::vector<const ChooserFile*> shown_;
  int rows_ = kMostRows;
  int first_ = 0;
  int selected_ = -1;
};

// The dialog procedure is a plain function without an object, so it finds its chooser here.
Chooser* g_chooser = nullptr;

// Enter comes here without passing the OK button, so its disabled state does not stop it; without
// a selection the dialog stays open.
void end(WindowHandle dialog, int answer) {
  if (answer == kOk && !g_chooser->hasSelection()) return;
  endDialog(dialog, answer);
}

intptr_t chooserProcedure(WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kWmInitDialog:
      g_chooser->place(dialog);
      g_chooser->show(dialog);
      return 0;  // no control takes the focus: keys come to the dialog
    case kWmDrawItem: {
      auto* item = reinterpret_cast<const DrawItem*>(lParam);
      // Only the rows are owner-drawn, so the id less kFirstRow is a row of the page.
      bool selected = g_chooser->isSelectedRow(item->id - kFirstRow);
      Brush back{false, selected ? 0x845100u : 0xFFFFFFu};
      item->dc->fillRect(item->rect, &back);
      item->dc->setBkMode(kTransparent);
      item->dc->setTextColor(selected ? 0xFFFFFF : 0x000000);
      Rect text = item->rect;
      text.left += 4;
      item->dc->drawText(windowText(item->window), text, kDtSingleLine | kDtVCenter);
      return 1;
    }
    case kWmKeyDown:
      if (wParam == kVkReturn) {
        end(dialog, kOk);
      } else if (wParam == kVkEscape) {
        end(dialog, kCancel);
      } else if (g_chooser->moveSelection(static_cast<uint32_t>(wParam))) {
        g_chooser->show(dialog);
      }
      return 1;
    case kWmCommand: {
      // As in Win32, the low 16 bits hold the control's id.
      int id = static_cast<int>(wParam & 0xFFFF);
      // Keys go to the dialog again, not to the button tapped.
      setFocus(kNoWindow);
      switch (id) {
        case kOk:
        case kCancel: end(dialog, id); return 1;
        case kOwnFilter: g_chooser->useFilter(g_chooser->ownFilter()); break;
        case kAllFilter: g_chooser->useFilter(""); break;
        case kPrevious: g_chooser->turnPage(-1); break;
        case kNext: g_chooser->turnPage(1); break;
        default:
          // The range test keeps other ids from being taken as rows.
          if (id >= kFirstRow && id < kFirstRow + g_chooser->rows()) g_chooser->selectRow(id - kFirstRow);
          break;
      }
      g_chooser->show(dialog);
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace

std::vector<std::string> regularFiles(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code error;
  // The error codes keep the iteration from throwing: a folder that cannot be opened gives an
  // empty list, and a failure midway keeps the names found so far.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code kindError;
    if (it->is_regular_file(kindError)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool nameMatches(const std::string& name, const std::string& filter) {
  // An empty filter must be handled before front() is called below. There a leading star is
  // dropped, so "*.nmea" compares the ending ".nmea".
  if (filter.empty() || filter == "*.*") return true;
  return endsWithIgnoringCase(name, filter.front() == '*' ? filter.substr(1) : filter);
}

std::vector<ChooserFile> folderFiles(const std::vector<std::string>& folders) {
  std::vector<ChooserFile> files;
  for (size_t i = 0; i < folders.size(); ++i) {
    // Searches only the entries before this one, so a folder's first mention is the one that
    // counts.
    if (std::find(folders.begin(), folders.begin() + static_cast<std::ptrdiff_t>(i), folders[i]) !=
        folders.begin() + static_cast<std::ptrdiff_t>(i)) {
      continue;
    }
    std::string folder = folders[i];
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    for (std::string& name : regularFiles(folder)) files.push_back(ChooserFile{folder + name, name, name});
  }
  // The stable sort keeps equal names in the folders' order.
  std::stable_sort(files.begin(), files.end(),
                   [](const ChooserFile& a, const ChooserFile& b) { return a.name < b.name; });
  for (size_t i = 0; i < files.size(); ++i) {
    // Sorting has put equal names side by side, so looking at both neighbours finds each twin.
    // Names are compared, not labels, because labels change during this loop.
    const bool twin = (i > 0 && files[i - 1].name == files[i].name) ||
                      (i + 1 < files.size() && files[i + 1].name == files[i].name);
    if (twin) files[i].label = files[i].path;
  }
  return files;
}

std::optional<std::string> chooseFile(WindowHandle owner, const std::vector<std::string>& folders,
                                      const std::string& filter) {
  Chooser chooser(folderFiles(folders), filter);
  DialogTemplate list{1, false, {}};
  const uint32_t shown = kWsChild | kWsVisible;
  list.controls.push_back(ControlTemplate{kOwnFilter, u"button", filterLabel(filter), shown});
  list.controls.push_back(ControlTemplate{kAllFilter, u"button", u"All", shown});
  list.controls.push_back(ControlTemplate{kPageText, u"static", u"", shown | kSsRight});
  for (int i = 0; i < chooser.rows(); ++i) {
    // One button for each row the chooser settled on, so the chooser must be built before the
    // template.
    list.controls.push_back(ControlTemplate{kFirstRow + i, u"button", u"", kWsChild | kBsOwnerDraw});
  }
  list.controls.push_back(ControlTemplate{kPrevious, u"button", u"Previous", shown});
  list.controls.push_back(ControlTemplate{kNext, u"button", u"Next", shown});
  list.controls.push_back(ControlTemplate{kOk, u"button", u"OK", shown});
  list.controls.push_back(ControlTemplate{kCancel, u"button", u"Cancel", shown});
  DialogTemplates templates;
  templates.add(std::move(list));
  // Must come before dialogBox, which sends kWmInitDialog while it runs; the procedure uses the
  // pointer at once.
  Chooser* outer = std::exchange(g_chooser, &chooser);
  intptr_t answer = dialogBox(templates, 1, owner, chooserProcedure, 0);
  g_chooser = outer;
  // Besides Cancel, this covers dialogBox's own answers: 0 for a dialog destroyed otherwise and -1
  // for an unknown template.
  if (answer != kOk || !chooser.hasSelection()) return std::nullopt;
  return chooser.selectedPath();
}

}  // namespace platform

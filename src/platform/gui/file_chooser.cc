/*
 * Lets the user pick one file of a folder from a modal list. chooseFile gathers and sorts the
 * names, builds a dialog template with one owner-drawn button per row and runs it;
 * chooserProcedure lays out, paints and handles clicks. The two share state through g_chooser,
 * which must be set before the dialog opens. The result is read after the dialog closes.
 */
#include "platform/gui/file_chooser.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/dc.h"
#include "platform/gui/dialogs.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

// Both the button ids and the dialog's results. Row ids start at 100 so that they cannot collide
// with these.
constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kFirstRow = 100;
constexpr int kRows = 12;
constexpr int kRowHeight = 24;
constexpr int kWidth = 400;

// The chooser runs modally on the GUI thread, one at a time.
struct Chooser {
  std::vector<std::string> names;
  int selected = -1;
};
Chooser* g_chooser = nullptr;

// 10 above the rows, 12 * 24 = 288 for them and 60 for the buttons: 358. The buttons start at 308
// and are 30 high, which leaves 20 below.
int dialogHeight() { return 10 + kRows * kRowHeight + 60; }

intptr_t chooserProcedure(WindowHandle dialog, uint32_t message, uintptr_t wParam,
                          intptr_t lParam) {
  switch (message) {
    case kWmInitDialog: {
      int x = (systemMetric(kCxScreen) - kWidth) / 2, y = (systemMetric(kCyScreen) - dialogHeight()) / 2;
      setWindowPos(dialog, x, y, kWidth, dialogHeight(), kSwpNoZOrder);
      for (int i = 0; i < kRows; ++i) {
        setWindowPos(getDlgItem(dialog, kFirstRow + i), 10, 10 + i * kRowHeight, kWidth - 20,
                     kRowHeight, kSwpNoActivate);
      }
      int buttonsTop = 20 + kRows * kRowHeight;
      setWindowPos(getDlgItem(dialog, kOk), kWidth - 220, buttonsTop, 100, 30, kSwpNoActivate);
      setWindowPos(getDlgItem(dialog, kCancel), kWidth - 110, buttonsTop, 100, 30, kSwpNoActivate);
      return 0;
    }
    case kWmDrawItem: {
      auto* item = reinterpret_cast<const DrawItem*>(lParam);
      int row = item->id - kFirstRow;
      bool selected = row == g_chooser->selected;
      Brush back{false, selected ? 0x845100u : 0xFFFFFFu};
      item->dc->fillRect(item->rect, &back);
      item->dc->setBkMode(kTransparent);
      item->dc->setTextColor(selected ? 0xFFFFFF : 0x000000);
      Rect text = item->rect;
      text.left += 4;
      item->dc->drawText(windowText(item->window), text, kDtSingleLine | kDtVCenter);
      return 1;
    }
    case kWmCommand: {
      int id = static_cast<int>(wParam & 0xFFFF);
      // OK does nothing until a row is selected.
      if (id == kOk && g_chooser->selected >= 0) endDialog(dialog, kOk);
      if (id == kCancel) endDialog(dialog, kCancel);
      // Accepts only rows that have a name, so `selected` is always a valid index into `names` or
      // -1.
      if (id >= kFirstRow && id - kFirstRow < static_cast<int>(g_chooser->names.size())) {
        g_chooser->selected = id - kFirstRow;
        // The old and the new selection both change colour, so all rows are repainted.
        for (int i = 0; i < kRows; ++i) invalidateRect(getDlgItem(dialog, kFirstRow + i), nullptr, true);
      }
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace

std::optional<std::string> chooseFile(WindowHandle owner, const std::string& folder,
                                      const std::string& filter) {
  namespace fs = std::filesystem;
  Chooser chooser;
  std::error_code error;
  // The error_code forms keep a missing or unreadable folder from throwing; the list is then empty
  // and the dialog still opens.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    // Compares the end of the name, case included: "a.txt" with filter ".txt" is compared from
    // position 1. The size test keeps the subtraction from wrapping; an empty filter matches every
    // regular file.
    if (it->is_regular_file(error) && name.size() >= filter.size() &&
        name.compare(name.size() - filter.size(), filter.size(), filter) == 0) {
      chooser.names.push_back(name);
    }
  }
  // Sorting comes before the cut so that the first twelve names in order are kept, not the first
  // twelve found.
  std::sort(chooser.names.begin(), chooser.names.end());
  if (chooser.names.size() > kRows) chooser.names.resize(kRows);
  DialogTemplate list{1, false, {}};
  for (int i = 0; i < kRows; ++i) {
    // All rows are created, because the procedure addresses them by id; those without a name stay
    // hidden.
    uint32_t shown = i < static_cast<int>(chooser.names.size()) ? kWsVisible : 0;
    std::u16string name = shown != 0 ? utf8ToUtf16(chooser.names[i]) : u"";
    list.controls.push_back(ControlTemplate{kFirstRow + i, u"button", name, kWsChild | shown | kBsOwnerDraw});
  }
  list.controls.push_back(ControlTemplate{kOk, u"button", u"OK", kWsChild | kWsVisible});
  list.controls.push_back(ControlTemplate{kCancel, u"button", u"Cancel", kWsChild | kWsVisible});
  DialogTemplates templates;
  templates.add(std::move(list));
  // `chooser` lives on this stack frame, so the pointer is valid only while dialogBox runs; the
  // previous value is put back afterwards.
  Chooser* outer = std::exchange(g_chooser, &chooser);
  intptr_t answer = dialogBox(templates, 1, owner, chooserProcedure, 0);
  g_chooser = outer;
  if (answer != kOk || chooser.selected < 0) return std::nullopt;
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path.push_back('/');
  return path + chooser.names[chooser.selected];
}

}  // namespace platform

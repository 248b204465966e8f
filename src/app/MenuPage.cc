/*
 * Shows a grid of icon buttons, each tied to an item by its position: item i belongs to control
 * kFirstButton + i. A press flips the state of a toggle item and then runs the item's event.
 * Drawing chooses text and icon from the state and records them in the item, and the dump reads
 * that record. State changes reach the screen by invalidating the button, which leads to a new
 * drawing.
 */
#include "app/MenuPage.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/Aurora.h"
#include "app/JsonRect.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "platform_gui/dialogs.h"
#include "platform_gui/display.h"
#include "platform/text_codec.h"

namespace korvane {

MenuPage::MenuPage(ResourceContainer& context, int layout) : WizardPage(context), layout_(layout) {
  templateId_ = kTemplate;
}

int MenuPage::controlOfItem(int index) { return index >= 0 && index < kButtons ? kFirstButton + index : kNoControl; }

// A foreign id gives 0, the same answer as the first button, so callers check the id range
// themselves.
int MenuPage::itemOfControl(int id) { return id >= kFirstButton && id < kFirstButton + kButtons ? id - kFirstButton : 0; }

int MenuPage::addItem(AEvent* event, std::u16string_view text, int icon, std::u16string_view alternativeText,
                      int alternativeIcon, uint8_t state) {
  MenuItem item;
  item.state = state;
  item.event = event;
  item.text = text;
  item.icon = icon;
  item.alternativeText = alternativeText;
  item.alternativeIcon = alternativeIcon;
  // The count is not limited here. Callers keep to the page's capacity, as MenuBuilder does,
  // because an index of 6 has no button.
  items_.push_back(std::move(item));
  const int index = static_cast<int>(items_.size()) - 1;
  platform::showWindow(platform::getDlgItem(window(), controlOfItem(index)), platform::kSwShow);
  return index;
}

void MenuPage::enableItem(int index, bool enable) {
  platform::enableWindow(platform::getDlgItem(window(), controlOfItem(index)), enable);
}

// Does not run the item's event, so an event handler can call it, through
// MenuToggleEvent::showState, to put the former state back.
void MenuPage::setItemState(int index, uint8_t state) {
  if (!hasItem(index)) return;
  items_[static_cast<size_t>(index)].state = state;
  platform::invalidateRect(platform::getDlgItem(window(), controlOfItem(index)), nullptr, false);
}

void MenuPage::layout() {
  const int width = workAreaWidth(true);
  const int height = workAreaHeight(true) - buttonBarHeight() - titleBarHeight();
  const int cy = menuButtonHeight();
  const int columns = layout_ == 1 ? 3 : 2;
  const int rows = layout_ == 0 ? 3 : 2;
  // At width 320 with three columns this is 106. A button height of 100 would ask for a width of
  // 130, so the button is cut to 106 and x becomes 0.
  const int columnWidth = width / columns;
  // A button is 1.3 times as wide as high, but no wider than its column, so
  // that on a narrow screen (320 x 240) the buttons neither overlap nor leave
  // the screen.
  const int cx = std::min(static_cast<int>(std::floor(1.3 * cy)), columnWidth);
  const int x = (columnWidth - cx) / 2;
  const int step = height / rows;
  const int top = titleBarHeight() + (step - cy) / 2;
  platform::DeferredPositions moves;
  for (int i = 0; i < columns * rows; ++i) {
    // Items fill the grid row by row. With two columns of 240, x = 55, top = 90 and step = 200,
    // item 3 falls in column 1 of row 1, at (295, 290).
    moves.add(platform::getDlgItem(window(), controlOfItem(i)), (i % columns) * columnWidth + x, top + (i / columns) * step,
              cx, cy, platform::kSwpNoZOrder | platform::kSwpNoActivate);
  }
  moves.end();
}

void MenuPage::onCommand(int id, int, intptr_t) {
  if (id < kFirstButton || id >= kFirstButton + kButtons || !hasItem(itemOfControl(id))) return;
  MenuItem& item = items_[static_cast<size_t>(itemOfControl(id))];
  if (!item.alternativeText.empty()) {
    // The flip comes before the event. If saving fails, the handler can show the old state again;
    // with the flip last, it would undo that correction.
    item.state = item.state != 0 ? 0 : 1;
    platform::invalidateRect(platform::getDlgItem(window(), id), nullptr, false);
  }
  if (item.event != nullptr) item.event->handle(window());
}

void MenuPage::onDrawItem(uintptr_t, intptr_t lParam) {
  const auto& draw = *reinterpret_cast<const platform::DrawItem*>(lParam);
  const int index = itemOfControl(draw.id);
  // The id range is tested as well as the index, since itemOfControl turns a foreign id into item
  // 0.
  if (draw.id < kFirstButton || draw.id >= kFirstButton + kButtons || !hasItem(index)) return;
  MenuItem& item = items_[static_cast<size_t>(index)];
  // An item without an alternative text keeps its own text in either state instead of going blank.
  const bool alternative = item.state != 0 && !item.alternativeText.empty();
  item.drawnIcon = item.icon == 0 ? kDefaultMenuIcon : (item.state != 0 ? item.alternativeIcon : item.icon);
  item.drawnText = alternative ? item.alternativeText : item.text;
  Aurora::drawIconButton(*draw.dc, draw.rect, item.drawnIcon, (draw.state & platform::kOdsSelected) != 0,
                         *context().skinLibrary(), (draw.state & platform::kOdsFocus) != 0, item.drawnText,
                         context().nightMode(), (draw.state & platform::kOdsDisabled) == 0);
}

// Text and icon are those last drawn, while the state is the current one. Before the first drawing
// the text is empty and the icon 0, and after a state change they lag until the button is redrawn.
std::string MenuPage::dumpItems() const {
  std::ostringstream out;
  out << '[';
  for (size_t i = 0; i < items_.size(); ++i) {
    const MenuItem& item = items_[i];
    const int id = controlOfItem(static_cast<int>(i));
    const platform::WindowHandle button = platform::getDlgItem(window(), id);
    if (i > 0) out << ',';
    out << "{\"id\":" << id << ",\"rect\":" << rectJson(platform::windowRect(button))
        << ",\"text\":" << platform::jsonString(platform::utf16ToUtf8(item.drawnText)) << ",\"icon\":" << item.drawnIcon
        << ",\"state\":" << static_cast<int>(item.state)
        << ",\"enabled\":" << (platform::isWindowEnabled(button) ? "true" : "false")
        << ",\"visible\":" << (platform::isWindowVisible(button) ? "true" : "false") << '}';
  }
  out << ']';
  return out.str();
}

}  // namespace korvane

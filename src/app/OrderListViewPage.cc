/*
 * Shows a list with two buttons under it for moving the selected row up or down. The moving itself
 * is left to the moveUp_ and moveDown_ events; this code places the controls, draws the buttons
 * and enables each one only where a move is possible.
 */
#include "app/OrderListViewPage.h"

#include "app/Aurora.h"
#include "app/ResourceContainer.h"
#include "app/Rounding.h"
#include "app/ScreenMetrics.h"
#include "platform_gui/dialogs.h"

namespace korvane {
OrderListViewPage::OrderListViewPage(ResourceContainer& context) : ListViewPage(context, false) {
  templateId_ = kTemplate;
  setRowSelectedEvent(&selected_);
}

void OrderListViewPage::layout() {
  const platform::Rect r = area();
  const int buttonHeight = buttonBarHeight();
  const int half = nint(r.width() / 2.0);
  const int listBottom = r.bottom - buttonHeight;
  const uint32_t flags = platform::kSwpNoZOrder | platform::kSwpNoActivate;
  platform::DeferredPositions moves;
  // With a width of 240, an area from y 30 to 320 and a bar of 40, the list takes y 30 to 280 and
  // the buttons below it x 0 to 120 and 120 to 240.
  moves.add(list_->window(), 0, r.top, r.width(), listBottom - r.top, flags);
  moves.add(platform::getDlgItem(window(), kMoveUpButton), 0, listBottom, half, buttonHeight, flags);
  moves.add(platform::getDlgItem(window(), kMoveDownButton), half, listBottom, half, buttonHeight, flags);
  moves.end();
}

void OrderListViewPage::updateMoveButtons() {
  const int selected = list_->selectedIndex();
  const int count = static_cast<int>(list_->rows().size());
  // Of three rows, row 0 can only go down, row 1 both ways and row 2 only up; with no selection
  // (-1) both buttons are off.
  const bool up = selected > 0 && count >= 2;
  const bool down = selected >= 0 && selected < count - 1 && count >= 2;
  platform::enableWindow(platform::getDlgItem(window(), kMoveUpButton), up);
  platform::enableWindow(platform::getDlgItem(window(), kMoveDownButton), down);
}

void OrderListViewPage::onCommand(int id, int, intptr_t) {
  if (id == kMoveDownButton && moveDown_ != nullptr) moveDown_->handle(window());
  if (id == kMoveUpButton && moveUp_ != nullptr) moveUp_->handle(window());
  // Runs after the event, which may have changed the selection or the rows.
  if (id == kMoveDownButton || id == kMoveUpButton) updateMoveButtons();
}

void OrderListViewPage::onDrawItem(uintptr_t, intptr_t lParam) {
  const auto& item = *reinterpret_cast<const platform::DrawItem*>(lParam);
  const bool disabled = (item.state & platform::kOdsDisabled) != 0;
  if (item.id != kMoveDownButton && item.id != kMoveUpButton) return;
  Aurora::drawButton(*item.dc, item.rect, ListView::scrollSkin(item.id == kMoveUpButton, disabled),
                     (item.state & platform::kOdsSelected) != 0, disabled, *context().skinLibrary(),
                     (item.state & platform::kOdsFocus) != 0, context().nightMode(), false);
}

void OrderListViewPage::refresh() {
  // The base goes first, so that the buttons are judged by the refreshed list.
  ListViewPage::refresh();
  updateMoveButtons();
}

}  // namespace korvane

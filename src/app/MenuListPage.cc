/*
 * Extends the list page with a row of up to two icon buttons below the list. Items are kept in the
 * order they were added, and that position ties an item to its button: the first to kFirstButton,
 * the second to the next id. Layout, commands, drawing and the dump all rely on this pairing. Each
 * added item triggers a new layout, since the number of items decides where the buttons go.
 */
#include "app/MenuListPage.h"

#include <cmath>
#include <sstream>

#include "app/Aurora.h"
#include "app/JsonRect.h"
#include "app/MenuPage.h"
#include "app/ResourceContainer.h"
#include "app/Rounding.h"
#include "app/ScreenMetrics.h"
#include "app/TranslatorRC.h"
#include "platform_gui/dialogs.h"
#include "platform_gui/display.h"
#include "platform/text_codec.h"

namespace korvane {
namespace {

constexpr int kFirstButton = MenuPage::kFirstButton;
constexpr int kSecondButton = MenuPage::kFirstButton + 1;
constexpr uint32_t kTextBackground = 0x845100;

}  // namespace

// Set in the body, after the base constructor has stored its own template id.
MenuListPage::MenuListPage(ResourceContainer& context) : ListViewPage(context, false) { templateId_ = kTemplate; }

void MenuListPage::addListItem(AEvent* event, uint32_t textId, int icon) {
  buttons_.push_back(ButtonItem{event, context().translator()->translateId(textId), icon});
  // Runs after the item is stored, so that it is counted: a second item moves the first button
  // from the centre into the left half.
  layout();
  platform::showWindow(platform::getDlgItem(window(), buttons_.size() == 1 ? kFirstButton : kSecondButton),
                       platform::kSwShow);
}

void MenuListPage::layout() {
  const platform::Rect r = area();
  const int width = r.width();
  const int cy = menuButtonHeight();
  const int cx = static_cast<int>(std::floor(1.3 * cy));
  // With an area from 40 to 640, buttons 100 high and scaled gaps of 10 and 5, the list is 490
  // high, the buttons start at 535 and end at 635, which leaves 5 free below them.
  const int listHeight = r.bottom - r.top - scaledY(10) - cy;
  const int y = r.top + listHeight + scaledY(5);
  const uint32_t flags = platform::kSwpNoZOrder | platform::kSwpNoActivate;
  platform::DeferredPositions moves;
  moves.add(list_->window(), 0, r.top, width, listHeight, flags);
  if (buttons_.size() == 2) {
    const double half = width * 0.5;
    // For a width of 480 and buttons 130 wide, x0 is (240 - 130) / 2 = 55, so the buttons stand at
    // 55 and 295. A single button would stand at 240 - 65 = 175.
    const int x0 = nint((half - cx) * 0.5);
    moves.add(platform::getDlgItem(window(), kFirstButton), x0, y, cx, cy, flags);
    moves.add(platform::getDlgItem(window(), kSecondButton), nint(half) + x0, y, cx, cy, flags);
  } else {
    moves.add(platform::getDlgItem(window(), kFirstButton), nint(width * 0.5) - nint(cx * 0.5), y, cx,
              cy, flags);
  }
  moves.end();
}

void MenuListPage::onCommand(int id, int, intptr_t) {
  // An unknown id maps to the item count, which the bound check below rejects. So does the second
  // button while there is only one item.
  const size_t index = id == kFirstButton ? 0 : id == kSecondButton ? 1 : buttons_.size();
  if (index < buttons_.size() && buttons_[index].event != nullptr) buttons_[index].event->handle(window());
}

void MenuListPage::onDrawItem(uintptr_t, intptr_t lParam) {
  const auto& draw = *reinterpret_cast<const platform::DrawItem*>(lParam);
  const size_t index = draw.id == kFirstButton ? 0 : draw.id == kSecondButton ? 1 : buttons_.size();
  if (index >= buttons_.size()) return;
  ButtonItem& item = buttons_[index];
  // Kept for dumpItems, which reports the icon last drawn, so 0 until the first drawing.
  item.drawnIcon = item.icon == 0 ? kDefaultMenuIcon : item.icon;
  Aurora::drawIconButton(*draw.dc, draw.rect, item.drawnIcon, (draw.state & platform::kOdsSelected) != 0,
                         *context().skinLibrary(), (draw.state & platform::kOdsFocus) != 0, item.text,
                         context().nightMode(), true);
}

const platform::Brush* MenuListPage::colourHook(platform::Dc& hdc) {
  hdc.setBkMode(platform::kTransparent);
  hdc.setBkColor(kTextBackground);
  return lightBrush();
}

std::string MenuListPage::dumpItems() const {
  std::ostringstream out;
  out << '[';
  for (size_t i = 0; i < buttons_.size(); ++i) {
    const int id = kFirstButton + static_cast<int>(i);
    const platform::WindowHandle button = platform::getDlgItem(window(), id);
    if (i > 0) out << ',';
    out << "{\"id\":" << id << ",\"rect\":" << rectJson(platform::windowRect(button))
        << ",\"text\":" << platform::jsonString(platform::utf16ToUtf8(buttons_[i].text))
        << ",\"icon\":" << buttons_[i].drawnIcon << ",\"state\":0,\"enabled\":true"
        << ",\"visible\":" << (platform::isWindowVisible(button) ? "true" : "false") << '}';
  }
  out << ']';
  return out.str();
}

}  // namespace korvane

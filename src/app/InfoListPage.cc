/*
 * Draws an information text in a bordered band at the top of a list page, with the list itself
 * left to the base class. setText stores the text and asks for a repaint, and onPaint reads it
 * from there later.
 */
#include "app/InfoListPage.h"

#include "app/FontFactory.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "platform_gui/display.h"
#include "platform/text_codec.h"

namespace korvane {

InfoListPage::InfoListPage(ResourceContainer& context) : ListViewPage(context, false), font_(createGdiFont(1)) {
  templateId_ = kTemplate;
}

void InfoListPage::setText(std::u16string_view text) {
  text_ = text;
  platform::invalidateRect(window(), nullptr, false);
}

void InfoListPage::onPaint(platform::Dc& hdc, const platform::Rect& rect) {
  const bool night = context().nightMode();
  // For a rect from 0 to 240 the box spans -1 to 241, so its side lines fall at -1 and 240, just
  // outside.
  platform::Rect box{rect.left - 1, rect.top, rect.right + 1, rect.top + infoHeaderHeight()};
  std::unique_ptr<platform::Pen> pen = platform::createPen(0x000000);
  const platform::Pen* previousPen = hdc.selectPen(pen.get());
  const platform::Brush* previousBrush = hdc.selectBrush(night ? blackBrush() : lightBrush());
  hdc.rectangle(box.left, box.top, box.right, box.bottom);
  // The old brush and pen go back before the local pen is destroyed.
  hdc.selectBrush(previousBrush);
  hdc.selectPen(previousPen);
  platform::Font* previousFont = hdc.selectFont(font_.get());
  hdc.setBkMode(platform::kTransparent);
  hdc.setTextColor(night ? kNightText : 0x000000);
  hdc.drawText(text_, box, platform::kDtWordBreak | platform::kDtCenter);
  hdc.selectFont(previousFont);
}

std::string InfoListPage::dumpItems() const { return platform::jsonString(platform::utf16ToUtf8(text_)); }

}  // namespace korvane

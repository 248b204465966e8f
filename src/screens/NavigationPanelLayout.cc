/*
 * Turns a panel width and measured glyph heights into pixel rectangles and rule lines. One height
 * test picks between two branches, and each fills every field, so a new field must be set in both.
 * Nothing is kept between calls: new fonts, width or metrics need a new call.
 */
#include "screens/NavigationPanelLayout.h"

#include <algorithm>

#include "app/ScreenMetrics.h"

namespace korvane {

NavigationPanelLayout navigationPanelLayout(int width, const PanelFonts& fonts) {
  NavigationPanelLayout layout;
  const int bandTop = scaledY(50);
  const int streetTop = scaledY(100);
  const int panelHeight = scaledY(118);
  // The volume button stands in the bottom right corner, 16 units a side.
  const int volumeLeft = width - scaledX(16);
  layout.stacked = fonts.titleHeight + fonts.valueHeight > scaledY(25);
  if (!layout.stacked) {
    const int left = width - scaledX(85);
    layout.pane1 = {left, bandTop, left + scaledX(75), bandTop + scaledY(25)};
    // Adding the scaled height to the scaled top keeps both panes equally tall whatever the
    // rounding.
    layout.pane2 = {left, scaledY(76), left + scaledX(75), scaledY(76) + scaledY(25)};
    layout.distance = {0, bandTop, left, streetTop};
    layout.street = {scaledX(1), streetTop, volumeLeft, panelHeight};
    layout.paneRuleLeft = width - scaledX(70);
    layout.paneRuleRight = width - scaledX(10);
    layout.paneRuleY = scaledY(75);
    layout.streetRuleLeft = width - scaledX(140);
    layout.streetRuleRight = width;
    layout.streetRuleY = streetTop;
    return layout;
  }
  const int gapX = scaledX(1), gapY = scaledY(1);
  // The widest title of all kinds counts, so the width holds whichever kind a pane shows.
  const int paneWidth = std::max(scaledX(75), fonts.widestTitle);
  const int paneHeight = fonts.titleHeight + fonts.valueHeight;
  const int right = volumeLeft - gapX;
  // At one pixel per unit, width 240 and titles up to 75 give right 223 and left 148.
  const int left = right - paneWidth;
  layout.pane1 = {left, bandTop, right, bandTop + paneHeight};
  layout.pane2 = {left, layout.pane1.bottom + gapY, right, layout.pane1.bottom + gapY + paneHeight};
  layout.distance = {0, bandTop, left - gapX, streetTop};
  // One value line high, so text drawn from the top ends at the panel's bottom.
  layout.street = {scaledX(1), panelHeight - fonts.valueHeight, left - gapX, panelHeight};
  layout.paneRuleLeft = left;
  layout.paneRuleRight = right - 1;
  layout.paneRuleY = layout.pane1.bottom;
  layout.streetRuleLeft = std::max(0, width - scaledX(140));
  layout.streetRuleRight = left - gapX - 1;
  layout.streetRuleY = streetTop;
  return layout;
}

}  // namespace korvane

// Where the navigation panel's texts and panes stand, in pixels. Where the
// fonts fit the panes of the unit layout (a title above a value in 25
// units) every place is that layout's, scaled term by term. On a small
// screen at a low dpi they do not (16 + 14 pixels of glyphs in a pane of
// 26): the panes are then as tall as a title and a value, as wide as the
// widest title, stacked from the band's top at the left of the volume
// button, and the street runs at the band's bottom left of them, so that no
// text reaches another, the satellite bars or the volume button.
#ifndef AMBREL_SCREENS_NAVIGATION_PANEL_LAYOUT_H_
#define AMBREL_SCREENS_NAVIGATION_PANEL_LAYOUT_H_

#include "platform/window.h"

namespace korvane {

// The glyph heights and the widest pane title that the layout fits.
struct PanelFonts {
  int titleHeight;  // font kind 1: titles and units
  int valueHeight;  // font kind 2: values and the street
  int widestTitle;  // of every pane kind's title, in font kind 1
};

struct NavigationPanelLayout {
  // Whether the panes hold their title above their value (the fitted
  // layout) instead of the unit layout's centred value.
  bool stacked = false;
  // In the panel's coordinates: the two panes, the distance's field above
  // the street's rule, and the street's field.
  platform::Rect pane1;
  platform::Rect pane2;
  platform::Rect distance;
  platform::Rect street;
  // The white rules: the one between the panes and the one above the
  // street, each from left to right at y.
  int paneRuleLeft = 0, paneRuleRight = 0, paneRuleY = 0;
  int streetRuleLeft = 0, streetRuleRight = 0, streetRuleY = 0;
};

// The layout of a panel `width` pixels wide under the current screen
// metrics.
NavigationPanelLayout navigationPanelLayout(int width, const PanelFonts& fonts);

}  // namespace korvane

#endif  // AMBREL_SCREENS_NAVIGATION_PANEL_LAYOUT_H_

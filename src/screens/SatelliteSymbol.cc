/*
 * Draws a column of satellite bars and, below it, the receiver symbol, both placed by their
 * distance from the right edge.
 */
#include "screens/SatelliteSymbol.h"

#include "app/ScreenMetrics.h"
#include "app/Sprite.h"
#include "gps_core/GpsFixRecord.h"

namespace korvane {
namespace {

constexpr uint32_t kSymbolWhite = 0xFFFFFF;
constexpr int kMaxBars = 6;

uint32_t barColour(uint8_t satellites, const SatelliteColours& colours) {
  // Tested first, since 255 would otherwise count as four or more.
  if (satellites == GpsFixRecord::kNoSatellites) return colours.unknown;
  if (satellites == 1) return colours.one;
  if (satellites < 4) return colours.few;
  return colours.enough;
}

}  // namespace

void drawSatelliteSymbol(Sprite& sprite, int width, int top, uint8_t satellites, const SatelliteColours& colours) {
  if (satellites != 0) {
    const uint32_t colour = barColour(satellites, colours);
    const int bars = satellites == GpsFixRecord::kNoSatellites || satellites > kMaxBars ? kMaxBars : satellites;
    platform::Rect bar{width - scaledX(8), scaledY(top + 35), width - scaledX(2), scaledY(top + 40)};
    // One bar height plus a scaled unit of gap. At scale 1 with top 0 the bars span 35 to 40, then
    // 29 to 34, up to the sixth at 5 to 10.
    const int step = bar.bottom - bar.top + scaledY(1);
    for (int i = 0; i < bars; ++i) {
      sprite.fillRect(bar, colour);
      sprite.drawRect(bar, kSymbolWhite);
      bar.top -= step;
      bar.bottom -= step;
    }
  }
  // The x values are distances from the right edge, so a larger one lies further left.
  const auto line = [&](int x1, int y1, int x2, int y2) {
    sprite.drawLine(width - scaledX(x1), scaledY(top + y1), width - scaledX(x2), scaledY(top + y2), kSymbolWhite);
  };
  line(6, 42, 6, 48);
  line(5, 42, 5, 48);
  line(8, 43, 6, 45);
  line(9, 43, 6, 45);
  line(3, 43, 5, 45);
  line(2, 43, 5, 45);
}

}  // namespace korvane

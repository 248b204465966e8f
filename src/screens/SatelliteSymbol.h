// The satellite bars and the receiver symbol that the navigation panel and
// the GPS status strip draw at their right edge.
#ifndef AMBREL_SCREENS_SATELLITE_SYMBOL_H_
#define AMBREL_SCREENS_SATELLITE_SYMBOL_H_

#include <cstdint>

namespace korvane {

class Sprite;

// Bar colours (0x00RRGGBB) by satellite count: unknown (255), 1, 2 or 3,
// 4 and more.
struct SatelliteColours {
  uint32_t unknown;
  uint32_t one;
  uint32_t few;
  uint32_t enough;
};

// Up to six white-framed bars stacked upwards from units top + 35 to
// top + 40 (one bar per satellite, six for an unknown count, none for 0),
// and the white receiver symbol below them from top + 42 to top + 48; all
// sizes scaled, x from the right edge `width`.
void drawSatelliteSymbol(Sprite& sprite, int width, int top, uint8_t satellites, const SatelliteColours& colours);

}  // namespace korvane

#endif  // AMBREL_SCREENS_SATELLITE_SYMBOL_H_

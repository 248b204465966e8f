// The values of the "/NAV" texts the navigation controller reads.
#ifndef AMBREL_SCREENS_NAV_SETTING_VALUES_H_
#define AMBREL_SCREENS_NAV_SETTING_VALUES_H_

#include <cstdint>
#include <string>

#include "foundation/colour.h"

namespace korvane {

// "/NAV/max_zoom": "maximum" the largest int, "minimum" 0, a number n gives
// round(n x 1000), clamped to 0..2147483647 (text that is no number, or
// not finite, reads as 0).
int32_t autoZoomLimitOf(const std::u16string& text);
// "/NAV/arrow_color": six hexadecimal digits RRGGBB; any other text gives
// FF8080.
nolt::Colour arrowColourOf(const std::u16string& text);

}  // namespace korvane

#endif  // AMBREL_SCREENS_NAV_SETTING_VALUES_H_

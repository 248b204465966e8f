// How the screens show a route's own manoeuvre (a route item's kind and
// words): its arrow image and hint text as the navigation screen shows them,
// and the street text.
#ifndef AMBREL_SCREENS_MANOEUVRE_DISPLAY_H_
#define AMBREL_SCREENS_MANOEUVRE_DISPLAY_H_

#include <cstdint>
#include <string>

#include "routing/ManoeuvreRecord.h"

namespace rtg {
struct EdgeTexts;
}

namespace korvane {

// The navigation screen's arrow image (`large` 1 the large image, 0 the
// small one) and hint text of a route item's manoeuvre.
int maneuverIconId(const ::ManoeuvreRecord& maneuver, int large);
uint32_t manoeuvreHintTextId(const ::ManoeuvreRecord& maneuver);
// `first` + " - " + `second`, or whichever of them is not empty.
std::u16string joinWithDashes(const std::u16string& first, const std::u16string& second);
// The road's name for the driver: the street name, else the road number,
// with the area's name in front.
std::u16string edgeDisplayName(const rtg::EdgeTexts& texts);

}  // namespace korvane

#endif  // AMBREL_SCREENS_MANOEUVRE_DISPLAY_H_

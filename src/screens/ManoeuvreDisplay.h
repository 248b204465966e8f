// How the screens show a manoeuvre: its arrow image, the hint text of
// roundabout exits and forks, the street text, and durations.
#ifndef AMBREL_SCREENS_MANOEUVRE_DISPLAY_H_
#define AMBREL_SCREENS_MANOEUVRE_DISPLAY_H_

#include <cstdint>
#include <string>

#include "routing/ManoeuvreRecord.h"

namespace rtg {
struct EdgeTexts;
}

namespace korvane {

// The arrow image of the manoeuvre: `large` 1 the large image, 0 the small
// one, any other value 0. Turns, forks and ramps match on kind and
// direction, the destination on kind alone, roundabouts by their exit
// angle; anything else is 0 (no image).
int maneuverIconId(const ManoeuvreRecord& maneuver, int large);
// 270 + n for the roundabout exit n of 1 to 15; 287 for keeping left and
// 286 for keeping right at a fork; 0 for anything else.
uint32_t manoeuvreHintTextId(const ManoeuvreRecord& maneuver);
// "hh:mm:ss" with at least two digits of hours: 01:05:09, 123:00:00.
std::u16string formatDuration(uint32_t seconds);
// `first` + " - " + `second`, or whichever of them is not empty.
std::u16string joinWithDashes(const std::u16string& first, const std::u16string& second);
// The road's name for the driver: the street name, else the road number,
// with the area's name in front.
std::u16string edgeDisplayName(const rtg::EdgeTexts& texts);

}  // namespace korvane

#endif  // AMBREL_SCREENS_MANOEUVRE_DISPLAY_H_

// Coordinate texts of the go-to and settings screens. Angles are radians
// inside and milliseconds of arc at the edges.
//
// Styles: 0 milliseconds of arc (a signed integer), 1 degrees, minutes and
// seconds, 2 degrees and decimal minutes, 3 decimal degrees.
// Hemisphere kinds: 0 none (a minus sign instead), 1 "W"/"E", 2 "S"/"N",
// 3 " west"/" east", 4 " south"/" north" (the first of each pair for
// negative angles).
#ifndef AMBREL_FOUNDATION_COORDINATE_TEXT_H_
#define AMBREL_FOUNDATION_COORDINATE_TEXT_H_

#include <cstddef>
#include <string>

namespace nolt {

// Reads a coordinate typed by the user: digits and '.' count, ',' is a
// decimal point, a '-' anywhere makes it negative and every other character
// separates numbers. Style 0 reads one number of milliseconds of arc; styles
// 1-3 read degrees, optionally followed by minutes and seconds. Gives radians;
// 0 for a null text, a text without a number or a style outside 0-3.
double parseCoordinateText(const char16_t* text, int style);

// Writes `radians` in `style` into `out` (room for `length` characters,
// terminator included); `symbols` adds the degree, minute and second signs.
// Seconds and minutes are rounded to their printed precision before the
// angle is split, so they never read 60. False, with `out` holding an empty
// text, for a style outside 0-3, an angle that is not finite, or a text that
// does not fit.
bool formatCoordinate(char16_t* out, size_t length, double radians, int style, bool symbols);

// Milliseconds of arc as text with symbols and the hemisphere of `kind`;
// empty on failure (bad style or kind).
std::u16string formatCoordinateMas(double mas, int style, int kind);

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_COORDINATE_TEXT_H_

// Text fitted into a rectangle line by line, in the DC's selected font,
// with ranges of characters highlighted in green.
#ifndef AMBREL_APP_TEXT_FITTING_H_
#define AMBREL_APP_TEXT_FITTING_H_

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dc.h"

namespace korvane {

// Character indexes [first, second) for drawTextFitted; inclusive pairs for
// drawTextLines.
using TextRange = std::pair<int, int>;

// The GDI colour of highlighted ranges.
constexpr uint32_t kHighlightColour = 0xC000;

// Breaks `text` into as many lines of the one-line text height as fit,
// spread with equal gaps. A line grows word by word until it is at least
// as wide as the rectangle or the text ends; a line too wide is cut at its
// last blank (a word wider than the rectangle stays whole), and the next
// line starts after that blank. A range beginning or ending inside a line
// is highlighted there. True when the whole text was placed and its last
// line is narrower than the rectangle (an empty text is true).
bool drawTextFitted(platform::Dc& hdc, std::u16string_view text, const platform::Rect& rect, uint32_t colour,
                    bool centred, const std::vector<TextRange>& ranges);

// Draws one line: without ranges in one piece (centred when asked);
// otherwise piece after piece from the left, the ranges (both ends
// inclusive) in kHighlightColour and the rest in `colour`.
void drawTextLines(platform::Dc& hdc, std::u16string_view line, const platform::Rect& rect,
                   const std::vector<TextRange>& ranges, uint32_t colour, bool centred);

}  // namespace korvane

#endif  // AMBREL_APP_TEXT_FITTING_H_

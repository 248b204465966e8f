/*
 * Breaks a text at its blanks into lines for a rectangle and draws them, some ranges highlighted.
 * For each line drawTextFitted lets fitLine measure how much fits, lineRanges turn the text's
 * ranges into ranges of that line, and drawTextLines paint it. Measuring and drawing share the DC,
 * so the font must be selected in it before the call.
 */
#include "app/TextFitting.h"

#include <algorithm>

namespace korvane {
namespace {

// The length of the next line of `rest` in a rectangle `width` wide.
size_t fitLine(platform::Dc& hdc, std::u16string_view rest, int width) {
  size_t end = 0;
  int candidateWidth = 0;
  for (size_t from = 0;; from = end + 1) {
    end = std::min(rest.find(u' ', from), rest.size());
    candidateWidth = hdc.getTextExtent(rest.substr(0, end)).cx;
    if (candidateWidth >= width || end == rest.size()) break;
  }
  // When the last word made the line too wide, the line ends before it: "aa bb cc" with room for
  // "aa bb" gives 5. Without a blank the single word is taken whole.
  const size_t lastBlank = rest.substr(0, end).rfind(u' ');
  return candidateWidth >= width && lastBlank != std::u16string_view::npos ? lastBlank : end;
}

// The ranges that begin or end inside [lineStart, lineEnd), relative to
// the line and inclusive; one running past the line ends at its length.
std::vector<TextRange> lineRanges(const std::vector<TextRange>& ranges, int lineStart, int lineEnd) {
  std::vector<TextRange> inside;
  for (const auto& [start, end] : ranges) {
    const bool begins = start >= lineStart && start < lineEnd;
    const bool ends = end > lineStart && end <= lineEnd;
    if (!begins && !ends) continue;
    const int first = std::max(start, lineStart) - lineStart;
    // Turns the exclusive end into an inclusive one: range [3, 8) in line [6, 11) gives (0, 1).
    // The line's length, given for a longer range, is one too many, which substr cuts off when
    // drawing.
    const int last = end > lineEnd ? lineEnd - lineStart : end - 1 - lineStart;
    inside.emplace_back(first, last);
  }
  return inside;
}

}  // namespace

bool drawTextFitted(platform::Dc& hdc, std::u16string_view text, const platform::Rect& rect, uint32_t colour,
                    bool centred, const std::vector<TextRange>& ranges) {
  if (text.empty()) return true;
  const int lineHeight = hdc.getTextExtent(text).cy;
  if (lineHeight <= 0) return false;
  const int lines = rect.height() / lineHeight;
  // A height of 50 and lines of 15 give 3 lines and a gap of 5 / 4 = 1. With a height below one
  // line, nothing is drawn and the result is false.
  const int gap = (rect.height() - lines * lineHeight) / (lines + 1);
  size_t start = 0;
  int lastWidth = 0;
  for (int i = 0; i < lines && start < text.size(); ++i) {
    const std::u16string_view line = text.substr(start, fitLine(hdc, text.substr(start), rect.width()));
    const platform::Rect lineRect{rect.left, rect.top + gap * (i + 1) + lineHeight * i, rect.right,
                                  rect.top + (i + 1) * (lineHeight + gap)};
    const int lineStart = static_cast<int>(start);
    drawTextLines(hdc, line, lineRect, lineRanges(ranges, lineStart, lineStart + static_cast<int>(line.size())),
                  colour, centred);
    lastWidth = hdc.getTextExtent(line).cx;
    // Steps over the blank too. After the last line this passes the text's end, hence the tests
    // with < and >=.
    start += line.size() + 1;
  }
  return start >= text.size() && lastWidth < rect.width();
}

void drawTextLines(platform::Dc& hdc, std::u16string_view line, const platform::Rect& rect,
                   const std::vector<TextRange>& ranges, uint32_t colour, bool centred) {
  if (ranges.empty()) {
    hdc.setTextColor(colour);
    platform::Rect box = rect;
    hdc.drawText(line, box, platform::kDtSingleLine | platform::kDtWordBreak | (centred ? platform::kDtCenter : 0));
    return;
  }
  int x = rect.left;
  auto drawPiece = [&](size_t from, size_t to, uint32_t pieceColour) {
    // Skips empty pieces and keeps substr from throwing for a start past the end.
    if (from >= to || from >= line.size()) return;
    const std::u16string_view piece = line.substr(from, to - from);
    hdc.setTextColor(pieceColour);
    platform::Rect box{x, rect.top, rect.right, rect.bottom};
    hdc.drawText(piece, box, platform::kDtSingleLine);
    x += hdc.getTextExtent(piece).cx;
  };
  size_t next = 0;
  // x only moves right, so the ranges must come ascending and apart. In "abcdefgh", (2, 4) draws
  // "ab", then "cde" highlighted, then "fgh".
  for (const auto& [first, last] : ranges) {
    drawPiece(next, static_cast<size_t>(first), colour);
    drawPiece(static_cast<size_t>(first), static_cast<size_t>(last) + 1, kHighlightColour);
    next = static_cast<size_t>(last) + 1;
  }
  drawPiece(next, line.size(), colour);
}

}  // namespace korvane

/*
 * Backs up frame pixels before overlays are drawn over them and writes them back on demand. The
 * backup has the frame's own layout, so one index serves both, and a span per row tells which of
 * its words are valid. A caller sizes it with reset, calls keep on each area before drawing there,
 * and calls restore to undo the drawing.
 */
#include "render/saved_spans.h"

#include <algorithm>

namespace ptolemaios {

void SavedSpans::reset(std::int32_t width, std::int32_t height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  spans_.assign(static_cast<std::size_t>(height_), Span{});
  // Old words may stay in the buffer; the empty spans keep restore from reading them.
  words_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
}

void SavedSpans::copyIn(const std::uint32_t* frame, std::size_t row, std::int32_t left, std::int32_t right) {
  const std::size_t at = row * static_cast<std::size_t>(width_) + static_cast<std::size_t>(left);
  std::copy(frame + at, frame + at + (right - left), words_.begin() + static_cast<std::ptrdiff_t>(at));
}

void SavedSpans::keep(const std::uint32_t* frame, const PixelArea& area) {
  const auto left = static_cast<std::int32_t>(std::clamp<std::int64_t>(area.left, 0, width_));
  const auto right = static_cast<std::int32_t>(std::clamp<std::int64_t>(area.right, 0, width_));
  const auto top = static_cast<std::size_t>(std::clamp<std::int64_t>(area.top, 0, height_));
  const auto bottom = static_cast<std::size_t>(std::clamp<std::int64_t>(area.bottom, 0, height_));
  if (left >= right) return;
  for (std::size_t row = top; row < bottom; ++row) {
    Span& span = spans_[row];
    if (span.left >= span.right) {
      copyIn(frame, row, left, right);
      span = {left, right};
      continue;
    }
    // Columns already inside the span are not copied again, since the frame may hold overlay
    // pixels there. With 10..20 kept, an area of 30..40 copies 20..40 and the span becomes 10..40.
    if (left < span.left) copyIn(frame, row, left, span.left);
    if (right > span.right) copyIn(frame, row, span.right, right);
    span = {std::min(left, span.left), std::max(right, span.right)};
  }
}

void SavedSpans::restore(std::uint32_t* frame) const {
  for (std::size_t row = 0; row < spans_.size(); ++row) {
    const Span& span = spans_[row];
    if (span.left >= span.right) continue;
    const std::size_t at = row * static_cast<std::size_t>(width_);
    std::copy(words_.begin() + static_cast<std::ptrdiff_t>(at + span.left),
              words_.begin() + static_cast<std::ptrdiff_t>(at + span.right), frame + at + span.left);
  }
}

}  // namespace ptolemaios

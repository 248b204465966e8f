// SavedSpans: the pixels of a frame that overlays are about to cover, kept
// row by row so that a later repaint can put the frame back as it was
// without copying the rows the overlays never touched.
#ifndef AMBREL_RENDER_SAVED_SPANS_H_
#define AMBREL_RENDER_SAVED_SPANS_H_

#include <cstdint>
#include <vector>

#include "render/pixmap_data.h"

namespace ptolemaios {

class SavedSpans {
 public:
  // Nothing kept: every pixel of the width x height frame is as the frame
  // should be restored.
  void reset(std::int32_t width, std::int32_t height);
  // Keeps the pixels of `area` (clipped to the frame) that are not kept yet
  // from `frame`, width x height words. Each row keeps one span, grown to
  // cover what it kept before and the new part: the pixels between them were
  // never covered, so they are still as the frame is to be restored.
  void keep(const std::uint32_t* frame, const PixelArea& area);
  // Copies every kept pixel back into `frame`; they stay kept.
  void restore(std::uint32_t* frame) const;

 private:
  struct Span {
    std::int32_t left = 0;
    std::int32_t right = 0;
  };

  void copyIn(const std::uint32_t* frame, std::size_t row, std::int32_t left, std::int32_t right);

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::vector<Span> spans_;
  std::vector<std::uint32_t> words_;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_SAVED_SPANS_H_

#include "render/accessor_tour.h"

#include <algorithm>

#include "mapdata/ViewBase.h"
#include "render/eclipse.h"
#include "render/tour_list.h"

namespace ptolemaios {

AccessorTour::AccessorTour(TourList& tours) : Accessor("Tour", kAfterLabels), tours_(tours) {}

void AccessorTour::dropSavedFrame() {
  saved_ = {};
  savedWidth_ = savedHeight_ = kNoFrame;
}

void AccessorTour::draw(Eclipse& paint, Renderer& /*renderer*/, magma::ViewBase& view) {
  const std::int32_t level = view.redrawLevel();
  if (!enabled || level <= 0 || paint.isEmpty()) return;
  if (tours_.empty()) {
    // A frame kept from before must not be pasted over a newer map once
    // the first tour arrives.
    if (level >= 2) dropSavedFrame();
    return;
  }
  const std::size_t words = static_cast<std::size_t>(paint.width) * static_cast<std::size_t>(paint.height);
  if (level >= 2 || !hasSavedFrame()) {
    saved_.assign(paint.pixels, paint.pixels + words);
    savedWidth_ = paint.width;
    savedHeight_ = paint.height;
    tours_.setClip(view);
  } else if (savedWidth_ == paint.width && savedHeight_ == paint.height) {
    std::copy(saved_.begin(), saved_.end(), paint.pixels);
  }
  tours_.drawTours(paint, view);
}

}  // namespace ptolemaios

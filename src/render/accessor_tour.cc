#include "render/accessor_tour.h"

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
  if (level >= 2 || !hasSavedFrame()) {
    saved_.reset(paint.width, paint.height);
    savedWidth_ = paint.width;
    savedHeight_ = paint.height;
    tours_.setClip(view);
  } else if (savedWidth_ == paint.width && savedHeight_ == paint.height) {
    saved_.restore(paint.pixels);
  } else {
    // The saved frame is of another size: the tours are drawn over the
    // current pixels and nothing of them is kept.
    tours_.drawTours(paint, view);
    return;
  }
  tours_.drawTours(paint, view, &saved_);
}

}  // namespace ptolemaios

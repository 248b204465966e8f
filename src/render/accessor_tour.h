// AccessorTour: paints the tours of a TourList over the map, after the
// labels. Tours move far more often than the map changes, so the accessor
// keeps the last full map frame without the tours: a level-1 repaint puts
// it back and paints only the tours over it. Only the pixels the tours'
// images cover are copied aside before they are drawn (the rest of the
// frame is the map's already), so a full repaint copies no whole frame.
#ifndef AMBREL_RENDER_ACCESSOR_TOUR_H_
#define AMBREL_RENDER_ACCESSOR_TOUR_H_

#include <cstdint>

#include "render/accessor.h"
#include "render/saved_spans.h"

namespace ptolemaios {

class TourList;

class AccessorTour : public Accessor {
 public:
  // "Tour", layer 2, no saved frame.
  explicit AccessorTour(TourList& tours);

  // Nothing when disabled, at level 0, without pixels or without tours (a
  // full repaint without tours also drops the saved frame). A full repaint
  // (level 2 or 3) or the first draw takes the frame as the saved one and
  // sets the list's clip rectangle; a level-1 repaint restores the saved
  // frame when its size still matches, and leaves the pixels as they are
  // otherwise. Then every tour is drawn. Between full repaints only this
  // accessor may change the frame's pixels: the saved frame is the paint
  // context's pixels wherever no tour has drawn.
  void draw(Eclipse& paint, Renderer& renderer, magma::ViewBase& view) override;

  bool hasSavedFrame() const { return savedWidth_ != kNoFrame; }

 private:
  static constexpr std::int32_t kNoFrame = INT32_MIN;

  void dropSavedFrame();

  TourList& tours_;
  std::int32_t savedWidth_ = kNoFrame;
  std::int32_t savedHeight_ = kNoFrame;
  SavedSpans saved_;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_ACCESSOR_TOUR_H_

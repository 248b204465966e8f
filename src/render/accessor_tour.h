// AccessorTour: paints the tours of a TourList over the map, after the
// labels. Tours move far more often than the map changes, so the accessor
// keeps a copy of the last full map frame without the tours: a level-1
// repaint puts that copy back and paints only the tours over it.
#ifndef AMBREL_RENDER_ACCESSOR_TOUR_H_
#define AMBREL_RENDER_ACCESSOR_TOUR_H_

#include <cstdint>
#include <vector>

#include "render/accessor.h"

namespace ptolemaios {

class TourList;

class AccessorTour : public Accessor {
 public:
  // "Tour", layer 2, no saved frame.
  explicit AccessorTour(TourList& tours);

  // Nothing when disabled, at level 0, without pixels or without tours (a
  // full repaint without tours also drops the saved frame). A full repaint
  // (level 2 or 3) or the first draw saves the frame and sets the list's
  // clip rectangle; a level-1 repaint restores the saved frame when its
  // size still matches. Then every tour is drawn.
  void draw(Eclipse& paint, Renderer& renderer, magma::ViewBase& view) override;

  bool hasSavedFrame() const { return savedWidth_ != kNoFrame; }

 private:
  static constexpr std::int32_t kNoFrame = INT32_MIN;

  void dropSavedFrame();

  TourList& tours_;
  std::int32_t savedWidth_ = kNoFrame;
  std::int32_t savedHeight_ = kNoFrame;
  std::vector<std::uint32_t> saved_;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_ACCESSOR_TOUR_H_

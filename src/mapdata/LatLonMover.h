// magma::LatLonMover: for each view state, how far the view centre may
// travel along the two axes of the rotated view before leaving the map
// boundary, and how long a page is, in map units; handed to the view's two
// scrollers.
//
// The first axis runs along (cos a, -sin a), the second along
// (sin a, cos a), from the centre.
#ifndef AMBREL_MAPDATA_LATLONMOVER_H_
#define AMBREL_MAPDATA_LATLONMOVER_H_

#include <cstdint>

#include "foundation/tm_point.h"

struct ViewState;

namespace convertor {
class ScreenProjector;
}  // namespace convertor

namespace magma {

class Scroller;

class LatLonMover {
 public:
  // The projector gives boundary, viewport size and the screen-to-map
  // conversion; none of the three is owned, either scroller may be null.
  LatLonMover(convertor::ScreenProjector& projector, Scroller* first, Scroller* second)
      : projector_(projector), first_(first), second_(second) {}
  virtual ~LatLonMover() = default;
  LatLonMover(const LatLonMover&) = delete;
  LatLonMover& operator=(const LatLonMover&) = delete;

  // Stores centre, zoom and angle and gives each scroller position 0, its
  // range along its axis inside the projector's boundary (the ends rounded)
  // and its page (the rounded map distance across the viewport along that
  // axis). Exactly axis-aligned views (sine or cosine exactly 0) take the
  // side distances directly, so a view turned half round gets reversed
  // ranges.
  void update(const ViewState& state);

  // The centre at the last update; the missing point before any.
  TmPoint<int> origin() const { return {centreX_, centreY_}; }
  std::int32_t zoom() const { return zoom_; }
  double angle() const { return angle_; }
  double sine() const { return sin_; }
  double cosine() const { return cos_; }
  Scroller* first() const { return first_; }
  Scroller* second() const { return second_; }

 private:
  convertor::ScreenProjector& projector_;
  std::int32_t centreX_ = kMissingCoordinate;
  std::int32_t centreY_ = kMissingCoordinate;
  std::int32_t zoom_ = 1000;
  double angle_ = 0;
  double sin_ = 0;
  double cos_ = 1.0;
  Scroller* first_;
  Scroller* second_;
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_LATLONMOVER_H_

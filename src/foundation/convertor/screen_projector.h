// convertor::ScreenProjector: the planar projector plus the view of the map
// on the screen (centre, scale, rotation, screen size, optional perspective)
// and a clip square around the view centre. The planar-to-screen mapping is
// fixed point with per-view shift counts; the floating-point work is done
// once per view state.
#ifndef AMBREL_FOUNDATION_CONVERTOR_SCREEN_PROJECTOR_H_
#define AMBREL_FOUNDATION_CONVERTOR_SCREEN_PROJECTOR_H_

#include <cstdint>

#include "foundation/convertor/planar_projector.h"
#include "foundation/geometry/clipper.h"

// Centre (milliseconds of arc), scale (planar units per 1000 pixels) and
// rotation (radians) of a map view.
struct ViewState {
  std::int32_t centreX;
  std::int32_t centreY;
  std::int32_t scale;
  double angle;

  friend bool operator==(const ViewState&, const ViewState&) = default;

  // The state that setViewState takes as "keep the view".
  static const ViewState unset;
};

inline constexpr ViewState ViewState::unset{0x7FFFFFFF, 0x7FFFFFFF, 1000, 0.0};

namespace convertor {

class ScreenProjector : public PlanarProjector {
 public:
  // The screen size that setViewState takes as "keep the size".
  static constexpr TmPoint<int> kUnsetSize{INT32_MIN, INT32_MIN};

  ScreenProjector() = default;
  ScreenProjector(const ScreenProjector& other) : PlanarProjector() { assign(other); }
  ScreenProjector& operator=(const ScreenProjector& other) {
    assign(other);
    return *this;
  }

  // Copies another projector: recipe (rebuilt), boundary, clip rectangle (an
  // empty one becomes the whole plane), screen size and every factor.
  void assign(const ScreenProjector& other);

  // Takes the screen size unless it is kUnsetSize, and the view state
  // unless it equals ViewState::unset. The same size and state again, with
  // the chain and mapping as the last such call left them, change nothing
  // and keep the mapping stamp: points kept under it still hold.
  void setViewState(TmPoint<int> size, const ViewState& state);
  // Perspective depth 220 (on) or 0 (off), factor 42.
  void setPerspective(bool on);

  TmPoint<int> planarToScreen(const TmPoint<int>& planar) const;
  // The missing point for a perspective point level with the eye (y = -d).
  TmPoint<int> screenToPlanar(const TmPoint<int>& screen) const;

  // Geographic to screen; the missing point outside the clip square.
  void forward(TmPoint<int>& point) override;
  // Screen to geographic.
  void inverse(TmPoint<int>& point) override;
  // Projects a run to screen points: clipped in the clipper's `mode` (3 open
  // line, 4 polygon, 1 and 2 single points), repeated points dropped. An
  // invisible run comes back empty.
  void forwardAll(geometry::PointArray& points, int mode) override;
  // The clipping and screen mapping of forwardAll, for planar points.
  void forwardFromPlanar(const TmPoint<int>* planar, std::uint32_t count, geometry::PointArray& out,
                         int mode) override;
  void inverseAll(geometry::PointArray& points, int mode) override;

  // Planar to screen, the missing point outside the clip square.
  void planarToScreenClipped(TmPoint<int>& point) const;
  // Screen to planar, in place.
  void toPlanarPoint(TmPoint<int>& point) const { point = screenToPlanar(point); }

  // The view state at which the box (milliseconds of arc) fills the screen
  // at `angle`; ViewState::unset without a screen size or for emptyBox.
  ViewState viewStateForRect(const geometry::Box& box, double angle);
  // The view state of `scale` and `angle` that puts map point `m` on screen
  // point `q` (at most 20 rounds of correction).
  static ViewState centreFor(const ScreenProjector& projector, const TmPoint<int>& m, const TmPoint<int>& q,
                             std::int32_t scale, double angle);

  TmPoint<int> screenSize() const { return {width_, height_}; }
  const geometry::Rect& clipRect() const { return clipper_.clip; }
  std::int32_t perspectiveDepth() const { return depth_; }
  std::int32_t perspectiveFactor() const { return factor_; }
  std::int32_t horizon() const { return horizon_; }
  std::int32_t clampLimit() const { return clampLimit_; }

 private:
  // Recomputes the horizon and the clamp limit from the depth and centre.
  void updateHorizon();

  Clipper<TmPoint<int>> clipper_;
  std::int32_t width_ = INT32_MIN;
  std::int32_t height_ = INT32_MIN;
  double sin_ = 0;
  double cos_ = 1;
  std::int32_t s1_ = 0, c1_ = 1, sn1_ = 0;  // forward shift and factors
  std::int32_t cx_ = 0, cy_ = 0;
  std::int32_t s2_ = 0, c2_ = 1, sn2_ = 0;  // inverse shift and factors
  std::int32_t x0_ = 0, y0_ = 0;
  std::int32_t depth_ = 0, factor_ = 0, horizon_ = 0, clampLimit_ = 0;
  // The view state the mapping was last made from, and the chain and
  // mapping stamps it was made under.
  ViewState madeFrom_ = ViewState::unset;
  std::uint64_t madeChain_ = 0;
  std::uint64_t madeMapping_ = 0;
};

}  // namespace convertor

#endif  // AMBREL_FOUNDATION_CONVERTOR_SCREEN_PROJECTOR_H_

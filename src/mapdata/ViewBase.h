// magma::ViewBase: the state of a map view (viewport, centre, scale,
// rotation, projection, the view area), the rules for changing it, the
// conversions between map, planar and screen points, scrolling and
// following a moving position. The map view's drawing core derives from it
// and supplies processEntity.
#ifndef AMBREL_MAPDATA_VIEWBASE_H_
#define AMBREL_MAPDATA_VIEWBASE_H_

#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/convertor/screen_projector.h"
#include "mapdata/EntityProcessor.h"

namespace geometry {
class Vector;
}  // namespace geometry

namespace magma {

class LatLonMover;
class Scroller;

class ViewBase : public EntityProcessor {
 public:
  // Redraw level that means: reload the data and redraw.
  static constexpr std::int32_t kRedrawReload = 3;
  // Marker angles of followPosition: keep the rotation, or turn the map by
  // the direction of travel.
  static constexpr double kKeepRotation = 2.2250738585072014e-308;  // DBL_MIN
  static constexpr double kTurnByTravel = 1.7976931348623157e308;   // DBL_MAX

  // Viewport unset, centre unset, scale 1000, angle 0; the screen projector
  // on the recipe "[Null()]".
  ViewBase();
  ~ViewBase() override;

  // Sets the screen projector's recipe (such as "[Miller(0)]") and boundary
  // (map coordinates, corners in any order); the maximum scale becomes the
  // scale at which the boundary fits the viewport at the current angle.
  void setProjection(const char* recipe, const geometry::Box& boundary);

  // False, nothing changed, when either side is not positive; true at once
  // for the current size. Otherwise stores it, updates the projector and
  // the maximum scale, raises the redraw level and reapplies the view state
  // (its answer).
  bool setViewportSize(std::int32_t width, std::int32_t height);

  // Applies a new view state; a missing argument keeps the current value.
  // False, nothing changed, while the viewport is unset or for a non-finite
  // angle. The angle is brought into 0..2 pi (2 pi itself stays), the scale
  // held to minimum..maximum (the maximum first), an unset centre becomes
  // the centre at which the boundary fits, any other centre is held inside
  // the boundary per axis. The projector, the mover's scrollers and the view
  // area follow; the redraw level rises when centre, scale or angle changed;
  // the last followed position is forgotten.
  bool setViewState(std::optional<TmPoint<int>> centre = std::nullopt,
                    std::optional<std::int32_t> scale = std::nullopt,
                    std::optional<double> angle = std::nullopt);
  // Copies the current values into the outputs given.
  void getViewState(TmPoint<int>* centre, std::int32_t* scale, double* angle) const;

  // The scale at which the rectangle (map coordinates) fits the viewport at
  // the current angle.
  std::int32_t zoomForRect(const geometry::Box& rect);
  // The screen projector's boundary (emptyBox when none is set).
  geometry::Box projectionBounds() const;

  // Point conversions, in place, by kind.
  enum Query {
    kScreenToPlanar = 1,
    kPlanarToScreen = 2,  // the missing point outside the clip rectangle
    kScreenToMap = 3,
    kMapToScreen = 4,  // the missing point when clipped away
    kMapToPlanar = 5,  // the recipe's steps only
    kPlanarToMap = 6,
  };
  // Any other kind leaves the point.
  void projectionQuery(TmPoint<int>& point, int kind);

  // Perspective on (depth 220) or off (depth 0).
  void setTiltedView(bool on);
  // The perspective depth and depth x factor / 64, into the outputs given;
  // true when the depth is not 0.
  bool tiltInfo(std::int32_t* depth, std::int32_t* offset) const;

  // Creates the mover over the screen projector with the two scrollers (not
  // owned), replacing any earlier one.
  void createLatLonMover(Scroller* first, Scroller* second);
  // Moves the centre by the scrollers' positions along the rotated axes of
  // the mover's last update; nothing without a mover or before its first
  // update.
  void applyScrollers();

  // Follows a moving position P (map coordinates) with the keep rectangle K
  // (screen coordinates, corners in any order) and the requested angle:
  // kKeepRotation keeps the rotation, kTurnByTravel turns the map by the
  // direction of travel on screen when that differs by more than 5 degrees,
  // any other value is the angle to show. P is moved into view when it
  // leaves K: with the rotation kept, to the point opposite its screen point
  // beyond K's centre at three quarters of the offset; otherwise to K's
  // bottom middle. A position within 8 m of the last one, which is still in
  // view, changes nothing. True when the view state changed; false without
  // a viewport or for a non-finite angle.
  bool followPosition(const TmPoint<int>& position, const geometry::Box& keep, double angle);

  // The level of redrawing the view needs: raised by changes, lowered by the
  // drawing core.
  std::int32_t redrawLevel() const { return redrawLevel_; }
  void setRedrawLevel(std::int32_t level) { redrawLevel_ = level; }
  std::int32_t minimumScale() const { return minimumScale_; }
  void setMinimumScale(std::int32_t scale) { minimumScale_ = scale; }
  std::int32_t maximumScale() const { return maximumScale_; }
  std::int32_t viewportWidth() const { return width_; }
  std::int32_t viewportHeight() const { return height_; }
  const ViewState& viewState() const { return state_; }
  const ViewState& previousViewState() const { return previous_; }
  // The missing point when there is none.
  const TmPoint<int>& lastFollowedPosition() const { return lastFollowed_; }
  // 16 map points around the viewport's border, clockwise from the top-left
  // corner (empty before the first view state).
  const geometry::Vector& viewArea() const { return *viewArea_; }
  convertor::ScreenProjector& screenProjector() { return *screenProjector_; }
  const convertor::ScreenProjector& screenProjector() const { return *screenProjector_; }
  LatLonMover* mover() const { return mover_.get(); }

 private:
  static constexpr std::int32_t kUnsetSide = INT32_MIN;

  // The scale at which the rectangle fits at the current angle.
  std::int32_t fitScale(const geometry::Box& rect);
  void updateViewArea();

  std::int32_t redrawLevel_ = 0;
  std::int32_t minimumScale_ = 1000;
  std::int32_t maximumScale_ = 1000;
  std::int32_t width_ = kUnsetSide;
  std::int32_t height_ = kUnsetSide;
  ViewState state_ = ViewState::unset;
  ViewState previous_ = ViewState::unset;
  TmPoint<int> lastFollowed_ = kMissingPoint;
  std::unique_ptr<geometry::Vector> viewArea_;
  std::unique_ptr<convertor::ScreenProjector> screenProjector_;
  std::unique_ptr<LatLonMover> mover_;
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_VIEWBASE_H_

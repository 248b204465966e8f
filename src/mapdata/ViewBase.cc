/*
 * Holds the centre, scale and angle of a map view and keeps the projector, the scroll mover and
 * the visible area in step with them. Changes of state run through setViewState, which holds the
 * request to the limits, hands it to the projector and then refreshes what is derived from it.
 * While both viewport sides are unset, setViewState and followPosition refuse to act, so
 * setViewportSize comes first. applyScrollers turns scroller positions into a new centre, and
 * followPosition moves or turns the view when a tracked position calls for it.
 */
#include "mapdata/ViewBase.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/vector.h"
#include "foundation/int_math.h"
#include "foundation/sphere_distance.h"
#include "mapdata/LatLonMover.h"
#include "mapdata/Scroller.h"

namespace magma {
namespace {

constexpr double kTwoPi = 6.283185307179586;
// Thresholds of followPosition.
constexpr double kFollowMetres = 8.0;
constexpr double kTurnByTravelRadians = 0.0872664625997164739;  // 5 degrees
constexpr double kTurnRadians = 0.017453292519943295;           // 1 degree

// Into 0..2 pi by whole turns (2 pi itself stays). Angles of many turns are
// first reduced by fmod, so that stepping by 2 pi always ends.
double normalisedAngle(double a) {
  // fmod keeps the sign, so a negative remainder still needs the first loop below; -7, for
  // instance, steps to about -0.72 and then to 5.57.
  if (std::fabs(a) > 64 * kTwoPi) a = std::fmod(a, kTwoPi);
  while (a < 0) a += kTwoPi;
  while (a > kTwoPi) a -= kTwoPi;
  return a;
}

std::int32_t held(std::int32_t v, std::int32_t low, std::int32_t high) {
  if (v > high) return high;
  if (v < low) return low;
  return v;
}

std::int32_t clampTo32(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

ViewBase::ViewBase()
    : viewArea_(std::make_unique<geometry::Vector>()),
      screenProjector_(std::make_unique<convertor::ScreenProjector>()) {
  screenProjector_->setRecipe("[Null()]");
  projector_ = screenProjector_.get();
}

ViewBase::~ViewBase() = default;

std::int32_t ViewBase::fitScale(const geometry::Box& rect) {
  return screenProjector_->viewStateForRect(rect, state_.angle).scale;
}

void ViewBase::setProjection(const char* recipe, const geometry::Box& boundary) {
  screenProjector_->setRecipe(recipe);
  screenProjector_->setBoundary(boundary);
  // This limits later states; the scale held now is brought under it by the next setViewState.
  maximumScale_ = fitScale(screenProjector_->boundary());
}

bool ViewBase::setViewportSize(std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) return false;
  if (width == width_ && height == height_) return true;
  width_ = width;
  height_ = height;
  // The projector gets the new size before the fit, so that the scale limit belongs to this
  // viewport; setViewState below then hands it the real state again.
  screenProjector_->setViewState({width, height}, ViewState::unset);
  maximumScale_ = fitScale(screenProjector_->boundary());
  redrawLevel_ = std::max(redrawLevel_, kRedrawReload);
  return setViewState();
}

bool ViewBase::setViewState(std::optional<TmPoint<int>> centre, std::optional<std::int32_t> scale,
                            std::optional<double> angle) {
  if (width_ == kUnsetSide && height_ == kUnsetSide) return false;
  if (angle && !std::isfinite(*angle)) return false;
  // Taken after the checks, so a refused call leaves both states as they were.
  previous_ = state_;
  if (centre) {
    state_.centreX = centre->x;
    state_.centreY = centre->y;
  }
  if (scale) state_.scale = *scale;
  if (angle) state_.angle = *angle;

  state_.angle = normalisedAngle(state_.angle);
  if (state_.scale > maximumScale_) {
    state_.scale = maximumScale_;
  } else if (state_.scale < minimumScale_) {
    state_.scale = minimumScale_;
  }
  const geometry::Box b = screenProjector_->boundary();
  if (b != geometry::emptyBox) {
    // With no centre yet, the one that fits the whole boundary is taken, but not the scale of that
    // fit.
    if (state_.centreX == kMissingCoordinate && state_.centreY == kMissingCoordinate) {
      ViewState fit = screenProjector_->viewStateForRect(b, state_.angle);
      state_.centreX = fit.centreX;
      state_.centreY = fit.centreY;
    } else {
      state_.centreX = held(state_.centreX, b.minX, b.maxX);
      state_.centreY = held(state_.centreY, b.minY, b.maxY);
    }
  }

  // The projector takes the state first, because updateViewArea inverts screen points through it
  // and would otherwise describe the former view.
  screenProjector_->setViewState({width_, height_}, state_);
  if (mover_) mover_->update(state_);
  updateViewArea();
  // Compared after the limits are applied, so a request that they cancel out asks for no redraw.
  if (state_.centreX != previous_.centreX || state_.centreY != previous_.centreY ||
      state_.scale != previous_.scale || state_.angle != previous_.angle) {
    redrawLevel_ = std::max(redrawLevel_, kRedrawReload);
  }
  // Each successful call forgets the followed position, even if nothing changed; followPosition
  // has to set it again after its own call.
  lastFollowed_ = kMissingPoint;
  return true;
}

void ViewBase::updateViewArea() {
  const std::int32_t w = width_, h = height_;
  // Sixteen points round the border and not just the corners, since a straight screen edge may be
  // curved on the map. With w = 400 the top edge has x = 0, 100, 200, 300 and 400.
  TmPoint<int> border[16] = {{0, 0},         {w / 4, 0},     {w / 2, 0},     {3 * w / 4, 0},
                             {w, 0},         {w, h / 4},     {w, h / 2},     {w, 3 * h / 4},
                             {w, h},         {3 * w / 4, h}, {w / 2, h},     {w / 4, h},
                             {0, h},         {0, 3 * h / 4}, {0, h / 2},     {0, h / 4}};
  for (TmPoint<int>& p : border) screenProjector_->inverse(p);
  viewArea_->setPoints(border, 16);
}

void ViewBase::getViewState(TmPoint<int>* centre, std::int32_t* scale, double* angle) const {
  if (centre != nullptr) *centre = {state_.centreX, state_.centreY};
  if (scale != nullptr) *scale = state_.scale;
  if (angle != nullptr) *angle = state_.angle;
}

std::int32_t ViewBase::zoomForRect(const geometry::Box& rect) { return fitScale(rect); }

geometry::Box ViewBase::projectionBounds() const { return screenProjector_->boundary(); }

// The point is converted in place; an unknown kind leaves it unchanged.
void ViewBase::projectionQuery(TmPoint<int>& point, int kind) {
  convertor::ScreenProjector& p = *screenProjector_;
  switch (kind) {
    case kScreenToPlanar:
      p.toPlanarPoint(point);
      break;
    case kPlanarToScreen:
      p.planarToScreenClipped(point);
      break;
    case kScreenToMap:
      p.inverse(point);
      break;
    case kMapToScreen:
      p.forward(point);
      break;
    case kMapToPlanar:
      p.toPlanar(point);
      break;
    case kPlanarToMap:
      p.toMap(point);
      break;
    default:
      break;
  }
}

void ViewBase::setTiltedView(bool on) { screenProjector_->setPerspective(on); }

bool ViewBase::tiltInfo(std::int32_t* depth, std::int32_t* offset) const {
  const std::int32_t d = screenProjector_->perspectiveDepth();
  if (depth != nullptr) *depth = d;
  // Multiplied before dividing, as integer division of the factor alone would drop its fraction:
  // 100 * 32 / 64 is 50, while 32 / 64 is 0.
  if (offset != nullptr) *offset = d * screenProjector_->perspectiveFactor() / 64;
  return d != 0;
}

void ViewBase::createLatLonMover(Scroller* first, Scroller* second) {
  mover_ = std::make_unique<LatLonMover>(*screenProjector_, first, second);
}

void ViewBase::applyScrollers() {
  if (!mover_ || mover_->origin() == kMissingPoint) return;
  const double p1 = mover_->first() != nullptr ? mover_->first()->position() : 0;
  const double p2 = mover_->second() != nullptr ? mover_->second()->position() : 0;
  const double s = mover_->sine(), c = mover_->cosine();
  const TmPoint<int> o = mover_->origin();
  // Rotates the two positions from the scroll axes to the map axes and rounds to the nearest unit:
  // with sine 1, cosine 0 and positions 100 and 0, y moves by 100. The sum is 64-bit and clamped
  // afterwards, so a far position stops at the int32 limit instead of wrapping.
  const std::int64_t x = static_cast<std::int64_t>(std::floor(p1 * c - p2 * s + 0.5)) + o.x;
  const std::int64_t y = static_cast<std::int64_t>(std::floor(p1 * s + p2 * c + 0.5)) + o.y;
  setViewState(TmPoint<int>{clampTo32(x), clampTo32(y)});
}

bool ViewBase::followPosition(const TmPoint<int>& position, const geometry::Box& keep, double angle) {
  // Without a viewport there is no screen to keep the position on; an angle
  // that is no number cannot be shown.
  if ((width_ == kUnsetSide && height_ == kUnsetSide) || !std::isfinite(angle)) return false;
  convertor::ScreenProjector& projector = *screenProjector_;
  // Missing after a setViewState made from elsewhere; the next position then skips the small-step
  // test and yields no travel direction.
  const bool hasLast = lastFollowed_ != kMissingPoint;
  // A small step while the last position is still in view.
  if (hasLast && viewArea_->containsPoint(lastFollowed_, -1) &&
      nolt::distanceMas(position, lastFollowed_) < kFollowMetres) {
    // lastFollowed_ stays put, so small steps add up: straight steps of 3 m are ignored at 3 and 6
    // and looked at further at 9.
    return false;
  }

  // The angle to show.
  double a = state_.angle;
  // The two constants are requests, not angles to show; another value is used as the angle itself.
  if (angle != kKeepRotation && angle != kTurnByTravel) {
    a = angle;
  } else if (angle == kTurnByTravel && hasLast) {
    TmPoint<int> now = position;
    TmPoint<int> before = lastFollowed_;
    projector.forward(now);
    projector.forward(before);
    if (now != before) {
      double dx = static_cast<double>(now.x) - before.x;
      double dy = static_cast<double>(now.y) - before.y;
      // With dx first, the angle counts from the positive y axis towards positive x: dx = -10, dy
      // = 0 gives -pi/2, raised to 3 pi/2 below, and so a heading of -3 pi/2.
      double t = std::atan2(dx, dy);
      if (dx < 0) t += kTwoPi;
      double heading = -t;
      if (nolt::angleDifference(heading, state_.angle) > kTurnByTravelRadians) a = heading;
    }
  }

  // Whether the position must move into the keep rectangle.
  const geometry::Rect k(keep);
  const TmPoint<int> c = k.centre();
  TmPoint<int> s = position;
  projector.forward(s);
  bool needsMoving = false;
  if (s == kMissingPoint || k.isEmptyOrPoint()) {
    // Off the projector's clip square (no screen point) or no rectangle to
    // keep it in: aim from the centre.
    s = c;
    needsMoving = true;
  } else if (!k.containsPoint(s)) {
    needsMoving = true;
  }

  ViewState next;
  if (needsMoving) {
    // To the point opposite beyond the centre, or the bottom middle.
    TmPoint<int> target{c.x, k.maxY};
    if (angle == kKeepRotation) {
      // The target lies three quarters of the offset past the centre: c = 200 and s = 40 give
      // (1400 - 120) / 4 = 320. Where s was set to the centre above, the target is the centre
      // itself.
      target = {clampTo32((7 * std::int64_t{c.x} - 3 * std::int64_t{s.x}) / 4),
                clampTo32((7 * std::int64_t{c.y} - 3 * std::int64_t{s.y}) / 4)};
    }
    next = convertor::ScreenProjector::centreFor(projector, position, target, state_.scale, a);
  } else if (nolt::angleDifference(state_.angle, a) > kTurnRadians) {
    // Turn about the position's screen point.
    next = convertor::ScreenProjector::centreFor(projector, position, s, state_.scale, a);
  } else {
    // Stored even without a move, unlike in the small-step return, so the next travel direction
    // starts from here.
    lastFollowed_ = position;
    return false;
  }
  setViewState(TmPoint<int>{next.centreX, next.centreY}, next.scale, next.angle);
  // Must come after setViewState, which has just cleared it.
  lastFollowed_ = position;
  return true;
}

}  // namespace magma

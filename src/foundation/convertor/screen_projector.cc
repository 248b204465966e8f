#include "foundation/convertor/screen_projector.h"

#include <algorithm>
#include <cmath>

namespace convertor {
namespace {

constexpr double kTwoPi = 6.283185307179586;

std::int32_t wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

std::int32_t clamp32(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

// The shifts apply to 64-bit products: no count beyond this one.
constexpr std::int32_t kMostHalvings = 62;

// The number of halvings that bring t to 1 or below, at most kMostHalvings:
// a view of no extent (scale 0) makes t infinite, which no halving brings
// down.
std::int32_t halvings(double t) {
  std::int32_t n = 0;
  while (t > 1 && n < kMostHalvings) {
    t *= 0.5;
    ++n;
  }
  return n;
}

// floor(v + 0.5) for a factor, held to 32 bits.
std::int32_t roundFactor(double v) {
  if (std::isnan(v)) return 0;
  return clamp32(static_cast<std::int64_t>(std::clamp(std::floor(v + 0.5), -4e18, 4e18)));
}

}  // namespace

void ScreenProjector::assign(const ScreenProjector& other) {
  if (this == &other) return;
  renewMappingStamp();
  copyFrom(other);
  clipper_.clip.setCorners(other.clipper_.clip.empty ? geometry::emptyBox : other.clipper_.clip.box());
  width_ = other.width_;
  height_ = other.height_;
  sin_ = other.sin_;
  cos_ = other.cos_;
  s1_ = other.s1_;
  c1_ = other.c1_;
  sn1_ = other.sn1_;
  cx_ = other.cx_;
  cy_ = other.cy_;
  s2_ = other.s2_;
  c2_ = other.c2_;
  sn2_ = other.sn2_;
  x0_ = other.x0_;
  y0_ = other.y0_;
  depth_ = other.depth_;
  factor_ = other.factor_;
  horizon_ = other.horizon_;
  clampLimit_ = other.clampLimit_;
}

void ScreenProjector::setViewState(TmPoint<int> size, const ViewState& state) {
  // The mapping depends on the size, the state and the chain alone; every
  // other change of it renews the mapping stamp.
  if (state != ViewState::unset && (size == kUnsetSize || size == screenSize()) && state == madeFrom_ &&
      chainStamp() == madeChain_ && mappingStamp() == madeMapping_) {
    return;
  }
  renewMappingStamp();
  if (size != kUnsetSize) {
    width_ = size.x;
    height_ = size.y;
  }
  if (state == ViewState::unset) return;
  madeFrom_ = state;
  madeChain_ = chainStamp();
  madeMapping_ = mappingStamp();
  TmPoint<int> c{state.centreX, state.centreY};
  TmPoint<int> north{state.centreX, wrap32(std::int64_t{state.centreY} + 10000)};
  PlanarProjector::forward(c);
  PlanarProjector::forward(north);
  double dx = static_cast<double>(north.x) - c.x;
  double nu = std::atan2(dx, static_cast<double>(north.y) - c.y);
  if (dx < 0) nu += kTwoPi;

  double k = state.scale / 1000.0;
  double diagonal = std::sqrt(static_cast<double>(width_) * width_ + static_cast<double>(height_) * height_) + 16;
  std::int64_t m = static_cast<std::int64_t>(std::floor(diagonal * k * 0.5 + 0.5));
  clipper_.clip.setCorners({clamp32(std::int64_t{c.x} - m), clamp32(std::int64_t{c.y} - m),
                            clamp32(std::int64_t{c.x} + m), clamp32(std::int64_t{c.y} + m)});

  double rho = state.angle - nu;
  sin_ = std::sin(rho);
  cos_ = std::cos(rho);

  s1_ = halvings(2147483647.0 / diagonal * 0.5);
  double scale1 = std::ldexp(1.0, s1_);
  sn1_ = roundFactor(scale1 * sin_ / k);
  c1_ = roundFactor(scale1 * cos_ / k);

  cx_ = width_ / 2;
  cy_ = height_ / 2;

  s2_ = halvings(2147483647.0 / (diagonal * k) * 0.5);
  double scale2 = std::ldexp(1.0, s2_);
  sn2_ = roundFactor(k * scale2 * sin_);
  c2_ = roundFactor(cos_ * scale2 * k);

  x0_ = c.x;
  y0_ = c.y;
  updateHorizon();
}

void ScreenProjector::setPerspective(bool on) {
  renewMappingStamp();
  depth_ = on ? 220 : 0;
  factor_ = 42;
  updateHorizon();
}

// Without a screen size the centre is far out; the sums wrap as 32-bit
// values rather than overflow.
void ScreenProjector::updateHorizon() {
  horizon_ = wrap32(std::int64_t{depth_} + 2 * std::int64_t{cy_});
  clampLimit_ = wrap32(std::int64_t{horizon_} - 50);
}

// The products are computed in 64 bits: inside the clip square they fit in
// 32 bits as the shift counts intend; outside it the 32-bit result is kept.
TmPoint<int> ScreenProjector::planarToScreen(const TmPoint<int>& planar) const {
  std::int64_t dx = wrap32(std::int64_t{planar.x} - x0_);
  std::int64_t dy = wrap32(std::int64_t{planar.y} - y0_);
  std::int64_t across = wrap32((c1_ * dx + sn1_ * dy) >> s1_);
  std::int64_t down = wrap32((sn1_ * dx - c1_ * dy) >> s1_);
  if (depth_ == 0) return {wrap32(across + cx_), wrap32(down + cy_)};
  std::int64_t v = std::min<std::int64_t>(wrap32(down + cy_), clampLimit_);
  std::int64_t h = horizon_;
  std::int64_t below = h - v;  // at least 50
  std::int64_t divisor = factor_ * below;
  std::int64_t x = divisor == 0 ? 0 : across * h * 64 / divisor;
  return {wrap32(x + cx_), wrap32(depth_ * v / below)};
}

TmPoint<int> ScreenProjector::screenToPlanar(const TmPoint<int>& screen) const {
  std::int64_t b;
  std::int64_t c;
  if (depth_ == 0) {
    b = std::int64_t{screen.x} - cx_;
    c = screen.y;
  } else {
    std::int64_t eye = std::int64_t{screen.y} + depth_;
    if (eye == 0) return kMissingPoint;
    b = wrap32((std::int64_t{screen.x} - cx_) * factor_ * depth_ / (eye * 64));
    c = wrap32(std::int64_t{horizon_} * screen.y / eye);
  }
  std::int64_t dc = wrap32(c - cy_);
  return {wrap32(((c2_ * b + sn2_ * dc) >> s2_) + x0_), wrap32(((sn2_ * b - c2_ * dc) >> s2_) + y0_)};
}

void ScreenProjector::forward(TmPoint<int>& point) {
  PlanarProjector::forward(point);
  planarToScreenClipped(point);
}

void ScreenProjector::inverse(TmPoint<int>& point) {
  point = screenToPlanar(point);
  PlanarProjector::inverse(point);
}

void ScreenProjector::planarToScreenClipped(TmPoint<int>& point) const {
  point = clipper_.clip.containsPoint(point) ? planarToScreen(point) : kMissingPoint;
}

void ScreenProjector::forwardAll(geometry::PointArray& points, int mode) {
  PlanarProjector::forwardAll(points, mode);
  // The clipper keeps its own copy of the run: the output may be the input.
  forwardFromPlanar(points.count() > 0 ? points.data() : nullptr, points.count(), points, mode);
}

void ScreenProjector::forwardFromPlanar(const TmPoint<int>* planar, std::uint32_t count, geometry::PointArray& out,
                                        int mode) {
  bool visible = clipper_.clipRun(planar, count, mode);
  out.clear(false);
  if (!visible) return;
  for (const TmPoint<int>& p : clipper_.points) out.appendUnique(planarToScreen(p));
}

void ScreenProjector::inverseAll(geometry::PointArray& points, int) {
  for (TmPoint<int>& p : points) inverse(p);
}

ViewState ScreenProjector::viewStateForRect(const geometry::Box& box, double angle) {
  if ((width_ == INT32_MIN && height_ == INT32_MIN) || box == geometry::emptyBox) return ViewState::unset;
  if (std::min(width_, height_) <= 0) return ViewState::unset;  // no screen to fill
  TmPoint<int> corners[] = {{box.minX, box.minY}, {box.minX, box.maxY}, {box.maxX, box.maxY}, {box.maxX, box.minY}};
  std::int64_t sumX = 0, sumY = 0;
  for (TmPoint<int>& p : corners) {
    PlanarProjector::forward(p);
    sumX += p.x;
    sumY += p.y;
  }
  TmPoint<int> centre{wrap32(sumX) / 4, wrap32(sumY) / 4};
  PlanarProjector::inverse(centre);
  auto length = [](const TmPoint<int>& a, const TmPoint<int>& b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
  };
  double longer = std::max(length(corners[0], corners[2]), length(corners[1], corners[3]));
  // A box too wide for any scale (the whole world on "[Null()]") is held at
  // the largest scale rather than wrapping to a negative one.
  // A box of one point (an atlas of one place) is shown at the smallest
  // scale, 1, rather than at 0, which has no extent to map.
  const double scale = std::clamp(longer * 1000 / std::min(width_, height_), 1.0, 2147483647.0);
  return {centre.x, centre.y, roundToInt(scale), angle};
}

ViewState ScreenProjector::centreFor(const ScreenProjector& projector, const TmPoint<int>& m,
                                     const TmPoint<int>& q, std::int32_t scale, double angle) {
  ScreenProjector copy(projector);
  TmPoint<int> centre = m;
  for (int pass = 0; pass < 20; ++pass) {
    copy.setViewState(projector.screenSize(), {centre.x, centre.y, scale, angle});
    TmPoint<int> p = copy.screenToPlanar(q);
    TmPoint<int> target = m;
    copy.PlanarProjector::forward(target);
    if (p == target) break;
    TmPoint<int> planarCentre = centre;
    copy.PlanarProjector::forward(planarCentre);
    planarCentre = {wrap32(std::int64_t{planarCentre.x} + target.x - p.x),
                    wrap32(std::int64_t{planarCentre.y} + target.y - p.y)};
    copy.PlanarProjector::inverse(planarCentre);
    centre = planarCentre;
  }
  return {centre.x, centre.y, scale, angle};
}

}  // namespace convertor

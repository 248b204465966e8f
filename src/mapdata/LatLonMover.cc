#include "mapdata/LatLonMover.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/convertor/screen_projector.h"
#include "mapdata/Scroller.h"

namespace magma {
namespace {

struct Range {
  double minimum;
  double maximum;
};

// The second and third of the four candidate parameters, ascending: the
// stretch of the line that stays inside the boundary.
Range innerPair(double a, double b, double c, double d) {
  std::array<double, 4> t{a, b, c, d};
  std::sort(t.begin(), t.end());
  return {t[1], t[2]};
}

// The rounded map distance between the map points of two screen points.
std::int32_t pageBetween(convertor::ScreenProjector& projector, TmPoint<int> a, TmPoint<int> b) {
  projector.inverse(a);
  projector.inverse(b);
  double dx = static_cast<double>(b.x) - a.x;
  double dy = static_cast<double>(b.y) - a.y;
  return convertor::roundToInt(std::sqrt(dx * dx + dy * dy));
}

}  // namespace

void LatLonMover::update(const ViewState& state) {
  const geometry::Box b = projector_.boundary();
  centreX_ = state.centreX;
  centreY_ = state.centreY;
  zoom_ = state.scale;
  angle_ = state.angle;
  sin_ = std::sin(angle_);
  cos_ = std::cos(angle_);

  const double cx = centreX_, cy = centreY_;
  const double minX = b.minX, minY = b.minY, maxX = b.maxX, maxY = b.maxY;
  const double s = sin_, c = cos_;
  Range first;
  Range second;
  // Exact comparisons: only exactly axis-aligned views take these branches.
  if (s == 0 && c > 0) {
    first = {minX - cx, maxX - cx};
    second = {minY - cy, maxY - cy};
  } else if (s == 0 && c < 0) {
    first = {maxX - cx, minX - cx};
    second = {maxY - cy, minY - cy};
  } else if (c == 0 && s > 0) {
    first = {maxY - cy, minY - cy};
    second = {minX - cx, maxX - cx};
  } else if (c == 0 && s < 0) {
    first = {minY - cy, maxY - cy};
    second = {maxX - cx, minX - cx};
  } else {
    // First axis: (cx + t c, cy - t s); second: (cx + t s, cy + t c).
    first = innerPair((minX - cx) / c, (maxX - cx) / c, (cy - minY) / s, (cy - maxY) / s);
    second = innerPair((minX - cx) / s, (maxX - cx) / s, (minY - cy) / c, (maxY - cy) / c);
  }

  const TmPoint<int> size = projector_.screenSize();
  const std::int32_t w = size.x, h = size.y;
  std::int32_t firstPage = pageBetween(projector_, {0, h / 2}, {w, h / 2});
  std::int32_t secondPage = pageBetween(projector_, {w / 2, 0}, {w / 2, h});

  if (first_ != nullptr) {
    first_->setRange(0, convertor::roundToInt(first.minimum), convertor::roundToInt(first.maximum), firstPage);
  }
  if (second_ != nullptr) {
    second_->setRange(0, convertor::roundToInt(second.minimum), convertor::roundToInt(second.maximum), secondPage);
  }
}

}  // namespace magma

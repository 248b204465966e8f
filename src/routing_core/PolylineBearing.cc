/*
 * Computes directions by projecting geographic points into a flat plane and taking the arctangent
 * of the x and y differences. Both bearing functions first centre the one shared plane on the
 * latitude of their first point, then project. polylineBearing also overwrites the shared point
 * array, so two calls must not overlap.
 */
#include "routing_core/PolylineBearing.h"

#include <cmath>
#include <string>
#include <vector>

#include "foundation/convertor/planar_projector.h"
#include "foundation/geometry/polyline.h"
#include "foundation/int_math.h"
#include "platform/format.h"

namespace rtg {

namespace {

// The plane every bearing is measured in, and the scratch array of projected
// points: one of each for the whole run.
struct BearingPlane {
  convertor::PlanarProjector projector;
  std::vector<TmPoint<int>> points;
  // The latitude (ms of arc) whose recipe the projector holds; the text is
  // formatted again only when it changes.
  int latitude = 0;
  // Tells "no recipe yet" from a real latitude of 0, which would otherwise match the initial value
  // and skip setRecipe.
  bool ready = false;

  void centreOn(int y) {
    if (ready && y == latitude) return;
    // Milliseconds of arc to degrees: 180000000 becomes 50.
    std::string recipe = platform::formatNarrow("[%s(%lf)]", "Flatten", y / 3600000.0);
    projector.setRecipe(recipe.c_str());
    latitude = y;
    ready = true;
  }

  TmPoint<int> project(TmPoint<int> point) {
    projector.forward(point);
    return point;
  }
};

BearingPlane& plane() {
  static BearingPlane shared;
  return shared;
}

}  // namespace

uint16_t normalizeDegrees(int degrees) {
  int64_t v = degrees;
  if (v >= 360) return static_cast<uint16_t>(v % 360);
  // Adds enough full turns to pass zero: -725 gets 3 * 360 and gives 355. The last modulo turns
  // the 360 that -360 yields into 0. In 32 bits the added turns would overflow for the lowest int.
  if (v < 0) return static_cast<uint16_t>((v + (1 - v / 360) * 360) % 360);
  return static_cast<uint16_t>(v);
}

double polylineBearing(const geometry::VectorC& polyline, uint32_t index, bool forward, uint32_t distance) {
  uint32_t count = polyline.count();
  if (count < 2 || index >= count) return 0;
  // With no neighbour in the walking direction, the loop's first step would read outside the
  // array.
  if (forward ? index == count - 1 : index == 0) return 0;

  BearingPlane& p = plane();
  p.centreOn(polyline[0].y);
  p.points.resize(count);
  for (uint32_t i = 0; i < count; ++i) p.points[i] = p.project(polyline[i]);
  const std::vector<TmPoint<int>>& at = p.points;

  int step = forward ? 1 : -1;
  int64_t end = forward ? count - 1 : 0;
  TmPoint<int> target = at[index];
  int64_t walked = 0;
  for (int64_t c = int64_t{index} + step;; c += step) {
    const TmPoint<int>& from = at[c - step];
    const TmPoint<int>& to = at[c];
    int64_t length = nolt::hypotInt(to.x - from.x, to.y - from.y);
    // `walked` is still below `distance` here, so a passing test means `length` is above 0 and the
    // division is sound. For distance 50 over segments of 30 and 40, the second gives (50 - 30) /
    // 40 = 0.5.
    if (distance != 0 && walked + length >= distance) {
      double fraction = static_cast<double>(distance - walked) / static_cast<double>(length);
      target = {static_cast<int>(from.x + fraction * (to.x - from.x)),
                static_cast<int>(from.y + fraction * (to.y - from.y))};
      break;
    }
    walked += length;
    target = to;
    // With distance 0, segments of zero length are passed over until one moves.
    if ((distance == 0 && walked > 0) || c == end) break;
  }
  const TmPoint<int>& vertex = at[index];
  // x goes first, so north is 0 and east is pi/2; an unmoved target gives 0.
  return std::atan2(static_cast<double>(target.x) - vertex.x, static_cast<double>(target.y) - vertex.y);
}

bool pointBearing(const TmPoint<int>& from, const TmPoint<int>& to, double& bearing) {
  BearingPlane& p = plane();
  p.centreOn(from.y);
  TmPoint<int> a = p.project(from);
  TmPoint<int> b = p.project(to);
  // Without this test equal points would yield 0, the same as due north.
  if (a == b) return false;
  bearing = std::atan2(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
  return true;
}

}  // namespace rtg

/*
 * Converts map coordinates to flat metres around one latitude, for a whole polyline or for the gap
 * between a point and a polyline. Both go through projectorAt, whose reference keeps its plane
 * only until a call with another latitude.
 */
#include "routing/LocalProjection.h"

#include <string>

#include "foundation/convertor/planar_projector.h"
#include "foundation/int_math.h"
#include "platform/format.h"

namespace rtg {

namespace {

// The projector, its recipe rebuilt only when the latitude changes.
convertor::PlanarProjector& projectorAt(int latitude) {
  static convertor::PlanarProjector projector;
  static bool ready = false;
  static int current = 0;
  // Without the flag, a first call at latitude 0 would match the initial value and return a
  // projector with no recipe.
  if (!ready || latitude != current) {
    // Latitudes count 1/3600000 degree, so 180000000 gives "[Flatten(50.000000)]".
    std::string recipe = platform::formatNarrow("[%s(%lf)]", "Flatten", latitude / 3600000.0);
    projector.setRecipe(recipe.c_str());
    current = latitude;
    ready = true;
  }
  return projector;
}

}  // namespace

geometry::Vector flattenPolyline(const geometry::VectorC& polyline) {
  geometry::Vector flat;
  if (polyline.count() == 0) return flat;
  convertor::PlanarProjector& projector = projectorAt(polyline[0].y);
  for (uint32_t i = 0; i < polyline.count(); ++i) {
    TmPoint<int> point = polyline[i];
    projector.forward(point);
    flat.append(point);
  }
  return flat;
}

uint32_t distanceToPolyline(const geometry::VectorC& polyline, const TmPoint<int>& point, int32_t& index,
                            TmPoint<int>* nearest) {
  if (polyline.count() == 0) return 0x7FFFFFFF;
  TmPoint<int> found = point;
  polyline.nearestPoint(point, &index, &found);
  // Copied out before forward() overwrites the point in place, so the caller gets map coordinates,
  // not metres.
  if (nearest != nullptr) *nearest = found;
  convertor::PlanarProjector& projector = projectorAt(point.y);
  TmPoint<int> from = point;
  projector.forward(from);
  projector.forward(found);
  return static_cast<uint32_t>(nolt::hypotInt(found.x - from.x, found.y - from.y));
}

}  // namespace rtg

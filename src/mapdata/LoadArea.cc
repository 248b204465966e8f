/*
 * Holds one load's rectangle in projected and in map coordinates at once: setRect takes the
 * corners in either system and derives the other through the projector.
 */
#include "mapdata/LoadArea.h"

#include <cstdint>

#include "foundation/convertor/planar_projector.h"

namespace magma {

namespace {
const geometry::Box kWholeRange{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
}  // namespace

LoadArea::LoadArea(convertor::PlanarProjector* projector, StepCursor* stepCursor)
    : projector(projector), projectedRect(kWholeRange), geographicRect(kWholeRange), stepCursor(stepCursor) {}

void LoadArea::setRect(bool projected, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  geometry::Rect given(x1, y1, x2, y2);
  if (projected) {
    projectedRect = given;
    // Without a projector both systems coincide and the corners are copied.
    geographicRect = projector != nullptr ? geometry::Rect(projector->inverseRect(given.box())) : given;
  } else {
    geographicRect = given;
    projectedRect = projector != nullptr ? geometry::Rect(projector->forwardRect(given.box())) : given;
  }
  // Polygons of an earlier area must not outlast its rectangle.
  projectedPoints.clear(true);
  geographicPoints.clear(true);
  projectedPolygon.set(nullptr, 0);
  geographicPolygon.set(nullptr, 0);
}

}  // namespace magma

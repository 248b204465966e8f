// LoadArea: the area of one load, built by the caller: the rectangle (and,
// for exact loads, the polygon) to load, both in the processor's projected
// coordinates and in map coordinates, with the projector that relates them.
#ifndef AMBREL_MAPDATA_LOADAREA_H_
#define AMBREL_MAPDATA_LOADAREA_H_

#include <cstdint>

#include "foundation/geometry/box.h"
#include "foundation/geometry/point_array.h"
#include "foundation/geometry/polyline.h"

namespace convertor {
class PlanarProjector;
}  // namespace convertor

namespace magma {

// Lets a caller spread a load over several calls: the loader advances the
// index once per plot it is about to decode and skips the plot when goOn()
// answers false.
class StepCursor {
 public:
  virtual ~StepCursor() = default;
  virtual bool goOn() = 0;
  int32_t index = 0;
  int32_t count = 0;
};

class LoadArea {
 public:
  // Both rectangles cover the whole coordinate range; no polygons. Neither
  // pointer is owned.
  LoadArea(convertor::PlanarProjector* projector, StepCursor* stepCursor);
  LoadArea(const LoadArea&) = delete;
  LoadArea& operator=(const LoadArea&) = delete;

  // With `projected` the corners are projected coordinates and the map
  // rectangle becomes their inverse (PlanarProjector::inverseRect); else the
  // corners are map coordinates and the projected rectangle their
  // forwardRect. Both polygons become empty.
  void setRect(bool projected, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

  convertor::PlanarProjector* projector;
  geometry::Rect projectedRect;
  geometry::Rect geographicRect;
  geometry::VectorFindC projectedPolygon;
  geometry::VectorFindC geographicPolygon;
  StepCursor* stepCursor;
  // Entities and plots must also meet the polygons.
  bool exact = false;
  // The points behind the polygons.
  geometry::PointArray projectedPoints;
  geometry::PointArray geographicPoints;
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_LOADAREA_H_

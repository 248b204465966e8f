/*
 * Projects a source's points in place, makes them the current entity's points, and passes the
 * entity to the subclass's processEntity.
 */
#include "mapdata/EntityProcessor.h"

#include "foundation/convertor/planar_projector.h"

namespace magma {

bool EntityProcessor::deliver(geometry::PointArray& points) {
  if (convertor::PlanarProjector* p = projector()) p->forwardAll(points, current_.geometryKind);
  current_.points = points.data();
  current_.pointCount = static_cast<std::int32_t>(points.count());
  return processEntity();
}

}  // namespace magma

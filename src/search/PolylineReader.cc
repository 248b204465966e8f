/*
 * Reads an entity through the finder and copies its points, so the result does not depend on the
 * entity's lifetime.
 */
#include "search/PolylineReader.h"

#include "mapdata/FindProcessor.h"

namespace search {

std::vector<TmPoint<int>> FinderPolylines::polyline(const magma::MpvIds& id) {
  magma::MpvEntity entity = finder_->readMpvEntity(id);
  const magma::MpvData& data = entity.data();
  if (data.points == nullptr || data.pointCount <= 0) return {};
  return std::vector<TmPoint<int>>(data.points, data.points + data.pointCount);
}

}  // namespace search

/*
 * Answers both entity lookups of the traffic messages by passing them unchanged to the map view's
 * finder.
 */
#include "gps/FinderEntityReader.h"

#include "mapdata/FindProcessor.h"

namespace rdstmc {

magma::MpvEntity FinderEntityReader::readMpvEntity(const magma::MpvIds& ids) { return finder_.readMpvEntity(ids); }

magma::MpvIdsEx FinderEntityReader::findIds(const magma::MpvIdsEx& ids, uint16_t areaCategory) {
  return finder_.nearestToEntity(ids, areaCategory);
}

}  // namespace rdstmc

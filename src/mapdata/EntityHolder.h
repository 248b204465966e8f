// magma::EntityHolder: an in-memory entity source for a user category, whose
// entities the user-object layer adds at run time. Its geometry kind, given
// at creation, decides how its entities are projected and tested, whatever
// kind the stored records say. Its sheet is the "user" map data set.
//
// A stored line or area that copies a map record (a route's highlight holds
// copies of the roads the view shows) is projected from what the record's
// loader keeps for the view (EntityLoader::projectAsKept), rather than
// through the projector's own table again: the result is the same, without
// the table's scattered reads.
#ifndef AMBREL_MAPDATA_ENTITYHOLDER_H_
#define AMBREL_MAPDATA_ENTITYHOLDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geometry/box.h"
#include "mapdata/EntityProvider.h"
#include "mapdata/MpvEntities.h"

namespace convertor {
class PlanarProjector;
}

namespace magma {

class DataProvider;

class EntityHolder : public EntityProvider, public MpvEntities {
 public:
  // The map id of the "user" map data set.
  static constexpr uint16_t kUserSheet = 1;

  // `maps` (not owned; null for none) holds the loaders whose kept points
  // copies of their records are projected from; it must outlive the
  // holder.
  EntityHolder(EntityProcessor* const* processorSlot, uint16_t category, int32_t geometryKind,
               const DataProvider* maps = nullptr);

  // Delivers the stored entities whose class is in the mask and which meet
  // the area's projected rectangle (and polygon, for exact areas), in stored
  // order, projected in the shared decoding buffer; an entity projected to
  // no points is passed over. The level is not used. False for a holder of
  // a geometry kind other than 1 to 4.
  bool loadInView(int level, const LoadArea& area, const CategoryClassMask& mask) override;
  // Delivers the stored records of the ids, as stored (no projection); ids
  // not stored are passed over. True.
  bool loadByAddresses(const std::vector<MpvIds>& ids) override;
  // The number of stored entities, whatever the plot.
  uint32_t entityCount(uint16_t) override { return count(); }
  uint32_t memorySize() const override { return 20 + MpvEntities::memorySize(); }
  // The provider's line, a column header, then one line per stored entity.
  std::string dump() const override;
  // The bounding rectangle of the points of the stored entities, or of
  // those listed in `ids`; empty when there are none.
  geometry::Rect extent(const std::vector<MpvIds>* ids);

 private:
  // Projects `stored` into `out` from what the loader of the map record it
  // copies keeps; false when that keeps nothing for it.
  bool projectAsKept(const MpvData& stored, convertor::PlanarProjector& projector, geometry::PointArray& out) const;

  const DataProvider* maps_;
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_ENTITYHOLDER_H_

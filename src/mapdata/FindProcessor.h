// magma::FindProcessor: the entity processor that measures instead of
// drawing. Over the map view's data provider it finds the entities nearest
// to a point, the area that contains another entity, reads single entities
// by id and copies entities into an in-memory holder. Every operation sets
// its own mode, projection and results, so operations are independent.
//
// Map coordinates (points, the finder area) are milliseconds of arc;
// distances are planar units of the operation's projection (metres for the
// nearest search).
#ifndef AMBREL_MAPDATA_FINDPROCESSOR_H_
#define AMBREL_MAPDATA_FINDPROCESSOR_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/geometry/box.h"
#include "mapdata/EntityProcessor.h"
#include "mapdata/MpvData.h"
#include "mapdata/MpvEntity.h"

namespace magma {

class DataProvider;
class EntityHolder;

class FindProcessor : public EntityProcessor {
 public:
  // Modes.
  static constexpr int32_t kCopyToHolder = 2;
  static constexpr int32_t kCaptureOne = 4;
  static constexpr int32_t kNearest = 5;
  // The sheet filter of the nearest search that lets every sheet through.
  static constexpr uint16_t kAllSheets = 0xFFFF;

  struct MpvDistance {
    MpvIdsEx id;
    uint32_t distance;
  };

  // N slots kept nearest first, and a maximum distance.
  class MpvDistanceSet {
   public:
    // `slots` empty slots.
    void reset(uint32_t slots, int32_t maximum);
    // Keeps (id, d) when d is below the last slot's distance (unsigned) and
    // not above the maximum (signed): it goes before the first slot farther
    // than d, so equal distances keep their order of arrival, and the last
    // slot drops out.
    void insertSorted(const MpvIdsEx& id, uint32_t distance);
    // The slots before the trailing empty ones.
    uint32_t filled() const;
    const std::vector<MpvDistance>& slots() const { return slots_; }

   private:
    std::vector<MpvDistance> slots_;
    int32_t maximum_ = 0;
  };

  // The provider is not owned.
  explicit FindProcessor(DataProvider& provider);
  ~FindProcessor() override;

  // The map rectangle searches stay within (the map view's projection
  // boundary).
  void setArea(const geometry::Box& box);
  bool processEntity() override;

  // The at most `count` entities of the category (0: every category) and
  // of the sheet's map id (kAllSheets: every sheet) whose class is listed
  // (empty: every class) nearest to `point`, nearest first,
  // within `maxDistance` (0: no limit). The search square doubles from 100
  // planar units around the point held within the finder area. False, with
  // `result` untouched, when the point lies farther than the maximum outside
  // the finder area.
  bool findNearest(uint16_t category, uint16_t sheet, const std::vector<int32_t>& classes, TmPoint<int> point,
                   uint32_t count, int32_t maxDistance, std::vector<MpvDistance>& result);
  // findNearest with the one class, or every class for -1.
  bool findNearestOfClass(uint16_t category, uint16_t sheet, int32_t modelClass, TmPoint<int> point, uint32_t count,
                          int32_t maxDistance, std::vector<MpvDistance>& result);
  // The first area of `areaCategory` containing the representative point of
  // `entity`; the empty id (category 0, sheet 0xFFFF) when there is none.
  MpvIdsEx nearestToEntity(const MpvIds& entity, uint16_t areaCategory);
  // An owning copy of the entity; empty when it is not found or its
  // category is unknown (then nothing is read).
  MpvEntity readMpvEntity(const MpvIds& id);
  // Adds the listed entities to the holder's store and sorts it. False,
  // adding nothing, when the category set does not hold the holder's
  // category.
  bool copyEntitiesToHolder(const std::vector<MpvIds>& ids, EntityHolder& holder);
  // The entities in the plots before the id's plot (same category and
  // sheet) plus the id's entity index.
  int32_t entityOrdinal(const MpvIds& id);

  int32_t mode() const { return mode_; }

 private:
  // Projects through `projector` (one of the two below, or none: points
  // delivered as map coordinates), with the mode and an empty distance set.
  void prepare(convertor::PlanarProjector* projector, int32_t mode);
  // prepare through the search projector, set to `recipe`.
  void prepare(const char* recipe, int32_t mode);

  DataProvider& provider_;
  // The nearest search's projection, set for each search's latitude.
  std::unique_ptr<convertor::PlanarProjector> ownProjector_;
  // The projection that leaves map coordinates as they are, for the area
  // search, whose load area needs a projection. Kept apart from the
  // search's, so that a search between two area searches does not rebuild
  // it: a rebuild drops the points it has already converted. Reading and
  // copying entities by id use no projection at all: this chain gives every
  // point back as it was (x times a factor, divided by it and rounded, is x
  // again for every 32-bit x), so taking a route's roads through it, point
  // by point through its table, only costs.
  std::unique_ptr<convertor::PlanarProjector> nullProjector_;
  int32_t mode_ = 0;
  EntityHolder* target_ = nullptr;
  MpvDistanceSet distances_;
  uint16_t sheet_ = kAllSheets;
  bool captured_ = false;
  TmPoint<int> queryPoint_ = kMissingPoint;
  TmPoint<int> referencePoint_ = kMissingPoint;
  TmPoint<int> searchCentre_ = kMissingPoint;
  geometry::Rect area_;
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_FINDPROCESSOR_H_

// magma::EntityProcessor: the visitor to which entity sources deliver map
// entities one at a time.
//
// Delivery protocol: the data provider makes the processor its current
// processor; each source that delivers calls begin(), then for each entity
// fills the current entity, converts its points in place with the
// processor's projector (forwardAll with the entity's geometry kind, which
// may change the count) and calls processEntity(), stopping when that
// answers false; finally it calls end(). The current entity's points belong
// to the source and are valid only during processEntity().
#ifndef AMBREL_MAPDATA_ENTITYPROCESSOR_H_
#define AMBREL_MAPDATA_ENTITYPROCESSOR_H_

#include "foundation/geometry/point_array.h"
#include "mapdata/MpvData.h"

namespace convertor {
class PlanarProjector;
}  // namespace convertor

namespace magma {

class EntityProcessor {
 public:
  EntityProcessor() = default;
  virtual ~EntityProcessor() = default;
  EntityProcessor(const EntityProcessor&) = delete;
  EntityProcessor& operator=(const EntityProcessor&) = delete;

  // Called before a source delivers.
  virtual void begin() {}
  // Called after a source has delivered.
  virtual void end() {}
  // Handles the current entity; false stops the delivering source.
  virtual bool processEntity() = 0;
  // The projection into which sources convert each entity's points; null
  // when the processor has none.
  virtual convertor::PlanarProjector* projector() { return projector_; }

  // The record a source fills before each processEntity.
  MpvData& currentEntity() { return current_; }

  // One step of the protocol for a source: projects `points` in place with
  // projector() (when there is one) by the current entity's geometry kind,
  // points the current entity at the result and calls processEntity. The
  // answer is processEntity's.
  bool deliver(geometry::PointArray& points);

 protected:
  // Not owned.
  convertor::PlanarProjector* projector_ = nullptr;

 private:
  MpvData current_;
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_ENTITYPROCESSOR_H_

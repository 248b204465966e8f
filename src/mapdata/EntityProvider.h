// magma::EntityProvider: the base of the entity sources of the data provider
// (sheet loaders and in-memory holders). A source reaches the processor of
// the load under way through the provider's current-processor field, whose
// address it holds.
//
// Every source decodes and projects points in one shared buffer
// (decodingBuffer()), so loads are not reentrant.
#ifndef AMBREL_MAPDATA_ENTITYPROVIDER_H_
#define AMBREL_MAPDATA_ENTITYPROVIDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geometry/point_array.h"
#include "mapdata/MpvData.h"

class CategoryClassMask;

namespace magma {

class EntityProcessor;
class LoadArea;

class EntityProvider {
 public:
  static constexpr int32_t kSheetLoader = 0;
  static constexpr int32_t kHolder = 1;
  // Asks for the entities of every plot.
  static constexpr uint16_t kAllPlots = 0xFFFF;

  EntityProvider(int32_t providerKind, EntityProcessor* const* processorSlot, uint16_t category, uint16_t sheet);
  virtual ~EntityProvider() = default;
  EntityProvider(const EntityProvider&) = delete;
  EntityProvider& operator=(const EntityProvider&) = delete;

  // The number of entities of one plot, or of all for kAllPlots.
  virtual uint32_t entityCount(uint16_t plot) = 0;
  // The memory the source holds, in bytes.
  virtual uint32_t memorySize() const { return 20; }
  // "Category C, sheet S[, contains <kind>s]\n".
  virtual std::string dump() const;
  // Delivers the listed entities (all of this source's category and sheet)
  // to the current processor. False when the source cannot be read.
  virtual bool loadByAddresses(const std::vector<MpvIds>& ids) = 0;
  // Delivers the entities of the area at detail level `level` whose class
  // is in the mask. False when the source cannot be read.
  virtual bool loadInView(int level, const LoadArea& area, const CategoryClassMask& mask) = 0;

  // The processor's begin and end around the load, when there is a current
  // processor.
  bool loadInViewWrapped(int level, const LoadArea& area, const CategoryClassMask& mask);
  bool loadByAddressesWrapped(const std::vector<MpvIds>& ids);

  int32_t providerKind() const { return providerKind_; }
  int32_t geometryKind() const { return geometryKind_; }
  uint16_t category() const { return category_; }
  uint16_t sheet() const { return sheet_; }

  // The buffer in which every source builds and projects an entity's points;
  // valid until the next entity is decoded.
  static geometry::PointArray& decodingBuffer();

 protected:
  EntityProcessor* processor() const { return *processorSlot_; }

  int32_t geometryKind_ = 0;

 private:
  int32_t providerKind_;
  EntityProcessor* const* processorSlot_;
  uint16_t category_;
  uint16_t sheet_;
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_ENTITYPROVIDER_H_

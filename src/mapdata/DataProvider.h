// magma::DataProvider: the map view's single door to map entities. It keeps
// one entity source per sheet block file of the active sheets (a loader)
// plus the in-memory holders of user categories, sorted by category, then
// sheet, and owns the plot-data cache and the store of decoded plots the
// loaders share. Loads hand every source of a category
// the category's detail level and deliver into one processor.
//
// GUI thread only; loads are not reentrant.
#ifndef AMBREL_MAPDATA_DATAPROVIDER_H_
#define AMBREL_MAPDATA_DATAPROVIDER_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "mapdata/MpvData.h"

class AtlasCategoriser;
class CategoryClassMask;
class MefPool;

namespace magma {

class CategorySet;
class DecodedPlots;
class EntityHolder;
class EntityProcessor;
class EntityProvider;
class LoadArea;

class DataProvider {
 public:
  // Result codes of the holder operations.
  static constexpr int kDone = 1;
  static constexpr int kUnchanged = 2;
  // Ids per batch of loadByAddresses.
  static constexpr size_t kBatchSize = 100;

  // No processor, cache or sources yet. The category set is not owned.
  explicit DataProvider(const CategorySet& categories);
  virtual ~DataProvider();
  DataProvider(const DataProvider&) = delete;
  DataProvider& operator=(const DataProvider&) = delete;

  // Rebuilds the cache (an entry per category with cache slots) and a loader
  // per block file of the atlas's active sheets. Holders are kept unless
  // `dropHolders`. Errors are logged; what was built until then stays.
  void refresh(const AtlasCategoriser& atlas, bool dropHolders);
  // Delivers the entities of a view: every source of the mask's category
  // (0: every source), each at its category's detail level for `zoom`
  // (scale x 1000), between the processor's begin and end. Sources of
  // categories the set does not hold have no level and are skipped.
  void loadInView(EntityProcessor& processor, int32_t zoom, const LoadArea& area, const CategoryClassMask& mask);
  // Delivers the listed entities in batches of consecutive ids of one
  // category and sheet, at most 100 each, each between begin and end; with
  // `sortBatches` each batch is first put in the order of ids.
  void loadByAddresses(EntityProcessor& processor, const std::vector<MpvIds>& ids, bool sortBatches);
  // The source of the category and sheet, or null.
  EntityProvider* find(uint16_t category, uint16_t sheet) const;
  // The first holder of the category, or null.
  EntityHolder* findProviderByCategory(uint16_t category) const;
  // The source's entity count of a plot (or all plots for 0xFFFF); 0
  // without such a source.
  uint32_t entityCount(uint16_t category, uint16_t sheet, uint16_t plot) const;
  // Adds a holder of the category on the "user" sheet (kDone); kUnchanged
  // when the category already has a source on that sheet.
  int addUserEntityHolder(uint16_t category, int32_t geometryKind);
  // Deletes the first source of the category, of any sheet (kDone);
  // kUnchanged when there is none.
  int removeUserEntityHolder(uint16_t category);

  // Copies the "EXTRA" block of the sheet file of the category and sheet:
  // a u16 record count, then per record a u16 length L and L bytes. Copies
  // the first min(size, block length, bytes left in the file) bytes and
  // answers their count; 0 without such a loader, file or member.
  uint32_t forwardToProvider(uint16_t category, uint16_t sheet, uint8_t* buffer, uint32_t size) const;

  const CategorySet& categories() const { return categories_; }
  const std::vector<std::unique_ptr<EntityProvider>>& sources() const { return sources_; }
  // Null before the first refresh.
  MefPool* pool() const { return pool_.get(); }
  const DecodedPlots& decodedPlots() const { return *decoded_; }

 private:
  void sortSources();

  std::unique_ptr<MefPool> pool_;
  // Outlives every loader, which forgets its plots there when it goes.
  std::unique_ptr<DecodedPlots> decoded_;
  const CategorySet& categories_;
  EntityProcessor* processor_ = nullptr;
  std::vector<std::unique_ptr<EntityProvider>> sources_;
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_DATAPROVIDER_H_

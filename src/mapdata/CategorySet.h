// The categories the map view knows: those of the style document's category
// list, those the atlas's icon imports bring, and user categories added at
// run time. For each: the geometry kind of its entities, its drawing model
// count, the zoom thresholds that choose the detail level of its sheet data
// and the size of its plot-data cache.
//
// Style document (a settings document; the root's name is free):
//   <grinder><ordered_categories><category>
//     <num_id>1</num_id><data_meaning>line</data_meaning>
//     <zooms>2.5,40</zooms><cache>4,8192</cache><model/><model/>
//   </category>...</ordered_categories></grinder>
#ifndef AMBREL_MAPDATA_CATEGORYSET_H_
#define AMBREL_MAPDATA_CATEGORYSET_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

class AtlasCategoriser;
namespace beacon {
class Doc;
}

namespace magma {

struct CategoryRecord {
  // Category kinds.
  static constexpr int32_t kMapCategory = 1;
  static constexpr int32_t kUserCategory = 2;
  static constexpr size_t kZoomCount = 8;

  int32_t categoryKind = 0;
  // 1 text, 2 icon, 3 line, 4 area; 0 unknown.
  int32_t dataMeaning = 0;
  int32_t modelCount = 0;
  // Ascending zoom values (scale x 1000) that separate the detail levels;
  // -1 where unused.
  std::array<int32_t, kZoomCount> zooms = {-1, -1, -1, -1, -1, -1, -1, -1};
  // Plot-data cache slots of the category and their size in bytes.
  int32_t cacheSlots = 0;
  int32_t cacheSlotSize = 0;
};

class CategorySet {
 public:
  // Result codes of the user-category operations.
  static constexpr int kRefused = 0;
  static constexpr int kDone = 1;
  static constexpr int kUnchanged = 2;  // add: already there; remove: unknown
  // The range of user category ids.
  static constexpr uint16_t kFirstUserId = 4096;
  static constexpr uint16_t kLastUserId = 64000;

  CategorySet() = default;
  virtual ~CategorySet() = default;

  // Rebuilds the set: with `clearAll` (or when empty) every record is
  // dropped, otherwise only the user categories stay; then the style
  // document's categories (replacing any of the same id) and the atlas's
  // imports that name a driver and draw an "icon". A category element
  // without "num_id" throws nolt::exception "Can't read."; the records read
  // before it stay.
  void load(const AtlasCategoriser& atlas, const beacon::Doc& style, bool clearAll);

  // The record of a category, or null.
  const CategoryRecord* find(uint16_t id) const;
  // The category kind / data meaning; 0 for an unknown id.
  int32_t kindOf(uint16_t id) const;
  int32_t dataMeaningOf(uint16_t id) const;

  // The detail level of `zoom`: the index of the first threshold at or above
  // it, comparing as unsigned numbers (so -1 is above every zoom); 8 when
  // all eight lie below.
  static int levelFor(const std::array<int32_t, CategoryRecord::kZoomCount>& zooms, int32_t zoom);

  // The smallest id from 4096 to 64000 that the set does not hold; 0 when
  // all are taken.
  uint16_t newUserCategoryId() const;
  // Adds a user category (kDone); kUnchanged when the id holds a user
  // category of the same data meaning; otherwise kRefused.
  int addUserCategory(uint16_t id, int32_t dataMeaning, int32_t modelCount);
  // Removes a user category (kDone); kUnchanged for an unknown id, kRefused
  // for a map category.
  int removeUserCategory(uint16_t id);

  // Every record, in ascending id order.
  const std::map<uint16_t, CategoryRecord>& records() const { return records_; }

 private:
  std::map<uint16_t, CategoryRecord> records_;
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_CATEGORYSET_H_

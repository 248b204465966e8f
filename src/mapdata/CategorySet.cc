/*
 * Turns the style document's category elements and the atlas's icon imports into records in one
 * map keyed by id, and lets callers add and remove user categories in that same map. Loading
 * writes the document first and the imports second, so an import replaces a style category of the
 * same id, and either replaces a user category that was kept. The kind stored in a record decides
 * whether a partial reload keeps it and whether it may be removed.
 */
#include "mapdata/CategorySet.h"

#include <cmath>
#include <string>
#include <vector>

#include "foundation/number_text.h"
#include "foundation/settings/r_operator.h"
#include "foundation/split_wide.h"
#include "foundation/tuple.h"
#include "mapdata/ImportCategory.h"
#include "storage/atlas_services.h"

namespace magma {
namespace {

// The geometry kinds by name; a missing or unknown name gives 0.
const nolt::Tuple kDataMeanings[] = {
    {u"data_meaning", 0}, {u"text", 1}, {u"icon", 2}, {u"line", 3}, {u"area", 4}, {nullptr, 0},
};

CategoryRecord recordFrom(const beacon::ROperator& category) {
  CategoryRecord record;
  record.categoryKind = CategoryRecord::kMapCategory;
  record.dataMeaning = nolt::Tuple::fieldIndex(kDataMeanings, category.getString(u"data_meaning", std::nothrow));
  std::vector<std::u16string> zooms = nolt::splitWide(category.getString(u"zooms", std::nothrow), u",", false);
  for (size_t i = 0; i < zooms.size() && i < CategoryRecord::kZoomCount; ++i) {
    // Rounds to the nearest thousandth: "2.5" becomes 2500 and "40" becomes 40000. Places the list
    // does not fill keep -1, and texts after the eighth are dropped.
    record.zooms[i] = static_cast<int32_t>(std::floor(nolt::parseWideDouble(zooms[i]) * 1000.0 + 0.5));
  }
  std::vector<std::u16string> cache = nolt::splitWide(category.getString(u"cache", std::nothrow), u",", false);
  // Both numbers or neither: a list of one or three parts leaves the slots at 0, and
  // DataProvider::refresh then adds no pool entry for the category.
  if (cache.size() == 2) {
    record.cacheSlots = nolt::parseWideInt(cache[0]);
    record.cacheSlotSize = nolt::parseWideInt(cache[1]);
  }
  beacon::ROperator model = beacon::ROperator::atRelativePath(category, u"model");
  for (; model.isValid(); model.next()) ++record.modelCount;
  return record;
}

}  // namespace

void CategorySet::load(const AtlasCategoriser& atlas, const beacon::Doc& style, bool clearAll) {
  if (clearAll || records_.empty()) {
    records_.clear();
  } else {
    std::erase_if(records_, [](const auto& entry) { return entry.second.categoryKind != CategoryRecord::kUserCategory; });
  }
  for (beacon::ROperator category(style, u"/grinder/ordered_categories/category"); category.isValid();
       category.next()) {
    uint16_t id = static_cast<uint16_t>(category.getIntRequired(u"num_id", 0));
    records_[id] = recordFrom(category);
  }
  for (const ImportCategory& import : atlas.importCategories()) {
    if (import.driver.empty() || import.defaultIcon.geometryKind() != 1) continue;
    // The zooms keep their default of -1, so levelFor answers level 0 for an import at every zoom.
    CategoryRecord record;
    record.categoryKind = CategoryRecord::kMapCategory;
    record.dataMeaning = 2;
    record.modelCount = static_cast<int32_t>(import.styledIcons.size()) + 1;
    records_[import.categoryId] = record;
  }
}

// The pointer leads into the map: adding other categories leaves it valid, but removing this one
// or a load that drops it does not.
const CategoryRecord* CategorySet::find(uint16_t id) const {
  auto found = records_.find(id);
  return found != records_.end() ? &found->second : nullptr;
}

int32_t CategorySet::kindOf(uint16_t id) const {
  const CategoryRecord* record = find(id);
  return record != nullptr ? record->categoryKind : 0;
}

int32_t CategorySet::dataMeaningOf(uint16_t id) const {
  const CategoryRecord* record = find(id);
  return record != nullptr ? record->dataMeaning : 0;
}

int CategorySet::levelFor(const std::array<int32_t, CategoryRecord::kZoomCount>& zooms, int32_t zoom) {
  for (size_t i = 0; i < zooms.size(); ++i) {
    // With thresholds 2500, 40000 and then -1, zoom 2500 gives level 0, 2501 gives 1 and 50000
    // gives 2, since -1 becomes the largest unsigned number.
    if (static_cast<uint32_t>(zoom) <= static_cast<uint32_t>(zooms[i])) return static_cast<int>(i);
  }
  return static_cast<int>(zooms.size());
}

// Reserves nothing: a second call before addUserCategory answers the same id again.
uint16_t CategorySet::newUserCategoryId() const {
  for (uint32_t id = kFirstUserId; id <= kLastUserId; ++id) {
    if (records_.count(static_cast<uint16_t>(id)) == 0) return static_cast<uint16_t>(id);
  }
  return 0;
}

int CategorySet::addUserCategory(uint16_t id, int32_t dataMeaning, int32_t modelCount) {
  auto found = records_.find(id);
  if (found == records_.end()) {
    CategoryRecord record;
    record.categoryKind = CategoryRecord::kUserCategory;
    record.dataMeaning = dataMeaning;
    record.modelCount = modelCount;
    records_.emplace(id, record);
    return kDone;
  }
  const CategoryRecord& record = found->second;
  // The model count is not compared, so a repeated add with another count answers kUnchanged and
  // the stored count stays.
  bool same = record.categoryKind == CategoryRecord::kUserCategory && record.dataMeaning == dataMeaning;
  return same ? kUnchanged : kRefused;
}

int CategorySet::removeUserCategory(uint16_t id) {
  auto found = records_.find(id);
  if (found == records_.end()) return kUnchanged;
  if (found->second.categoryKind != CategoryRecord::kUserCategory) return kRefused;
  records_.erase(found);
  return kDone;
}

}  // namespace magma

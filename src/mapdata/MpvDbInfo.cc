/*
 * Builds the row of texts shown for a map entity. The constructor turns the column names of the
 * lookup into a list of area categories, and info then either returns the entity's own record
 * texts or walks that list, asking the callback for each area and reading its name through the
 * converter and the lookup.
 */
#include "mapdata/MpvDbInfo.h"

#include <algorithm>

namespace tie_deps {

namespace {

constexpr uint8_t kDatabaseRecord = 0x08;
// The area category always looked up, and those of the area07_name and
// area01_name positions when areas are asked for.
constexpr uint32_t kArea = 34;
constexpr uint32_t kArea07 = 31;
constexpr uint32_t kArea01 = 32;

bool holds(const std::vector<std::u16string>& names, std::u16string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

MpvDbInfo::MpvDbInfo(tie::base& base, DbsConfig& config, const AtlasComposer& atlas, bool withAreas,
                     AFindMpvIdsCallback* callback)
    : idsCallback_(callback), purpose_(1) {
  // The lookup must be bound before infoNames reads the column names from it.
  lookup_.bind(base, config, u"L");
  convert_.open(atlas);
  std::vector<std::u16string> names;
  infoNames(names);
  // With all four names and withAreas the list becomes 0, 0, 0, 34, 31, 32; with none of them it
  // is 0, 0, 34.
  areaCategories_ = {0, 0};
  if (holds(names, u"area09_name") && holds(names, u"area08_name")) areaCategories_.push_back(0);
  areaCategories_.push_back(kArea);
  if (holds(names, u"area07_name")) areaCategories_.push_back(withAreas ? kArea07 : 0);
  if (holds(names, u"area01_name")) areaCategories_.push_back(withAreas ? kArea01 : 0);
}

void MpvDbInfo::infoCaptions(std::vector<std::u16string>& out) { out = lookup_.foreignKeyCaptions(purpose_); }

void MpvDbInfo::infoNames(std::vector<std::u16string>& out) { out = lookup_.foreignKeyTables(purpose_); }

std::vector<std::u16string> MpvDbInfo::info(const MpvIdsEx& ids) {
  if ((ids.flags & kDatabaseRecord) != 0) {
    std::vector<DbsIds> records;
    convert_.mapToDb({ids}, records);
    return records.empty() ? std::vector<std::u16string>() : lookup_.resultsFor(records.front());
  }
  std::vector<std::u16string> texts = lookup_.resultsFor(DbsIds{ids.category, ids.sheet, 0});
  // The min keeps the insert position valid when the lookup gives no texts; the empty text then
  // comes first.
  texts.insert(texts.begin() + std::min<size_t>(1, texts.size()), std::u16string());
  for (uint32_t category : areaCategories_) {
    // Unused positions still add an empty text, so that later areas keep their columns.
    texts.push_back(category == 0 ? std::u16string() : areaName(ids, category));
  }
  return texts;
}

std::u16string MpvDbInfo::areaName(const MpvIdsEx& ids, uint32_t category) {
  if (idsCallback_ == nullptr) return {};
  MpvIdsEx area = idsCallback_->findIds(ids, static_cast<uint16_t>(category));
  // A sheet of 0xFFFF means that no area was found.
  if (area.sheet == 0xFFFF) return {};
  std::vector<DbsIds> records;
  convert_.mapToDb({area}, records);
  if (records.empty()) return {};
  std::vector<std::u16string> texts = lookup_.resultsFor(records.front());
  return texts.size() < 2 ? std::u16string() : texts[1];
}

}  // namespace tie_deps

/*
 * Stores each entity's texts in per-kind lists and hands out list indices as ids. Adding fills the
 * lists and files the entity's ids under its key; a lookup goes from entity to id, then from id to
 * text. Ids stay valid until the table is cleared, since the lists otherwise only grow.
 */
#include "render/label_text_table.h"

#include "mapdata/MpvData.h"

namespace crust {
namespace {

// text() returns a reference, so its empty result needs an object that outlives the call.
const std::u16string kEmptyText;

}  // namespace

std::uint16_t LabelTextTable::idOf(const std::u16string& text, std::vector<std::u16string>& texts,
                                   std::map<std::u16string, std::uint16_t>& ids) {
  // Ids stop at 0xFFFE, so the cast below cannot wrap and no text gets kNone as its id.
  if (text.empty() || texts.size() >= kNone) return kNone;
  // The size before appending is the new text's index: "A", "B", "A" yield 0, 1, 0.
  auto [at, added] = ids.try_emplace(text, static_cast<std::uint16_t>(texts.size()));
  if (added) texts.push_back(text);
  return at->second;
}

void LabelTextTable::add(const magma::MpvIds& entity, const EntityTexts& texts) {
  Ids ids;
  ids.streetName = idOf(texts.streetName, streetNames_, streetNameIds_);
  ids.roadNumber = idOf(texts.roadNumber, roadNumbers_, roadNumberIds_);
  bool anyHouse = false;
  for (const std::u16string& number : texts.houseNumbers) anyHouse = anyHouse || !number.empty();
  // The four go in as one entry, empty ones included, so each keeps its place.
  if (anyHouse && houseNumbers_.size() < kNone) {
    ids.houseNumbers = static_cast<std::uint16_t>(houseNumbers_.size());
    houseNumbers_.push_back(texts.houseNumbers);
  }
  if (!texts.pointLabel.empty() && pointLabels_.size() < kNone) {
    ids.pointLabel = static_cast<std::uint16_t>(pointLabels_.size());
    pointLabels_.push_back(texts.pointLabel);
  }
  entities_[magma::idsKey(entity)] = ids;
  ++version_;
}

void LabelTextTable::clear() {
  entities_.clear();
  streetNames_.clear();
  streetNameIds_.clear();
  roadNumbers_.clear();
  roadNumberIds_.clear();
  houseNumbers_.clear();
  pointLabels_.clear();
  // Counts on instead of restarting, so an emptied and refilled table never repeats an earlier
  // version.
  ++version_;
}

std::uint16_t LabelTextTable::textIdOf(std::int32_t kind, const magma::MpvIdsEx& entity) {
  auto at = entities_.find(magma::idsKey(entity));
  if (at == entities_.end()) return kind >= kStreetName && kind <= kPointLabel ? kNone : 0;
  switch (kind) {
    case kStreetName:
      return at->second.streetName;
    case kHouseNumbers:
      return at->second.houseNumbers;
    case kRoadNumber:
      return at->second.roadNumber;
    case kPointLabel:
      return at->second.pointLabel;
    default:
      return 0;
  }
}

const std::u16string& LabelTextTable::text(std::uint16_t id, std::int32_t kind) const {
  const std::vector<std::u16string>* texts = kind == kStreetName   ? &streetNames_
                                             : kind == kRoadNumber ? &roadNumbers_
                                             : kind == kPointLabel ? &pointLabels_
                                                                   : nullptr;
  // kNone fails this bound too, as no list exceeds 0xFFFF entries.
  return texts != nullptr && id < texts->size() ? (*texts)[id] : kEmptyText;
}

void LabelTextTable::houseNumberTexts(std::uint16_t id, std::array<std::u16string, kHouseNumberTexts>& out) const {
  if (id < houseNumbers_.size()) {
    out = houseNumbers_[id];
  } else {
    out.fill(std::u16string());
  }
}

}  // namespace crust

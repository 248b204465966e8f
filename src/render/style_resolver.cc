/*
 * Turns map entities into 16-bit text ids and ids back into texts. textIdOf looks in the
 * per-entity caches first; on a miss the converter gives a database row, and rowTexts reads the
 * database only if that row is not cached either. New texts are appended to vectors, and their
 * index is the id. Each kind has its own table, so an id has meaning only together with its kind.
 * bind comes before the queries, since it opens the converter they use.
 */
#include "render/style_resolver.h"

#include "mapdata/AtlasTree.h"
#include "mapdata/MpvData.h"

namespace {

using tie_deps::DbsIds;

constexpr std::uint16_t kStreetCategory = 1;
// Street entities of the coarser plots are named in this category.
constexpr std::uint16_t kCoarseStreetCategory = 99;
constexpr std::uint8_t kFinestPlots = 0x10;
// Ids are 16-bit and kNone is reserved: a table never grows past this.
constexpr std::size_t kIdLimit = StyleResolver::kNone;

std::uint64_t rowKey(const DbsIds& id) {
  return std::uint64_t{id.category} << 48 | std::uint64_t{id.sheet} << 32 | id.row;
}

const std::u16string kEmpty;

}  // namespace

StyleResolver::StyleResolver() { clearCaches(); }

StyleResolver::~StyleResolver() = default;

void StyleResolver::bind(const AtlasTree& atlas, tie::base* base, tie_deps::DbsConfig* config) {
  reset();
  if (base != nullptr) lookupBase_ = base;
  if (config != nullptr) lookupConfig_ = config;
  converter_.open(atlas);
}

void StyleResolver::reset() {
  converter_.close();
  unbind();
  lookupBound_ = false;
  clearCaches();
  ++version_;
}

// The maps hold indexes into the vectors, so all are emptied together; a map left filled would
// give ids of texts that are gone.
void StyleResolver::clearCaches() {
  rowNames_.clear();
  names_.clear();
  houseNumbers_.clear();
  houseNumbers_.reserve(4096);
  entityIds_.clear();
  pointLabels_.clear();
  rowLabels_.clear();
  entityLabels_.clear();
  roadNumbers_.clear();
  roadNumbers_.reserve(1024);
  roadNumberIds_.clear();
}

std::uint16_t StyleResolver::textIdOf(std::int32_t kind, const magma::MpvIdsEx& entity) {
  switch (kind) {
    case kStreetName:
      return entityIdsOf(entity).name;
    case kHouseNumbers:
      return entityIdsOf(entity).houseNumbers;
    case kRoadNumber:
      return entityIdsOf(entity).roadNumber;
    case kPointLabel:
      return pointLabelOf(entity);
    default:
      return 0;
  }
}

bool StyleResolver::rowTexts(const DbsIds& row, std::u16string& name, std::u16string& third) {
  if (!lookupBound_ && lookupBase_ != nullptr && lookupConfig_ != nullptr) {
    Lookup::bind(*lookupBase_, *lookupConfig_, u"T");
    // Set after the bind, so that a bind that throws is tried again by the next query.
    lookupBound_ = true;
  }
  std::u16string caption;
  return entityTexts(row, name, caption, third);
}

StyleResolver::EntityIds StyleResolver::entityIdsOf(const magma::MpvIdsEx& entity) {
  const std::uint64_t key = magma::idsKey(entity);
  auto cached = entityIds_.find(key);
  if (cached != entityIds_.end()) return cached->second;

  DbsIds row;
  converter_.mapToDbOne3(entity, row);
  std::vector<std::u16string> houseTexts;
  converter_.mapToHouseNumber(entity, houseTexts);
  // Done before rowKey is taken, so that the lookup and the row cache see the same category. A
  // category 1 entity with flags 0x00 is looked up under 99, with 0x10 under what the converter
  // gave.
  if (entity.category == kStreetCategory && (entity.flags & kFinestPlots) == 0) row.category = kCoarseStreetCategory;

  EntityIds ids;
  if (row.sheet == 0xFFFF) return entityIds_[key] = ids;

  // Each entity keeps exactly four texts, so that an id always reads its own.
  if (!houseTexts.empty() && houseNumbers_.size() < kIdLimit) {
    // The id is the index of the entity's first text: the third entity with house numbers gets 8
    // and owns 8 to 11.
    ids.houseNumbers = static_cast<std::uint16_t>(houseNumbers_.size());
    houseTexts.resize(kHouseNumberTexts);
    for (std::u16string& text : houseTexts) houseNumbers_.push_back(std::move(text));
  }

  std::uint16_t nameIndex = kNone;
  std::u16string name;
  auto known = rowNames_.find(rowKey(row));
  if (known != rowNames_.end()) {
    nameIndex = known->second;
    name = names_[nameIndex].text;
    ids.roadNumber = names_[nameIndex].roadNumber;
  } else {
    std::u16string roadNumber;
    if (!rowTexts(row, name, roadNumber)) return entityIds_[key] = ids;
    // Only the part before the first comma counts: "A1,E45" gives "A1". Without a comma find
    // returns npos and the text stays whole.
    roadNumber = roadNumber.substr(0, roadNumber.find(u','));
    if (!roadNumber.empty()) ids.roadNumber = roadNumberId(roadNumber);
    if (names_.size() < kIdLimit) {
      nameIndex = static_cast<std::uint16_t>(names_.size());
      // A row with an empty name is stored too, so its road number is found again without a
      // lookup; the test below keeps that name from being handed out.
      names_.push_back(Name{ids.roadNumber, name});
      rowNames_[rowKey(row)] = nameIndex;
    }
  }
  if (!name.empty()) ids.name = nameIndex;
  return entityIds_[key] = ids;
}

std::uint16_t StyleResolver::roadNumberId(const std::u16string& text) {
  auto known = roadNumberIds_.find(text);
  if (known != roadNumberIds_.end()) return known->second;
  if (roadNumbers_.size() >= kIdLimit) return kNone;
  auto id = static_cast<std::uint16_t>(roadNumbers_.size());
  roadNumbers_.push_back(text);
  roadNumberIds_.emplace(text, id);
  return id;
}

std::uint16_t StyleResolver::pointLabelOf(const magma::MpvIdsEx& entity) {
  const std::uint64_t key = magma::idsKey(entity);
  auto cached = entityLabels_.find(key);
  if (cached != entityLabels_.end()) return cached->second;
  if (entityLabels_.size() >= kEntityLabelLimit) entityLabels_.clear();
  // The right side runs first, so a conversion that throws leaves no entry behind. A kNone is kept
  // as well.
  return entityLabels_[key] = rowLabelOf(entity);
}

std::uint16_t StyleResolver::rowLabelOf(const magma::MpvIdsEx& entity) {
  DbsIds row;
  converter_.mapToDbOne(entity, row);
  if (row.sheet == 0xFFFF) return kNone;
  std::uint16_t id = kNone;
  auto known = rowLabels_.find(rowKey(row));
  if (known != rowLabels_.end()) {
    id = known->second;
  } else {
    std::u16string name, third;
    if (!rowTexts(row, name, third) || pointLabels_.size() >= kIdLimit) return kNone;
    id = static_cast<std::uint16_t>(pointLabels_.size());
    pointLabels_.push_back(name);
    rowLabels_[rowKey(row)] = id;
  }
  return pointLabels_[id].empty() ? kNone : id;
}

// The reference points into a table and may dangle once textIdOf adds an entry or the caches are
// emptied. kNone needs no test: these tables hold at most kNone entries, so it is out of range.
const std::u16string& StyleResolver::text(std::uint16_t id, std::int32_t kind) const {
  switch (kind) {
    case kStreetName:
      return id < names_.size() ? names_[id].text : kEmpty;
    case kRoadNumber:
      return id < roadNumbers_.size() ? roadNumbers_[id] : kEmpty;
    case kPointLabel:
      return id < pointLabels_.size() ? pointLabels_[id] : kEmpty;
    default:
      return kEmpty;
  }
}

void StyleResolver::houseNumberTexts(std::uint16_t id, std::array<std::u16string, kHouseNumberTexts>& out) const {
  for (std::size_t i = 0; i < kHouseNumberTexts; ++i) {
    std::size_t index = std::size_t{id} + i;
    // Here kNone is tested by itself, since the limit is checked only before four texts are
    // appended, not for each of them.
    out[i] = id != kNone && index < houseNumbers_.size() ? houseNumbers_[index] : std::u16string();
  }
}

std::int64_t StyleResolver::estimatedSize() const {
  // Fixed weights per entry; text lengths are not counted. An entity with its own row, a name and
  // four house numbers adds 12 + 32 + 14 + 112 = 170, so 589 such entities reach kTrimSize.
  return 12 * static_cast<std::int64_t>(rowNames_.size()) + 32 * static_cast<std::int64_t>(names_.size()) +
         14 * static_cast<std::int64_t>(entityIds_.size()) + 28 * static_cast<std::int64_t>(houseNumbers_.size()) +
         12 * static_cast<std::int64_t>(rowLabels_.size()) + 28 * static_cast<std::int64_t>(pointLabels_.size()) +
         28 * static_cast<std::int64_t>(roadNumbers_.size()) + 32 * static_cast<std::int64_t>(roadNumberIds_.size());
}

void StyleResolver::trim() {
  // This does not renew version_, so a caller must ask for its ids again after a trim.
  if (estimatedSize() >= kTrimSize) clearCaches();
}

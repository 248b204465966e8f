#include "mapdata/MpvEntities.h"

#include <algorithm>
#include <functional>
#include <string>

namespace magma {
namespace {

constexpr std::uint32_t kNoOffset = 0xFFFFFFFF;

// The number of points the store keeps of an entity; -1 for a kind it does
// not store.
std::int32_t storedPointCount(const MpvData& entity) {
  std::int32_t available = entity.points == nullptr ? 0 : std::max(entity.pointCount, 0);
  switch (entity.geometryKind) {
    case kKindText:
    case kKindIcon:
      return std::min(available, 1);
    case kKindLine:
    case kKindArea:
      return available;
    default:
      return -1;
  }
}

// The index of `item` in the set, or kNoOffset when it lies elsewhere.
template <typename T, std::uint32_t N>
std::uint32_t offsetIn(const ItemSet<T, N>& set, const T* item) {
  std::less<const T*> before;
  if (item == nullptr || before(item, set.begin()) || !before(item, set.end())) return kNoOffset;
  return static_cast<std::uint32_t>(item - set.begin());
}

// The room to ask a full set for: the ItemSet rule steps through
// capacities up to it. Asking for twice the count at least lets one
// reallocation take the rule's steps of a large set at once, so that a
// store filled from empty copies its sets a logarithmic number of times
// rather than once per 32 KB.
std::uint32_t roomFor(std::uint32_t count, std::uint32_t more) { return std::max(count + more, 2 * count); }

}  // namespace

MpvData* MpvEntities::addEntity(const MpvData& entity, bool sortNow) {
  if (sorted_) {
    if (MpvData* stored = find(entity)) return stored;
  }
  MpvData* added = nullptr;
  std::int32_t n = storedPointCount(entity);
  if (n >= 0) {
    MpvData record = entity;
    record.points = nullptr;
    record.pointCount = n;
    record.text = nullptr;
    if (n > 0) {
      // The entity may be one of this store's records: find its points again
      // after the set has moved.
      std::uint32_t own = offsetIn(points_, entity.points);
      reservePoints(static_cast<std::uint32_t>(n));
      const TmPoint<int>* source = own == kNoOffset ? entity.points : points_.data() + own;
      std::uint32_t start = points_.count();
      for (std::int32_t i = 0; i < n; ++i) points_.append(source[i]);
      record.points = points_.data() + start;
    }
    if (entity.geometryKind == kKindText) {
      const char16_t* text = entity.text == nullptr ? u"" : entity.text;
      auto units = static_cast<std::uint32_t>(std::char_traits<char16_t>::length(text) + 1);
      std::uint32_t own = offsetIn(texts_, text);
      reserveText(units);
      if (own != kNoOffset) text = texts_.data() + own;
      std::uint32_t start = texts_.count();
      for (std::uint32_t i = 0; i < units; ++i) texts_.append(text[i]);
      record.text = texts_.data() + start;
    }
    if (entities_.count() == entities_.capacity()) {
      entities_.reserve(roomFor(entities_.count(), 1), entities_.count());
    }
    entities_.append(record);
    added = &entities_.last();
  }
  sorted_ = false;
  if (sortNow) {
    MpvData addedRecord = added != nullptr ? *added : MpvData{};
    sort();
    if (added != nullptr) {
      // Among records of equal ids, the added one is the one with its points
      // and text.
      MpvData* it = std::lower_bound(entities_.begin(), entities_.end(), addedRecord, idsBefore);
      added = it;
      for (; it != entities_.end() && sameIds(*it, addedRecord); ++it) {
        if (it->points == addedRecord.points && it->text == addedRecord.text) {
          added = it;
          break;
        }
      }
    }
  }
  return added;
}

void MpvEntities::sort() {
  if (!sorted_ && entities_.count() > 1) std::sort(entities_.begin(), entities_.end(), idsBefore);
  sorted_ = true;
}

MpvData* MpvEntities::find(const MpvIds& ids) {
  if (entities_.empty()) return nullptr;
  sort();
  const std::uint64_t key = idsKey(ids);
  MpvData* it = std::lower_bound(entities_.begin(), entities_.end(), key,
                                 [](const MpvData& r, std::uint64_t k) { return idsKey(r) < k; });
  return it != entities_.end() && idsKey(*it) == key ? it : nullptr;
}

bool MpvEntities::remove(const MpvIds& ids) {
  MpvData* record = find(ids);
  if (record == nullptr) return false;
  entities_.removeItem(static_cast<std::uint32_t>(record - entities_.begin()));
  return true;
}

std::uint32_t MpvEntities::removeEach(const std::vector<MpvIds>& list) {
  if (entities_.empty() || list.empty()) return 0;
  sort();
  // remove takes out the first record of the ids still stored: of records
  // with equal ids, the first not taken yet.
  std::vector<bool> taken(entities_.count(), false);
  std::uint32_t removed = 0;
  for (const MpvIds& ids : list) {
    const std::uint64_t key = idsKey(ids);
    MpvData* it = std::lower_bound(entities_.begin(), entities_.end(), key,
                                   [](const MpvData& r, std::uint64_t k) { return idsKey(r) < k; });
    for (; it != entities_.end() && idsKey(*it) == key; ++it) {
      const auto index = static_cast<std::size_t>(it - entities_.begin());
      if (taken[index]) continue;
      taken[index] = true;
      ++removed;
      break;
    }
  }
  if (removed == 0) return 0;
  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < entities_.count(); ++i) {
    if (!taken[i]) entities_[kept++] = entities_[i];
  }
  entities_.truncate(kept);
  return removed;
}

void MpvEntities::clear(bool freeMemory) {
  entities_.clear(freeMemory);
  points_.clear(freeMemory);
  texts_.clear(freeMemory);
  sorted_ = true;
  if (freeMemory) std::vector<std::uint32_t>().swap(offsets_);
}

std::uint32_t MpvEntities::memorySize() const {
  return 48 + 32 * entities_.capacity() + 8 * points_.capacity() + 2 * texts_.capacity();
}

void MpvEntities::reservePoints(std::uint32_t more) {
  std::uint32_t needed = points_.count() + more;
  if (needed <= points_.capacity()) return;
  const TmPoint<int>* base = points_.data();
  offsets_.clear();
  for (const MpvData& r : entities_) {
    offsets_.push_back(r.points == nullptr ? kNoOffset : static_cast<std::uint32_t>(r.points - base));
  }
  points_.reserve(roomFor(points_.count(), more), points_.count());
  std::uint32_t i = 0;
  for (MpvData& r : entities_) {
    std::uint32_t offset = offsets_[i++];
    r.points = offset == kNoOffset ? nullptr : points_.data() + offset;
  }
}

void MpvEntities::reserveText(std::uint32_t more) {
  std::uint32_t needed = texts_.count() + more;
  if (needed <= texts_.capacity()) return;
  const char16_t* base = texts_.data();
  offsets_.clear();
  for (const MpvData& r : entities_) {
    offsets_.push_back(r.text == nullptr ? kNoOffset : static_cast<std::uint32_t>(r.text - base));
  }
  texts_.reserve(roomFor(texts_.count(), more), texts_.count());
  std::uint32_t i = 0;
  for (MpvData& r : entities_) {
    std::uint32_t offset = offsets_[i++];
    r.text = offset == kNoOffset ? nullptr : texts_.data() + offset;
  }
}

}  // namespace magma

/*
 * Keeps decoded plots and their projected points under a byte budget. After a hit in find,
 * useChain and useMapping drop points projected under other stamps before any are read or added;
 * after a miss, keep takes the newly decoded plot. plots_ owns the plots and slots_ points into
 * it, so whatever removes a plot must clear both and lower bytes_.
 */
#include "mapdata/DecodedPlots.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace magma {

void DecodedPlot::useChain(std::uint64_t stamp) {
  if (chainStamp == stamp) return;
  // Screen points are made from the planar ones, so both marks fall together.
  for (DecodedRecord& r : records) r.planar = r.screened = false;
  screenPoints.clear();
  chainStamp = stamp;
}

void DecodedPlot::useMapping(std::uint64_t stamp) {
  if (mappingStamp == stamp) return;
  for (DecodedRecord& r : records) r.screened = false;
  screenPoints.clear();
  mappingStamp = stamp;
}

void DecodedPlot::keepScreenPoints(std::uint32_t index, const TmPoint<int>* points, std::uint32_t count) {
  // Refused output leaves the record unmarked, to be projected again at the next view. With 10 map
  // points and 8 screen points held, 2 more fit and 3 do not.
  if (screenPoints.size() + count > mapPoints.size()) return;
  // Exactly the room bytes() counts, taken once.
  if (screenPoints.capacity() < mapPoints.size()) {
    screenPoints.reserve(mapPoints.size());
    screenSpans.resize(records.size());
  }
  screenSpans[index] = {static_cast<std::uint32_t>(screenPoints.size()), count};
  records[index].screened = true;
  screenPoints.insert(screenPoints.end(), points, points + count);
}

std::size_t DecodedPlot::bytes() const {
  // The doubled map points stand for the screen points too, so the size noted at keep still covers
  // the plot once they are filled in.
  return sizeof(DecodedPlot) + records.size() * sizeof(DecodedRecord) +
         records.size() * sizeof(ScreenSpan) + (2 * mapPoints.size() + planarPoints.size()) * sizeof(TmPoint<int>);
}

std::size_t DecodedPlots::KeyHash::operator()(const Key& k) const {
  return std::hash<const void*>()(k.owner) * 31 + k.plot;
}

std::vector<DecodedPlots::Kept*>* DecodedPlots::slotsOf(const void* owner) {
  if (owner != lastOwner_ || lastSlots_ == nullptr) {
    auto at = slots_.find(owner);
    if (at == slots_.end()) return nullptr;
    lastOwner_ = owner;
    lastSlots_ = &at->second;
  }
  return lastSlots_;
}

DecodedPlot* DecodedPlots::find(const void* owner, std::uint32_t plot) {
  std::vector<Kept*>* slots = slotsOf(owner);
  if (slots == nullptr || plot >= slots->size() || (*slots)[plot] == nullptr) return nullptr;
  Kept& kept = *(*slots)[plot];
  kept.lastUse = ++uses_;
  return &kept.plot;
}

void DecodedPlots::erase(std::unordered_map<Key, Kept, KeyHash>::iterator at) {
  bytes_ -= at->second.bytes;
  (*slotsOf(at->first.owner))[at->first.plot] = nullptr;
  plots_.erase(at);
}

DecodedPlot* DecodedPlots::keep(const void* owner, std::uint32_t plot, DecodedPlot&& decoded) {
  const Key key{owner, plot};
  auto old = plots_.find(key);
  // Goes before the size test, so a replacement too large to keep leaves no outdated plot behind.
  if (old != plots_.end()) erase(old);
  const std::size_t size = decoded.bytes();
  if (size > budget_) return nullptr;
  Kept& kept = plots_[key];
  kept.plot = std::move(decoded);
  kept.bytes = size;
  kept.lastUse = ++uses_;
  bytes_ += size;
  std::vector<Kept*>& slots = slots_[owner];
  if (slots.size() <= plot) slots.resize(std::size_t{plot} + 1, nullptr);
  slots[plot] = &kept;
  // Down to three quarters, so that a full store does not sort its plots
  // on every keep.
  if (bytes_ > budget_) shrinkTo(budget_ / 4 * 3, key);
  return &kept.plot;
}

void DecodedPlots::forget(const void* owner) {
  for (auto at = plots_.begin(); at != plots_.end();) {
    if (at->first.owner == owner) {
      bytes_ -= at->second.bytes;
      at = plots_.erase(at);
    } else {
      ++at;
    }
  }
  slots_.erase(owner);
  // The list it pointed to is gone; the null makes slotsOf look the owner up again.
  if (lastOwner_ == owner) lastSlots_ = nullptr;
}

// With the default budget of 4194304 bytes the target is 3145728. The spared plot is the one keep
// is about to return, so the total can stay above the target when that plot alone exceeds it.
void DecodedPlots::shrinkTo(std::size_t target, const Key& spared) {
  std::vector<std::pair<std::uint64_t, Key>> byAge;
  byAge.reserve(plots_.size());
  for (const auto& [key, kept] : plots_) {
    if (!(key == spared)) byAge.emplace_back(kept.lastUse, key);
  }
  std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [use, key] : byAge) {
    if (bytes_ <= target) break;
    erase(plots_.find(key));
  }
}

}  // namespace magma

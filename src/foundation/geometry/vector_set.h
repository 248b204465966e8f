// VectorSet<V>: slots of polyline views over one shared point buffer. A slot
// whose view has no points is free for reuse. Joins and simplification write
// behind the used part of the buffer; stretches left behind are reclaimed
// only when the buffer is compacted by grow.
#ifndef AMBREL_FOUNDATION_GEOMETRY_VECTOR_SET_H_
#define AMBREL_FOUNDATION_GEOMETRY_VECTOR_SET_H_

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/tm_point.h"

template <typename V>
class VectorSet {
 public:
  // The buffer capacity after reset(true), and the unit of grow.
  static constexpr std::uint32_t kBufferGranule = 512;

  // No slots, no buffer.
  VectorSet() = default;
  virtual ~VectorSet() = default;
  VectorSet(const VectorSet&) = delete;
  VectorSet& operator=(const VectorSet&) = delete;

  std::uint32_t slotCount() const { return static_cast<std::uint32_t>(slots_.size()); }
  V& view(std::uint32_t slot) { return *slots_[slot]; }
  const V& view(std::uint32_t slot) const { return *slots_[slot]; }
  std::uint32_t polylineCount() const { return polylineCount_; }
  std::uint32_t totalPoints() const { return totalPoints_; }
  std::uint32_t bufferUsed() const { return bufferUsed_; }
  std::uint32_t bufferCapacity() const { return bufferCapacity_; }

  // The first slot whose view has no points, else a new empty slot. The
  // counts are the caller's to raise.
  std::uint32_t takeSlot() {
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i]->count() == 0) return i;
    }
    slots_.push_back(std::make_unique<V>());
    return static_cast<std::uint32_t>(slots_.size() - 1);
  }

  // Compacts into a new buffer of (n / 512 + 1) x 512 points (never less
  // than the points held): the views' points in slot order, each view
  // re-pointed to its new stretch.
  void grow(std::uint32_t n) {
    n = std::max(n, totalOfViews());
    std::uint32_t capacity = (n / kBufferGranule + 1) * kBufferGranule;
    auto buffer = std::make_unique_for_overwrite<TmPoint<int>[]>(capacity);
    std::uint32_t used = 0;
    for (auto& slot : slots_) {
      std::uint32_t count = slot->count();
      if (count == 0) continue;
      std::copy_n(slot->points(), count, buffer.get() + used);
      slot->set(buffer.get() + used, count);
      used += count;
    }
    buffer_ = std::move(buffer);
    bufferCapacity_ = capacity;
    bufferUsed_ = used;
  }

  // Empties every view and the counts; the slots stay. With
  // `resetCapacity`, a buffer of another size is replaced by one of 512
  // points.
  void reset(bool resetCapacity) {
    for (auto& slot : slots_) slot->set(nullptr, 0);
    totalPoints_ = 0;
    bufferUsed_ = 0;
    polylineCount_ = 0;
    if (resetCapacity && bufferCapacity_ != kBufferGranule) {
      buffer_ = std::make_unique_for_overwrite<TmPoint<int>[]>(kBufferGranule);
      bufferCapacity_ = kBufferGranule;
    }
  }

  // Adds a polyline: a slot is taken, the points are copied behind the used
  // part (compacting first when they would not fit) and the view shows them.
  // Returns the slot; a polyline without points is not added.
  std::uint32_t addPolyline(const TmPoint<int>* points, std::uint32_t count) {
    if (points == nullptr || count == 0) return UINT32_MAX;
    std::uint32_t slot = takeSlot();
    ++polylineCount_;
    TmPoint<int>* stretch = reserveStretch(count);
    std::copy_n(points, count, stretch);
    slots_[slot]->set(stretch, count);
    totalPoints_ += count;
    bufferUsed_ += count;
    return slot;
  }

 protected:
  // Room for `count` points behind the used part, compacting the buffer to
  // (total points + count) when they would not fit. The used part is not
  // advanced.
  TmPoint<int>* reserveStretch(std::uint32_t count, std::uint32_t compactTo = 0) {
    if (bufferCapacity_ < bufferUsed_ + count) grow(compactTo != 0 ? compactTo : totalPoints_ + count);
    return buffer_.get() + bufferUsed_;
  }

  std::uint32_t totalOfViews() const {
    std::uint32_t total = 0;
    for (const auto& slot : slots_) total += slot->count();
    return total;
  }

  std::vector<std::unique_ptr<V>> slots_;
  std::uint32_t polylineCount_ = 0;
  std::unique_ptr<TmPoint<int>[]> buffer_;
  std::uint32_t bufferCapacity_ = 0;
  std::uint32_t totalPoints_ = 0;
  std::uint32_t bufferUsed_ = 0;
};

#endif  // AMBREL_FOUNDATION_GEOMETRY_VECTOR_SET_H_

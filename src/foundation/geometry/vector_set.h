// VectorSet<V>: slots of polyline views over one shared point buffer. A slot
// whose view has no points is free for reuse. New points, joins and
// simplification write behind the used part of the buffer; stretches left
// behind (by removals too) are reclaimed only when the buffer is compacted by
// grow.
//
// Counters: polylineCount() slots with points, totalPoints() the points they
// hold, bufferUsed() the end of the written part of the buffer,
// bufferCapacity() its size in points.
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

  // Adds a polyline: a slot is taken and the points are stored in it
  // (storePoints). Returns the slot; a polyline without points is not added.
  std::uint32_t addPolyline(const TmPoint<int>* points, std::uint32_t count) {
    if (points == nullptr || count == 0) return UINT32_MAX;
    std::uint32_t slot = takeSlot();
    ++polylineCount_;
    storePoints(slot, points, count);
    return slot;
  }

  // Copies `count` points behind the used part of the buffer (compacting it
  // to the points held + count first when they would not fit) and points
  // the slot's view at them. The slot must exist and be empty; the caller
  // counts it as a polyline.
  void storePoints(std::uint32_t slot, const TmPoint<int>* points, std::uint32_t count) {
    if (bufferCapacity_ < bufferUsed_ + count) grow(totalPoints_ + count);
    TmPoint<int>* stretch = buffer_.get() + bufferUsed_;
    std::copy_n(points, count, stretch);
    slots_[slot]->set(stretch, count);
    totalPoints_ += count;
    bufferUsed_ += count;
  }

  // Empties a slot that holds points (anything else is left alone). When
  // less than half of the used part of the buffer is still needed, the
  // buffer is compacted.
  void remove(std::uint32_t slot) {
    if (slot >= slots_.size() || slots_[slot]->count() == 0) return;
    totalPoints_ -= slots_[slot]->count();
    slots_[slot]->set(nullptr, 0);
    --polylineCount_;
    if (totalPoints_ > 0 && totalPoints_ < bufferUsed_ / 2) grow(totalPoints_);
  }

  // The first slot after `index` that holds points, or -1 when there is
  // none; a walk over the polylines starts at -1.
  std::int32_t next(std::int32_t index) const {
    for (std::size_t i = static_cast<std::size_t>(std::max(index + 1, 0)); i < slots_.size(); ++i) {
      if (slots_[i]->count() > 0) return static_cast<std::int32_t>(i);
    }
    return -1;
  }

 protected:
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

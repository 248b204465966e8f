// ItemSet<T, N>: a growable array of plain records in one buffer.
//
// Growth: while the capacity is below the need, the new capacity is
// capacity + step, at least N, rounded up so that its size in bytes is a
// whole multiple of 4096; the step then becomes the new capacity, but at most
// 32768 bytes' worth of elements. So ItemSet<TmPoint<int>, 512> grows
// 512, 1024, 2048, 4096, 8192, 12288, ... points.
#ifndef AMBREL_FOUNDATION_ITEM_SET_H_
#define AMBREL_FOUNDATION_ITEM_SET_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <type_traits>

template <typename T, std::uint32_t N>
class ItemSet {
  static_assert(std::is_trivially_copyable_v<T>, "ItemSet holds plain records");
  static_assert(N > 0, "the granule must not be 0");

 public:
  ItemSet() = default;
  ItemSet(const ItemSet& other) { *this = other; }
  ItemSet& operator=(const ItemSet& other) {
    if (this != &other) {
      count_ = 0;
      reserve(other.count_, 0);
      std::copy_n(other.items_.get(), other.count_, items_.get());
      count_ = other.count_;
    }
    return *this;
  }
  ItemSet(ItemSet&&) noexcept = default;
  ItemSet& operator=(ItemSet&&) noexcept = default;

  std::uint32_t count() const { return count_; }
  std::uint32_t capacity() const { return capacity_; }
  std::uint32_t step() const { return step_; }
  bool empty() const { return count_ == 0; }

  T* data() { return items_.get(); }
  const T* data() const { return items_.get(); }
  T* begin() { return items_.get(); }
  T* end() { return items_.get() + count_; }
  const T* begin() const { return items_.get(); }
  const T* end() const { return items_.get() + count_; }
  T& operator[](std::uint32_t i) { return items_[i]; }
  const T& operator[](std::uint32_t i) const { return items_[i]; }
  T& last() { return items_[count_ - 1]; }

  // Grows the storage until it holds `needed` elements, keeping the first
  // `keep` of them (at most the count). True when the storage moved.
  bool reserve(std::uint32_t needed, std::uint32_t keep) {
    if (capacity_ >= needed) return false;
    std::uint32_t capacity = capacity_;
    while (capacity < needed) {
      std::uint64_t next = std::max<std::uint64_t>(std::uint64_t{capacity} + step_, N);
      next = (next + kGranule - 1) / kGranule * kGranule;
      capacity = static_cast<std::uint32_t>(next);
      step_ = std::min(capacity, kMaxStep);
    }
    auto items = std::make_unique_for_overwrite<T[]>(capacity);
    std::copy_n(items_.get(), std::min(keep, count_), items.get());
    items_ = std::move(items);
    capacity_ = capacity;
    return true;
  }

  // Appends one element. True when the storage moved.
  bool append(const T& item) {
    bool moved = reserve(count_ + 1, count_);
    items_[count_++] = item;
    return moved;
  }

  // Appends one element unless it equals the last one. True when the storage
  // moved.
  bool appendUnique(const T& item) {
    if (count_ > 0 && items_[count_ - 1] == item) return false;
    return append(item);
  }

  // The element at `index`; the set first grows up to it, the new elements
  // value-initialised.
  T& at(std::uint32_t index) {
    if (index >= count_) {
      reserve(index + 1, count_);
      std::fill(items_.get() + count_, items_.get() + index + 1, T{});
      count_ = index + 1;
    }
    return items_[index];
  }

  // Removes the element at `index` (ignored past the end); later elements
  // move up.
  void removeItem(std::uint32_t index) {
    if (index >= count_) return;
    std::copy(items_.get() + index + 1, items_.get() + count_, items_.get() + index);
    --count_;
  }

  // Keeps the first `count` elements (ignored when there are not more).
  void truncate(std::uint32_t count) { count_ = std::min(count_, count); }

  // Count 0. With `freeMemory` the storage is released: capacity 0, step N.
  void clear(bool freeMemory) {
    count_ = 0;
    if (freeMemory) {
      items_.reset();
      capacity_ = 0;
      step_ = N;
    }
  }

 private:
  // Capacities are multiples of this many elements: 4096 bytes' worth.
  static constexpr std::uint32_t kGranule =
      static_cast<std::uint32_t>(4096 / std::gcd<std::size_t, std::size_t>(sizeof(T), 4096));
  static constexpr std::uint32_t kMaxStep =
      std::max<std::uint32_t>(1, static_cast<std::uint32_t>(32768 / sizeof(T)));

  std::unique_ptr<T[]> items_;
  std::uint32_t count_ = 0;
  std::uint32_t capacity_ = 0;
  std::uint32_t step_ = N;
};

#endif  // AMBREL_FOUNDATION_ITEM_SET_H_

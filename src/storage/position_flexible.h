// The position lists of the string index (index_flexible.h): each walks the
// index tree once for a folded key, in its constructor, and turns the entry
// that answers the key into ascending row numbers ending in kNoRow. After the
// constructor they touch memory only. The index must outlive the list.
#ifndef AMBREL_STORAGE_POSITION_FLEXIBLE_H_
#define AMBREL_STORAGE_POSITION_FLEXIBLE_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "query_core/storage_engine.h"
#include "storage/thf_format.h"

namespace tie_engine {

class IndexFlexible;

class PositionFlexible : public positionTtr {
 protected:
  explicit PositionFlexible(IndexFlexible& index) : index_(index) {}

  // The values A and B of the entry that answers `key`: the root entry for
  // the empty key, a leaf for a key longer than its path. None when the root
  // node is empty or a key byte has no entry.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> findEntry(std::string_view key);

  IndexFlexible& index_;
};

// The rows from an entry's first (A) to its last row (B). With lowering the
// first row is lowered by the key's length (not below 0).
class PositionFlexibleRange : public PositionFlexible {
 public:
  PositionFlexibleRange(IndexFlexible& index, std::string_view key, bool lowering);
  void advance() override;
  RowNumber current() const override { return current_; }

 private:
  RowNumber current_ = kNoRow;
  RowNumber last_ = 0;
};

// The rows of an entry's chain, stored descending in the chains area. The
// empty key gives every row of the relation.
class PositionFlexibleChain : public PositionFlexible {
 public:
  PositionFlexibleChain(IndexFlexible& index, std::string_view key, const ThfEntry& root);
  void advance() override;
  RowNumber current() const override { return rows_.empty() ? kNoRow : rows_.back(); }
  RowNumber ahead(std::size_t steps) const override {
    return steps < rows_.size() ? rows_[rows_.size() - 1 - steps] : kNoRow;
  }

 private:
  std::vector<RowNumber> rows_;  // consumed from the end
};

// The rows that an entry's range records cover, stored in descending first
// row. The empty key gives every row of the relation.
class PositionFlexibleChainOfRanges : public PositionFlexible {
 public:
  PositionFlexibleChainOfRanges(IndexFlexible& index, std::string_view key, const ThfEntry& root);
  void advance() override;
  RowNumber current() const override { return current_; }

 private:
  std::vector<ThfRangeRecord> ranges_;  // consumed from the end
  RowNumber current_ = kNoRow;
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_POSITION_FLEXIBLE_H_

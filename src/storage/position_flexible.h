// The position lists of the string index (index_flexible.h): each refill
// walks the index tree for a folded key and turns the entry that answers the
// key into ascending row numbers ending in kNoRow; a new list stands on no row
// until refilled. Between refills they touch memory only. The index must
// outlive the list.
#ifndef AMBREL_STORAGE_POSITION_FLEXIBLE_H_
#define AMBREL_STORAGE_POSITION_FLEXIBLE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "query_core/storage_engine.h"
#include "storage/thf_format.h"

namespace tie {
class constNode;
}

namespace tie_engine {

class IndexFlexible;

class PositionFlexible : public positionTtr {
 public:
  // Makes the list answer `key` as a new list of its kind would, in the
  // storage it holds. With `exact` (a non-empty key) the list need give only
  // the rows whose folded text is the key: the index's exact-key section then
  // answers where the file has one, the tree otherwise.
  virtual void refill(std::string_view key, bool exact) = 0;

  // The constant of the conjunct that the list answers, the type of text
  // that conjunct compares with '=' on the column (_notype when it is no such
  // equality), and the storage of the key folded from the constant's value;
  // IndexFlexible::relookup keeps them while the conjuncts stay the same
  // nodes.
  const tie::constNode* constant = nullptr;
  std::int32_t equalType = 0;
  std::string key;

 protected:
  explicit PositionFlexible(IndexFlexible& index) : index_(index) {}

  // The values A and B of the entry that answers `key`: the root entry for
  // the empty key, a leaf for a key longer than its path. None when the root
  // node is empty or a key byte has no entry. With `exact`, those of the
  // key's exact-key slot where the index has the section (none when no row's
  // folded text is the key).
  std::optional<std::pair<std::uint32_t, std::uint32_t>> findEntry(std::string_view key, bool exact);

  IndexFlexible& index_;
};

// The rows from an entry's first (A) to its last row (B). With lowering the
// first row is lowered by the key's length (not below 0).
class PositionFlexibleRange : public PositionFlexible {
 public:
  PositionFlexibleRange(IndexFlexible& index, bool lowering) : PositionFlexible(index), lowering_(lowering) {}
  void refill(std::string_view key, bool exact) override;
  void advance() override;
  RowNumber current() const override { return current_; }

 private:
  bool lowering_;
  RowNumber current_ = kNoRow;
  RowNumber last_ = 0;
};

// The rows of an entry's chain, stored descending in the chains area. The
// empty key gives every row of the relation.
class PositionFlexibleChain : public PositionFlexible {
 public:
  explicit PositionFlexibleChain(IndexFlexible& index) : PositionFlexible(index) {}
  void refill(std::string_view key, bool exact) override;
  void advance() override;
  RowNumber current() const override { return rows_.empty() ? kNoRow : rows_.back(); }
  RowNumber ahead(std::size_t steps) const override {
    return steps < rows_.size() ? rows_[rows_.size() - 1 - steps] : kNoRow;
  }

 private:
  std::vector<RowNumber> rows_;  // consumed from the end
  std::vector<std::uint8_t> bytes_;  // the chain as stored
};

// The rows that an entry's range records cover, stored in descending first
// row. The empty key gives every row of the relation.
class PositionFlexibleChainOfRanges : public PositionFlexible {
 public:
  explicit PositionFlexibleChainOfRanges(IndexFlexible& index) : PositionFlexible(index) {}
  void refill(std::string_view key, bool exact) override;
  void advance() override;
  RowNumber current() const override { return current_; }

 private:
  std::vector<ThfRangeRecord> ranges_;  // consumed from the end
  RowNumber current_ = kNoRow;
  std::vector<std::uint8_t> bytes_;  // the records as stored
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_POSITION_FLEXIBLE_H_

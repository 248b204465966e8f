// The index over a relation's implicit row-number column, and the position
// lists of stored row numbers.
//
// IndexUniq needs no file: an integer equality between the row-number column
// and a constant names exactly one row, which PositionUniq hands to the read
// cursor. PositionTrag lists the values a TTH table file stores under one key.
#ifndef AMBREL_STORAGE_INDEX_UNIQ_H_
#define AMBREL_STORAGE_INDEX_UNIQ_H_

#include <memory>
#include <string>
#include <vector>

#include "query_core/storage_engine.h"

namespace tie_engine {

class IndexUniq : public indexTtr {
 public:
  IndexUniq(std::string columnName, std::string indexName);

  const std::string& name() const override { return name_; }
  // A PositionUniq on the row of the first integer equality between the column
  // and a constant, or null when no conjunct is one. The row is not compared
  // with the record count.
  std::unique_ptr<positionTtr> lookup(const PredicateList& conjuncts, const AttrInfoList& attributes) override;
  // Whether lookup finds a row; the list is left as it is, so a later index
  // still sees the equality.
  bool covers(PredicateList& conjuncts, const AttrInfoList& attributes) override;
  std::uint32_t keyCount() const override { return 1; }
  // There is no file to keep open.
  void setPersistent(bool) override {}
  std::string infoText() const override;

  // The row of the first qualifying equality in list order.
  bool matchPredicates(const PredicateList& conjuncts, RowNumber& row) const;

 private:
  std::string name_;
  std::string column_;
};

// One row, given once.
class PositionUniq : public positionTtr {
 public:
  explicit PositionUniq(RowNumber row) : row_(row) {}
  void advance() override { row_ = kNoRow; }
  RowNumber current() const override { return row_; }

 private:
  RowNumber row_;
};

// The values a TTH table file stores for a key, read once by the constructor
// and given from the last stored value back to the first.
class PositionTrag : public positionTtr {
 public:
  // Throws nolt::exception when the file cannot be opened or is not a TTH
  // table. A key not below the table's count gives an empty list.
  PositionTrag(const std::u16string& path, std::uint32_t key);
  void advance() override;
  RowNumber current() const override { return values_.empty() ? kNoRow : values_.back(); }

 private:
  std::vector<std::uint32_t> values_;
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_INDEX_UNIQ_H_

// The position lists of the hash index: the rows of one bucket, all read
// when the list is made and yielded in ascending order. They hold no file.
#ifndef AMBREL_STORAGE_POS_THN_TTR_H_
#define AMBREL_STORAGE_POS_THN_TTR_H_

#include <cstdint>
#include <vector>

#include "query_core/storage_engine.h"

namespace tie_engine {

class indexThnTtr;

// Rows of an index with 32-bit entries.
class posThnTtr : public positionTtr {
 public:
  // Reads the bucket of the key made of `values` (one per key item) through
  // the index's open file, or a file opened for the construction. Throws
  // tieError.
  posThnTtr(indexThnTtr& index, const std::vector<std::uint32_t>& values);
  void advance() override;
  RowNumber current() const override;
  RowNumber ahead(std::size_t steps) const override;

 private:
  std::vector<std::uint32_t> rows_;
  std::size_t next_ = 0;
};

// Rows of an index with 16-bit entries, widened with zeros.
class PositionNumShort : public positionTtr {
 public:
  PositionNumShort(indexThnTtr& index, const std::vector<std::uint32_t>& values);
  void advance() override;
  RowNumber current() const override;
  RowNumber ahead(std::size_t steps) const override;

 private:
  std::vector<std::uint16_t> rows_;
  std::size_t next_ = 0;
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_POS_THN_TTR_H_

// The position lists of the hash index: the rows of one bucket, all read
// when the list is made or loaded again and yielded in ascending order. They
// hold no file.
#ifndef AMBREL_STORAGE_POS_THN_TTR_H_
#define AMBREL_STORAGE_POS_THN_TTR_H_

#include <cstdint>
#include <vector>

#include "query_core/storage_engine.h"

namespace filedriver {
class FileDriver;
}  // namespace filedriver

namespace tie {
class constNode;
}  // namespace tie

namespace tie_engine {

class indexThnTtr;

// The rows of one bucket, in ascending order, of an index whose entries are
// `Value` wide. A bucket of one row keeps it in the list itself, so the most
// common bucket allocates nothing; a list loaded again keeps its storage.
template <class Value>
class BucketRows : public positionTtr {
 public:
  BucketRows(const BucketRows&) = delete;
  BucketRows& operator=(const BucketRows&) = delete;

  // Reads the bucket of the key that the values of keyConstants make (the
  // low word of each) through the index's open file, or a file opened for
  // the read, and stands on its first row. Throws tieError; the list then
  // holds no rows.
  void load(indexThnTtr& index);
  // Asks the processor for the bucket entry that load would read first now,
  // when the index keeps its file open and mapped; touches no page.
  void prefetch(const indexThnTtr& index) const;

  void advance() override;
  RowNumber current() const override;
  RowNumber ahead(std::size_t steps) const override;

  // The constants, one per key item, whose values made the key of the list's
  // loads: the index finds them in the conjuncts when it makes the list and
  // reads the next key from them while its caller's conjuncts stay the same
  // nodes (see indexTtr::relookup).
  std::vector<const tie::constNode*> keyConstants;

 protected:
  BucketRows() = default;

 private:
  // The bucket of load's key; the index has buckets.
  std::uint64_t bucketOfKey(const indexThnTtr& index) const;
  // load's read of the bucket through `file`, the list emptied already.
  void readBucket(const indexThnTtr& index, filedriver::FileDriver& file, std::uint64_t bucket);

  std::vector<Value> rows_;
  Value only_ = 0;
  // The rows: only_ or those of rows_.
  const Value* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t next_ = 0;
};

// Rows of an index with 32-bit entries; empty until loaded.
class posThnTtr : public BucketRows<std::uint32_t> {
 public:
  posThnTtr() = default;
};

// Rows of an index with 16-bit entries, widened with zeros; empty until
// loaded.
class PositionNumShort : public BucketRows<std::uint16_t> {
 public:
  PositionNumShort() = default;
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_POS_THN_TTR_H_

#include "storage/pos_thn_ttr.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "foundation/filedriver/file_random.h"
#include "foundation/site_log.h"
#include "query_core/tie_error.h"
#include "storage/index_thn_format.h"
#include "storage/index_thn_ttr.h"

namespace tie_engine {
namespace {

// The failure texts of one entry width; the chain texts of the 32-bit lists
// keep their historical spelling.
struct Texts {
  const char* seekEntry;
  const char* readEntry;
  const char* seekChain;
  const char* readChain;
};

constexpr Texts kTexts32 = {
    "posThnTtr::posThnTtr cannot seek a value from index file '%ls'",
    "posThnTtr::posThnTtr cannot read a value from index file '%ls'",
    "posThtTtr::posThtTtr cannot seek a value from index file '%ls'",
    "posThtTtr::posThtTtr cannot read a value from index file",
};

constexpr Texts kTexts16 = {
    "PositionNumShort::PositionNumShort cannot seek a value from index file '%ls'",
    "PositionNumShort::PositionNumShort cannot read a value from index file '%ls'",
    "PositionNumShort::PositionNumShort cannot seek a value from index file '%ls'",
    "PositionNumShort::PositionNumShort cannot read a value from index file",
};

// The values of the key's bucket, ascending as the file holds them: a bucket
// of one value answers it alone, with no list.
template <class Value>
typename BucketRows<Value>::Bucket readBucket(indexThnTtr& index, const std::vector<std::uint32_t>& values,
                                              const Texts& texts) {
  constexpr std::uint32_t kWidth = sizeof(Value);
  constexpr Value kFlag = static_cast<Value>(Value{1} << (8 * kWidth - 1));
  constexpr Value kEmpty = static_cast<Value>(~Value{0});
  const thn::Header& h = index.header();
  if (h.numHashItems == 0) return {};
  std::uint64_t bucket = thn::packKey(index.keyItems(), values) % h.numHashItems;

  // Made only when the index keeps no file open.
  std::optional<filedriver::FileRandom> temporary;
  filedriver::FileDriver* file = index.openFile();
  if (file == nullptr) {
    temporary.emplace();
    temporary->open(index.path(), filedriver::kModeRead);
    file = &*temporary;
  }
  const char16_t* path = index.path().c_str();
  std::uint8_t bytes[kWidth];
  if (!thn::seekTo(*file, h.hashOffset + bucket * kWidth)) NOLT_THROW(tie::tieError, texts.seekEntry, path);
  if (file->read(bytes, kWidth) != kWidth) NOLT_THROW(tie::tieError, texts.readEntry, path);
  Value entry = static_cast<Value>(thn::loadLittle(bytes, kWidth));
  if (entry == kEmpty) return {};
  if ((entry & kFlag) != 0) return {{}, static_cast<Value>(entry & ~kFlag)};
  std::uint64_t chain = std::uint64_t{h.overflowOffset} + entry;
  if (!thn::seekTo(*file, chain)) NOLT_THROW(tie::tieError, texts.seekChain, path);
  if (file->read(bytes, kWidth) != kWidth) NOLT_THROW(tie::tieError, texts.readChain);
  std::uint64_t count = thn::loadLittle(bytes, kWidth);
  // A count the file cannot hold is refused before anything is allocated.
  if (count > std::numeric_limits<std::uint32_t>::max() / kWidth || !file->reaches(chain + kWidth + count * kWidth)) {
    NOLT_THROW(tie::tieError, texts.readChain);
  }
  // The entries are read into the list's own storage, then each is decoded
  // in place from its bytes.
  std::vector<Value> rows(static_cast<std::size_t>(count));
  auto* raw = reinterpret_cast<std::uint8_t*>(rows.data());
  const std::uint32_t bytesWanted = static_cast<std::uint32_t>(count * kWidth);
  if (bytesWanted != 0 && file->read(raw, bytesWanted) != bytesWanted) NOLT_THROW(tie::tieError, texts.readChain);
  for (std::size_t i = 0; i < count; ++i) rows[i] = static_cast<Value>(thn::loadLittle(raw + i * kWidth, kWidth));
  return {std::move(rows), std::nullopt};
}

}  // namespace

template <class Value>
BucketRows<Value>::BucketRows(Bucket bucket) : rows_(std::move(bucket.rows)) {
  if (bucket.single) {
    only_ = *bucket.single;
    data_ = &only_;
    size_ = 1;
  } else {
    data_ = rows_.data();
    size_ = rows_.size();
  }
}

template <class Value>
void BucketRows<Value>::advance() {
  if (next_ < size_) ++next_;
}

template <class Value>
RowNumber BucketRows<Value>::current() const {
  return next_ < size_ ? RowNumber{data_[next_]} : kNoRow;
}

template <class Value>
RowNumber BucketRows<Value>::ahead(std::size_t steps) const {
  return steps < size_ - next_ ? RowNumber{data_[next_ + steps]} : kNoRow;
}

template class BucketRows<std::uint32_t>;
template class BucketRows<std::uint16_t>;

posThnTtr::posThnTtr(indexThnTtr& index, const std::vector<std::uint32_t>& values)
    : BucketRows(readBucket<std::uint32_t>(index, values, kTexts32)) {}

PositionNumShort::PositionNumShort(indexThnTtr& index, const std::vector<std::uint32_t>& values)
    : BucketRows(readBucket<std::uint16_t>(index, values, kTexts16)) {}

}  // namespace tie_engine

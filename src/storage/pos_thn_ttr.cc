#include "storage/pos_thn_ttr.h"

#include <algorithm>
#include <limits>

#include "foundation/filedriver/file_random.h"
#include "foundation/site_log.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "storage/index_thn_format.h"
#include "storage/index_thn_ttr.h"

namespace tie_engine {
namespace {

// The failure texts of one entry width. The 32-bit lists name their chain
// reads "posThtTtr", the class that reads chains, in their log lines.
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

}  // namespace

template <class Value>
std::uint64_t BucketRows<Value>::bucketOfKey(const indexThnTtr& index) const {
  const std::vector<thn::KeyItem>& items = index.keyItems();
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < items.size() && i < keyConstants.size(); ++i) {
    key |= thn::keyPart(items[i], static_cast<std::uint32_t>(keyConstants[i]->value().lo));
  }
  return key % index.header().numHashItems;
}

template <class Value>
void BucketRows<Value>::load(indexThnTtr& index) {
  // Nothing of an earlier bucket is left, whether this read fails or not.
  data_ = nullptr;
  size_ = 0;
  next_ = 0;
  if (index.header().numHashItems == 0) return;
  const std::uint64_t bucket = bucketOfKey(index);
  if (filedriver::FileDriver* file = index.openFile()) {
    readBucket(index, *file, bucket);
    return;
  }
  // Opened only for this read when the index keeps no file open.
  filedriver::FileRandom temporary;
  temporary.open(index.path(), filedriver::kModeRead);
  readBucket(index, temporary, bucket);
}

template <class Value>
void BucketRows<Value>::prefetch(const indexThnTtr& index) const {
  const thn::Header& h = index.header();
  const filedriver::FileDriver* file = index.openFile();
  if (h.numHashItems == 0 || file == nullptr) return;
  file->prefetch(h.hashOffset + bucketOfKey(index) * sizeof(Value), sizeof(Value));
}

template <class Value>
void BucketRows<Value>::readBucket(const indexThnTtr& index, filedriver::FileDriver& file, std::uint64_t bucket) {
  constexpr std::uint32_t kWidth = sizeof(Value);
  constexpr Value kFlag = static_cast<Value>(Value{1} << (8 * kWidth - 1));
  constexpr Value kEmpty = static_cast<Value>(~Value{0});
  const Texts& texts = kWidth == 4 ? kTexts32 : kTexts16;
  const thn::Header& h = index.header();
  const char16_t* path = index.path().c_str();
  std::uint8_t bytes[kWidth];
  // The entry is copied in place from the mapping when it holds the entry
  // whole and sure; else the read decides, a cut file failing as it does.
  const std::uint64_t entryAt = h.hashOffset + bucket * kWidth;
  if (!file.copyInPlace(entryAt, bytes, kWidth)) {
    if (!thn::seekTo(file, entryAt)) NOLT_THROW(tie::tieError, texts.seekEntry, path);
    if (file.read(bytes, kWidth) != kWidth) NOLT_THROW(tie::tieError, texts.readEntry, path);
  }
  Value entry = static_cast<Value>(thn::loadLittle(bytes, kWidth));
  if (entry == kEmpty) return;
  if ((entry & kFlag) != 0) {
    only_ = static_cast<Value>(entry & ~kFlag);
    data_ = &only_;
    size_ = 1;
    return;
  }
  std::uint64_t chain = std::uint64_t{h.overflowOffset} + entry;
  if (!thn::seekTo(file, chain)) NOLT_THROW(tie::tieError, texts.seekChain, path);
  if (file.read(bytes, kWidth) != kWidth) NOLT_THROW(tie::tieError, texts.readChain);
  std::uint64_t count = thn::loadLittle(bytes, kWidth);
  // A count the file cannot hold is refused before anything is allocated.
  if (count > std::numeric_limits<std::uint32_t>::max() / kWidth || !file.reaches(chain + kWidth + count * kWidth)) {
    NOLT_THROW(tie::tieError, texts.readChain);
  }
  // The entries are read into the list's own storage, then each is decoded
  // in place from its bytes.
  rows_.resize(static_cast<std::size_t>(count));
  auto* raw = reinterpret_cast<std::uint8_t*>(rows_.data());
  const std::uint32_t bytesWanted = static_cast<std::uint32_t>(count * kWidth);
  if (bytesWanted != 0 && file.read(raw, bytesWanted) != bytesWanted) NOLT_THROW(tie::tieError, texts.readChain);
  for (std::size_t i = 0; i < count; ++i) rows_[i] = static_cast<Value>(thn::loadLittle(raw + i * kWidth, kWidth));
  data_ = rows_.data();
  size_ = rows_.size();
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

}  // namespace tie_engine

// Coded string column codecs and the variable-area manager that keeps the
// coded values of all records in one continuous bit stream.
#include <algorithm>
#include <cstring>

#include "foundation/filedriver/file_driver.h"
#include "foundation/site_log.h"
#include "platform/text_codec.h"
#include "query_core/atom.h"
#include "query_core/tie_error.h"
#include "storage/codebook_source.h"
#include "storage/helpers_ttr.h"
#include "storage/little_endian.h"

namespace tie_engine {

std::u16string& colTTRCommon::current() { return codedValues_.value(entry_); }

// The record pointer goes unused: the text waits in the manager's entry until compose codes the
// entries of the whole record in one go. Each coded column must be packed before that, or its
// previous value is coded again.
void colTTRCommonString::pack(std::uint8_t*) { current() = platform::ansiToWide(input_->str); }

// Hands on what the last parse left in the entry, so parse has to run for the record first.
void colTTRCommonString::unpack(const std::uint8_t*) { output_->setString(platform::wideToAnsi(current())); }

void colTTRCommonWstring::pack(std::uint8_t*) { current() = input_->wstr; }

void colTTRCommonWstring::unpack(const std::uint8_t*) { output_->assignWstring(current()); }

void colTTRCommonVar::init(std::uint32_t codedColumns, CodebookSource& codebooks, const std::string& prefix,
                           const std::vector<ColumnHeader>& headers) {
  // The entries hold plain pointers to codecs that the codebook source owns, so the source must
  // outlive their use here.
  codedColumns_ = codedColumns;
  carriedBits_ = 0;
  // A stream starts from no bits: compose ORs its codes into zero bits.
  bitPosition_ = 0;
  buffer_.clear();
  entries_.clear();
  for (const ColumnHeader& header : headers) {
    // Entries follow header order, and compose writes and parse reads the codes in that order; a
    // file needs the same column order on both sides.
    if ((header.flags & kColumnCoded) == 0) continue;
    entries_.push_back(Entry{&codebooks.codebook(header.codecName, prefix), header.name, std::u16string()});
  }
}

// The index stays right until the next init rebuilds the entries. If a name occurs twice, the
// first entry wins.
std::size_t colTTRCommonVar::entryOf(const std::string& columnName) const {
  auto found = std::find_if(entries_.begin(), entries_.end(),
                            [&](const Entry& entry) { return entry.columnName == columnName; });
  if (found == entries_.end()) {
    NOLT_THROW(tie::tieError, "colTTRCommonVar::entryOf no coded column '%s'", columnName.c_str());
  }
  return static_cast<std::size_t>(found - entries_.begin());
}

// Appends one record's codes to the bit stream. Say the first record takes 13 bits: it starts at
// bit 0, two bytes are written and 5 bits are carried. A second record of 6 bits starts at bit 13,
// ends at buffer bit 11 and again writes two bytes, the first of them over the shared byte. The
// returned size counts that shared byte both times.
std::uint32_t colTTRCommonVar::compose(std::uint8_t* record, filedriver::FileDriver& variableFile,
                                       std::uint32_t& runningPosition) {
  if (codedColumns_ == 0) return 0;
  for (Entry& entry : entries_) entry.codec->encode(buffer_, entry.value, bitPosition_);

  // The carried bits belong to the previous record and are already in the running position.
  std::uint32_t newBits = bitPosition_ - carriedBits_;
  // Added in 64 bits so that a wrap shows; the record stores the start in 32.
  if (std::uint64_t{runningPosition} + newBits > 0xFFFFFFFFu) {
    NOLT_THROW(tie::tieError, "colTTRCommonVar::compose addon overflow");
  }
  std::uint32_t start = runningPosition;
  runningPosition += newBits;

  finishCodeBuffer(buffer_, bitPosition_);
  // The shared byte is written again with the new codes in its low bits, so the file must still
  // stand where the previous compose left it.
  if (carriedBits_ != 0 && variableFile.seek(-1, filedriver::kFromCurrent) == filedriver::kFailed) {
    NOLT_THROW(tie::tieError, "colTTRCommonVar::compose cannot seek");
  }
  std::uint32_t size = static_cast<std::uint32_t>(buffer_.size());
  if (variableFile.write(buffer_.data(), size) != size) {
    NOLT_THROW(tie::tieError, "colTTRwstringVar::compose cannot write to file");
  }

  carriedBits_ = bitPosition_ % 8;
  if (carriedBits_ != 0) {
    // The partial last byte becomes the most significant byte of word 0, so
    // the next record's codes continue right after its valid bits.
    std::uint8_t last = buffer_.back();
    buffer_.assign(4, 0);
    std::uint32_t word = std::uint32_t{last} << 24;
    std::memcpy(buffer_.data(), &word, 4);
    bitPosition_ = carriedBits_;
  } else {
    buffer_.clear();
    bitPosition_ = 0;
  }
  le::store32(record, start);
  return size;
}

// Decodes the values of one record from its stored start bit. With start 13 and the area at byte
// 100, reading begins at byte 101 and decoding at bit 5 of it.
std::uint32_t colTTRCommonVar::parse(const std::uint8_t* record, filedriver::FileDriver& relationFile,
                                     std::uint32_t variableAreaStart, std::uint32_t largestItemSize) {
  if (codedColumns_ == 0) return 0;
  if (largestItemSize == 0) return bitPosition_;
  std::uint32_t start = le::load32(record);
  bitPosition_ = start % 8;
  std::uint32_t at = variableAreaStart + start / 8;
  if (!loadInPlace(relationFile, at, largestItemSize)) {
    // Bytes past the file's end read as zero, not as a previous record's.
    buffer_.assign(largestItemSize, 0);
    if (relationFile.seek(static_cast<std::int32_t>(at), filedriver::kFromBeginning) == filedriver::kFailed) {
      NOLT_THROW(tie::tieError, "colTTRCommonVar::parse cannot seek");
    }
    // A short read near the file's end is accepted; only one that yields nothing fails.
    if (relationFile.read(buffer_.data(), largestItemSize) == 0) {
      NOLT_THROW(tie::tieError, "colTTRCommonVar::parse cannot read");
    }
    prepareCodeBuffer(buffer_);
  }
  // Each decode moves the bit position on, and the next column starts there.
  for (Entry& entry : entries_) entry.codec->decodeInto(buffer_, bitPosition_, entry.value);
  return bitPosition_;
}

bool colTTRCommonVar::loadInPlace(filedriver::FileDriver& relationFile, std::uint32_t at, std::uint32_t count) {
  // Where the seek would fail, or the bytes do not lie in the mapping whole
  // and sure, the read decides.
  if (at > 0x7FFFFFFF) return false;
  // The same size prepareCodeBuffer would give: 10 bytes make 20, two whole words and three more.
  // loadCodeWords fills them all, so nothing needs clearing first.
  buffer_.resize(count - count % 4 + 12);
  struct Load {
    std::uint8_t* words;
    std::uint32_t count;
  } load = {buffer_.data(), count};
  return relationFile.loadInPlace(
      at, count,
      [](void* context, const unsigned char* bytes) {
        const Load& load = *static_cast<const Load*>(context);
        loadCodeWords(load.words, bytes, load.count);
      },
      &load);
}

}  // namespace tie_engine

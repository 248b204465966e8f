// A hashed TTH file opened for lookups (layout in tth_format.h, items and the
// parser's contract in tth_items.h).
//
// A key is one unsigned value per key column. Its packed form is the OR of
// value << shift over the key columns (the first column at shift 0, each next
// one 8 bits per byte of the previous column further; values are not masked);
// the slot is the packed key modulo the slot count, the check value the packed
// key modulo the check modulus. A lookup answers the entries of the key's
// worst-case items when there are any, else those of its slot or chain whose
// check value matches.
//
// The file is read on construction (header, columns, worst-case map) and stays
// open until the object ends. A file object serves one lookup at a time.
// Failures throw nolt::exception after the throw-site log line.
#ifndef AMBREL_TIE_DRIVER_TTH_FILE_H_
#define AMBREL_TIE_DRIVER_TTH_FILE_H_

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/exception.h"
#include "foundation/filedriver/file_random.h"
#include "foundation/site_log.h"
#include "tie_driver/tth_format.h"
#include "tie_driver/tth_items.h"
#include "tie_driver/uint_vectors.h"

namespace tie_engine {

template <class Value, class Parser>
class TthFile {
 public:
  using ChainItem = TthChainItem<Value, Parser>;
  using SlotItem = TthSlotItem<Value, Parser>;
  using WorstItem = TthWorstItem<Value, Parser>;

  // Opens and reads the file at `path` for reading; an empty path makes an
  // object without a file, whose lookups answer nothing. Files whose header
  // would make a lookup divide by zero, parse past an item or size a buffer
  // beyond the file are refused as unreadable headers.
  TthFile(Parser parser, const std::u16string& path) : parser_(std::move(parser)) {
    if (!path.empty()) open(path);
  }
  TthFile(const TthFile&) = delete;
  TthFile& operator=(const TthFile&) = delete;
  virtual ~TthFile() = default;

  // The values of every entry stored under the key, in the order found;
  // empty when there is none. Throws when the number of values is not the
  // number of key columns.
  std::vector<Value> lookup(const std::vector<std::uint32_t>& keyValues) {
    std::vector<Value> found;
    if (!file_.isOpen()) return found;
    std::uint64_t packed = packKey(keyValues);
    std::uint32_t slot = static_cast<std::uint32_t>(packed % header_.slotCount);
    std::uint32_t check = checkValue(packed);
    if (lookupWorstCases(slot, keyValues, found)) return found;
    SlotItem item;
    item.readAt(dataColumns_, header_.slotItemSize, file_,
                std::uint64_t{header_.slotOffset} + std::uint64_t{slot} * header_.slotItemSize, parser_);
    if (item.isEmpty()) return found;
    if (!item.holdsLink()) {
      if (item.checkValue() == check) item.appendValuesTo(found);
      return found;
    }
    return readChain(item.chainStart(), check);
  }

  std::uint64_t packKey(const std::vector<std::uint32_t>& keyValues) const {
    if (keyValues.size() != keyColumns_.size()) {
      NOLT_THROW(nolt::exception, "TthFile::packKey expects %u key values, got %u",
                 static_cast<unsigned>(keyColumns_.size()), static_cast<unsigned>(keyValues.size()));
    }
    std::uint64_t packed = 0;
    for (std::size_t i = 0; i < keyColumns_.size(); ++i) {
      std::uint32_t shift = keyColumns_[i].shift;
      if (shift < 64) packed |= std::uint64_t{keyValues[i]} << shift;
    }
    return packed;
  }

  std::uint32_t checkValue(std::uint64_t packedKey) const {
    return static_cast<std::uint32_t>(packedKey % header_.checkModulus);
  }

  const TthHeader& header() const { return header_; }
  const TthColumns& keyColumns() const { return keyColumns_; }
  const TthColumns& dataColumns() const { return dataColumns_; }
  const Parser& parser() const { return parser_; }
  // Worst-case items per slot: (slot, file position) in file order.
  const std::multimap<std::uint32_t, std::uint32_t>& worstCases() const { return worstCases_; }

 private:
  void open(const std::u16string& path) {
    file_.open(path, filedriver::kModeRead);
    fileSize_ = file_.size();
    std::uint8_t bytes[kTthHeaderSize];
    if (file_.read(bytes, kTthHeaderSize) != kTthHeaderSize) {
      NOLT_THROW(nolt::exception, "TthFile::TthFile cannot read header block from file '%ls'", path.c_str());
    }
    header_ = tth::parseHeader(bytes);
    if (header_.magic != kTthMagic) {
      NOLT_THROW(nolt::exception, "TthFile::TthFile file '%ls' is not in TTH format", path.c_str());
    }
    parser_.takeHeader(header_);
    std::uint32_t shift = 0;
    for (std::uint32_t i = 0; i < header_.keyCount; ++i) {
      TthColumn column;
      if (!readColumn(column)) {
        NOLT_THROW(nolt::exception, "TthFile::TthFile cannot read key columns header block from file '%ls'",
                   path.c_str());
      }
      column.key = true;
      column.shift = shift;
      shift += 8 * tthFieldSize(column.type);
      keyColumns_.push_back(std::move(column));
    }
    for (std::uint32_t i = 0; i < header_.dataCount; ++i) {
      TthColumn column;
      if (!readColumn(column)) {
        NOLT_THROW(nolt::exception, "TthFile::TthFile cannot read data columns header block from file '%ls'",
                   path.c_str());
      }
      if (!parser_.isValidType(column.type)) NOLT_THROW(nolt::exception, "TthFile::TthFile type not supported");
      dataColumns_.push_back(std::move(column));
    }
    if (!isSoundGeometry()) {
      NOLT_THROW(nolt::exception, "TthFile::TthFile cannot read header block from file '%ls'", path.c_str());
    }
    readWorstCases();
  }

  bool readColumn(TthColumn& column) {
    std::uint8_t bytes[kTthColumnSize];
    if (file_.read(bytes, kTthColumnSize) != kTthColumnSize) return false;
    column = tth::parseColumn(bytes);
    return true;
  }

  // Moduli that are not 0, items that hold their flags and payload (and a
  // slot its 4-byte link), and item and chain buffers no larger than the file.
  bool isSoundGeometry() const {
    std::uint64_t entry = std::uint64_t{parser_.itemPayloadSize(dataColumns_)} + 1;
    if (header_.slotCount == 0 || header_.checkModulus == 0) return false;
    if (header_.slotItemSize < 4 || header_.slotItemSize < entry || header_.chainItemSize < entry) return false;
    if (header_.slotItemSize > fileSize_ || header_.chainItemSize > fileSize_) return false;
    return std::uint64_t{header_.longestChain} * entry <= fileSize_;
  }

  void readWorstCases() {
    if (header_.worstOffset == 0) return;
    if (!tthSeek(file_, header_.worstOffset)) {
      NOLT_THROW(nolt::exception, "TthFile::readWorstCases cannot seek end of main file");
    }
    // Refused before reading: more items than the file holds, or items of no
    // bytes, which would never reach the file's end.
    std::uint64_t itemSize = 4 * std::uint64_t{header_.keyCount} + parser_.worstPayloadSize(dataColumns_);
    std::uint64_t room = fileSize_ > header_.worstOffset ? fileSize_ - header_.worstOffset : 0;
    if (header_.worstCount > 0 && (itemSize == 0 || header_.worstCount * itemSize > room)) {
      NOLT_THROW(nolt::exception, "TthSlotItem::read cannot read data");
    }
    std::uint64_t position = header_.worstOffset;
    for (std::uint32_t i = 0; i < header_.worstCount; ++i) {
      WorstItem item;
      item.read(header_.keyCount, dataColumns_, file_, parser_);
      worstCases_.emplace(static_cast<std::uint32_t>(packKey(item.keys) % header_.slotCount),
                          static_cast<std::uint32_t>(position));
      position += itemSize;
    }
  }

  // Puts the values of the slot's worst-case items whose full key equals
  // `keyValues` in front of `found`, so the last matching item in file order
  // comes first; true when any matched.
  bool lookupWorstCases(std::uint32_t slot, const std::vector<std::uint32_t>& keyValues, std::vector<Value>& found) {
    auto [begin, end] = worstCases_.equal_range(slot);
    bool any = false;
    for (auto it = begin; it != end; ++it) {
      if (!tthSeek(file_, it->second)) NOLT_THROW(nolt::exception, "TthChainItem::read cannot seek file");
      WorstItem item;
      item.read(header_.keyCount, dataColumns_, file_, parser_);
      if (!sameUintVectors(item.keys, keyValues)) continue;
      found.insert(found.begin(), item.values.begin(), item.values.end());
      any = true;
    }
    return any;
  }

  // The entries of the chain starting at chain item `position` whose check
  // value is `check`: the adjacent run of them, read from one block of at most
  // the longest chain. A chain beyond the file, or cut by the file's end,
  // answers what its block holds.
  std::vector<Value> readChain(std::uint32_t position, std::uint32_t check) {
    std::vector<Value> found;
    std::uint64_t offset = std::uint64_t{header_.chainOffset} + std::uint64_t{position} * header_.chainItemSize;
    if (offset >= fileSize_) return found;
    if (!tthSeek(file_, offset)) NOLT_THROW(nolt::exception, "TthFileCreate::readChain cannot seek main file");
    std::uint32_t entry = parser_.itemPayloadSize(dataColumns_) + 1;
    block_.resize(std::size_t{header_.longestChain} * entry);
    std::uint32_t got = block_.empty() ? 0 : file_.read(block_.data(), static_cast<std::uint32_t>(block_.size()));
    std::span<const std::uint8_t> block(block_.data(), got);
    bool kept = false;
    for (std::uint64_t at = 0; at + entry <= got; at += header_.chainItemSize) {
      std::span<const std::uint8_t> bytes = block.subspan(static_cast<std::size_t>(at), entry);
      tthFlagsHeader flags{bytes[0]};
      if (at > 0 && flags.startsChain()) break;
      if (flags.checkValue() == check) {
        ChainItem item;
        item.parse(dataColumns_, bytes, parser_);
        item.appendValuesTo(found);
        kept = true;
      } else if (kept) {
        break;
      }
    }
    return found;
  }

  Parser parser_;
  TthHeader header_;
  TthColumns keyColumns_;
  TthColumns dataColumns_;
  filedriver::FileRandom file_;
  std::uint32_t fileSize_ = 0;
  std::multimap<std::uint32_t, std::uint32_t> worstCases_;
  std::vector<std::uint8_t> block_;  // the chain block of the lookup in hand
};

}  // namespace tie_engine

#endif  // AMBREL_TIE_DRIVER_TTH_FILE_H_

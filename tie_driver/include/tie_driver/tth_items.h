// The items of the hashed TTH files (layout in tth_format.h): chain items,
// slot items and worst-case items, each reading and writing itself.
//
// The templates take the value type of a file (32-bit unsigned or wide
// string) and its payload parser, which offers:
//   std::vector<Value> readKey(const TthColumns& data, std::span<const uint8_t> payload) const;
//       the values of a slot or chain item's payload (itemPayloadSize bytes)
//   std::vector<Value> readData(const TthColumns& data, std::span<const uint8_t> payload) const;
//       the values of a worst-case item's payload (worstPayloadSize bytes)
//   void composeRow(const TthColumns& data, const std::vector<Value>& values, std::span<uint8_t> out) const;
//       packs the values into the front of `out`; throws when they do not fit
//   std::uint32_t itemPayloadSize(const TthColumns& data) const;
//   std::uint32_t worstPayloadSize(const TthColumns& data) const;
//   bool isValidType(std::uint8_t type) const;   may a data column have the type
//   void takeHeader(const TthHeader& header);     sees the header when a file opens
//
// All failures throw nolt::exception after the throw-site log line.
#ifndef AMBREL_TIE_DRIVER_TTH_ITEMS_H_
#define AMBREL_TIE_DRIVER_TTH_ITEMS_H_

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "foundation/exception.h"
#include "foundation/filedriver/file_driver.h"
#include "foundation/site_log.h"
#include "tie_driver/tth_format.h"

namespace tie_engine {

// Moves the file to `offset` from its beginning, also past 2 GiB; false when
// the offset lies beyond 32 bits or the file cannot move there.
inline bool tthSeek(filedriver::FileDriver& file, std::uint64_t offset) {
  if (offset >= filedriver::kFailed) return false;
  constexpr std::uint64_t kStep = std::numeric_limits<std::int32_t>::max();
  std::uint64_t first = offset < kStep ? offset : kStep;
  if (file.seek(static_cast<std::int32_t>(first), filedriver::kFromBeginning) == filedriver::kFailed) return false;
  if (offset > first &&
      file.seek(static_cast<std::int32_t>(offset - first), filedriver::kFromCurrent) == filedriver::kFailed) {
    return false;
  }
  return true;
}

// The flags byte that begins every slot and chain item.
class tthFlagsHeader {
 public:
  std::uint8_t checkValue() const { return flags & kTthCheckMask; }
  bool startsChain() const { return (flags & kTthFirstFlag) != 0; }

  std::uint8_t flags = 0;
};

// An entry of a chain: flags byte and payload, `itemSize` bytes in all.
template <class Value, class Parser>
class TthChainItem : public tthFlagsHeader {
 public:
  TthChainItem() = default;
  TthChainItem(const TthChainItem&) = default;
  TthChainItem& operator=(const TthChainItem&) = default;
  virtual ~TthChainItem() = default;

  // Reads the item at the file's position. Chain items are taken from their
  // chain's block by parse instead, so this does nothing for them.
  virtual void read(const TthColumns& data, std::uint32_t itemSize, filedriver::FileDriver& file,
                    const Parser& parser) {
    (void)data, (void)itemSize, (void)file, (void)parser;
  }

  // Moves the file to `offset`, then reads.
  void readAt(const TthColumns& data, std::uint32_t itemSize, filedriver::FileDriver& file, std::uint64_t offset,
              const Parser& parser) {
    if (!tthSeek(file, offset)) NOLT_THROW(nolt::exception, "TthChainItem::read cannot seek file");
    read(data, itemSize, file, parser);
  }

  // Writes the flags byte and the payload at the file's position, zeros up to
  // `itemSize`.
  virtual void write(const TthColumns& data, std::uint32_t itemSize, filedriver::FileDriver& file,
                     const Parser& parser) {
    writeEntry(data, itemSize, file, parser);
  }

  // Moves the file to `offset`, then writes.
  void writeAt(const TthColumns& data, std::uint32_t itemSize, filedriver::FileDriver& file, std::uint64_t offset,
               const Parser& parser) {
    if (!tthSeek(file, offset)) NOLT_THROW(nolt::exception, "TthChainItem::write cannot seek file");
    write(data, itemSize, file, parser);
  }

  // Takes the flags byte and the values from an item's bytes; `item` holds at
  // least the flags byte and the parser's item payload.
  void parse(const TthColumns& data, std::span<const std::uint8_t> item, const Parser& parser) {
    flags = item[0];
    values = parser.readKey(data, item.subspan(1));
  }

  void appendValuesTo(std::vector<Value>& result) const { result.insert(result.end(), values.begin(), values.end()); }

  std::vector<Value> values;

 protected:
  void writeEntry(const TthColumns& data, std::uint32_t itemSize, filedriver::FileDriver& file,
                  const Parser& parser) {
    if (itemSize < 1) NOLT_THROW(nolt::exception, "TthChainItem::write cannot write data");
    std::vector<std::uint8_t> bytes(itemSize, 0);
    bytes[0] = flags;
    parser.composeRow(data, values, std::span<std::uint8_t>(bytes).subspan(1));
    if (file.write(bytes.data(), itemSize) != itemSize) {
      NOLT_THROW(nolt::exception, "TthChainItem::write cannot write data");
    }
  }
};

// The item of a slot: empty, the link to a chain, or the slot's only entry.
template <class Value, class Parser>
class TthSlotItem : public TthChainItem<Value, Parser> {
 public:
  // Reads `itemSize` bytes (at least 4) and sets the link; for a single entry
  // also the flags and values.
  void read(const TthColumns& data, std::uint32_t itemSize, filedriver::FileDriver& file,
            const Parser& parser) override {
    std::vector<std::uint8_t> bytes(itemSize);
    if (itemSize < 4 || file.read(bytes.data(), itemSize) != itemSize) {
      NOLT_THROW(nolt::exception, "TthSlotItem::read cannot read data");
    }
    link = tth::load32BigEndian(bytes.data());
    this->values.clear();
    this->flags = bytes[0];
    if (!holdsLink()) this->parse(data, bytes, parser);
  }

  // Writes the link big-endian when it has bit 31 set (bit 7 of the flags is
  // then set too); otherwise the single entry with bit 7 of its flags clear.
  void write(const TthColumns& data, std::uint32_t itemSize, filedriver::FileDriver& file,
             const Parser& parser) override {
    if (!holdsLink()) {
      this->flags &= kTthCheckMask;
      this->writeEntry(data, itemSize, file, parser);
      return;
    }
    this->flags |= kTthFirstFlag;
    if (itemSize < 4) NOLT_THROW(nolt::exception, "TthSlotItem::write cannot write data");
    std::vector<std::uint8_t> bytes(itemSize, 0);
    tth::store32BigEndian(bytes.data(), link);
    if (file.write(bytes.data(), itemSize) != itemSize) {
      NOLT_THROW(nolt::exception, "TthSlotItem::write cannot write data");
    }
  }

  // Bit 31 set: the slot is empty (kTthEmptySlot) or links to a chain.
  bool holdsLink() const { return (link & kTthChainLink) != 0; }
  bool isEmpty() const { return link == kTthEmptySlot; }
  std::uint32_t chainStart() const { return link & ~kTthChainLink; }

  std::uint32_t link = kTthEmptySlot;
};

// An entry stored with its full key, for keys that share a slot and a check
// value with another key.
template <class Value, class Parser>
class TthWorstItem {
 public:
  // Reads the item at the file's position: `keyCount` key values, then the
  // parser's worst-case payload.
  void read(std::uint32_t keyCount, const TthColumns& data, filedriver::FileDriver& file, const Parser& parser) {
    std::uint32_t size = 4 * keyCount + parser.worstPayloadSize(data);
    std::vector<std::uint8_t> bytes(size);
    if (file.read(bytes.data(), size) != size) NOLT_THROW(nolt::exception, "TthSlotItem::read cannot read data");
    keys.resize(keyCount);
    for (std::uint32_t i = 0; i < keyCount; ++i) keys[i] = tth::load32(bytes.data() + 4 * i);
    values = parser.readData(data, std::span<const std::uint8_t>(bytes).subspan(4 * keyCount));
  }

  std::vector<std::uint32_t> keys;
  std::vector<Value> values;
};

}  // namespace tie_engine

#endif  // AMBREL_TIE_DRIVER_TTH_ITEMS_H_

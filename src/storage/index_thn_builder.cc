// The building constructor of indexThnTtr: two passes over the relation
// through a read cursor named "reader", the first counting rows per bucket
// into a temporary counter file, the second placing each row into its entry
// or chain in the index file; the chains are sorted and the header written
// last.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/filedriver/file_random.h"
#include "foundation/site_log.h"
#include "platform/file_system.h"
#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "query_core/attr_name.h"
#include "query_core/tie_error.h"
#include "storage/index_thn_ttr.h"

namespace tie_engine {
namespace {

// Row counts from this value up are refused in build(). An accepted relation's row numbers
// therefore stay below the 31 payload bits of a 4-byte entry, whose top bit is the flag.
constexpr std::uint32_t kRecnoMaskInt = 0x7FFFFFFF;    // THT_RECNO_MASK_INT
// A 2-byte entry has 15 payload bits. With a count below this limit the highest row number is
// 0x7FFD, so a flagged entry reaches at most 0xFFFD and cannot be mistaken for the empty mark
// 0xFFFF.
constexpr std::uint32_t kRecnoMaskShort = 0x7FFF;      // THT_RECNO_MASK_SHORT
constexpr std::uint8_t kFiller = 0xDC;                 // overflow bytes not yet placed
constexpr std::uint32_t kChunk = 1 << 16;

// Bits a column of the type takes in the key; 0 for a type without an
// integral value.
std::uint32_t columnWidth(std::int32_t type) {
  // The widths add up to the shifts of the key items, so they decide how many columns fit in the
  // 64-bit key. A result of 0 makes fillHeaders refuse the column.
  switch (type) {
    case tie::_int:
    case tie::_int32:
      return 32;
    case tie::_longlong:
    case tie::_int64:
      return 64;
    case tie::_short:
    case tie::_ushort:
      return 16;
    case tie::_char:
    case tie::_uchar:
      return 8;
    case tie::_int24:
    case tie::_uint24:
      return 24;
    default:
      return 0;
  }
}

// Trial division up to the square root. fillHeaders passes targets below 2^32, so d * d stays far
// from overflowing 64 bits.
bool isPrime(std::uint64_t n) {
  if (n < 2) return false;
  for (std::uint64_t d = 2; d * d <= n; ++d) {
    if (n % d == 0) return false;
  }
  return true;
}

// The number after "hash_coef" and the character that follows it; 1 when
// there is none.
double hashCoefficient(const std::string& options) {
  std::size_t at = options.find("hash_coef");
  // The name has nine characters, so at + 10 skips it and one separator: in "hash_coef=1.5"
  // parsing starts at the 1. A name at the very end of the options has no separator, and the check
  // keeps the pointer inside the string.
  if (at == std::string::npos || at + 10 > options.size()) return 1;
  const char* start = options.c_str() + at + 10;
  char* end = nullptr;
  double value = std::strtod(start, &end);
  // strtod leaves end at start when it converts nothing, as with "hash_coef=" at the end, and the
  // default of 1 applies. A parsed 0 is kept and later gives the minimum of two buckets.
  return end == start ? 1 : value;
}

// The error text takes the place of NOLT_THROW's format, so it must hold no percent conversions.
// An empty buffer writes nothing and succeeds.
void writeAll(filedriver::FileDriver& file, const std::vector<std::uint8_t>& bytes, const char* error) {
  if (!bytes.empty() && file.write(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != bytes.size()) {
    NOLT_THROW(tie::tieError, error);
  }
}

// `count` copies of a W-byte value, written in chunks.
void writeRepeated(filedriver::FileDriver& file, std::uint64_t value, std::uint32_t width, std::uint64_t count,
                   const char* error) {
  std::vector<std::uint8_t> chunk;
  while (count > 0) {
    std::uint64_t n = std::min<std::uint64_t>(count, kChunk);
    // A chunk holds at most 65536 values, which bounds the buffer at 512 KiB for the widest entry
    // however large the area is. The last round shrinks it to the remainder.
    chunk.resize(static_cast<std::size_t>(n * width));
    for (std::uint64_t i = 0; i < n; ++i) thn::storeLittle(&chunk[i * width], value, width);
    writeAll(file, chunk, error);
    count -= n;
  }
}

// The read cursor that a pass steps through: the projected columns of every
// row, in row order.
class Reader {
 public:
  // Opens the cursor and stands on the first row, so the caller loops with fetch() and next(). The
  // projection order fixes the order of values(), which bucketOf and hashIt index by position.
  Reader(relation& source, const std::vector<std::string>& columns) : source_(source) {
    AttrNameList projection;
    for (const std::string& c : columns) projection.emplace_back("reader", c);
    std::vector<curInfo*> list;
    source.createCursorInfo(list, "reader", AccessFlags{true, false, false, false}, {}, projection, {});
    if (list.empty()) {
      NOLT_THROW(tie::tieError, "indexThnTtr::openReader no read cursor of relation '%s'", source.name().c_str());
    }
    info_ = list.front();
    // One cursor info is enough. The others are given back at once because the destructor releases
    // only info_.
    for (std::size_t i = 1; i < list.size(); ++i) source.releaseCursorInfo(list[i]);
    // The cursor is given pointers to these atoms, so the vector gets its final size before any
    // address is taken and must not be resized afterwards.
    values_.resize(columns.size());
    AtomList outputs;
    for (tie::atom& a : values_) outputs.push_back(&a);
    cursor_ = source.createCursor(*info_, outputs, {});
    if (!cursor_) {
      // A constructor that throws never runs its destructor, so the info has to be released here
      // by hand.
      source.releaseCursorInfo(info_);
      NOLT_THROW(tie::tieError, "indexThnTtr::openReader no read cursor of relation '%s'", source.name().c_str());
    }
    cursor_->firstRecord({});
  }
  ~Reader() {
    cursor_->lastRecord();
    // The cursor was made from info_, so it goes back first and the info after it.
    source_.releaseCursor(std::move(cursor_));
    source_.releaseCursorInfo(info_);
  }

  // Fetches the current row's values; false after the last row.
  bool fetch() {
    if (!cursor_->isValid()) return false;
    cursor_->fetchColumns();
    return true;
  }
  void next() { cursor_->nextRecord(); }
  const std::vector<tie::atom>& values() const { return values_; }

 private:
  relation& source_;
  curInfo* info_ = nullptr;
  std::unique_ptr<cursor> cursor_;
  std::vector<tie::atom> values_;
};

}  // namespace

// What every step of one build shares.
struct indexThnTtr::Build {
  relation& source;
  std::uint32_t recordCount;
  std::uint32_t magicInstance;
  std::vector<std::string> keyNames;
  std::vector<std::string> compactNames;  // key columns and the two extra ones, or empty
  double coefficient;
  std::u16string path;                    // the file being written
  thn::Header header;
  std::vector<thn::KeyItem> keyItems;
  filedriver::FileRandom main;
  std::uint64_t chainCount = 0;

  // The columns the reader projects.
  std::vector<std::string> readColumns() const {
    // In both cases the key columns come first and in key order, so values[i] belongs to
    // keyItems[i]. Without compact names the list comes from keyItems, so fillHeaders has to run
    // before a reader is opened.
    if (!compactNames.empty()) return compactNames;
    std::vector<std::string> columns;
    for (const thn::KeyItem& item : keyItems) columns.push_back(source.attributes()[item.column].name);
    return columns;
  }

  // Both passes must get the same bucket for a row, so both call this. Only the key columns take
  // part; the two extra compact columns lie behind them and are ignored. fillHeaders sets at least
  // two buckets, so the modulo never divides by zero.
  std::uint64_t bucketOf(const std::vector<tie::atom>& values) const {
    std::vector<std::uint32_t> key;
    for (std::size_t i = 0; i < keyItems.size(); ++i) key.push_back(static_cast<std::uint32_t>(values[i].lo));
    return thn::packKey(keyItems, key) % header.numHashItems;
  }
};

// The steps of a build, independent of the entry width. They run in the order fillHeaders,
// makeHashArea, hashCounters, writeHeaders, formatAreas, initReferences, hashIt, orderOverflow,
// and each relies on what earlier ones left in Build or in the files.
class indexThnTtr::itemType {
 public:
  virtual ~itemType() = default;
  virtual std::uint32_t fillHeaders(Build& b) = 0;
  virtual void formatAreas(Build& b, std::uint64_t overflowSize) = 0;
  // Returns false when a chain offset does not fit the entry width; the caller then starts over
  // with wider entries. I/O failures throw instead.
  virtual bool initReferences(Build& b, filedriver::FileDriver& temp) = 0;
  virtual void orderOverflow(Build& b) = 0;
  virtual std::uint64_t hashCounters(Build& b, filedriver::FileDriver& temp) = 0;
  virtual void hashIt(Build& b) = 0;

  // N counters of 0.
  static void makeHashArea(filedriver::FileDriver& temp, std::uint32_t n) {
    writeRepeated(temp, 0, 4, n, "indexThnTtr::makeHashArea cannot write a temp file");
  }

  // The smallest prime not below the target, and at least 2. A target of 10 gives 11 buckets, and
  // one of 1500 gives 1511.
  static std::uint64_t nextPrime(std::uint64_t target) {
    std::uint64_t n = std::max<std::uint64_t>(target, 2);
    while (!isPrime(n)) ++n;
    return n;
  }

  // The header block and the key items, in a new file at the build's path,
  // then reopened for reading and writing.
  static void writeHeaders(Build& b) {
    filedriver::FilePath folder = filedriver::FilePath(b.path).directory();
    // A path without a directory part needs no folder, so creation is skipped for it.
    if (!folder.empty() && !createDirectories(folder)) {
      NOLT_THROW(tie::tieError, "indexThnTtr::mainFile cannot create directory structure for file '%ls'",
                 b.path.c_str());
    }
    b.main.open(b.path, filedriver::kModeWrite | filedriver::kModeCreate);
    // The header goes out with a maximum chain length of 0, since no chain exists yet.
    // orderOverflow writes the block again with the real length.
    std::vector<std::uint8_t> bytes(thn::kHeaderSize + thn::kKeyItemSize * b.keyItems.size());
    thn::storeHeader(bytes.data(), b.header);
    for (std::size_t i = 0; i < b.keyItems.size(); ++i) {
      thn::storeKeyItem(&bytes[thn::kHeaderSize + thn::kKeyItemSize * i], b.keyItems[i]);
    }
    writeAll(b.main, bytes, "indexThnTtr::writeHeaders cannot write to file");
    b.main.close();
    b.main.open(b.path, filedriver::kModeRead | filedriver::kModeWrite);
  }
};

template <class Entry>
class indexThnTtr::properItem : public indexThnTtr::itemType {
 public:
  static constexpr std::uint32_t kWidth = sizeof(Entry);
  // For 2-byte entries the flag is 0x8000, the empty mark 0xFFFF and the payload mask 0x7FFF. The
  // empty mark has the flag set too, so a flag test alone does not tell an empty bucket from one
  // with a single value.
  static constexpr std::uint64_t kFlag = std::uint64_t{1} << (8 * kWidth - 1);
  static constexpr std::uint64_t kEmpty = kFlag | (kFlag - 1);
  static constexpr std::uint64_t kPayload = kFlag - 1;
  static constexpr std::uint32_t kMagic = kWidth == 2 ? thn::kMagic16 : kWidth == 4 ? thn::kMagic32 : thn::kMagicCompact;

  std::uint32_t fillHeaders(Build& b) override {
    const char* relationName = b.source.name().c_str();
    // A second attempt with wider entries calls this again on the same Build, so the items of the
    // first attempt have to go.
    b.keyItems.clear();
    b.keyItems.reserve(b.keyNames.size());
    std::uint32_t offset = 0;
    for (const std::string& name : b.keyNames) {
      const AttrInfoList& attributes = b.source.attributes();
      auto found = std::find_if(attributes.begin(), attributes.end(),
                                [&](const tie::attrInfo& a) { return a.name == name; });
      if (found == attributes.end()) {
        NOLT_THROW(tie::tieError, "indexThnTtr::fillHeaders cannot find attribute '%s' in relation '%s'",
                   name.c_str(), relationName);
      }
      // The shift is the sum of the widths before this column: a 16-bit column followed by a
      // 32-bit one gets shifts 0 and 16. The column is stored by its position in the relation, so
      // the index depends on the column order staying as it is.
      thn::KeyItem item{static_cast<std::uint32_t>(found - attributes.begin()), static_cast<std::uint8_t>(offset)};
      // The compact kind gives each key column 32 bits whatever its type, so its two columns fill
      // the 64-bit key exactly.
      std::uint32_t width = b.compactNames.empty() ? columnWidth(found->type()) : 32;
      if (width == 0) {
        NOLT_THROW(tie::tieError, "indexThnTtr::fillHeaders attribute '%s' in relation '%s' has no integral type",
                   name.c_str(), relationName);
      }
      offset += width;
      if (offset > 64) {
        NOLT_THROW(tie::tieError, "indexThnTtr::fillHeaders no more 64-bit space in a numeric index of relation '%s'",
                   relationName);
      }
      b.keyItems.push_back(item);
    }
    // hashIt reads four values by fixed position for a packed record. This check guarantees them,
    // and it also refuses a compact option without a known pair, which leaves only the key names
    // in the list.
    if (kWidth == 8 && (b.keyNames.size() != 2 || b.compactNames.size() != 4)) {
      NOLT_THROW(tie::tieError,
                 "indexThnTtr::fillHeaders compact index needs two key columns and a compact= pair in relation '%s'",
                 relationName);
    }
    double target = std::ceil(b.coefficient * static_cast<double>(b.recordCount));
    // The comparison is made on the double because converting a NaN or an out-of-range value to an
    // integer is undefined. An unfit target takes the harmless 2 below and is refused a few lines
    // later.
    bool fits = target < 4294967296.0;  // also false for NaN
    std::uint64_t n = itemType::nextPrime(!fits || target < 2 ? 2 : static_cast<std::uint64_t>(target));
    std::uint64_t hashOffset = thn::kHeaderSize + std::uint64_t{thn::kKeyItemSize} * b.keyItems.size();
    // Ten rows at coefficient 1 with two key columns and 2-byte entries give 11 buckets, a hash
    // area at 32 + 10 = 42 and chains at 42 + 22 = 64.
    std::uint64_t overflowOffset = hashOffset + n * kWidth;
    if (!fits || overflowOffset > 0xFFFFFFFFu) {
      NOLT_THROW(tie::tieError, "indexThnTtr::fillHeaders hash area of relation '%s' exceeds 32-bit offsets",
                 relationName);
    }
    b.header = thn::Header{kMagic,
                           b.magicInstance,
                           thn::kBuilderWord,
                           static_cast<std::uint32_t>(b.keyItems.size()),
                           static_cast<std::uint32_t>(n),
                           static_cast<std::uint32_t>(hashOffset),
                           static_cast<std::uint32_t>(overflowOffset),
                           0};
    return static_cast<std::uint32_t>(n);
  }

  // Counts the rows of each bucket in the temporary file, which must already hold one zero per
  // bucket. Returns the bytes needed by the chains; buckets with a single row add nothing, since
  // their value sits in the entry itself.
  std::uint64_t hashCounters(Build& b, filedriver::FileDriver& temp) override {
    b.chainCount = 0;
    std::uint64_t words = 0;
    Reader reader(b.source, b.readColumns());
    for (; reader.fetch(); reader.next()) {
      std::uint64_t bucket = b.bucketOf(reader.values());
      if (!thn::seekTo(temp, 4 * bucket)) NOLT_THROW(tie::tieError, "indexThnTtr::hashCounters cannot seek temp file");
      std::uint8_t bytes[4];
      if (temp.read(bytes, 4) != 4) NOLT_THROW(tie::tieError, "indexThnTtr::hashCounters cannot read temp file");
      std::uint32_t counter = static_cast<std::uint32_t>(thn::loadLittle(bytes, 4));
      // The second row turns a bucket into a chain, so both values need room now, the first one
      // included. Later rows add one value each.
      if (counter == 1) {
        ++b.chainCount;
        words += 2;
      } else if (counter >= 2) {
        words += 1;
      }
      thn::storeLittle(bytes, counter + 1, 4);
      if (!thn::seekTo(temp, 4 * bucket)) NOLT_THROW(tie::tieError, "indexThnTtr::hashCounters cannot seek temp file");
      if (temp.write(bytes, 4) != 4) NOLT_THROW(tie::tieError, "indexThnTtr::hashCounters cannot write temp file");
    }
    // Every chain has a count in front of its values, hence one more entry per chain. Buckets with
    // 3 and 2 rows give 2 chains and 5 values, which is 14 bytes at width 2.
    return (b.chainCount + words) * kWidth;
  }

  // Lays out both areas at full size, so that later steps can seek to any entry or chain slot and
  // find bytes there to read or overwrite.
  void formatAreas(Build& b, std::uint64_t overflowSize) override {
    if (!thn::seekTo(b.main, b.header.hashOffset)) {
      NOLT_THROW(tie::tieError, "indexThnTtr::formatAreas cannot seek main file");
    }
    writeRepeated(b.main, kEmpty, kWidth, b.header.numHashItems, "indexThnTtr::formatAreas cannot write to file");
    writeRepeated(b.main, kFiller, 1, overflowSize, "indexThnTtr::formatAreas cannot write to file");
  }

  // Turns the counters into entries and gives each chain its place. With 2-byte entries, counters
  // 0, 1, 3, 2 become 0xFFFF, 0x8000, 0 and 8: the first chain takes 2 * (3 + 1) = 8 bytes, so the
  // second starts at 8. The sum ends at 14, the size that hashCounters returned.
  bool initReferences(Build& b, filedriver::FileDriver& temp) override {
    if (!thn::seekTo(temp, 0)) NOLT_THROW(tie::tieError, "indexThnTtr::initReferences cannot seek temp file");
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> counters;
    // The hash area fits 32-bit offsets with entries of at least two bytes, so there are fewer
    // than 2^31 buckets and first cannot wrap around.
    for (std::uint32_t first = 0; first < b.header.numHashItems; first += kChunk) {
      std::uint32_t n = std::min<std::uint32_t>(kChunk, b.header.numHashItems - first);
      counters.resize(4 * std::size_t{n});
      if (temp.read(counters.data(), 4 * n) != 4 * n) {
        NOLT_THROW(tie::tieError, "indexThnTtr::hashCounters cannot read temp file");
      }
      for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t c = static_cast<std::uint32_t>(thn::loadLittle(&counters[4 * std::size_t{i}], 4));
        // formatAreas has already written the empty mark here.
        if (c == 0) continue;
        std::uint8_t bytes[kWidth];
        if (c >= 2) {
          // An offset must leave the flag bit clear, or the entry would read as a single value.
          // Only the start of a chain is bounded; its values may lie beyond.
          if (kWidth < 8 && offset >= kPayload) return false;
          // The chain's count starts at 0, replacing the filler, because hashIt uses it as the
          // number of values placed so far.
          thn::storeLittle(bytes, 0, kWidth);
          if (!thn::seekTo(b.main, b.header.overflowOffset + offset)) {
            NOLT_THROW(tie::tieError, "indexThnTtr::initReferences cannot seek main file (1)");
          }
          if (b.main.write(bytes, kWidth) != kWidth) {
            NOLT_THROW(tie::tieError, "indexThnTtr::initReferences cannot write main file");
          }
        }
        // A single-row bucket gets the bare flag as a placeholder. It sends hashIt to the branch
        // that stores the value in the entry.
        thn::storeLittle(bytes, c == 1 ? kFlag : offset, kWidth);
        if (!thn::seekTo(b.main, b.header.hashOffset + std::uint64_t{first + i} * kWidth)) {
          NOLT_THROW(tie::tieError, "indexThnTtr::initReferences cannot seek main file (2)");
        }
        if (b.main.write(bytes, kWidth) != kWidth) {
          NOLT_THROW(tie::tieError, "indexThnTtr::initReferences cannot write main file");
        }
        if (c >= 2) offset += std::uint64_t{kWidth} * (c + 1);
      }
    }
    return true;
  }

  // The second pass. It needs the same rows in the same buckets as the counting pass, because
  // every chain has exactly the room that was counted, with the next chain right behind it.
  void hashIt(Build& b) override {
    Reader reader(b.source, b.readColumns());
    std::uint64_t row = 0;
    for (; reader.fetch(); reader.next(), ++row) {
      const std::vector<tie::atom>& values = reader.values();
      std::uint64_t bucket = b.bucketOf(values);
      std::uint64_t value = row;
      if (kWidth == 8) {
        // The packed record has values[2] in bits 0 to 31, the low 16 bits of the last value in
        // bits 32 to 47, and 15 bits made of the two keys from bit 48 on. Keys 5 and 2 give 0x0205
        // there. The mask 0x7FFF keeps bit 63, the flag, clear.
        value = static_cast<std::uint32_t>(values[2].lo) |
                (std::uint64_t{static_cast<std::uint32_t>(values.back().lo) & 0xFFFF} << 32) |
                (std::uint64_t{(((static_cast<std::uint32_t>(values[1].lo) & 0xFF) << 8) |
                                static_cast<std::uint32_t>(values[0].lo)) & 0x7FFF} << 48);
      } else if (row > kPayload) {
        // The width was chosen from the caller's record count, while the cursor decides how many
        // rows really arrive, so the row number is checked here again.
        NOLT_THROW(tie::tieError, "indexThnTtr::hashIt more rows than the entries hold in relation '%s'",
                   b.source.name().c_str());
      }
      std::uint64_t entryAt = b.header.hashOffset + bucket * kWidth;
      std::uint64_t entry = readEntry(b, entryAt, "indexThnTtr::hashIt cannot read main file");
      if ((entry & kFlag) != 0) {
        writeEntry(b, entryAt, kFlag | value);
        continue;
      }
      std::uint64_t countAt = b.header.overflowOffset + (entry & kPayload);
      std::uint64_t count = readEntry(b, countAt, nullptr);
      // The count precedes the values, so the next free slot is count + 1 entries on. With width 4
      // and one value placed, the second goes to countAt + 8 and the count becomes 2.
      writeEntry(b, countAt + kWidth * (count + 1), value);
      writeEntry(b, countAt, count + 1);
    }
  }

  // Walks the chains from the first to the last without looking at the hash area: they lie back to
  // back, so each count tells where the next chain starts. Ascending order is part of the file
  // format.
  void orderOverflow(Build& b) override {
    b.header.maxChainLen = 0;
    if (!thn::seekTo(b.main, b.header.overflowOffset)) {
      NOLT_THROW(tie::tieError, "indexThnTtr::orderOverflow cannot seek main file");
    }
    std::uint64_t position = b.header.overflowOffset;
    std::vector<std::uint8_t> raw;
    std::vector<std::uint64_t> chain;
    for (std::uint64_t c = 0; c < b.chainCount; ++c) {
      std::uint8_t bytes[kWidth];
      if (b.main.read(bytes, kWidth) != kWidth) NOLT_THROW(tie::tieError, "indexThnTtr::orderOverflow cannot read main file");
      std::uint64_t count = thn::loadLittle(bytes, kWidth);
      position += kWidth;
      // The buffer is capped at the record count, so a nonsensical count cannot cause a huge
      // allocation before the check below refuses it.
      raw.resize(static_cast<std::size_t>(std::min<std::uint64_t>(count, b.recordCount)) * kWidth);
      if (count > 0xFFFFFFFFu || count > b.recordCount ||
          b.main.read(raw.data(), static_cast<std::uint32_t>(raw.size())) != raw.size()) {
        NOLT_THROW(tie::tieError, "indexThnTtr::orderOverflow cannot read main file (ofsize=%u)",
                   static_cast<unsigned>(count));
      }
      b.header.maxChainLen = std::max(b.header.maxChainLen, static_cast<std::uint32_t>(count));
      chain.resize(static_cast<std::size_t>(count));
      for (std::size_t i = 0; i < chain.size(); ++i) chain[i] = thn::loadLittle(&raw[i * kWidth], kWidth);
      std::sort(chain.begin(), chain.end());
      for (std::size_t i = 0; i < chain.size(); ++i) thn::storeLittle(&raw[i * kWidth], chain[i], kWidth);
      // Reading the values moved the file past them, so it has to return to their start to
      // overwrite them. The count in front stays as it is.
      if (!thn::seekTo(b.main, position)) NOLT_THROW(tie::tieError, "indexThnTtr::orderOverflow cannot seek main file");
      writeAll(b.main, raw, "indexThnTtr::orderOverflow cannot write main file");
      position += raw.size();
    }
    // The longest chain is known only now, so the whole header block is written over the first
    // one. The key items behind it are not touched.
    std::uint8_t header[thn::kHeaderSize];
    thn::storeHeader(header, b.header);
    if (!thn::seekTo(b.main, 0)) NOLT_THROW(tie::tieError, "indexThnTtr::orderOverflow cannot seek main file");
    if (b.main.write(header, thn::kHeaderSize) != thn::kHeaderSize) {
      NOLT_THROW(tie::tieError, "indexThnTtr::orderOverflow cannot write to file");
    }
  }

 private:
  // The W-byte number at `at`; a failure throws `error`, or the count text
  // with the position when `error` is null.
  static std::uint64_t readEntry(Build& b, std::uint64_t at, const char* error) {
    std::uint8_t bytes[kWidth];
    if (!thn::seekTo(b.main, at)) NOLT_THROW(tie::tieError, "indexThnTtr::hashIt cannot seek main file");
    if (b.main.read(bytes, kWidth) != kWidth) {
      if (error != nullptr) NOLT_THROW(tie::tieError, error);
      NOLT_THROW(tie::tieError, "indexThnTtr::hashIt cannot read main file on %ld", static_cast<long>(at));
    }
    return thn::loadLittle(bytes, kWidth);
  }

  static void writeEntry(Build& b, std::uint64_t at, std::uint64_t value) {
    std::uint8_t bytes[kWidth];
    thn::storeLittle(bytes, value, kWidth);
    if (!thn::seekTo(b.main, at)) NOLT_THROW(tie::tieError, "indexThnTtr::hashIt cannot seek main file");
    if (b.main.write(bytes, kWidth) != kWidth) NOLT_THROW(tie::tieError, "indexThnTtr::hashIt cannot read main file");
  }
};

indexThnTtr::indexThnTtr(const std::vector<std::string>& attributeNames, const std::string& name,
                         const std::u16string& path, relation& source, std::uint32_t recordCount,
                         std::uint32_t magicInstance, const std::string& options)
    : name_(name), path_(path) {
  // The build writes beside the real path, so a failure leaves whatever file is already there as
  // it was. The new file takes the real name only once it is complete and closed.
  std::u16string temporary = path + u".tmp";
  try {
    build(attributeNames, source, recordCount, magicInstance, options, temporary);
  } catch (...) {
    // The Build object was destroyed while the exception unwound, so its file object is gone
    // before the temporary file is deleted.
    deleteFile(temporary);
    throw;
  }
  if (std::rename(platform::toSystemPath(temporary).c_str(), platform::toSystemPath(path).c_str()) != 0) {
    deleteFile(temporary);
    NOLT_THROW(tie::tieError, "indexThnTtr::indexThnTtr cannot replace file '%ls'", path.c_str());
  }
}

void indexThnTtr::build(const std::vector<std::string>& attributeNames, relation& source, std::uint32_t recordCount,
                        std::uint32_t magicInstance, const std::string& options, const std::u16string& target) {
  const char* relationName = source.name().c_str();
  if (recordCount >= kRecnoMaskInt) {
    NOLT_THROW(tie::tieError, "indexThnTtr::indexThnTtr num of records (%u) exceeds THT_RECNO_MASK_INT in relation '%s'",
               recordCount, relationName);
  }
  // The values are matched to the members of Build by position, so a new or moved member there
  // needs a change here.
  Build b{source, recordCount, magicInstance, attributeNames, {}, hashCoefficient(options), target, {}, {}, {}, 0};
  std::unique_ptr<itemType> item;
  // This test comes first, so a compact option wins over any size option. Without either, the
  // record count picks the width.
  if (options.find("compact") != std::string::npos) {
    b.compactNames = attributeNames;
    if (options.find("compact=ENTITY+MODEL") != std::string::npos) {
      b.compactNames.insert(b.compactNames.end(), {"ENTITY", "MODEL"});
    } else if (options.find("compact=UNILABEL+TYPE") != std::string::npos) {
      b.compactNames.insert(b.compactNames.end(), {"UNILABEL", "TYPE"});
    }
    item = std::make_unique<properItem<std::uint64_t>>();
  } else if (options.find("size") != std::string::npos) {
    // Any size option other than size=small selects 4-byte entries. Even size=small is only a
    // first choice, as the build widens the entries when the chain offsets do not fit.
    bool small = options.find("size=small") != std::string::npos;
    if (small && recordCount >= kRecnoMaskShort) {
      NOLT_THROW(tie::tieError,
                 "indexThnTtr::indexThnTtr cannot force size=small, num of records (%u) exceeds THT_RECNO_MASK_SHORT "
                 "in relation '%s'",
                 recordCount, relationName);
    }
    item = small ? std::unique_ptr<itemType>(std::make_unique<properItem<std::uint16_t>>())
                 : std::make_unique<properItem<std::uint32_t>>();
  } else if (recordCount < kRecnoMaskShort) {
    item = std::make_unique<properItem<std::uint16_t>>();
  } else {
    item = std::make_unique<properItem<std::uint32_t>>();
  }

  // Everything up to the point where rows can be placed. The bucket count must exist before the
  // counters, and the counters before the overflow size. The temporary file is needed only here
  // and ends with the call.
  auto prepare = [&b](itemType& kind) {
    filedriver::FileRandom counters;
    counters.openTemporary();
    std::uint32_t n = kind.fillHeaders(b);
    itemType::makeHashArea(counters, n);
    std::uint64_t overflowSize = kind.hashCounters(b, counters);
    itemType::writeHeaders(b);
    kind.formatAreas(b, overflowSize);
    return kind.initReferences(b, counters);
  };
  if (!prepare(*item)) {
    // A 16-bit chain offset would not fit: 32-bit entries instead. 32-bit
    // entries that do not fit either are refused.
    bool wasShort = b.header.magicNumber == thn::kMagic16;
    // The next attempt opens the same path again and repeats the counting pass. Few rows can still
    // need it: 20000 rows in 10000 buckets of two make chains of 6 bytes each, 60000 in all, while
    // a 2-byte entry reaches only offsets below 32767.
    b.main.close();
    item = std::make_unique<properItem<std::uint32_t>>();
    if (!wasShort || !prepare(*item)) {
      NOLT_THROW(tie::tieError, "indexThnTtr::initReferences overflow area of relation '%s' exceeds 32-bit entries",
                 relationName);
    }
  }
  item->hashIt(b);
  item->orderOverflow(b);
  b.main.close();
  // Copied after orderOverflow, so this object holds the final maximum chain length, just as the
  // file does.
  header_ = b.header;
  keyItems_ = b.keyItems;
}

}  // namespace tie_engine

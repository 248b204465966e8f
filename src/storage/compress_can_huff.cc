#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/filedriver/file_stream_reader.h"
#include "foundation/site_log.h"
#include "platform/format.h"
#include "platform/text_codec.h"
#include "query_core/tie_error.h"
#include "storage/codebook_format.h"
#include "storage/compress.h"
#include "storage/little_endian.h"

namespace tie_engine {
namespace {

namespace fmt = codebook_format;

// A packed decoding entry is a slot (kSlotFlag set: code length in bits 0-7,
// symbol length in bits 8-23, and in bits 32-63 the symbol's units when it
// has at most two, else its offset in symbols_), kLongEntry (the window
// begins with a code longer than the first level's index bits: the codes of
// each longer length are searched by their canonical range) or 0 (no code
// begins so). Where a short code of a one-unit symbol is followed, within
// the same index bits, by another, the first-level slot holds both: two
// units, the sum of the code lengths, and the first code's length in bits
// 24-30 (0 in any other slot). Decoding a long code costs one comparison per
// longer length present, and the tables grow with the symbols, not with 2 to
// the power of the longest code.
constexpr std::uint64_t kSlotFlag = std::uint64_t{1} << 31;
constexpr std::uint64_t kLongEntry = 1;
constexpr std::uint32_t kUnitsMask = 0xFFFF;
constexpr unsigned kPairShift = 24;
constexpr std::size_t kInlineUnits = 2;
constexpr unsigned kFirstLevelBits = 11;

std::uint32_t lowBits(unsigned count) {
  return static_cast<std::uint32_t>((std::uint64_t{1} << count) - 1);
}

// Word `index` of the buffer in host order; bytes beyond the buffer read as 0.
std::uint32_t loadWord(const CodeBuffer& buffer, std::size_t index) {
  std::uint32_t word = 0;
  std::size_t at = index * 4;
  if (at + 4 <= buffer.size()) {
    std::memcpy(&word, buffer.data() + at, 4);
  } else if (at < buffer.size()) {
    std::memcpy(&word, buffer.data() + at, buffer.size() - at);
  }
  return word;
}

void orWord(CodeBuffer& buffer, std::size_t index, std::uint32_t bits) {
  std::uint32_t word;
  std::memcpy(&word, buffer.data() + index * 4, 4);
  word |= bits;
  std::memcpy(buffer.data() + index * 4, &word, 4);
}

// The whole codebook file, read through the buffered file reader.
CodeBuffer readCodebookFile(const std::u16string& path) {
  filedriver::FileStreamReader reader;
  reader.open(path, filedriver::kModeRead);
  CodeBuffer bytes(reader.size());
  bytes.resize(reader.read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  reader.close();
  return bytes;
}

// Reads one zero-terminated UTF-16LE symbol at `at`; false when the file ends
// before its terminator.
bool readSymbol(const CodeBuffer& bytes, std::size_t& at, std::u16string& symbol) {
  symbol.clear();
  while (at + 2 <= bytes.size()) {
    char16_t unit = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
    at += 2;
    if (unit == 0) return true;
    symbol.push_back(unit);
  }
  return false;
}

void reportUnseen(char16_t unit, std::u16string_view text) {
  std::u16string whole(text);
  std::u16string line =
      platform::formatWide(u"unseen symbol '%lc' in input='%ls', skipped.\n", unit, whole.c_str());
  std::string utf8 = platform::utf16ToUtf8(line);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

}  // namespace

std::size_t CompressCanHuff::SymbolHash::operator()(std::u16string_view symbol) const {
  std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a over the units
  for (char16_t unit : symbol) hash = (hash ^ unit) * 0x100000001b3u;
  return static_cast<std::size_t>(hash);
}

void CompressCanHuff::clear() {
  codeLength_ = 0;
  firstShift_ = 0;
  windowMask_ = 0;
  endCode_ = Code{0, 0};
  canEncode_ = false;
  encoding_.clear();
  packed_.clear();
  longCodes_.clear();
  longSlots_.clear();
  symbols_.clear();
}

void CompressCanHuff::init(const std::u16string& path, bool decodeOnly) {
  clear();
  try {
    load(readCodebookFile(path), decodeOnly, path);
  } catch (...) {
    // A codebook that fails to load leaves an empty codec, not half its tables.
    clear();
    throw;
  }
}

void CompressCanHuff::load(const CodeBuffer& bytes, bool decodeOnly, const std::u16string& path) {
  if (bytes.size() < static_cast<std::size_t>(fmt::kHeaderSize)) {
    NOLT_THROW(tie::tieError, "CompressCanHuff::init cannot read header block");
  }
  if (le::load32(bytes.data() + fmt::kMagicOffset) != fmt::kMagic) {
    NOLT_THROW(tie::tieError, "CompressCanHuff::init version not supported");
  }
  unsigned length = bytes[fmt::kCodeLengthOffset];
  if (length > fmt::kMaxCodeLength) {
    NOLT_THROW(tie::tieError, "CompressCanHuff::init codetype bit length exceeded! (%u>%u)", length,
               fmt::kMaxCodeLength);
  }
  // Signed, so that a codebook holding more symbols than its total shows.
  std::int64_t remaining = le::load32(bytes.data() + fmt::kTotalOffset);

  codeLength_ = static_cast<std::uint8_t>(length);
  // The first level indexes up to kFirstLevelBits of a window (16 kB of
  // entries), so that the frequent codes, and pairs of them, take one look-up.
  firstShift_ = static_cast<std::uint8_t>(length > kFirstLevelBits ? length - kFirstLevelBits : 0);
  windowMask_ = lowBits(length);
  // Every index that a window can give has its entry.
  packed_.assign(std::size_t{1} << (length - firstShift_), 0);
  canEncode_ = !decodeOnly;

  std::size_t at = fmt::kHeaderSize;
  std::uint64_t counter = 0;
  bool overlapsShorter = false;
  std::u16string symbol;
  for (unsigned n = length; n >= 1; --n) {
    // There is no count for length 32.
    unsigned count = n < fmt::kCountSlots ? le::load16(bytes.data() + fmt::kCountsOffset + 2 * n) : 0;
    for (unsigned s = 0; s < count; ++s) {
      if (!readSymbol(bytes, at, symbol)) {
        // A file cut short holds fewer symbols than its counts say.
        NOLT_THROW(tie::tieError,
                   "CompressCanHuff::init _total_symbols checksum does not match with number of read symbols");
      }
      if (symbol.size() > kLongestSymbol) {
        NOLT_THROW(tie::tieError, "CompressCanHuff::init symbol longer than %u characters in file '%ls'",
                   unsigned{kLongestSymbol}, path.c_str());
      }
      // Codes are numbered up from 0 within a length and halved between
      // lengths; a number past the codes of its length, or an odd number
      // halved onto the last code's prefix, would make codes overlap.
      if (counter >= (std::uint64_t{1} << n) || overlapsShorter) {
        NOLT_THROW(tie::tieError, "CompressCanHuff::init overlapping codes in file '%ls'", path.c_str());
      }
      Code code{static_cast<std::uint32_t>((counter & lowBits(n)) << (length - n)),
                static_cast<std::uint8_t>(n)};
      ++counter;
      --remaining;
      if (!decodeOnly) addEncoding(symbol, code);
      addDecoding(symbol, code);
    }
    overlapsShorter = overlapsShorter || (counter & 1) != 0;
    counter >>= 1;
  }
  if (remaining != 0) {
    NOLT_THROW(tie::tieError,
               "CompressCanHuff::init _total_symbols checksum does not match with number of read symbols");
  }
  if (std::all_of(packed_.begin(), packed_.end(), [](std::uint64_t entry) { return entry == 0; })) {
    packed_.clear();  // no code: decoding reads nothing
    return;
  }
  packPairs();
}

void CompressCanHuff::packPairs() {
  const std::size_t entries = std::size_t{1} << (codeLength_ - firstShift_);
  const unsigned indexBits = codeLength_ - firstShift_;
  auto single = [](std::uint64_t entry) {
    return (entry & kSlotFlag) != 0 && (entry & 0xFF) != 0 && ((entry >> 8) & kUnitsMask) == 1;
  };
  const std::vector<std::uint64_t> firstLevel(packed_.begin(), packed_.begin() + static_cast<std::ptrdiff_t>(entries));
  for (std::size_t i = 0; i < entries; ++i) {
    const std::uint64_t first = firstLevel[i];
    if (!single(first)) continue;
    const unsigned firstLength = first & 0xFF;
    if (firstLength >= indexBits) continue;
    const std::uint64_t second = firstLevel[(i << firstLength) & (entries - 1)];
    if (!single(second) || firstLength + (second & 0xFF) > indexBits) continue;
    packed_[i] = kSlotFlag | (std::uint64_t{firstLength} << kPairShift) | (std::uint64_t{2} << 8) |
                 (firstLength + (second & 0xFF)) | (first & 0xFFFF00000000) | ((second & 0xFFFF00000000) << 16);
  }
}

void CompressCanHuff::addEncoding(const std::u16string& symbol, Code code) {
  if (symbol.empty()) {
    if (endCode_.length != 0) {
      NOLT_THROW(tie::tieError, "CompressCanHuff::init <separator/> tag twice in codebook");
    }
    endCode_ = code;
    return;
  }
  if (encoding_.size() <= symbol.size()) encoding_.resize(symbol.size() + 1);
  encoding_[symbol.size()].insert_or_assign(symbol, code);
}

std::uint64_t CompressCanHuff::slotOf(const std::u16string& symbol, unsigned codeLength) {
  const std::size_t units = symbol.size();
  std::uint64_t entry = kSlotFlag | (std::uint64_t{units} << 8) | codeLength;
  if (units <= kInlineUnits) {
    for (std::size_t k = 0; k < units; ++k) entry |= std::uint64_t{symbol[k]} << (32 + 16 * k);
  } else {
    entry |= std::uint64_t{symbols_.size()} << 32;
    symbols_ += symbol;
  }
  return entry;
}

void CompressCanHuff::addDecoding(const std::u16string& symbol, Code code) {
  const unsigned n = code.length;
  const unsigned indexBits = codeLength_ - firstShift_;
  const std::size_t first = code.value >> firstShift_;
  const std::uint64_t slot = slotOf(symbol, n);
  if (n <= indexBits) {
    // A short code fills the run of first-level entries it begins.
    const std::size_t end = std::min(first + (std::size_t{1} << (indexBits - n)), packed_.size());
    std::fill(packed_.begin() + static_cast<std::ptrdiff_t>(first), packed_.begin() + static_cast<std::ptrdiff_t>(end),
              slot);
    return;
  }
  // Codes come longest first and numbered up within a length, so each length
  // is one run of consecutive values.
  const std::uint32_t value = code.value >> (codeLength_ - n);
  if (longCodes_.empty() || longCodes_.back().length != n) {
    longCodes_.push_back({static_cast<std::uint8_t>(n), value, 0, longSlots_.size()});
  }
  ++longCodes_.back().count;
  longSlots_.push_back(slot);
  if (packed_[first] == 0) packed_[first] = kLongEntry;
}

std::uint64_t CompressCanHuff::longSlotAt(std::uint32_t window) const {
  for (const LongCodes& codes : longCodes_) {
    const std::uint32_t value = window >> (codeLength_ - codes.length);
    if (value - codes.first < codes.count) return longSlots_[codes.base + (value - codes.first)];
  }
  return 0;
}

std::uint32_t CompressCanHuff::compute(const CodeBuffer& buffer, std::uint32_t position) const {
  std::size_t index = position / 32;
  unsigned offset = position % 32;
  std::uint64_t window = static_cast<std::uint32_t>(std::uint64_t{loadWord(buffer, index)} << offset);
  if (offset != 0) window |= loadWord(buffer, index + 1) >> (32 - offset);
  return static_cast<std::uint32_t>(window >> (32 - codeLength_)) & windowMask_;
}

void CompressCanHuff::decodeInto(const CodeBuffer& buffer, std::uint32_t& at, std::u16string& text) {
  text.clear();
  if (packed_.empty()) return;
  std::uint32_t position = at;
  const std::uint64_t bits = std::uint64_t{buffer.size()} * 8;
  const std::size_t wholeWords = buffer.size() / 4;
  // Members as locals: the stores of decoded units cannot change them.
  const unsigned codeLength = codeLength_;
  const unsigned windowShift = 64 - codeLength;
  const unsigned firstShift = 64 - (codeLength - firstShift_);
  const std::uint64_t* const packed = packed_.data();
  // Units gather here and go to `text` a run at a time; the spare room takes
  // the units of one window (at most two per bit) and the two units that a
  // short symbol always writes.
  constexpr std::size_t kRun = 256;
  char16_t run[kRun + 2 * 64 + kInlineUnits];
  std::size_t used = 0;
  bool more = position < bits;
  while (more) {
    if (used >= kRun) {
      text.append(run, used);
      used = 0;
    }
    // Every code read from this window ends inside the buffer.
    const bool inside = position + std::uint64_t{64} <= bits;
    // The 64 bits from the position on; every code up to the window's length
    // that fits in them is read before the next load.
    const std::size_t index = position / 32;
    const unsigned offset = position % 32;
    std::uint32_t words[3];
    if (index + 3 <= wholeWords) {
      std::memcpy(words, buffer.data() + index * 4, 12);
    } else {
      for (std::size_t k = 0; k < 3; ++k) words[k] = loadWord(buffer, index + k);
    }
    std::uint64_t ahead = (((std::uint64_t{words[0]} << 32) | words[1]) << offset) |
                          ((std::uint64_t{words[2]} << offset) >> 32);
    unsigned valid = 64;
    do {
      std::uint64_t entry = packed[ahead >> firstShift];
      if (entry == kLongEntry) entry = longSlotAt(static_cast<std::uint32_t>(ahead >> windowShift));
      if (entry == 0) {
        more = false;
        break;
      }
      const unsigned length = entry & 0xFF;
      const std::size_t units = (entry >> 8) & kUnitsMask;
      if (!inside && position + std::uint64_t{length} > bits) {
        // The first code of a pair may still end inside the buffer.
        const unsigned firstLength = (entry >> kPairShift) & 0x7F;
        if (firstLength != 0 && position + std::uint64_t{firstLength} <= bits) {
          run[used++] = static_cast<char16_t>(entry >> 32);
          position += firstLength;
        }
        more = false;
        break;
      }
      position += length;
      ahead <<= length;
      valid -= length;
      if (units - 1 < kInlineUnits) {
        run[used] = static_cast<char16_t>(entry >> 32);
        run[used + 1] = static_cast<char16_t>(entry >> 48);
        used += units;
      } else if (units == 0) {
        more = false;
        break;
      } else {
        text.append(run, used);
        used = 0;
        text.append(symbols_, entry >> 32, units);
      }
    } while (valid >= codeLength);
    more = more && position < bits;
  }
  text.append(run, used);
  at = position;
}

void CompressCanHuff::writeCode(CodeBuffer& buffer, Code code, std::uint32_t& position) const {
  std::size_t size = position / 8 + 8;
  if (buffer.size() != size) buffer.resize(size, 0);
  std::uint32_t top = static_cast<std::uint32_t>(std::uint64_t{code.value} << (32 - codeLength_));
  std::size_t index = position / 32;
  unsigned offset = position % 32;
  orWord(buffer, index, top >> offset);
  if (offset != 0) orWord(buffer, index + 1, static_cast<std::uint32_t>(std::uint64_t{top} << (32 - offset)));
  position += code.length;
}

void CompressCanHuff::encode(CodeBuffer& buffer, std::u16string_view text, std::uint32_t& position) {
  if (!canEncode_) NOLT_THROW(tie::tieError, "CompressCanHuff::encode no encoding tables");
  const std::size_t longest = encoding_.empty() ? 0 : encoding_.size() - 1;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t most = std::min(text.size() - at, longest);
    bool matched = false;
    for (std::size_t k = most; k >= 1; --k) {
      const auto& table = encoding_[k];
      auto found = table.find(text.substr(at, k));
      if (found != table.end()) {
        writeCode(buffer, found->second, position);
        at += k;
        matched = true;
        break;
      }
    }
    if (!matched) {
      reportUnseen(text[at], text);
      ++at;
    }
  }
  writeCode(buffer, endCode_, position);
}

}  // namespace tie_engine

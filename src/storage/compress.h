// Text codecs: one wide string becomes bits appended to a caller's bit
// buffer, and one string is read back from a bit position.
//
// The bit buffer is a byte vector owned by the caller, with a bit position
// that every operation reads and advances. The canonical Huffman codec sees
// the buffer as 32-bit words in host order and numbers the bits from bit 31 of
// word 0 (position 0) downwards; the null codec sees it as bytes. A run of
// encode calls is brought into file order by finishCodeBuffer; bytes read from
// a file are brought into word form by prepareCodeBuffer before decoding.
#ifndef AMBREL_STORAGE_COMPRESS_H_
#define AMBREL_STORAGE_COMPRESS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tie_engine {

using CodeBuffer = std::vector<std::uint8_t>;

class ACompress {
 public:
  ACompress() = default;
  ACompress(const ACompress&) = delete;
  ACompress& operator=(const ACompress&) = delete;
  virtual ~ACompress();

  // Loads the codebook at `path`; with decodeOnly no encoding tables are built.
  virtual void init(const std::u16string& path, bool decodeOnly) = 0;
  // Appends the string's bits at `position` and advances it.
  virtual void encode(CodeBuffer& buffer, std::u16string_view text, std::uint32_t& position) = 0;
  // Reads one string at `position` into `text` (replacing what it held, its
  // storage reused) and advances the position past the string.
  virtual void decodeInto(const CodeBuffer& buffer, std::uint32_t& position, std::u16string& text) = 0;
  // decodeInto, into a new string.
  std::u16string decode(const CodeBuffer& buffer, std::uint32_t& position) {
    std::u16string text;
    decodeInto(buffer, position, text);
    return text;
  }
};

// Stores the UTF-16 units as they are: little-endian units, a 0 unit, then
// zero bytes up to the next multiple of 32 bits. A string always begins at a
// multiple of 32 bits: a position inside a word is first rounded up to the
// next whole word (the buffer cut or zero-filled to that byte), so that null
// codes can follow codebook codes in one stream.
class CompressNull : public ACompress {
 public:
  // Needs no codebook.
  void init(const std::u16string& path, bool decodeOnly) override;
  void encode(CodeBuffer& buffer, std::u16string_view text, std::uint32_t& position) override;
  // Reads up to the first 0 unit (or the buffer's end); an empty string when
  // the position lies beyond the buffer.
  void decodeInto(const CodeBuffer& buffer, std::uint32_t& position, std::u16string& text) override;
};

// A canonical Huffman code over a codebook of symbol strings (".tcb" file).
// One code may stand for several characters; the empty symbol ends a string.
class CompressCanHuff : public ACompress {
 public:
  CompressCanHuff() = default;

  // The longest symbol a codebook may hold, in characters: the longest the
  // encoder's greedy match tries.
  static constexpr std::size_t kLongestSymbol = 255;

  // Replaces all tables with those of the codebook. Throws tie::tieError on a
  // malformed codebook (a count past the file, overlapping codes, a symbol
  // longer than kLongestSymbol), and the file layer's error when it cannot be
  // opened.
  void init(const std::u16string& path, bool decodeOnly) override;
  // Greedy longest match, then the end code. A character no symbol begins is
  // reported on standard output and skipped. Throws tie::tieError when the
  // codec has no encoding tables (loaded decode-only, or never loaded).
  void encode(CodeBuffer& buffer, std::u16string_view text, std::uint32_t& position) override;
  // Reads symbols up to the end symbol. Bits that no code covers, or a stream
  // running past the buffer, end the string there: what was decoded is kept.
  void decodeInto(const CodeBuffer& buffer, std::uint32_t& position, std::u16string& text) override;

  // The next codeLength() bits at `position`, first bit highest.
  std::uint32_t compute(const CodeBuffer& buffer, std::uint32_t position) const;

  std::uint8_t codeLength() const { return codeLength_; }

 private:
  struct Code {
    std::uint32_t value;  // left-aligned to the code length
    std::uint8_t length;
  };
  // Hashes symbols by their units, so that part of the input is looked up
  // without copying it into a string.
  struct SymbolHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view symbol) const;
  };
  // The codes of one length longer than the first level's index bits: the
  // `length`-bit values first .. first + count - 1, in order, whose packed
  // slots lie in longSlots_ from `base` on.
  struct LongCodes {
    std::uint8_t length;
    std::uint32_t first;
    std::uint32_t count;
    std::size_t base;
  };

  void clear();
  // Builds the tables from the bytes of a codebook file.
  void load(const CodeBuffer& bytes, bool decodeOnly, const std::u16string& path);
  // Joins first-level slots of two short one-unit codes into one slot.
  void packPairs();
  void addEncoding(const std::u16string& symbol, Code code);
  void addDecoding(const std::u16string& symbol, Code code);
  // The packed slot of the symbol, its units kept in symbols_ when it has
  // more than fit in the slot.
  std::uint64_t slotOf(const std::u16string& symbol, unsigned codeLength);
  // The packed slot of the long code that begins the window, or 0 when none
  // does.
  std::uint64_t longSlotAt(std::uint32_t window) const;
  void writeCode(CodeBuffer& buffer, Code code, std::uint32_t& position) const;

  std::uint8_t codeLength_ = 0;
  std::uint8_t firstShift_ = 0;
  std::uint32_t windowMask_ = 0;
  Code endCode_{0, 0};
  bool canEncode_ = false;
  // Indexed by symbol length in characters; entry 0 stays empty.
  std::vector<std::unordered_map<std::u16string, Code, SymbolHash, std::equal_to<>>> encoding_;
  // The first level of the decoding table, one 64-bit entry per value of
  // the window's top bits (see the entry layout in compress_can_huff.cc).
  std::vector<std::uint64_t> packed_;
  // The codes past the first level, by length, shortest last, and their
  // slots in code order.
  std::vector<LongCodes> longCodes_;
  std::vector<std::uint64_t> longSlots_;
  // The units of every symbol too long to sit in its slot, end to end.
  std::u16string symbols_;
};

// Brings a buffer of encoded words into file order: resize to position / 8 + 8
// bytes (zero-filled), reverse the bytes of each whole 32-bit word, then cut to
// the bytes that hold the first `position` bits.
void finishCodeBuffer(CodeBuffer& buffer, std::uint32_t position);

// Brings bytes read from a file into word form: resize to the length less its
// remainder modulo 4, plus 12 bytes (a growth, so a partial last word keeps its
// bytes; the new ones are zero), then reverse the bytes of each 32-bit word.
// The spare zero words let a decoding window read the word after the current.
void prepareCodeBuffer(CodeBuffer& buffer);

// What prepareCodeBuffer makes of the `count` bytes at `bytes`, written
// straight to `words`, which holds count - count % 4 + 12 bytes. Allocates
// nothing and throws nothing, so it may read the bytes in place from a
// mapping under platform::runGuarded.
void loadCodeWords(std::uint8_t* words, const std::uint8_t* bytes, std::size_t count);

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_COMPRESS_H_

#include "png/png_inflate.h"

#include <algorithm>
#include <array>

#include "png/png_checksums.h"

namespace png {
namespace {

// Reads the stream's bits least significant bit of each byte first, through
// a 64-bit buffer refilled up to eight bytes at a time.
class BitReader {
 public:
  BitReader(const std::uint8_t* in, std::size_t size) : in_(in), size_(size) {}

  std::size_t remaining() const { return size_ * 8 - consumed(); }
  std::size_t bytePosition() const { return consumed() >> 3; }

  // One bit; the caller has checked remaining() > 0.
  unsigned bit() {
    unsigned b = peek(1);
    skip(1);
    return b;
  }

  // The next `count` (at most 56) bits without consuming them, the first bit
  // read in bit 0; bits past the end read as 0.
  std::uint32_t peek(unsigned count) {
    if (count_ < count) refill();
    return static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << count) - 1));
  }

  // Consumes `count` bits that a peek of at least as many has looked at.
  void skip(unsigned count) {
    buffer_ >>= count;
    count_ -= count;
  }

  // Reads `count` (at most 25) bits into `value`; false when fewer remain.
  bool read(unsigned count, unsigned& value) {
    if (remaining() < count) return false;
    value = peek(count);
    skip(count);
    return true;
  }

  void alignToByte() { restartAt((consumed() + 7) >> 3); }
  const std::uint8_t* at(std::size_t byte) const { return in_ + byte; }
  std::size_t size() const { return size_; }
  void skipBytes(std::size_t count) { restartAt(bytePosition() + count); }

 private:
  std::size_t consumed() const { return next_ * 8 - count_; }

  // Fills the buffer to at least 56 bits, or with all that is left. Bits
  // above count_ are zero or the stream's next ones, never other bits.
  void refill() {
    if (next_ + 8 <= size_) {
      std::uint64_t word = 0;
      for (int i = 7; i >= 0; --i) word = word << 8 | in_[next_ + static_cast<std::size_t>(i)];
      buffer_ |= word << count_;
      next_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    for (; count_ <= 56 && next_ < size_; count_ += 8) buffer_ |= std::uint64_t{in_[next_++]} << count_;
  }

  void restartAt(std::size_t byte) {
    next_ = byte;
    buffer_ = 0;
    count_ = 0;
  }

  const std::uint8_t* in_;
  std::size_t size_;
  std::size_t next_ = 0;  // the first byte not yet in the buffer
  std::uint64_t buffer_ = 0;
  unsigned count_ = 0;  // bits in the buffer
};

// A canonical Huffman code as a binary tree of nodes (two entries per node:
// a symbol below the number of codes, or the next node plus the number of
// codes), decoded a bit at a time. A table indexed by the next few bits gives
// the result of walking them at once; it is only a shortcut through the same
// tree, so both ways fail alike.
class HuffmanTree {
 public:
  static constexpr unsigned kMaxLength = 15;
  static constexpr std::uint16_t kEmpty = 0x7FFF;

  // Builds the code of `count` symbols from their code lengths (0 = unused);
  // 0, or 55 when the lengths oversubscribe the code space.
  int build(const unsigned* lengths, unsigned count) {
    codes_ = count;
    std::array<unsigned, kMaxLength + 1> perLength{};
    unsigned longest = 0;
    for (unsigned s = 0; s < count; ++s) {
      ++perLength[lengths[s]];
      longest = std::max(longest, lengths[s]);
    }
    perLength[0] = 0;
    long left = 1;
    std::array<unsigned, kMaxLength + 2> next{};
    unsigned code = 0;
    for (unsigned len = 1; len <= kMaxLength; ++len) {
      left = left * 2 - perLength[len];
      if (left < 0) return 55;
      code = (code + perLength[len - 1]) << 1;
      next[len] = code;
    }
    tree_.assign(2, kEmpty);
    for (unsigned s = 0; s < count; ++s) {
      unsigned len = lengths[s];
      if (len == 0) continue;
      unsigned c = next[len]++;
      std::size_t node = 0;
      for (unsigned i = len; i-- > 0;) {
        std::size_t slot = 2 * node + ((c >> i) & 1u);
        if (i == 0) {
          tree_[slot] = static_cast<std::uint16_t>(s);
        } else {
          if (tree_[slot] == kEmpty) {
            tree_[slot] = static_cast<std::uint16_t>(count + tree_.size() / 2);
            tree_.resize(tree_.size() + 2, kEmpty);
          }
          node = tree_[slot] - count;
        }
      }
    }
    fastBits_ = std::clamp(longest, 1u, kFastBits);
    fast_.resize(std::size_t{1} << fastBits_);
    for (std::uint32_t pattern = 0; pattern < fast_.size(); ++pattern) fast_[pattern] = walk(pattern);
    return 0;
  }

  // The next symbol, or -10 when the input ends inside it, -11 when the bits
  // leave the tree.
  int decode(BitReader& bits) const {
    std::size_t node = 0;
    if (bits.remaining() >= fastBits_) {
      std::uint32_t entry = fast_[bits.peek(fastBits_)];
      switch (entry >> 24) {
        case kLeaf:
          bits.skip((entry >> 16) & 0xFF);
          return static_cast<int>(entry & 0xFFFF);
        case kInvalid:
          return -11;
        default:
          bits.skip(fastBits_);
          node = entry & 0xFFFF;
      }
    }
    for (;;) {
      if (bits.remaining() == 0) return -10;
      std::uint16_t v = tree_[2 * node + bits.bit()];
      if (v == kEmpty) return -11;
      if (v < codes_) return v;
      node = v - codes_;
    }
  }

 private:
  static constexpr unsigned kFastBits = 10;
  enum : std::uint32_t { kLeaf = 0, kContinue = 1, kInvalid = 2 };

  // Walks the first fastBits_ bits of `pattern` from the root.
  std::uint32_t walk(std::uint32_t pattern) const {
    std::size_t node = 0;
    for (unsigned i = 0; i < fastBits_; ++i) {
      std::uint16_t v = tree_[2 * node + ((pattern >> i) & 1u)];
      if (v == kEmpty) return kInvalid << 24;
      if (v < codes_) return kLeaf << 24 | (i + 1) << 16 | v;
      node = v - codes_;
    }
    return kContinue << 24 | static_cast<std::uint32_t>(node);
  }

  std::vector<std::uint16_t> tree_;
  std::vector<std::uint32_t> fast_;
  unsigned codes_ = 0;
  unsigned fastBits_ = 1;
};

// The decompressed bytes. The first `keep` bytes are kept; past them only a
// window of the last 32 KB (the longest deflate distance) stays, the rest is
// summed into the Adler-32 and dropped.
class Output {
 public:
  static constexpr std::size_t kWindow = 32768;

  explicit Output(std::size_t keep) : keep_(keep) { bytes_.resize(std::min<std::size_t>(keep, std::size_t{1} << 20)); }

  std::size_t produced() const { return size_ + dropped_; }

  void put(std::uint8_t b) { space(1)[0] = b; ++size_; }
  void append(const std::uint8_t* b, std::size_t count) {
    std::copy(b, b + count, space(count));
    size_ += count;
  }

  // Copies `length` bytes from `distance` back, so that an overlapping copy
  // repeats the pattern; the caller has checked distance. Eight bytes a step
  // where a step cannot read what it writes.
  void copyBack(std::size_t distance, std::size_t length) {
    std::uint8_t* to = space(length + kStep);
    const std::uint8_t* from = to - distance;
    if (distance >= kStep) {
      for (std::size_t i = 0; i < length; i += kStep) std::copy(from + i, from + i + kStep, to + i);
    } else {
      for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
    }
    size_ += length;
  }

  // Drops what lies past the kept bytes and the window, once that is much.
  void trim() {
    if (size_ <= keep_ + 2 * kWindow) return;
    std::size_t cut = size_ - kWindow;
    adler_ = adler32(adler_, bytes_.data() + summed_, cut - summed_);
    std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(cut), bytes_.begin() + static_cast<std::ptrdiff_t>(size_),
              bytes_.begin() + static_cast<std::ptrdiff_t>(keep_));
    size_ -= cut - keep_;
    dropped_ += cut - keep_;
    summed_ = keep_;
  }

  // The Adler-32 of everything produced; leaves only the kept bytes.
  std::uint32_t finish(std::vector<std::uint8_t>& out) {
    adler_ = adler32(adler_, bytes_.data() + summed_, size_ - summed_);
    bytes_.resize(std::min(size_, keep_));
    out = std::move(bytes_);
    return adler_;
  }

 private:
  static constexpr std::size_t kStep = 8;

  // Room for `count` more bytes after the produced ones.
  std::uint8_t* space(std::size_t count) {
    if (bytes_.size() - size_ < count) bytes_.resize(std::max(2 * bytes_.size(), size_ + count));
    return bytes_.data() + size_;
  }

  std::vector<std::uint8_t> bytes_;  // the first size_ are produced
  std::size_t size_ = 0;
  std::size_t keep_;
  std::size_t dropped_ = 0;
  std::size_t summed_ = 0;
  std::uint32_t adler_ = 1;
};

constexpr unsigned kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr unsigned kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr unsigned kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr unsigned kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block lists the code length code's lengths.
constexpr unsigned kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

constexpr unsigned kLiteralCodes = 288;
constexpr unsigned kDistanceCodes = 32;

struct FixedTrees {
  HuffmanTree literals, distances;
  FixedTrees() {
    unsigned lengths[kLiteralCodes];
    for (unsigned s = 0; s < kLiteralCodes; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    literals.build(lengths, kLiteralCodes);
    for (unsigned s = 0; s < kDistanceCodes; ++s) lengths[s] = 5;
    distances.build(lengths, kDistanceCodes);
  }
};

const FixedTrees& fixedTrees() {
  static const FixedTrees trees;
  return trees;
}

class Inflater {
 public:
  Inflater(const std::uint8_t* in, std::size_t size, Output& out) : bits_(in, size), out_(out) {}

  int run() {
    for (;;) {
      if (bits_.remaining() < 3) return 52;
      unsigned final = bits_.bit();
      unsigned type = bits_.bit();
      type |= bits_.bit() << 1;
      int error = type == 0   ? stored()
                  : type == 1 ? codes(fixedTrees().literals, fixedTrees().distances)
                  : type == 2 ? dynamic()
                              : 20;
      if (error != 0) return error;
      if (final != 0) return 0;
    }
  }

 private:
  int stored() {
    bits_.alignToByte();
    std::size_t p = bits_.bytePosition();
    if (p + 4 > bits_.size()) return 52;
    const std::uint8_t* h = bits_.at(p);
    unsigned len = h[0] | h[1] << 8;
    unsigned nlen = h[2] | h[3] << 8;
    if (len + nlen != 65535) return 21;
    if (p + 4 + len > bits_.size()) return 23;
    out_.append(h + 4, len);
    bits_.skipBytes(4 + len);
    out_.trim();
    return 0;
  }

  int dynamic() {
    if (bits_.bytePosition() + 2 >= bits_.size()) return 49;
    unsigned hlit = 0, hdist = 0, hclen = 0;
    bits_.read(5, hlit);
    bits_.read(5, hdist);
    bits_.read(4, hclen);
    hlit += 257;
    hdist += 1;
    hclen += 4;
    unsigned codeLengthLengths[19] = {};
    for (unsigned i = 0; i < hclen; ++i) {
      if (!bits_.read(3, codeLengthLengths[kCodeLengthOrder[i]])) return 50;
    }
    HuffmanTree codeLengths;
    if (int error = codeLengths.build(codeLengthLengths, 19)) return error;

    // Literal/length and distance lengths form one sequence; repeats may
    // run from one into the other.
    unsigned lengths[kLiteralCodes + kDistanceCodes] = {};
    unsigned total = hlit + hdist;
    for (unsigned i = 0; i < total;) {
      int symbol = codeLengths.decode(bits_);
      if (symbol < 0) return -symbol;
      if (symbol <= 15) {
        lengths[i++] = static_cast<unsigned>(symbol);
        continue;
      }
      if (symbol > 18) return 16;
      unsigned value = 0, extra = 0, count = 0;
      int tooLong = 0;
      if (symbol == 16) {
        if (i == 0) return 81;
        value = lengths[i - 1];
        if (!bits_.read(2, extra)) return 50;
        count = 3 + extra;
        tooLong = 13;
      } else if (symbol == 17) {
        if (!bits_.read(3, extra)) return 50;
        count = 3 + extra;
        tooLong = 14;
      } else {
        if (!bits_.read(7, extra)) return 50;
        count = 11 + extra;
        tooLong = 15;
      }
      if (i + count > total) return tooLong;
      for (unsigned k = 0; k < count; ++k) lengths[i++] = value;
    }
    if (lengths[256] == 0) return 64;
    HuffmanTree literals, distances;
    if (int error = literals.build(lengths, hlit)) return error;
    if (int error = distances.build(lengths + hlit, hdist)) return error;
    return codes(literals, distances);
  }

  // Decodes with a copy of the bit reader, which the compiler can keep in
  // registers: the bytes written out could otherwise be the reader's.
  int codes(const HuffmanTree& literals, const HuffmanTree& distances) {
    BitReader bits = bits_;
    const int result = codes(literals, distances, bits);
    bits_ = bits;
    return result;
  }

  int codes(const HuffmanTree& literals, const HuffmanTree& distances, BitReader& bits) {
    for (;;) {
      int symbol = literals.decode(bits);
      if (symbol < 0) return -symbol;
      if (symbol < 256) {
        out_.put(static_cast<std::uint8_t>(symbol));
        continue;
      }
      if (symbol == 256) return 0;
      if (symbol > 285) continue;  // 286 and 287 take part in the code only.
      unsigned index = static_cast<unsigned>(symbol) - 257;
      unsigned extra = 0;
      if (!bits.read(kLengthExtra[index], extra)) return 51;
      std::size_t length = kLengthBase[index] + extra;
      int d = distances.decode(bits);
      if (d < 0) return -d;
      if (d > 29) return 18;
      if (!bits.read(kDistanceExtra[d], extra)) return 51;
      std::size_t distance = kDistanceBase[d] + extra;
      if (distance > out_.produced()) return 80;
      out_.copyBack(distance, length);
      out_.trim();
    }
  }

  BitReader bits_;
  Output& out_;
};

}  // namespace

int zlibDecompress(std::vector<std::uint8_t>& out, const std::uint8_t* in, std::size_t size, std::size_t keep) {
  if (size < 2) return 53;
  if ((in[0] * 256u + in[1]) % 31 != 0) return 24;
  if ((in[0] & 15) != 8 || (in[0] >> 4) > 7) return 25;
  if ((in[1] >> 5) & 1) return 26;
  Output output(keep);
  // The inflater sees the Adler-32 too: a stream may end inside it.
  if (int error = Inflater(in + 2, size - 2, output).run()) return error;
  std::uint32_t adler = output.finish(out);
  if (size < 6 || adler != bigEndian32(in + size - 4)) return 58;
  return 0;
}

}  // namespace png

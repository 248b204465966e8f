/*
 * Reads a file sequentially through one buffer of kCapacity bytes. bufferOffset_ is the file
 * position of the buffer's first byte and index_ the next byte within it; to move on, the code
 * adds index_ to bufferOffset_ and calls refill, which resets index_. Block reads are clipped to
 * the size taken at opening, while the typed reads go through take and see zeros past the end.
 * Tokens are built on take and seek.
 */
#include "foundation/filedriver/file_stream_reader.h"

#include <cstdio>
#include <cstring>

namespace filedriver {
namespace {

// Stops at kFailed instead of wrapping: 0xFFFFFFF0 + 0x20 would become 0x10 and read near the
// start of the file again.
uint32_t saturatingAdd(uint32_t a, uint32_t b) {
  uint64_t sum = uint64_t{a} + b;
  return sum > kFailed ? kFailed : static_cast<uint32_t>(sum);
}

}  // namespace

FileStreamReader::FileStreamReader()
    : FileDriver(Hint::kSequential), buffer_(new unsigned char[kCapacity]()) {}

FileStreamReader::~FileStreamReader() { close(); }

bool FileStreamReader::close() {
  bool closed = closeHandle();
  fileSize_ = 0;
  bufferOffset_ = 0;
  index_ = 0;
  return closed;
}

// The size is asked once, so later growth is not seen, and a failed size counts as an empty file.
// It must be set before refill, which compares against it.
void FileStreamReader::onOpened(uint32_t) {
  fileSize_ = rawSize();
  if (fileSize_ == kFailed) fileSize_ = 0;
  bufferOffset_ = 0;
  refill();
}

bool FileStreamReader::refill() {
  index_ = 0;
  if (bufferOffset_ < fileSize_) {
    uint32_t want = fileSize_ - bufferOffset_;
    if (want > kCapacity) want = kCapacity;
    if (rawSeek(bufferOffset_, SEEK_SET) != kFailed) {
      // The qualified call matters: this class's own read calls refill and would recurse.
      uint32_t got = FileDriver::read(buffer_.get(), want);
      if (got > 0) {
        // Bytes beyond the end of the file read as zeros.
        std::memset(buffer_.get() + got, 0, kCapacity - got);
        return true;
      }
    }
  }
  // Nothing here: typed and token reads see zeros, never stale bytes.
  std::memset(buffer_.get(), 0, kCapacity);
  return false;
}

uint32_t FileStreamReader::read(void* destination, uint32_t count) {
  uint64_t position = uint64_t{bufferOffset_} + index_;
  // With 10 bytes in the file and position 8, a request for 5 is cut to 2. The 64-bit sum cannot
  // wrap.
  if (position + count >= fileSize_) count = position < fileSize_ ? static_cast<uint32_t>(fileSize_ - position) : 0;
  if (destination == nullptr || count == 0) return 0;
  unsigned char* out = static_cast<unsigned char*>(destination);
  if (count <= kCapacity) {
    // A request that would reach the buffer's end first moves the buffer's start to the current
    // position, so the copy needs only one buffer.
    if (index_ >= kCapacity - count) {
      bufferOffset_ = saturatingAdd(bufferOffset_, index_);
      if (!refill()) return 0;
    }
    std::memcpy(out, buffer_.get() + index_, count);
    index_ += count;
    return count;
  }
  uint32_t total = 0;
  while (total < count) {
    // The first pass skips what earlier reads consumed, later passes the chunk just copied.
    bufferOffset_ = saturatingAdd(bufferOffset_, index_);
    if (!refill()) return 0;
    uint32_t chunk = count - total < kCapacity ? count - total : kCapacity;
    std::memcpy(out + total, buffer_.get(), chunk);
    index_ = chunk;
    total += chunk;
  }
  return total;
}

uint32_t FileStreamReader::readItems(void* destination, uint32_t itemSize, uint32_t count) {
  uint64_t bytes = uint64_t{itemSize} * count;
  // A product beyond 32 bits is refused, as the cast would shorten it to a wrong count.
  if (bytes > kFailed) return 0;
  return read(destination, static_cast<uint32_t>(bytes));
}

uint32_t FileStreamReader::seek(int32_t offset, int origin) {
  // Negative offsets work by unsigned wraparound: -2 from position 10 gives 8.
  uint32_t target = static_cast<uint32_t>(offset);
  if (origin == kFromEnd) {
    target += fileSize_;
  } else if (origin == kFromCurrent) {
    target += position();
  }
  if (target == position()) return target;
  uint64_t bufferEnd = uint64_t{bufferOffset_} + kCapacity;
  if (bufferEnd > fileSize_) bufferEnd = fileSize_;
  // Inside the buffered part of the file only index_ moves. A seek to the end itself refills,
  // which finds nothing and leaves zeros.
  if (target >= bufferEnd || target < bufferOffset_) {
    bufferOffset_ = target;
    refill();
  } else {
    index_ = target - bufferOffset_;
  }
  return target;
}

// The pointer is good only until the next refill. A failed refill is ignored because it leaves
// zeros, and index_ advances all the same. In a 6-byte file, a 4-byte take at position 4 gives two
// file bytes and two zeros.
const unsigned char* FileStreamReader::take(uint32_t width) {
  if (index_ + width >= kCapacity) {
    bufferOffset_ = saturatingAdd(bufferOffset_, index_);
    refill();
  }
  const unsigned char* bytes = buffer_.get() + index_;
  index_ += width;
  return bytes;
}

uint32_t FileStreamReader::readU32() {
  const unsigned char* b = take(4);
  // Widening before the shift keeps a high top byte from overflowing a signed int.
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

uint16_t FileStreamReader::readU16() {
  const unsigned char* b = take(2);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint8_t FileStreamReader::readU8() { return *take(1); }

// The cast to int16_t keeps the sign, so bytes FF FF give -1. The next call overwrites the
// returned pair.
const nolt::TmPoint<int>& FileStreamReader::readShortPair() {
  const unsigned char* b = take(4);
  pair_.x = static_cast<int16_t>(b[0] | b[1] << 8);
  pair_.y = static_cast<int16_t>(b[2] | b[3] << 8);
  return pair_;
}

// After the first delimiter, only delimiters not yet met are consumed. With "\r\n", the text
// "ab\r\ncd" gives "ab" and stops at "c", while "ab\n\ncd" stops at the second "\n", so the next
// token is empty.
template <typename Char>
std::basic_string<Char> FileStreamReader::readToken(const Char* delimiters) {
  // The delimiters still to be met; each is consumed at most once.
  std::basic_string<Char> pending;
  bool zeroEnds = delimiters != nullptr && *delimiters != 0;
  if (zeroEnds) {
    for (const Char* d = delimiters; *d != 0; ++d) {
      // A repeated delimiter is listed once, otherwise it could be consumed twice.
      if (pending.find(*d) == std::basic_string<Char>::npos) pending.push_back(*d);
    }
  } else {
    pending.push_back(Char{0});
  }
  std::basic_string<Char> token;
  bool delimiterMet = false;
  while (!pending.empty()) {
    // The end of the file ends the token like a zero character, but stays
    // where it is.
    if (position() >= fileSize_) break;
    const unsigned char* b = take(sizeof(Char));
    Char c = sizeof(Char) == 1 ? static_cast<Char>(b[0]) : static_cast<Char>(b[0] | b[1] << 8);
    if (zeroEnds && c == 0) break;
    size_t found = pending.find(c);
    if (found == std::basic_string<Char>::npos) {
      if (delimiterMet) {
        // Puts the character back for the next token; take has just stepped over it, so it is
        // still in the buffer.
        seek(-static_cast<int32_t>(sizeof(Char)), kFromCurrent);
        break;
      }
      token.push_back(c);
    } else {
      delimiterMet = true;
      pending.erase(found, 1);
    }
  }
  return token;
}

std::string FileStreamReader::readNarrowToken(const char* delimiters) { return readToken(delimiters); }

std::u16string FileStreamReader::readWideToken(const char16_t* delimiters) { return readToken(delimiters); }

}  // namespace filedriver

/*
 * Gathers writes in one buffer that stands for the file range starting at bufferOffset_, with
 * count_ bytes pending. The write methods copy into it and then raise the high-water mark; flush
 * alone hands bytes to the base driver and moves bufferOffset_ past them. A failed flush sets
 * writeFailed_, which a later successful flush does not clear, so close still reports it.
 */
#include "foundation/filedriver/file_stream_writer.h"

#include <cstdio>
#include <cstring>

#include "foundation/logger.h"

namespace filedriver {

FileStreamWriter::FileStreamWriter() : FileDriver(Hint::kSequential), buffer_(new unsigned char[kCapacity]) {}

FileStreamWriter::~FileStreamWriter() { close(); }

void FileStreamWriter::onOpened(uint32_t) {
  bufferOffset_ = 0;
  count_ = 0;
  writeFailed_ = false;
}

bool FileStreamWriter::close() {
  bool ok = true;
  if (isOpen()) {
    // flush runs before the flag is read, so a failure in this last write-out counts too.
    bool written = flush() && !writeFailed_;
    uint32_t lost = count_;
    bool closed = closeHandle();
    ok = written && closed;
    if (!written) {
      logError(Logger::instance(), false,
               u"FileStreamWriter::close could not write the file (%u buffered bytes lost); it is incomplete", lost);
    } else if (!closed) {
      logError(Logger::instance(), false, u"FileStreamWriter::close could not close the file; it may be incomplete");
    }
  }
  highWater_ = 0;
  bufferOffset_ = 0;
  count_ = 0;
  writeFailed_ = false;
  return ok;
}

bool FileStreamWriter::flush() {
  if (count_ == 0) return true;
  // On failure bufferOffset_ and count_ stay as they are, so the next flush tries the same bytes
  // at the same place.
  if (rawSeek(bufferOffset_, SEEK_SET) == kFailed || FileDriver::write(buffer_.get(), count_) != count_) {
    writeFailed_ = true;
    return false;
  }
  bufferOffset_ += count_;
  count_ = 0;
  return true;
}

void FileStreamWriter::raiseHighWater() {
  // Added in 64 bits so that an end past the 32-bit range is capped instead of wrapping to a small
  // value.
  uint64_t end = uint64_t{bufferOffset_} + count_;
  if (end > kFailed) end = kFailed;
  if (end > highWater_) highWater_ = static_cast<uint32_t>(end);
}

uint32_t FileStreamWriter::write(const void* source, uint32_t count) {
  if (source == nullptr || count == 0 || !isOpen()) return 0;
  const unsigned char* in = static_cast<const unsigned char*>(source);
  uint32_t taken = 0;
  if (count <= kCapacity) {
    // Writes out when the bytes would reach the end of the buffer.
    if (count_ >= kCapacity - count && !flush()) return 0;
    std::memcpy(buffer_.get() + count_, in, count);
    count_ += count;
    taken = count;
  } else {
    // From an empty buffer, 10000 bytes go in as 4096, 4096 and 1808, and the last piece stays
    // buffered. After a failed flush, taken still counts the piece held in the buffer.
    while (taken < count) {
      if (count_ > 0 && !flush()) break;
      uint32_t chunk = count - taken < kCapacity ? count - taken : kCapacity;
      std::memcpy(buffer_.get(), in + taken, chunk);
      count_ = chunk;
      taken += chunk;
    }
  }
  raiseHighWater();
  return taken;
}

uint32_t FileStreamWriter::writeItems(const void* source, uint32_t itemSize, uint32_t count) {
  // In 32 bits, 65536 items of 65536 bytes would wrap to 0.
  uint64_t bytes = uint64_t{itemSize} * count;
  if (bytes > kFailed) return 0;
  return write(source, static_cast<uint32_t>(bytes));
}

uint32_t FileStreamWriter::seek(int32_t offset, int origin) {
  uint32_t target = static_cast<uint32_t>(offset);
  if (origin == kFromEnd) {
    target += highWater_;
  } else if (origin == kFromCurrent) {
    target += tell();
  }
  if (target != tell()) {
    // A failed write-out here is remembered and reported by close.
    flush();
    // Set only after the flush, which writes at the old offset and advances it.
    bufferOffset_ = target;
    count_ = 0;
  }
  return target;
}

bool FileStreamWriter::reserve(uint32_t width) {
  if (!isOpen()) return false;
  // Unlike write, this lets the buffer fill exactly: 4092 bytes held and 4 more need no write-out.
  return count_ + width <= kCapacity || flush();
}

uint32_t FileStreamWriter::writeU32(uint32_t value) {
  if (!reserve(4)) return 0;
  unsigned char* out = buffer_.get() + count_;
  out[0] = static_cast<unsigned char>(value);
  out[1] = static_cast<unsigned char>(value >> 8);
  out[2] = static_cast<unsigned char>(value >> 16);
  out[3] = static_cast<unsigned char>(value >> 24);
  count_ += 4;
  raiseHighWater();
  return 4;
}

uint32_t FileStreamWriter::writeU16(uint16_t value) {
  if (!reserve(2)) return 0;
  unsigned char* out = buffer_.get() + count_;
  out[0] = static_cast<unsigned char>(value);
  out[1] = static_cast<unsigned char>(value >> 8);
  count_ += 2;
  raiseHighWater();
  return 2;
}

uint32_t FileStreamWriter::writeU8(uint8_t value) {
  if (!reserve(1)) return 0;
  buffer_[count_++] = value;
  raiseHighWater();
  return 1;
}

uint32_t FileStreamWriter::writeShortPair(int32_t x, int32_t y) {
  // The masks keep the sign bits of x out of the upper half: x = -1 and y = 2 give 0x0002FFFF,
  // stored as FF FF 02 00.
  return writeU32((static_cast<uint32_t>(x) & 0xFFFF) | (static_cast<uint32_t>(y) & 0xFFFF) << 16);
}

}  // namespace filedriver

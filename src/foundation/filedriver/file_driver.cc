#include "foundation/filedriver/file_driver.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "foundation/exception.h"
#include "foundation/site_log.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/file_system.h"

namespace filedriver {
namespace {

constexpr int kRetryAttempts = 10;
constexpr uint32_t kRetrySleepMilliseconds = 1000;
constexpr uint32_t kCopyBlock = 4096;

// A 64-bit position or size as the 32-bit value the drivers answer.
uint32_t toPosition(int64_t value) {
  if (value < 0 || value > static_cast<int64_t>(kFailed)) return kFailed;
  return static_cast<uint32_t>(value);
}

// Runs `call` until it succeeds, or answers -1 without an error code, or has
// failed ten times, sleeping after each failure.
template <typename Call>
uint32_t withRetries(Call call) {
  for (int failures = 0;;) {
    errno = 0;
    int64_t result = call();
    if (result >= 0 || errno == 0) return toPosition(result);
    platform::sleepMilliseconds(kRetrySleepMilliseconds);
    if (++failures >= kRetryAttempts) return kFailed;
  }
}

int whenceOf(int origin) {
  switch (origin) {
    case kFromCurrent:
      return SEEK_CUR;
    case kFromBeginning:
      return SEEK_SET;
    case kFromEnd:
      return SEEK_END;
    default:
      return -1;
  }
}

}  // namespace

FileDriver::FileDriver() : FileDriver(Hint::kRandom) {}

FileDriver::FileDriver(Hint hint) : hint_(hint) {}

FileDriver::~FileDriver() { closeHandle(); }

void FileDriver::open(const std::u16string& path, uint32_t mode) {
  close();
  platform::OpenOptions options;
  switch (mode) {
    case kModeRead:
      options.read = true;
      break;
    case kModeRead | kModeWrite:
      options.read = options.write = true;
      break;
    case kModeWrite | kModeCreate:
      options.write = options.createAlways = true;
      break;
    case kModeRead | kModeWrite | kModeCreate:
      options.read = options.write = options.createAlways = true;
      break;
    default:
      NOLT_THROW(nolt::exception, "unknown file opening mode");
  }
  options.pattern = hint_ == Hint::kSequential ? platform::AccessPattern::kSequential
                                                : platform::AccessPattern::kRandom;
  handle_ = platform::openFile(platform::toSystemPath(path), options);
  if (handle_ < 0) NOLT_THROW(nolt::exception, "can't open file '%ls'", path.c_str());
  mappable_ = mode == kModeRead && hint_ == Hint::kRandom;
  onOpened(mode);
}

void FileDriver::openTemporary() {
  close();
  handle_ = platform::openAnonymousTemporaryFile();
  if (handle_ < 0) NOLT_THROW(nolt::exception, "can't make temporary file");
  onOpened(kModeRead | kModeWrite | kModeCreate);
}

bool FileDriver::close() { return closeHandle(); }

bool FileDriver::closeHandle() {
  unmap();
  mappable_ = false;
  if (handle_ < 0) return true;
  bool closed = platform::closeFile(handle_);
  handle_ = -1;
  notedPosition_ = -1;
  return closed;
}

uint32_t FileDriver::read(void* buffer, uint32_t count) {
  if (handle_ < 0 || buffer == nullptr) return 0;
  uint32_t moved;
  if (mappable_ && readMapped(buffer, count, moved)) return moved;
  if (notedPosition_ >= 0) {
    int64_t n = platform::fileReadAt(handle_, buffer, count, notedPosition_);
    if (n <= 0) return 0;
    notedPosition_ += n;
    return static_cast<uint32_t>(n);
  }
  int64_t n = platform::fileRead(handle_, buffer, count);
  return n > 0 ? static_cast<uint32_t>(n) : 0;
}

bool FileDriver::readMapped(void* buffer, uint32_t count, uint32_t& moved) {
  if (!platform::systemFileCallsInForce()) return false;
  if (notedPosition_ < 0) {
    // Reads go on from the handle's own position, noted from now on.
    const int64_t own = platform::fileSeek(handle_, 0, SEEK_CUR);
    if (own < 0) return false;
    notedPosition_ = own;
  }
  const uint64_t position = static_cast<uint64_t>(notedPosition_);
  // A file that grew shows its new bytes to a read reaching past the mapping.
  bool sized = false;
  if (mapped_ == nullptr || position + count > mappedSize_) {
    if (!followFileSize()) return false;
    sized = true;
  }
  // As a positional read: the bytes up to the end of the file, none past it.
  // Anyone may cut the file short meanwhile; the copy tells when that may be
  // so, and the size then decides.
  for (;;) {
    moved = position >= mappedSize_ ? 0 : static_cast<uint32_t>(std::min<uint64_t>(count, mappedSize_ - position));
    const platform::MappedCopy copy = platform::copyFromMapping(buffer, mapped_, mappedSize_, position, moved);
    if (copy == platform::MappedCopy::kCopied) break;
    if (sized) {
      if (copy == platform::MappedCopy::kPageGone) return false;  // cut again: ask the system
      break;                                                     // the zeros are the file's own
    }
    if (!followFileSize()) return false;
    sized = true;
  }
  notedPosition_ += moved;
  return true;
}

bool FileDriver::followFileSize() {
  const int64_t size = platform::fileSize(handle_);
  if (size < 0) return false;
  if (mapped_ == nullptr || static_cast<uint64_t>(size) != mappedSize_) remap(static_cast<uint64_t>(size));
  return mapped_ != nullptr;
}

void FileDriver::remap(uint64_t size) {
  unmap();
  if (size == 0) return;
  mapped_ = static_cast<const unsigned char*>(platform::mapFileForReading(handle_, static_cast<size_t>(size)));
  if (mapped_ != nullptr) mappedSize_ = size;
}

void FileDriver::unmap() {
  platform::unmapFile(mapped_, mappedSize_);
  mapped_ = nullptr;
  mappedSize_ = 0;
}

uint32_t FileDriver::write(const void* buffer, uint32_t count) {
  if (handle_ < 0 || buffer == nullptr) return 0;
  if (!applyNotedPosition()) return 0;
  int64_t n = platform::fileWrite(handle_, buffer, count);
  return n > 0 ? static_cast<uint32_t>(n) : 0;
}

uint32_t FileDriver::readItems(void* buffer, uint32_t itemSize, uint32_t count) {
  uint64_t bytes = uint64_t{itemSize} * count;
  if (itemSize == 0 || bytes > kFailed) return 0;
  return read(buffer, static_cast<uint32_t>(bytes)) / itemSize;
}

uint32_t FileDriver::writeItems(const void* buffer, uint32_t itemSize, uint32_t count) {
  uint64_t bytes = uint64_t{itemSize} * count;
  if (itemSize == 0 || bytes > kFailed) return 0;
  return write(buffer, static_cast<uint32_t>(bytes)) / itemSize;
}

uint32_t FileDriver::seek(int32_t offset, int origin) {
  int whence = whenceOf(origin);
  if (whence < 0) return kFailed;
  return rawSeek(offset, whence);
}

uint32_t FileDriver::rawSeek(int64_t offset, int whence) {
  if (handle_ < 0) return kFailed;
  if (whence == SEEK_CUR && notedPosition_ >= 0) {
    offset += notedPosition_;
    whence = SEEK_SET;
  }
  if (whence == SEEK_SET) {
    // A position before the start is refused and leaves the position, as
    // lseek does.
    if (offset < 0) return kFailed;
    notedPosition_ = offset;
    return toPosition(offset);
  }
  notedPosition_ = -1;
  return toPosition(platform::fileSeek(handle_, offset, whence));
}

bool FileDriver::applyNotedPosition() {
  if (notedPosition_ < 0) return true;
  int64_t position = notedPosition_;
  notedPosition_ = -1;
  return platform::fileSeek(handle_, position, SEEK_SET) == position;
}

uint32_t FileDriver::tell() {
  if (handle_ < 0) return kFailed;
  if (notedPosition_ >= 0) return toPosition(notedPosition_);
  return withRetries([this] { return platform::fileSeek(handle_, 0, SEEK_CUR); });
}

uint32_t FileDriver::size() { return rawSize(); }

uint32_t FileDriver::rawSize() {
  if (handle_ < 0) return kFailed;
  // Sizes are 32-bit: a larger file answers its low 32 bits, like the
  // system call the format was designed against.
  return withRetries([this]() -> int64_t {
    int64_t size = platform::fileSize(handle_);
    return size < 0 ? size : (size & 0xFFFFFFFF);
  });
}

bool FileDriver::reaches(uint64_t end) {
  if (mapped_ != nullptr && end <= mappedSize_) return true;
  const uint32_t bytes = size();
  return bytes != kFailed && end <= bytes;
}

void FileDriver::prefetch(uint64_t position, uint32_t count) const {
  if (mapped_ == nullptr || position >= mappedSize_) return;
  constexpr uint64_t kLine = 64;
  const uint64_t end = std::min(position + count, mappedSize_);
  for (uint64_t at = position & ~(kLine - 1); at < end; at += kLine) __builtin_prefetch(mapped_ + at);
}

void FileDriver::onOpened(uint32_t) {}

uint32_t FileDriver::readU32() {
  unsigned char bytes[4];
  if (read(bytes, 4) != 4) return 0;
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

uint16_t FileDriver::readU16() {
  unsigned char bytes[2];
  if (read(bytes, 2) != 2) return 0;
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint8_t FileDriver::readU8() {
  unsigned char byte;
  if (read(&byte, 1) != 1) return 0;
  return byte;
}

uint32_t FileDriver::writeU32(uint32_t value) {
  unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  return write(bytes, 4);
}

uint32_t FileDriver::writeU8(uint8_t value) { return write(&value, 1); }

uint32_t FileDriver::copyFrom(FileDriver& source) {
  std::vector<unsigned char> block(kCopyBlock);
  source.seek(0, kFromBeginning);
  seek(0, kFromEnd);
  uint32_t remaining = source.size();
  if (remaining == kFailed) return 0;
  uint32_t total = 0;
  while (remaining > 0) {
    uint32_t want = remaining < kCopyBlock ? remaining : kCopyBlock;
    uint32_t got = source.read(block.data(), want);
    if (got == 0) break;
    uint32_t written = write(block.data(), got);
    total += written;
    if (written != got) break;
    remaining -= got;
  }
  return total;
}

}  // namespace filedriver

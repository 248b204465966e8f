/*
 * Reads and writes files through one descriptor, with three ways around plain system calls: reads
 * from a mapping, writes held in memory, and openings handed over at close for a later open.
 * notedPosition_ links them: from 0 up it is where the next call works, while -1 leaves the
 * position to the descriptor. Mapping and handing over are for read-only random access, holding
 * for writable random access. Holding drivers stand in a list under a mutex, and an open by path
 * first has their bytes of the same file written out. Failed opens throw; later calls answer by
 * their result.
 */
#include "foundation/filedriver/file_driver.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "foundation/exception.h"
#include "foundation/filedriver/kept_mappings.h"
#include "foundation/filedriver/kept_openings.h"
#include "foundation/logger.h"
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
  // Values past the 32-bit answer count as failure and are not cut, which is why rawSize masks a
  // size before it gets here.
  if (value < 0 || value > static_cast<int64_t>(kFailed)) return kFailed;
  return static_cast<uint32_t>(value);
}

// Runs `call` until it succeeds, or answers -1 without an error code, or has
// failed ten times, sleeping after each failure.
template <typename Call>
uint32_t withRetries(Call call) {
  for (int failures = 0;;) {
    // A successful call need not reset errno, so an old code would make an answer of -1 without an
    // error look like a failure to retry.
    errno = 0;
    int64_t result = call();
    if (result >= 0 || errno == 0) return toPosition(result);
    // The sleep comes before the count is tested, so a lasting error holds the caller for ten
    // sleeps of 1000 ms, about ten seconds.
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

// The drivers holding writes, with the files they hold, so that an opening
// of the same file can have their bytes written out first. The count lets
// an opening skip the lock while nobody holds.
struct Holder {
  platform::FileIdentity file;
  FileDriver* driver;
};
std::mutex g_holdersMutex;
std::vector<Holder> g_holders;
std::atomic<size_t> g_holderCount{0};

}  // namespace

FileDriver::FileDriver() : FileDriver(Hint::kRandom) {}

FileDriver::FileDriver(Hint hint) : hint_(hint) {}

// Held bytes are written out here too, but a failure can only be logged, since a destructor has no
// answer to give.
FileDriver::~FileDriver() { closeHandle(); }

void FileDriver::open(const std::u16string& path, uint32_t mode) {
  // The old file goes first, so an unknown mode or a failed opening leaves the driver closed.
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
    case kModeWrite | kModeCreate | kModeNew:
      options.write = options.createNew = true;
      break;
    default:
      NOLT_THROW(nolt::exception, "unknown file opening mode");
  }
  options.pattern = hint_ == Hint::kSequential ? platform::AccessPattern::kSequential
                                                : platform::AccessPattern::kRandom;
  // Modes that write or create must reach openFile, or truncation and creation would not take
  // place; a sequential opening must reach it to pass on its access pattern.
  const bool keepable = mode == kModeRead && hint_ == Hint::kRandom;
  std::string systemPath = platform::toSystemPath(path);
  if (!keepable || !takeKeptOpening(systemPath)) handle_ = platform::openFile(systemPath, options);
  if (handle_ < 0) NOLT_THROW(nolt::exception, "can't open file '%ls'", path.c_str());
  // Another driver's held bytes of this file must reach it before this
  // opening reads it or writes around them.
  if (!writeOutHolders(handle_, this)) {
    closeHandle();
    NOLT_THROW(nolt::exception, "can't open file '%ls'", path.c_str());
  }
  // Set only once the opening stands. While mappable_ is false, the closeHandle above closes the
  // descriptor and does not hand it over.
  mappable_ = keepable;
  if (keepable) openedPath_ = std::move(systemPath);
  writable_ = (mode & kModeWrite) != 0;
  // Runs last, with the descriptor and the flags in place.
  onOpened(mode);
}

bool FileDriver::takeKeptOpening(const std::string& systemPath) {
  KeptOpening kept;
  if (!takeOpening(systemPath, kept)) return false;
  handle_ = kept.handle;
  // Read from the start, as after a fresh open, whatever the descriptor's
  // own position.
  notedPosition_ = 0;
  identity_ = kept.file;
  identified_ = true;
  // The mapping comes along with the descriptor, and both are now this driver's to hand over or
  // release when it closes.
  mapped_ = kept.mapped;
  mappedSize_ = kept.mappedSize;
  return true;
}

void FileDriver::openTemporary() {
  close();
  handle_ = platform::openAnonymousTemporaryFile();
  if (handle_ < 0) NOLT_THROW(nolt::exception, "can't make temporary file");
  writable_ = true;
  onOpened(kModeRead | kModeWrite | kModeCreate);
}

bool FileDriver::close() { return closeHandle(); }

bool FileDriver::closeHandle() {
  // Taken before stopHolding sets the count to 0, because the log line tells how many bytes were
  // lost. The writing out itself must come before the descriptor is closed.
  const uint32_t held = heldCount_;
  const bool written = stopHolding();
  if (!written) {
    logError(Logger::instance(), false,
             u"FileDriver::close could not write the file (%u held bytes lost); it is incomplete", held);
  }
  // After a hand-over handle_ must become -1, or the code below would close a descriptor that now
  // belongs to the kept openings. When nothing is handed over, the mapping alone may still be kept
  // for a later driver.
  if (handle_ >= 0 && mappable_ && handOverOpening()) {
    handle_ = -1;
  } else {
    keepOrUnmap();
  }
  mappable_ = false;
  writable_ = false;
  identified_ = false;
  openedPath_.clear();
  notedPosition_ = -1;
  // With no descriptor left, because it was handed over or none was open, only the fate of the
  // held bytes decides the answer.
  if (handle_ < 0) return written;
  bool closed = platform::closeFile(handle_);
  handle_ = -1;
  return closed && written;
}

bool FileDriver::handOverOpening() {
  if (!identified_) identified_ = platform::fileIdentity(handle_, identity_);
  if (!identified_) return false;
  filedriver::keepOpening(KeptOpening{openedPath_, identity_, handle_, mapped_, mappedSize_});
  // The mapping went with the opening. A pointer left here would let this driver unmap memory that
  // another one reads.
  mapped_ = nullptr;
  mappedSize_ = 0;
  return true;
}

// Starts holding, changes the buffer size, or ends holding when `capacity` is 0. Bytes already
// held are written out first, since the assign below clears the buffer; if that fails, holding
// goes on as before.
bool FileDriver::holdWrites(uint32_t capacity) {
  if (handle_ < 0 || !writable_ || hint_ != Hint::kRandom) return false;
  if (!writeOutHeld()) return false;
  if (capacity == 0) return stopHolding();
  if (holdCapacity_ == 0) {
    // From here on this driver keeps the position and the size itself.
    if (notedPosition_ < 0) {
      const int64_t own = platform::fileSeek(handle_, 0, SEEK_CUR);
      if (own < 0) return false;
      notedPosition_ = own;
    }
    const int64_t size = platform::fileSize(handle_);
    platform::FileIdentity file;
    // Size and identity are both settled before the driver enters the list, so a failure here
    // leaves no entry behind. A later call with another capacity skips this block, so a driver is
    // listed once.
    if (size < 0 || !platform::fileIdentity(handle_, file)) return false;
    systemSize_ = size;
    std::lock_guard<std::mutex> lock(g_holdersMutex);
    g_holders.push_back(Holder{file, this});
    g_holderCount.store(g_holders.size());
  }
  held_.assign(capacity, 0);
  holdCapacity_ = capacity;
  return true;
}

bool FileDriver::flush() { return writeOutHeld(); }

bool FileDriver::writeOutHeld() {
  if (heldCount_ == 0) return true;
  // This moves the descriptor's own position, which does no harm because notedPosition_ rules
  // while writes are held. On failure the bytes and their range stay, so a later flush can try the
  // same place again.
  if (platform::fileSeek(handle_, heldStart_, SEEK_SET) != heldStart_ ||
      platform::fileWrite(handle_, held_.data(), heldCount_) != int64_t{heldCount_}) {
    return false;
  }
  systemSize_ = std::max<int64_t>(systemSize_, heldStart_ + heldCount_);
  heldCount_ = 0;
  return true;
}

bool FileDriver::stopHolding() {
  if (holdCapacity_ == 0) return true;
  const bool written = writeOutHeld();
  {
    std::lock_guard<std::mutex> lock(g_holdersMutex);
    // The list holds plain pointers, so a driver must leave it before it is destroyed. It leaves
    // even when writing failed, and the bytes are then dropped; the answer is the only sign of the
    // loss.
    std::erase_if(g_holders, [this](const Holder& holder) { return holder.driver == this; });
    g_holderCount.store(g_holders.size());
  }
  holdCapacity_ = 0;
  heldCount_ = 0;
  held_ = std::vector<unsigned char>();
  return written;
}

bool FileDriver::writeOutHolders(int descriptor, const FileDriver* except) {
  if (g_holderCount.load() == 0) return true;
  platform::FileIdentity file;
  if (!platform::fileIdentity(descriptor, file)) return true;  // nothing to match it with
  // Held through the whole loop: stopHolding needs the same lock to leave the list, so no listed
  // driver can be destroyed while it is used here.
  std::lock_guard<std::mutex> lock(g_holdersMutex);
  bool written = true;
  for (const Holder& holder : g_holders) {
    // A failure does not end the loop, so the other holders of the file still get their bytes out.
    if (holder.driver != except && holder.file == file && !holder.driver->writeOutHeld()) written = false;
  }
  return written;
}

int64_t FileDriver::heldFileSize() const {
  // With 100 bytes in the system's file, 30 bytes held from 90 make the size 120, while 30 held
  // from 20 leave it at 100.
  return heldCount_ == 0 ? systemSize_ : std::max<int64_t>(systemSize_, heldStart_ + heldCount_);
}

uint32_t FileDriver::holdWrite(const void* buffer, uint32_t count) {
  const int64_t at = notedPosition_;
  const int64_t heldEnd = heldStart_ + heldCount_;
  // The buffer holds one range without gaps. With 20 bytes held from 100 and room for 64, a write
  // of 10 at 110 or 120 joins them. One at 121 would leave a gap, one at 99 starts too early, and
  // 50 bytes at 120 would end at 170, past 164; these have the held bytes written out first.
  if (heldCount_ != 0 && (at < heldStart_ || at > heldEnd || at + count > heldStart_ + holdCapacity_)) {
    if (!writeOutHeld()) return 0;
  }
  // A write larger than the buffer goes straight to the file. It can never pass the test above
  // while bytes are held, so older bytes are already out and cannot overwrite it later.
  if (count > holdCapacity_) {
    if (platform::fileSeek(handle_, at, SEEK_SET) != at || platform::fileWrite(handle_, buffer, count) != count) {
      return 0;
    }
    systemSize_ = std::max<int64_t>(systemSize_, at + count);
  } else {
    if (heldCount_ == 0) heldStart_ = at;
    std::memcpy(held_.data() + (at - heldStart_), buffer, count);
    // The larger end wins, so writing over the middle does not shorten the range: 5 bytes at
    // offset 3 of 20 held ones leave 20.
    heldCount_ = static_cast<uint32_t>(std::max<int64_t>(heldCount_, at + count - heldStart_));
  }
  notedPosition_ = at + count;
  return count;
}

// True means the read was served here. False with `failed` clear sends the caller on to the system
// from the same position; false with `failed` set means the held bytes could not be written out,
// and the read must not go on with stale data.
bool FileDriver::readHeld(void* buffer, uint32_t count, uint32_t& moved, bool& failed) {
  failed = false;
  const int64_t at = notedPosition_;
  const int64_t heldEnd = heldStart_ + heldCount_;
  // Served here when the read starts within the held bytes and ends within
  // them or they reach the file's end (then the answer stops there).
  if (at >= heldStart_ && (at + count <= heldEnd || heldEnd >= systemSize_)) {
    // With bytes 100 to 120 held and the system's file ending at 90, a read of 50 at 110 gets 10.
    moved = at >= heldEnd ? 0 : static_cast<uint32_t>(std::min<int64_t>(count, heldEnd - at));
    std::memcpy(buffer, held_.data() + (at - heldStart_), moved);
    notedPosition_ += moved;
    return true;
  }
  // The system answers alone for a range the held bytes do not touch: one
  // after them, or one before them that they leave no gap beyond the file's
  // end for.
  const bool apart = at >= heldEnd || (at + count <= heldStart_ && heldStart_ <= systemSize_);
  if (!apart && !writeOutHeld()) failed = true;
  return false;
}

uint32_t FileDriver::read(void* buffer, uint32_t count) {
  if (handle_ < 0 || buffer == nullptr) return 0;
  uint32_t moved;
  // Held bytes come first because neither the mapping nor the system has them yet. After them come
  // the mapping, a positional read and last a read at the descriptor's own position.
  if (heldCount_ != 0) {
    bool failed;
    if (readHeld(buffer, count, moved, failed)) return moved;
    if (failed) return 0;
  }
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

// False leaves notedPosition_ at the start of the read, so the caller can ask the system for the
// same range.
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
  // A read inside the mapping does not ask for the file's size; only one reaching past it, or a
  // first one, does.
  if (mapped_ == nullptr || position + count > mappedSize_) {
    if (!followFileSize()) return false;
    sized = true;
  }
  // As a positional read: the bytes up to the end of the file, none past it.
  // Anyone may cut the file short meanwhile; the copy tells when that may be
  // so, and the size then decides.
  for (;;) {
    // In a mapping of 100 bytes a read of 20 at 90 gets 10, and one at 120 gets none.
    moved = position >= mappedSize_ ? 0 : static_cast<uint32_t>(std::min<uint64_t>(count, mappedSize_ - position));
    const platform::MappedCopy copy = platform::copyFromMapping(buffer, mapped_, mappedSize_, position, moved);
    if (copy == platform::MappedCopy::kCopied) break;
    if (sized) {
      if (copy == platform::MappedCopy::kPageGone) return false;  // cut again: ask the system
      break;                                                     // the zeros are the file's own
    }
    // Runs at most once in this loop: `sized` is then set, and the next round ends by a break or a
    // return.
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
  // An empty file is never mapped, so it answers false here and the read goes to the system.
  return mapped_ != nullptr;
}

void FileDriver::remap(uint64_t size) {
  unmap();
  if (size == 0) return;
  if (!identified_) identified_ = platform::fileIdentity(handle_, identity_);
  // A kept mapping of the same file and size is tried before a new one is made. If neither can be
  // had, mapped_ stays null and reads fall back to the system.
  if (identified_) mapped_ = takeMapping(identity_, size);
  if (mapped_ == nullptr) {
    mapped_ = static_cast<const unsigned char*>(platform::mapFileForReading(handle_, static_cast<size_t>(size)));
  }
  if (mapped_ != nullptr) mappedSize_ = size;
}

void FileDriver::keepOrUnmap() {
  // Kept mappings are filed under the file's identity, so one without it can only be unmapped.
  if (mapped_ == nullptr || !identified_) {
    unmap();
    return;
  }
  keepMapping(identity_, mapped_, mappedSize_);
  mapped_ = nullptr;
  mappedSize_ = 0;
}

void FileDriver::unmap() {
  platform::unmapFile(mapped_, mappedSize_);
  mapped_ = nullptr;
  mappedSize_ = 0;
}

uint32_t FileDriver::write(const void* buffer, uint32_t count) {
  if (handle_ < 0 || buffer == nullptr) return 0;
  if (holdCapacity_ != 0) return holdWrite(buffer, count);
  if (!applyNotedPosition()) return 0;
  int64_t n = platform::fileWrite(handle_, buffer, count);
  return n > 0 ? static_cast<uint32_t>(n) : 0;
}

uint32_t FileDriver::readItems(void* buffer, uint32_t itemSize, uint32_t count) {
  // Multiplied in 64 bits: 65536 items of 65536 bytes would wrap to 0 in 32.
  uint64_t bytes = uint64_t{itemSize} * count;
  if (itemSize == 0 || bytes > kFailed) return 0;
  // Only whole items count: 10 bytes read as items of 4 answer 2, though the position has moved by
  // 10.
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
  // Relative to a noted position the target is known without the system: from 100, an offset of
  // -30 notes 70.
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
  if (holdCapacity_ != 0) {
    // whence is SEEK_END: the end is known here.
    return rawSeek(heldFileSize() + offset, SEEK_SET);
  }
  // From here the descriptor's own position counts, so an older note must not override it.
  notedPosition_ = -1;
  return toPosition(platform::fileSeek(handle_, offset, whence));
}

// Hands the noted position to the descriptor before a plain write, which starts there and moves it
// on. The note is dropped, as it would be out of date after the write.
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

uint32_t FileDriver::size() {
  // Counts held bytes the system does not have yet, cut to 32 bits as in rawSize.
  if (holdCapacity_ != 0) return static_cast<uint32_t>(heldFileSize() & 0xFFFFFFFF);
  return rawSize();
}

uint32_t FileDriver::rawSize() {
  if (handle_ < 0) return kFailed;
  // Sizes are 32-bit: a larger file answers its low 32 bits, like the
  // system call the format was designed against.
  return withRetries([this]() -> int64_t {
    int64_t size = platform::fileSize(handle_);
    // A file of 4294967301 bytes answers 5. A negative size passes unmasked, so withRetries still
    // sees the failure.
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
  // Starting at the line's boundary reaches the last line too: for 10 bytes at 190 it touches 128
  // and 192, where steps from 190 would miss the second.
  for (uint64_t at = position & ~(kLine - 1); at < end; at += kLine) __builtin_prefetch(mapped_ + at);
}

// The pointer holds only until this driver closes or a read finds that the file's size has
// changed, since both can give the mapping up. Held writes refuse it, as the mapping lacks them.
const unsigned char* FileDriver::mappedBytes(uint64_t& size) const {
  if (!mappable_ || heldCount_ != 0 || mapped_ == nullptr || !platform::systemFileCallsInForce()) return nullptr;
  size = mappedSize_;
  return mapped_;
}

bool FileDriver::loadInPlace(uint64_t at, uint64_t count, void (*load)(void*, const unsigned char*),
                             void* context) const {
  uint64_t size = 0;
  const unsigned char* mapping = mappedBytes(size);
  // Comparing with `size - at`, once `at` is known to lie within the size, avoids a sum that could
  // overflow.
  if (mapping == nullptr || count == 0 || at > size || count > size - at) return false;
  bool sure = false;
  auto guarded = [&] {
    sure = platform::mappedRangeSure(mapping, size, at, count);
    if (sure) load(context, mapping + at);
  };
  // Both must hold: the guarded run finished and the range was sure. What `load` put into
  // `context` counts only when the answer is true.
  return platform::runGuarded(guarded) && sure;
}

bool FileDriver::copyInPlace(uint64_t at, void* to, uint64_t count) const {
  uint64_t size = 0;
  const unsigned char* mapping = mappedBytes(size);
  if (mapping == nullptr || count == 0 || at > size || count > size - at) return false;
  // Unlike readMapped, this refuses every outcome but a full copy and leaves the position alone,
  // so the caller can still read the ordinary way.
  return platform::copyFromMapping(to, mapping, size, at, count) == platform::MappedCopy::kCopied;
}

void FileDriver::onOpened(uint32_t) {}

uint32_t FileDriver::readU32() {
  unsigned char bytes[4];
  if (read(bytes, 4) != 4) return 0;
  // Low byte first whatever the machine's own order: 78 56 34 12 gives 0x12345678. A short read
  // answers 0, which looks the same as a stored 0.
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
  // Answers the bytes written, so 4 means success.
  return write(bytes, 4);
}

uint32_t FileDriver::writeU8(uint8_t value) { return write(&value, 1); }

// Appends the whole of `source`, from its start, to the end of this file and answers the bytes
// written; 0 can mean an empty source or a failure. Both positions are moved.
uint32_t FileDriver::copyFrom(FileDriver& source) {
  std::vector<unsigned char> block(kCopyBlock);
  source.seek(0, kFromBeginning);
  seek(0, kFromEnd);
  // Fixed before the loop, so the copy ends even if the source grows meanwhile. A source of 10000
  // bytes goes over in blocks of 4096, 4096 and 1808.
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

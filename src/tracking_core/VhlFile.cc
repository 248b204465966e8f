/*
 * Reads and extends a day's point file through one record cache that the VhlFile objects share.
 * open() checks or writes the header, takes the record count from the file size and may fill the
 * cache; recordAt() and findLast() use the cache when it holds this path and the disk otherwise.
 * appendRecords() merges and sorts in the cache, then replaces the file and reopens it. Methods
 * holding these locks call others that take them again, so the mutex has to be re-entrant.
 */
#include "tracking_core/VhlFile.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "foundation/exception.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_random.h"
#include "foundation/site_log.h"
#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace vhl {

namespace {

// The records of at most one history file, for the whole process.
struct RecordCache {
  synchronization::Mutex lock;
  std::vector<GpsTrackPoint> points;
  std::u16string path;  // empty when it holds no file
};

RecordCache& recordCache() {
  static RecordCache cache;
  return cache;
}

constexpr size_t kCacheGrowth = 10000;

// Unpacks the day: 0x07E80305 has 0x07E8 = 2024 above 3 and 5, giving 20240305.vhl.
std::u16string dayFileName(uint32_t day) {
  char name[32];
  std::snprintf(name, sizeof name, "%04u%02u%02u.vhl", day >> 16, (day >> 8) & 0xFF, day & 0xFF);
  return platform::utf8ToUtf16(name);
}

// The folder part of a prefix, separator included; empty without one.
std::u16string folderOf(const std::u16string& prefix) {
  size_t at = prefix.find_last_of(u"/\\");
  return at == std::u16string::npos ? std::u16string() : prefix.substr(0, at + 1);
}

// The position counts as missing only when both coordinates are absent; one of them is enough to
// keep the point.
bool hasPointData(const GpsTrackPoint& p) {
  return p.fix.date != GpsFixRecord::kNoDate && p.fix.time != GpsFixRecord::kNoTime &&
         !(p.fix.longitude == GpsFixRecord::kNoCoordinate && p.fix.latitude == GpsFixRecord::kNoCoordinate);
}

bool sameMoment(const GpsTrackPoint& a, const GpsTrackPoint& b) {
  return a.fix.date == b.fix.date && a.fix.time == b.fix.time;
}

bool earlier(const GpsTrackPoint& a, const GpsTrackPoint& b) {
  return a.fix.date != b.fix.date ? a.fix.date < b.fix.date : a.fix.time < b.fix.time;
}

}  // namespace

VhlFile::VhlFile() = default;

// Defined here because destroying the unique_ptr needs the complete FileRandom, which the header
// only declares.
VhlFile::~VhlFile() { close(); }

void VhlFile::close() {
  synchronization::MutexHold hold(lock_);
  closeLocked();
}

// Leaves the shared cache alone, so reopening the same day can still use its records.
void VhlFile::closeLocked() {
  file_.reset();
  path_.clear();
  prefix_.clear();
  day_ = 0xFFFFFFFF;
  count_ = 0;
  layout_ = VhlLayout();
}

bool VhlFile::open(const std::u16string& prefix, uint32_t day, bool load, bool create) {
  close();
  synchronization::MutexHold hold(lock_);
  try {
    prefix_ = prefix;
    path_ = prefix + dayFileName(day);
    std::u16string folder = folderOf(prefix);
    if (!folder.empty()) createDirectories(folder);
    bool exists = fileExists(path_, false);
    if (!exists && !create) return false;
    file_ = std::make_unique<filedriver::FileRandom>();
    bool recognised = false;
    if (!exists) {
      file_->open(path_, filedriver::kModeRead | filedriver::kModeWrite | filedriver::kModeCreate);
      std::string header = vhlHeaderBytes();
      recognised = file_->write(header.data(), static_cast<uint32_t>(header.size())) == header.size();
      layout_ = vhlWrittenLayout();
    } else {
      file_->open(path_, create ? filedriver::kModeRead | filedriver::kModeWrite : filedriver::kModeRead);
      recognised = readVhlHeader(*file_, layout_);
    }
    day_ = day;
    if (!recognised) return false;
    uint32_t size = file_->size();
    // An accepted header has a record size above 0, so the division is defined. A cut-off last
    // record is not counted: with a 79-byte header and 25-byte records, a 164-byte file gives 85 /
    // 25 = 3.
    count_ = size == filedriver::kFailed || size < layout_.firstRecord ? 0
                                                                         : (size - layout_.firstRecord) / layout_.recordSize;
    // The result is ignored: without the cache, records are still read from disk.
    if (load) loadAll(false);
    return true;
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    return false;
  }
}

uint32_t VhlFile::fileDay() {
  synchronization::MutexHold hold(lock_);
  return day_;
}

std::u16string VhlFile::prefix() {
  synchronization::MutexHold hold(lock_);
  return prefix_;
}

std::u16string VhlFile::path() {
  synchronization::MutexHold hold(lock_);
  return path_;
}

uint32_t VhlFile::recordCount() {
  synchronization::MutexHold hold(lock_);
  return count_;
}

VhlLayout VhlFile::layout() {
  synchronization::MutexHold hold(lock_);
  return layout_;
}

bool VhlFile::isCached() {
  synchronization::MutexHold hold(lock_);
  RecordCache& cache = recordCache();
  synchronization::MutexHold cacheHold(cache.lock);
  return !path_.empty() && cache.path == path_;
}

bool VhlFile::readRecord(uint32_t index, GpsTrackPoint& out) {
  if (!file_ || layout_.recordSize == 0 || index >= count_) return false;
  std::vector<uint8_t> bytes(layout_.recordSize);
  // Computed in 64 bits because the product can pass 32; seek() takes a signed 32-bit offset, so a
  // position above 0x7FFFFFFF is refused.
  uint64_t at = layout_.firstRecord + uint64_t{index} * layout_.recordSize;
  if (at > 0x7FFFFFFF || file_->seek(static_cast<int32_t>(at), filedriver::kFromBeginning) == filedriver::kFailed) {
    return false;
  }
  if (file_->read(bytes.data(), layout_.recordSize) != layout_.recordSize) return false;
  out = GpsTrackPoint();
  decodeVhlRecord(layout_, bytes.data(), out);
  return true;
}

bool VhlFile::recordAt(uint32_t index, GpsTrackPoint& out) {
  synchronization::MutexHold hold(lock_);
  if (index >= count_) return false;
  {
    RecordCache& cache = recordCache();
    synchronization::MutexHold cacheHold(cache.lock);
    // The index is checked against the cache as well, because it can hold fewer records than
    // count_; the others come from disk.
    if (!path_.empty() && cache.path == path_ && index < cache.points.size()) {
      out = cache.points[index];
      return true;
    }
  }
  return readRecord(index, out);
}

bool VhlFile::findLast(GpsTrackPoint& out, bool stateRequired) {
  synchronization::MutexHold hold(lock_);
  RecordCache& cache = recordCache();
  synchronization::MutexHold cacheHold(cache.lock);
  bool cached = !path_.empty() && cache.path == path_;
  // Counts down without wrapping below zero: 3 records give 2, 1, 0, and an empty file gives no
  // pass.
  for (uint32_t i = count_; i-- > 0;) {
    GpsTrackPoint point;
    if (cached && i < cache.points.size()) {
      point = cache.points[i];
    } else if (!readRecord(i, point)) {
      continue;
    }
    int state = trackPointState(point.status, 1);
    // Status 0xA9 has state 1 and passes; the default 0xAA has state 2 and is skipped.
    if (stateRequired && state != 1 && state != 3) continue;
    out = point;
    return true;
  }
  return false;
}

bool VhlFile::loadAll(bool force) {
  synchronization::MutexHold hold(lock_);
  return loadLocked(force);
}

bool VhlFile::loadLocked(bool force) {
  RecordCache& cache = recordCache();
  synchronization::MutexHold cacheHold(cache.lock);
  if (!force && !path_.empty() && cache.path == path_) return true;
  // Emptied before anything can fail, with the path set only after the last record is decoded, so
  // a failed load never passes for a loaded file.
  cache.path.clear();
  cache.points.clear();
  if (!file_ || layout_.recordSize == 0) return false;
  // Whole records only: the count was taken from the file's size.
  std::vector<uint8_t> bytes(size_t{count_} * layout_.recordSize);
  if (file_->seek(static_cast<int32_t>(layout_.firstRecord), filedriver::kFromBeginning) == filedriver::kFailed) {
    return false;
  }
  uint32_t got = bytes.empty() ? 0 : file_->read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  uint32_t records = got / layout_.recordSize;
  // Rounds up to leave room for appended points: 12000 records reserve 20000 places.
  cache.points.reserve((records / kCacheGrowth + 1) * kCacheGrowth);
  for (uint32_t i = 0; i < records; ++i) {
    GpsTrackPoint point;
    decodeVhlRecord(layout_, bytes.data() + size_t{i} * layout_.recordSize, point);
    cache.points.push_back(point);
  }
  cache.path = path_;
  return true;
}

bool VhlFile::appendRecords(const GpsTrackPoint* points, uint32_t count) {
  synchronization::MutexHold hold(lock_);
  if (!loadLocked(false)) return false;
  RecordCache& cache = recordCache();
  synchronization::MutexHold cacheHold(cache.lock);
  std::u16string folder = folderOf(prefix_);
  if (!folder.empty()) createDirectories(folder);
  for (uint32_t i = 0; i < count; ++i) {
    if (hasPointData(points[i])) cache.points.push_back(points[i]);
  }
  // File records stand before the new points, and a stable sort keeps that order for equal
  // moments, so unique() keeps the one already in the file. It compares neighbours only, hence the
  // sort first.
  std::stable_sort(cache.points.begin(), cache.points.end(), earlier);
  cache.points.erase(std::unique(cache.points.begin(), cache.points.end(), sameMoment), cache.points.end());
  return rewriteLocked();
}

// Called with both locks held.
bool VhlFile::rewriteLocked() {
  RecordCache& cache = recordCache();
  // Copied because closeLocked() clears the members. open() needs the copy too: it takes the
  // prefix by reference, and its own close() would empty prefix_.
  std::u16string prefix = prefix_;
  uint32_t day = day_;
  std::u16string path = path_;
  closeLocked();
  std::string bytes = vhlHeaderBytes();
  bytes.reserve(bytes.size() + cache.points.size() * kVhlWrittenRecordSize);
  // Points are written in the current layout whatever layout was read, so appending to a 1.x file
  // converts it.
  for (const GpsTrackPoint& point : cache.points) encodeVhlRecord(point, bytes);
  try {
    if (!platform::replaceFileAtomically(platform::toSystemPath(path), bytes)) {
      NOLT_THROW(nolt::exception, "Failed to write VHL data");
    }
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    // The cache no longer matches the file, which is as it was.
    cache.path.clear();
    cache.points.clear();
    // The object stays closed here, so the caller must open() it again before reading from it.
    return false;
  }
  // No load is needed, as the cache still carries this path and holds the merged points. Read mode
  // is enough because appending replaces the file.
  return open(prefix, day, false, false);
}

}  // namespace vhl

// The vehicle's history: the day files of its history folder (read only)
// and the temporary track log of the points handed to it during this run.
//
// Track log layout: consecutive 32-byte points, no header. A point is the
// fix record field by field at its in-memory offsets (longitude 0, latitude
// 4, altitude 8, speed 10, course 12, date 16, time 20, satellites 24, fix
// 25; padding zero), the status byte at 28 and bytes 29 to 31 zero. All
// numbers little-endian.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "foundation/filedriver/file_driver.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/filedriver/file_random.h"
#include "foundation/packed_date_time.h"
#include "foundation/text_conversion.h"
#include "tracking/Vehicle.h"
#include "tracking/VehiclesCatch.h"
#include "tracking_core/VhlFile.h"

namespace vehicles {

using synchronization::MutexHold;

namespace {

constexpr uint32_t kPointSize = 32;
constexpr uint32_t kStatusOffset = 28;
// Points read from the track log per read.
constexpr uint32_t kPointsPerRead = 4096;

// Calls visit(offset, field) for each field of the fix record, at the
// record's own offsets: the one field list the encoder and decoder share.
template <typename Fix, typename Visit>
void forEachFixField(Fix& fix, Visit visit) {
  // The offset comes from GpsFixRecord and the byte count from the field's own type, so the log
  // layout follows the struct. A field missing from this list would be logged as zero and keep its
  // default value when read back.
  visit(offsetof(GpsFixRecord, longitude), fix.longitude);
  visit(offsetof(GpsFixRecord, latitude), fix.latitude);
  visit(offsetof(GpsFixRecord, altitude), fix.altitude);
  visit(offsetof(GpsFixRecord, speed), fix.speed);
  visit(offsetof(GpsFixRecord, course), fix.course);
  visit(offsetof(GpsFixRecord, date), fix.date);
  visit(offsetof(GpsFixRecord, time), fix.time);
  visit(offsetof(GpsFixRecord, satellites), fix.satellites);
  visit(offsetof(GpsFixRecord, fix), fix.fix);
}

void encodePoint(const GpsTrackPoint& point, uint8_t* bytes) {
  // The caller reuses one uninitialised buffer for all points, so the padding and bytes 29 to 31
  // are zero only because of this.
  std::memset(bytes, 0, kPointSize);
  forEachFixField(point.fix, [bytes](size_t offset, const auto& value) {
    std::memcpy(bytes + offset, &value, sizeof value);
  });
  bytes[kStatusOffset] = point.status;
}

// Needs 32 readable bytes at `bytes`. The copy is made field by field, so the block needs no
// particular alignment.
GpsTrackPoint decodePoint(const uint8_t* bytes) {
  GpsTrackPoint point;
  forEachFixField(point.fix, [bytes](size_t offset, auto& value) {
    std::memcpy(&value, bytes + offset, sizeof value);
  });
  point.status = bytes[kStatusOffset];
  return point;
}

bool hasDateAndTime(const GpsTrackPoint& point) {
  return point.fix.date != GpsFixRecord::kNoDate && point.fix.time != GpsFixRecord::kNoTime;
}

// Only both coordinates missing counts as no position; one real coordinate is enough.
bool hasCoordinates(const GpsTrackPoint& point) {
  return point.fix.longitude != GpsFixRecord::kNoCoordinate || point.fix.latitude != GpsFixRecord::kNoCoordinate;
}

// A point worth logging: dated, timed, placed, and its fields in range (the
// month is only checked to be at most 12).
bool isLoggable(const GpsTrackPoint& point) {
  if (!hasDateAndTime(point) || !hasCoordinates(point)) return false;
  // Time and date are packed with the largest unit on top: 0x0D2D1E is 13:45:30 and 0x07E8051F is
  // 2024-05-31.
  uint32_t hour = point.fix.time >> 16;
  uint32_t minute = (point.fix.time >> 8) & 0xFF;
  uint32_t second = point.fix.time & 0xFF;
  uint32_t year = point.fix.date >> 16;
  uint32_t month = (point.fix.date >> 8) & 0xFF;
  uint32_t day = point.fix.date & 0xFF;
  return hour <= 23 && minute < 60 && second < 60 && year > 0 && month <= 12 && day >= 1 && day <= 31;
}

// Date first, then time, both unsigned.
bool isLater(const GpsTrackPoint& a, const GpsTrackPoint& b) {
  // The year sits in the top bits, then month, then day, so plain unsigned comparison gives
  // calendar order. Equal points are not later than each other.
  if (a.fix.date != b.fix.date) return a.fix.date > b.fix.date;
  return a.fix.time > b.fix.time;
}

}  // namespace

std::u16string Vehicle::historyFolder(std::u16string_view folder, int32_t id) {
  char digits[16];
  // Five digits are a minimum: id 123456 gives "VEH123456". The longest int32_t text takes 11
  // characters, so with "VEH" and the terminator 15 of the 16 bytes are used.
  std::snprintf(digits, sizeof digits, "VEH%05d", id);
  return filedriver::FilePath(std::u16string(folder) + nolt::toWide(digits)).withSeparator();
}

std::u16string Vehicle::historyFolder() { return historyFolder(folder(), id()); }

void Vehicle::refreshHistoryDays() {
  MutexHold hold(historyDaysLock_);
  // Cleared before the folder is read, so when listing it throws, the day list is left empty and
  // does not keep stale days.
  historyDays_.clear();
  try {
    std::vector<std::u16string> names;
    listDirectory(names, historyFolder(), u"*.vhl", false);
    for (const std::u16string& name : names) {
      std::string stem = nolt::toNarrow(filedriver::FilePath(name).fileName(true));
      int year = 0;
      int month = 0;
      int day = 0;
      // The field widths split the digits: "20240531" gives 2024, 5 and 31. A name that does not
      // yield all three numbers is skipped.
      if (std::sscanf(stem.c_str(), "%04d%02d%02d", &year, &month, &day) != 3) continue;
      nolt::PackedDateTime packed;
      // The masks keep each number inside its own bits, so an odd value cannot spill into its
      // neighbour; isValid then judges the packed date.
      packed.date = static_cast<uint32_t>(year & 0xFFFF) << 16 | static_cast<uint32_t>(month & 0xFF) << 8 |
                    static_cast<uint32_t>(day & 0xFF);
      if (packed.isValid(true)) historyDays_.push_back(packed.date);
    }
    // lastPosition walks this list from the back to meet the newest day first, so it must be
    // ascending.
    std::sort(historyDays_.begin(), historyDays_.end());
  }
  VEHICLES_CATCH_LOGGED(return )
}

std::vector<uint32_t> Vehicle::historyDays() {
  MutexHold hold(historyDaysLock_);
  return historyDays_;
}

bool Vehicle::openHistoryDay(uint32_t day) {
  MutexHold hold(dayFileLock_);
  std::u16string folder = historyFolder();
  // The folder is compared as well as the day because it contains the vehicle id: after setId the
  // same day means another file.
  if (dayFile_ != nullptr && dayFile_->prefix() == folder && dayFile_->fileDay() == day) return true;
  dayFile_ = std::make_unique<vhl::VhlFile>();
  return dayFile_->open(folder, day, false, false);
}

// The lock covers both opening and searching, so no other thread can switch the day file in
// between. openHistoryDay takes the same lock again, which relies on the mutex being recursive.
bool Vehicle::lastHistoryRecord(uint32_t day, GpsTrackPoint& out, bool stateFilter) {
  MutexHold hold(dayFileLock_);
  return openHistoryDay(day) && dayFile_->findLast(out, stateFilter);
}

// Rejects an incomplete point even while recording is off. The range checks come later in
// logTrackPoints, so a complete point with hour 25 returns true while recording is off and false
// while it is on.
bool Vehicle::logTrackPoint(const GpsTrackPoint& point) {
  if (!hasDateAndTime(point) || !hasCoordinates(point)) return false;
  return logTrackPoints({point});
}

bool Vehicle::logTrackPoints(const std::vector<GpsTrackPoint>& points) {
  MutexHold hold(trackFileLock_);
  // Tested before anything else, so while recording is off no file is created and even an empty
  // list returns true.
  if (!recording_) return true;
  try {
    if (trackFile_ == nullptr) {
      createDirectories(folder());
      auto file = std::make_unique<filedriver::FileRandom>();
      file->openTemporary();
      // Stored only once the file is open: if opening throws, trackFile_ stays null, the next call
      // tries again and lastPosition does not read a half-made file.
      trackFile_ = std::move(file);
    }
    bool written = false;
    bool whole = true;
    uint8_t bytes[kPointSize];
    for (const GpsTrackPoint& point : points) {
      if (!isLoggable(point)) continue;
      encodePoint(point, bytes);
      written = true;
      // The write stands left of && so that it still runs after an earlier short write; with the
      // operands swapped, the remaining points would be skipped.
      whole = trackFile_->write(bytes, kPointSize) == kPointSize && whole;
    }
    return written && whole;
  }
  VEHICLES_CATCH_LOGGED(return false)
}

void Vehicle::readTrackLog(GpsTrackPoint& best, bool stateFilter) {
  // Logging writes at the current position without seeking, so the position is remembered here and
  // restored at the end.
  uint32_t position = trackFile_->tell();
  if (trackFile_->seek(0, filedriver::kFromBeginning) == filedriver::kFailed) return;
  // A block is 32 * 4096 = 131072 bytes, a whole number of points, so a full read never splits
  // one.
  std::vector<uint8_t> block(kPointSize * kPointsPerRead);
  for (;;) {
    uint32_t got = trackFile_->read(block.data(), static_cast<uint32_t>(block.size()));
    // Only whole points are decoded: 100 bytes give the points at 0, 32 and 64, and the last 4
    // bytes are ignored.
    for (uint32_t offset = 0; offset + kPointSize <= got; offset += kPointSize) {
      GpsTrackPoint point = decodePoint(block.data() + offset);
      if (stateFilter && trackPointState(point.status, 1) == 0) continue;
      // The first point that passes the filter is taken while `best` has no date; after that only
      // a strictly later one replaces it.
      if (!hasDateAndTime(best) || (hasDateAndTime(point) && isLater(point, best))) best = point;
    }
    if (got < block.size()) break;
  }
  trackFile_->seek(static_cast<int32_t>(position), filedriver::kFromBeginning);
}

GpsTrackPoint Vehicle::lastPosition(bool stateFilter) {
  // The track-file lock is taken before the day-file lock. Code that needs both must keep this
  // order, or two threads could block each other.
  MutexHold trackHold(trackFileLock_);
  GpsTrackPoint best;
  if (trackFile_ != nullptr) readTrackLog(best, stateFilter);
  MutexHold dayHold(dayFileLock_);
  GpsTrackPoint record;
  bool found = false;
  // Stops at the newest day that has a matching record; days without one are passed over. The file
  // opened last stays open afterwards.
  for (auto day = historyDays_.rbegin(); day != historyDays_.rend() && !found; ++day) {
    found = lastHistoryRecord(*day, record, stateFilter);
  }
  // On equal date and time the day record wins, since isLater is strict.
  if (found) return hasDateAndTime(best) && isLater(best, record) ? best : record;
  return hasDateAndTime(best) ? best : GpsTrackPoint();
}

void Vehicle::setRecording(bool recording) {
  // Waits for a batch being written, so a batch is not cut in half. Points already logged stay
  // readable by lastPosition.
  MutexHold hold(trackFileLock_);
  recording_ = recording;
}

}  // namespace vehicles

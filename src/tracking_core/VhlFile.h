// vhl::VhlFile: one day's vehicle history file (format in VhlFormat.h),
// named prefix + "YYYYMMDD.vhl". Opens or creates the day file, reads
// records by index, finds the last record, and appends points by rewriting
// the whole file in order of date and time.
//
// One record cache is shared by the whole process: it holds the records of
// at most one file. Every operation takes the file's own lock; those that
// use the cache take the cache's lock after it. Threads: the GUI thread and
// the tracking thread.
#ifndef AMBREL_TRACKING_CORE_VHL_FILE_H_
#define AMBREL_TRACKING_CORE_VHL_FILE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/synchronization/mutex.h"
#include "tracking_core/GpsTrackPoint.h"
#include "tracking_core/VhlFormat.h"

namespace filedriver {
class FileRandom;
}  // namespace filedriver

namespace vhl {

class VhlFile {
 public:
  VhlFile();
  virtual ~VhlFile();
  VhlFile(const VhlFile&) = delete;
  VhlFile& operator=(const VhlFile&) = delete;

  // The day file of `day` (year << 16 | month << 8 | day) under `prefix`
  // (a folder and a file-name start), whose folders are made when missing.
  // With `create` a missing file is created with the header (an existing
  // one is opened for reading and writing); without it a missing file
  // gives false and an existing one is opened for reading. With `load`
  // the records go into the cache. True when the file is open with a
  // recognised header; failures to open are logged.
  bool open(const std::u16string& prefix, uint32_t day, bool load, bool create);
  void close();

  // The day (0xFFFFFFFF when closed) and the prefix of the open file
  // (empty when closed), under the file's lock.
  uint32_t fileDay();
  std::u16string prefix();
  std::u16string path();
  uint32_t recordCount();
  VhlLayout layout();

  // False for an index at or beyond the count or an unreadable record.
  bool recordAt(uint32_t index, GpsTrackPoint& out);
  // The last record that reads and, with `stateRequired`, whose state 1 is
  // 1 or 3; false when none qualifies.
  bool findLast(GpsTrackPoint& out, bool stateRequired);
  // True when the cache holds every record of the file; unless `force`, a
  // cache that already holds this file is kept.
  bool loadAll(bool force);
  // Adds the points that have a date, a time and a position, sorts by date
  // and time, keeps one of the points with equal date and time, and
  // replaces the file with the result; true when the file was replaced and
  // opened again. On a failure the old file stays as it was.
  bool appendRecords(const GpsTrackPoint* points, uint32_t count);
  // The cache holds this file.
  bool isCached();

 private:
  bool readRecord(uint32_t index, GpsTrackPoint& out);
  bool loadLocked(bool force);
  bool rewriteLocked();
  void closeLocked();

  synchronization::Mutex lock_;
  std::unique_ptr<filedriver::FileRandom> file_;
  std::u16string path_;
  std::u16string prefix_;
  uint32_t day_ = 0xFFFFFFFF;
  uint32_t count_ = 0;
  VhlLayout layout_;
};

}  // namespace vhl

#endif  // AMBREL_TRACKING_CORE_VHL_FILE_H_

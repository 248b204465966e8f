// The TMC group log: the RDS groups a tuner passed on, in arrival order, as
// raw little-endian records of 10 bytes without a header:
//
//   offset size content
//   0      2    block B
//   2      2    block C
//   4      2    block D
//   6      2    block A
//   8      2    the bytes 0x0D 0x0A
//
// The writer serves the tuners and the receiver-library source, the reader
// the file replay.
#ifndef AMBREL_GPS_TMC_GROUP_LOG_H_
#define AMBREL_GPS_TMC_GROUP_LOG_H_

#include <cstdint>
#include <memory>
#include <string>

#include "gps/RdsGroup.h"

namespace filedriver {
class FileDriver;
class FileStreamWriter;
}  // namespace filedriver

namespace gpstmc {

constexpr uint32_t kTmcGroupRecordSize = 10;

class TmcGroupLogWriter {
 public:
  // Creates the file at `path`, truncating an existing one. When it cannot,
  // logs the warning "Cannot open the TMC log file (<path>)." and answers
  // null.
  static std::unique_ptr<TmcGroupLogWriter> create(const std::u16string& path);
  ~TmcGroupLogWriter();
  TmcGroupLogWriter(const TmcGroupLogWriter&) = delete;
  TmcGroupLogWriter& operator=(const TmcGroupLogWriter&) = delete;

  // Appends one record and flushes it to the file; false when it could not
  // be written.
  bool write(const RdsGroup& group);

 private:
  explicit TmcGroupLogWriter(std::unique_ptr<filedriver::FileStreamWriter> file);

  std::unique_ptr<filedriver::FileStreamWriter> file_;
};

class TmcGroupLogReader {
 public:
  // Reads from the current position of an open file (not owned).
  explicit TmcGroupLogReader(filedriver::FileDriver& file) : file_(file) {}

  // The next whole record's group; false at the end of the file, on a read
  // error and for a short last record.
  bool next(RdsGroup& group);

 private:
  filedriver::FileDriver& file_;
};

}  // namespace gpstmc

#endif  // AMBREL_GPS_TMC_GROUP_LOG_H_

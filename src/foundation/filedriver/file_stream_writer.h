// A buffered little-endian writer over a file. Opened like any FileDriver
// (see file_driver.h; mode 6 in practice), it gathers writes in a 4096-byte
// buffer and writes it out whole: when it fills, at a seek to another
// position, at flush, close and destruction.
//
// Contract:
//  - write/writeItems answer the bytes taken (writeItems answers bytes, not
//    items); when a write-out fails the call stops there and answers the
//    bytes taken so far, keeping the unwritten bytes buffered.
//  - writeU8/writeU16/writeU32/writeShortPair append little-endian values and
//    answer the bytes taken (0 when the buffer could not be written out).
//  - seek(offset, origin) with origin 0 current, 1 beginning, 2 end (the end
//    being the high-water mark) moves no file pointer: the next write-out
//    goes there. It answers the target.
//  - tell is the logical position; size is the high-water mark, the largest
//    end position written since opening.
//  - close writes out the buffer, closes the file and answers false, with an
//    "ERR" log line, when any write-out since opening failed (bytes were
//    lost); the file is closed either way. Callers that must not lose data
//    check it.
//  - read/readItems answer 0; openTemporary does nothing.
#ifndef AMBREL_FOUNDATION_FILEDRIVER_FILE_STREAM_WRITER_H_
#define AMBREL_FOUNDATION_FILEDRIVER_FILE_STREAM_WRITER_H_

#include <cstdint>
#include <memory>

#include "foundation/filedriver/file_driver.h"

namespace filedriver {

class FileStreamWriter : public FileDriver {
 public:
  static constexpr uint32_t kCapacity = 4096;

  FileStreamWriter();
  ~FileStreamWriter() override;

  void openTemporary() override {}
  bool close() override;

  uint32_t read(void*, uint32_t) override { return 0; }
  uint32_t readItems(void*, uint32_t, uint32_t) override { return 0; }
  uint32_t write(const void* buffer, uint32_t count) override;
  uint32_t writeItems(const void* buffer, uint32_t itemSize, uint32_t count) override;
  uint32_t seek(int32_t offset, int origin) override;
  uint32_t tell() override { return bufferOffset_ + count_; }
  uint32_t size() override { return highWater_; }

  uint32_t writeU32(uint32_t value);
  uint32_t writeU16(uint16_t value);
  uint32_t writeU8(uint8_t value);
  // Two 16-bit values, x first, in one 4-byte word (the low 16 bits of each).
  uint32_t writeShortPair(int32_t x, int32_t y);
  // Any point with x and y members (nolt::TmPoint<int>).
  template <typename Point>
  uint32_t writeShortPair(const Point& point) {
    return writeShortPair(static_cast<int32_t>(point.x), static_cast<int32_t>(point.y));
  }

  // Writes out the buffered bytes; true on success or when none are buffered.
  bool flush() override;

 protected:
  void onOpened(uint32_t mode) override;

 private:
  // Makes room for `width` more bytes; false when a needed write-out failed.
  bool reserve(uint32_t width);
  void raiseHighWater();

  uint32_t highWater_ = 0;
  uint32_t bufferOffset_ = 0;
  uint32_t count_ = 0;
  std::unique_ptr<unsigned char[]> buffer_;
  // A write-out failed since opening: bytes were lost or are still held.
  bool writeFailed_ = false;
};

}  // namespace filedriver

#endif  // AMBREL_FOUNDATION_FILEDRIVER_FILE_STREAM_WRITER_H_

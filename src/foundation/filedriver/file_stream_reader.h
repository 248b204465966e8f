// A buffered little-endian reader over a file, for the many small typed reads
// of the binary formats. Opened like any FileDriver (see file_driver.h; mode 1
// in practice), it reads the file size once at opening and then serves reads
// from a 4096-byte buffer, refilled by whole-buffer system reads.
//
// Contract:
//  - read/readItems copy at most the bytes left before the stored size and
//    answer the bytes copied (readItems answers bytes, not items).
//  - readU8/readU16/readU32/readShortPair take the next bytes as unsigned
//    little-endian values; past the end of the file they answer 0 (bytes
//    beyond the size read as zeros).
//  - seek(offset, origin) with origin 0 current, 1 beginning, 2 end answers
//    the target position; positions past the end are allowed (reads there
//    give nothing). tell is the position, size the stored size.
//  - readNarrowToken/readWideToken read the next token of 8-bit or UTF-16LE
//    characters up to one of the delimiters, each delimiter character being
//    consumed at most once: with "\r\n" one line and its line end (CR LF,
//    LF CR, LF or CR) per call, an empty line giving an empty token. With a
//    non-empty delimiter text a zero character also ends the token; with an
//    empty one the call reads a zero-terminated text. The end of the file
//    ends any token (the position stays at the end).
//  - write/writeItems answer 0; openTemporary does nothing.
//  - close keeps the buffer for the next open.
#ifndef AMBREL_FOUNDATION_FILEDRIVER_FILE_STREAM_READER_H_
#define AMBREL_FOUNDATION_FILEDRIVER_FILE_STREAM_READER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/filedriver/file_driver.h"
#include "foundation/tm_point.h"

namespace filedriver {

class FileStreamReader : public FileDriver {
 public:
  static constexpr uint32_t kCapacity = 4096;

  FileStreamReader();
  ~FileStreamReader() override;

  void openTemporary() override {}
  bool close() override;

  uint32_t read(void* buffer, uint32_t count) override;
  uint32_t readItems(void* buffer, uint32_t itemSize, uint32_t count) override;
  uint32_t write(const void*, uint32_t) override { return 0; }
  uint32_t writeItems(const void*, uint32_t, uint32_t) override { return 0; }
  uint32_t seek(int32_t offset, int origin) override;
  uint32_t tell() override { return position(); }
  uint32_t size() override { return fileSize(); }

  uint32_t position() const { return bufferOffset_ + index_; }
  uint32_t fileSize() const { return fileSize_; }

  uint32_t readU32();
  uint16_t readU16();
  uint8_t readU8();
  // Two signed 16-bit values, sign-extended. The reference is to the
  // reader's own pair, overwritten by the next call.
  const nolt::TmPoint<int>& readShortPair();

  // `delimiters` may be null (same as empty).
  std::string readNarrowToken(const char* delimiters);
  std::u16string readWideToken(const char16_t* delimiters);

 protected:
  void onOpened(uint32_t mode) override;

 private:
  // Loads the buffer from bufferOffset_; false (and a zeroed buffer) when
  // nothing can be read there.
  bool refill();
  // Makes `width` bytes available at index_, refilling when they would reach
  // the end of the buffer; answers their start.
  const unsigned char* take(uint32_t width);
  template <typename Char>
  std::basic_string<Char> readToken(const Char* delimiters);

  uint32_t fileSize_ = 0;
  uint32_t bufferOffset_ = 0;
  uint32_t index_ = 0;
  std::unique_ptr<unsigned char[]> buffer_;
  nolt::TmPoint<int> pair_{0x7FFFFFFF, 0x7FFFFFFF};
};

}  // namespace filedriver

#endif  // AMBREL_FOUNDATION_FILEDRIVER_FILE_STREAM_READER_H_

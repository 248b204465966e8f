// Block loaders: how the page pool reaches the bytes of one registered file.
#ifndef AMBREL_ROUTING_FRAMELOADER_H_
#define AMBREL_ROUTING_FRAMELOADER_H_

#include <cstdint>
#include <memory>
#include <string>

namespace filedriver {
class FileDriver;
}

// The pool's view of a file. Positions are relative to the loader's own
// base, so that a file whose records follow a header is addressed from its
// first record.
class AFrameLoader {
 public:
  virtual ~AFrameLoader() = default;
  // Copies `length` bytes at `position` into `destination`; true when all
  // were read, or when the read stopped exactly at the end of the file.
  virtual bool readBlock(uint32_t position, void* destination, uint32_t length) = 0;
  // The bytes addressable from position 0.
  virtual int32_t size() = 0;
  // The loader's own memory, for the memory report.
  virtual int32_t memoryUsage() const = 0;
};

// A loader over one file opened for reading, with a base offset.
class FrameLoader : public AFrameLoader {
 public:
  // Opens `path` for reading; throws nolt::exception "can't open file '...'"
  // when it cannot.
  FrameLoader(const std::u16string& path, int32_t baseOffset);
  ~FrameLoader() override;

  // False when base + position cannot be reached with a signed 32-bit seek.
  bool readBlock(uint32_t position, void* destination, uint32_t length) override;
  // The file size minus the base offset, 0 when the file is not larger.
  int32_t size() override;
  int32_t memoryUsage() const override;

 private:
  std::unique_ptr<filedriver::FileDriver> file_;
  int32_t base_;
};

#endif  // AMBREL_ROUTING_FRAMELOADER_H_

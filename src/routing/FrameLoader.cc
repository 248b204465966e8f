#include "routing/FrameLoader.h"

#include <cstdint>

#include "foundation/filedriver/file_driver.h"

FrameLoader::FrameLoader(const std::u16string& path, int32_t baseOffset)
    : file_(std::make_unique<filedriver::FileDriver>()), base_(baseOffset) {
  file_->open(path, filedriver::kModeRead);
}

FrameLoader::~FrameLoader() = default;

bool FrameLoader::readBlock(uint32_t position, void* destination, uint32_t length) {
  int64_t target = int64_t{base_} + position;
  if (target < 0 || target > INT32_MAX) return false;
  if (file_->seek(static_cast<int32_t>(target), filedriver::kFromBeginning) == filedriver::kFailed) return false;
  uint32_t got = file_->read(destination, length);
  if (got == length) return true;
  // A short read is complete when it ran up to the end of the file: the last
  // page of a file is short.
  uint32_t fileSize = file_->size();
  return fileSize != filedriver::kFailed && target + got == int64_t{fileSize};
}

int32_t FrameLoader::size() {
  uint32_t fileSize = file_->size();
  if (fileSize == filedriver::kFailed || int64_t{fileSize} <= base_) return 0;
  int64_t rest = int64_t{fileSize} - base_;
  return rest > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rest);
}

int32_t FrameLoader::memoryUsage() const { return static_cast<int32_t>(sizeof(*this)); }

// Reads a file whole into memory: the one reading of whole files (documents,
// images, sounds, backups), which answers why it failed instead of throwing.
#ifndef AMBREL_FOUNDATION_FILEDRIVER_WHOLE_FILE_H_
#define AMBREL_FOUNDATION_FILEDRIVER_WHOLE_FILE_H_

#include <string>
#include <string_view>

namespace filedriver {

enum class WholeFileFailure {
  kNone,
  kCannotOpen,  // no file by the path (a folder included), no right to read
                // it, or another driver's held writes to it could not be
                // written out
  kCannotRead,  // opened, but a read failed
};

// The bytes of a file, or why there are none. Nothing is logged.
struct [[nodiscard]] WholeFile {
  std::string bytes;
  WholeFileFailure failure = WholeFileFailure::kNone;

  explicit operator bool() const { return failure == WholeFileFailure::kNone; }
};

// The file at `path` ("\" counts as "/", see platform::toSystemPath), read
// in one call into storage of the file's size and one byte more (so that the
// same call meets the end), or on while a file that grows keeps filling it.
// Before reading, the bytes other drivers of this process hold for the file
// are written out, as a driver's opening does (file_driver.h).
WholeFile readWholeFile(std::u16string_view path);

}  // namespace filedriver

#endif  // AMBREL_FOUNDATION_FILEDRIVER_WHOLE_FILE_H_

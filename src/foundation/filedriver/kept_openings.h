// The read-only openings of closed files, kept for the next opening of the
// same path.
//
// A reader that opens a file, reads a record or two and closes it again,
// lookup after lookup (a relation read without a persistent opening, and its
// index), would otherwise pay for the name lookup, the read-ahead advice, the
// size and identity queries and the close each time. Closing a read-only
// random-access driver hands its descriptor and its mapping here instead; an
// opening of the same path takes them back after one stat(2) of the path
// shows that it still names the same file (device and inode). The mapping
// goes along only when the file still has the size it was mapped at.
//
// So an opening sees the file the path names at that moment, as a fresh
// open would: a file removed since fails to open, one replaced under its
// path is another inode and is opened afresh, and one written in place or
// resized is read as it is now (a mapping shares the file cache). At most
// kKeptOpenings are kept; the least recently kept one is closed first, its
// mapping handed to the kept mappings (kept_mappings.h). Thread-safe.
#ifndef AMBREL_FOUNDATION_FILEDRIVER_KEPT_OPENINGS_H_
#define AMBREL_FOUNDATION_FILEDRIVER_KEPT_OPENINGS_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_io.h"

namespace filedriver {

constexpr std::size_t kKeptOpenings = 32;

// A closed driver's opening: the path it was opened by (as the system sees
// it), the file, the descriptor and the mapping (null when none; `mappedSize`
// bytes).
struct KeptOpening {
  std::string path;
  platform::FileIdentity file;
  int handle = -1;
  const unsigned char* mapped = nullptr;
  std::uint64_t mappedSize = 0;
};

// Keeps the opening, closing the least recently kept one when there are more
// than kKeptOpenings.
void keepOpening(KeptOpening opening);

// Takes back a kept opening of `path` when the path names the same file
// now: true, with `taken` filled and owned by the caller from now on, its
// mapping only when it is as long as the file. False when there is none
// (a kept opening of another file under the path is closed then) or the
// path names no regular file.
bool takeOpening(const std::string& path, KeptOpening& taken);

}  // namespace filedriver

#endif  // AMBREL_FOUNDATION_FILEDRIVER_KEPT_OPENINGS_H_

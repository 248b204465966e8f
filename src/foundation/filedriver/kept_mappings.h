// The mappings of closed files, kept for the next opening of the same file.
//
// A reader that opens a file, reads a little and closes it again, pass after
// pass (the map's plot data, frame after frame), would otherwise unmap the
// file at every close and fault its pages in again after every open. Closing
// a driver hands its mapping here instead; the next driver that maps the
// same file (same device and inode) at the same size takes it back, with
// its pages still in place.
//
// A mapping shows the file as it is now (it shares the file cache), so a
// kept one stays true to a file written in place. A file replaced under its
// path is another inode and never matches; one that changed size is mapped
// anew. At most kKeptMappings are kept, the least recently kept unmapped
// first. Thread-safe.
#ifndef AMBREL_FOUNDATION_FILEDRIVER_KEPT_MAPPINGS_H_
#define AMBREL_FOUNDATION_FILEDRIVER_KEPT_MAPPINGS_H_

#include <cstddef>
#include <cstdint>

#include "platform/file_io.h"

namespace filedriver {

constexpr std::size_t kKeptMappings = 32;

// Keeps the mapping of `size` bytes at `address` of `file`, unmapping the
// oldest kept one when there are more than kKeptMappings.
void keepMapping(const platform::FileIdentity& file, const unsigned char* address, std::uint64_t size);

// A kept mapping of exactly `size` bytes of `file`, which the caller then
// owns (and unmaps or keeps again); null when there is none.
const unsigned char* takeMapping(const platform::FileIdentity& file, std::uint64_t size);

}  // namespace filedriver

#endif  // AMBREL_FOUNDATION_FILEDRIVER_KEPT_MAPPINGS_H_

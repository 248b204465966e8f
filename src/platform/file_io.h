// Calls on open files, by POSIX descriptor. Paths are UTF-8.
//
// Every transfer goes through a replaceable FileCalls object so tests can
// inject failures (a full disk, a card pulled out) without touching the disk.
// Results follow the POSIX rule: a count or position, or -1 with errno set.
#ifndef AMBREL_PLATFORM_FILE_IO_H_
#define AMBREL_PLATFORM_FILE_IO_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// How the file will be read; passed to the kernel as a read-ahead hint.
enum class AccessPattern { kRandom, kSequential };

struct OpenOptions {
  bool read = false;
  bool write = false;
  // Create the file, truncating an existing one; otherwise it must exist.
  bool createAlways = false;
  // Create the file, which must not exist (EEXIST where anything has the
  // name): a file is never truncated. Takes the place of createAlways.
  bool createNew = false;
  AccessPattern pattern = AccessPattern::kRandom;
};

// Opens `path` (close-on-exec; new files get 0666 less the umask).
// Returns the descriptor, or -1 with errno set. At least one of read and
// write must be set (EINVAL otherwise).
int openFile(const std::string& path, const OpenOptions& options);

// Makes a temporary file for reading and writing in $TMPDIR (else P_tmpdir),
// named "nlt" plus a unique suffix, and unlinks it at once: no name is left
// while it is open and its storage is freed when it is closed. Returns the
// descriptor, or -1 with errno set.
int openAnonymousTemporaryFile();

// The temporary folder: $TMPDIR when set and not empty, else P_tmpdir.
std::string temporaryFolder();

// The folder for this user's runtime files (locks, sockets, FIFOs), ending
// in "/": $XDG_RUNTIME_DIR when set and not empty, else
// "<temporary folder>/ambrel-<uid>/" (made with mode 0700). Empty, after one
// "WRN" line on standard error, when that folder is a link, another user's,
// or open to group or others: nothing is then kept there.
std::string runtimeFolder();

// Closes a descriptor; -1 is ignored. False when close reports an error.
bool closeFile(int descriptor);

// The system calls on an open descriptor.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  // Reads until `count` bytes, end of file or an error (interrupted calls are
  // resumed). Returns the bytes read, or -1 when nothing was read and the
  // call failed.
  virtual int64_t read(int descriptor, void* buffer, size_t count);
  // As read, from byte `offset` of the file (pread(2)); the descriptor's own
  // position does not move.
  virtual int64_t readAt(int descriptor, void* buffer, size_t count, int64_t offset);
  // Writes all `count` bytes; returns `count`, or -1 when any write failed.
  virtual int64_t write(int descriptor, const void* buffer, size_t count);
  // lseek(2): whence is SEEK_SET, SEEK_CUR or SEEK_END.
  virtual int64_t seek(int descriptor, int64_t offset, int whence);
  // The file's size from fstat(2).
  virtual int64_t size(int descriptor);
};

// Replaces the calls for the whole process; nullptr restores the system's.
// The object must outlive its use.
void setFileCalls(FileCalls* calls);

int64_t fileRead(int descriptor, void* buffer, size_t count);
int64_t fileReadAt(int descriptor, void* buffer, size_t count, int64_t offset);
int64_t fileWrite(int descriptor, const void* buffer, size_t count);
int64_t fileSeek(int descriptor, int64_t offset, int whence);
int64_t fileSize(int descriptor);

// Which file an open descriptor refers to: two descriptors of the same file
// (whatever the paths they were opened by) have equal identities.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The identity from fstat(2); false when that fails.
bool fileIdentity(int descriptor, FileIdentity& identity);
// The identity and size of the regular file that `path` names now, from
// stat(2); false when that fails or the path names anything else.
bool pathIdentity(const std::string& path, FileIdentity& identity, int64_t& size);

// True while the system's own calls are in force (no setFileCalls
// replacement): only then may a caller read a file through a mapping, since
// replaced calls must see every read.
bool systemFileCallsInForce();
// Maps the first `size` bytes of an open descriptor for reading, shared with
// the file cache; nullptr when that fails. Pages past the file's end must not
// be touched (the caller keeps to the size it saw).
const void* mapFileForReading(int descriptor, size_t size);
// Undoes mapFileForReading; nullptr is ignored.
void unmapFile(const void* address, size_t size);

// Installs, once, the process's SIGBUS handler: a fault in a guarded copy
// (copyFromMapping) ends that copy, one in a shared mapping
// (shared_mapping.h) reads zeros, and any other keeps the handling it had
// before.
void catchBusErrors();

// What copyFromMapping found.
enum class MappedCopy {
  kCopied,
  // Copied, but the copy ends in a zero byte followed by zeros up to the end
  // of its page (or of the mapping): the file may have been cut short inside
  // that page since it was mapped, the system showing the part cut away as
  // zeros. Only the file's size can tell.
  kMaybeCut,
  // A page of the range no longer lies within the file (it was cut short
  // since it was mapped); the bytes are not copied.
  kPageGone,
};
// Copies bytes [position, position + count) of a mapping of `mappedSize`
// bytes made by mapFileForReading, the range lying within it. A page cut
// away from under the mapping gives kPageGone instead of ending the process
// with SIGBUS, so no system call is needed to check the file's size first.
MappedCopy copyFromMapping(void* to, const void* mapping, size_t mappedSize, size_t position, size_t count);

// For readers that read small records in place, several in a row, instead of
// copying each: runs `body(context)` under the guard that copyFromMapping
// copies under. A page cut away from under a mapping that the body reads ends
// the body there, and the call answers false; else true. The body must
// allocate nothing, throw nothing and hold nothing that needs destroying, as
// a fault abandons it midway; what it stored before the fault may or may not
// be seen. Guarded runs do not nest.
bool runGuarded(void (*body)(void*), void* context);
template <typename Body>
bool runGuarded(Body& body) {
  return runGuarded([](void* context) { (*static_cast<Body*>(context))(); }, &body);
}
// mappedRangeSure for a range whose last byte is zero: whether a byte after
// it on its page (within the mapping) is not.
bool mappedZeroEndedRangeSure(const void* mapping, size_t mappedSize, size_t position, size_t count);
// Inside runGuarded: whether bytes [position, position + count) of a mapping
// of `mappedSize` bytes, the range lying within it (count > 0), read in
// place answer what copyFromMapping copying them would answer as kCopied:
// false when they end in a zero byte followed by zeros up to the end of
// their page (or of the mapping), where the file may have been cut short.
// Inline: readers ask for every node and record they read in place, and
// nearly every range ends in a byte that is not zero, which settles it, or
// else is followed on its page by one (a page's size is a multiple of 4096
// bytes, so a range that ends short of a multiple of 4096 is followed on its
// last byte's page; that byte cannot fault where the last one did not).
inline bool mappedRangeSure(const void* mapping, size_t mappedSize, size_t position, size_t count) {
  const unsigned char* bytes = static_cast<const unsigned char*>(mapping);
  const size_t end = position + count;
  return bytes[end - 1] != 0 || (end < mappedSize && end % 4096 != 0 && bytes[end] != 0) ||
         mappedZeroEndedRangeSure(mapping, mappedSize, position, count);
}

}  // namespace platform

#endif  // AMBREL_PLATFORM_FILE_IO_H_

// Replacing a file atomically: readers see either the old file whole or the
// new one whole, never a half-written mix, even across a crash.
//
// The new content is written to a temporary file beside the target (same
// folder, so the final rename cannot cross file systems), flushed to disk, and
// renamed over the target. When anything fails the target is left exactly as
// it was and the temporary file is removed. The new file takes the old
// target's permission bits (a new target gets 0666 less the umask), or the
// permission bits the writer names.
//
//   platform::AtomicReplacement out("/home/u/.config/Ambrel/7.1/settings.xml");
//   if (!out.isReady()) ...;                      // temporary not created
//   platform::fileWrite(out.descriptor(), ...);   // or open temporaryPath()
//   if (!out.commit()) ...;                       // old file still intact
//
// A writer that opened temporaryPath() itself must close it, and check that
// the close succeeded, before commit(); on a failure call discard() instead.
// Paths are UTF-8 system paths (platform::toSystemPath converts program
// paths).
#ifndef AMBREL_PLATFORM_ATOMIC_FILE_H_
#define AMBREL_PLATFORM_ATOMIC_FILE_H_

#include <string>
#include <string_view>

namespace platform {

class AtomicReplacement {
 public:
  // The target keeps its permission bits.
  static constexpr int kKeepMode = -1;

  // Creates the temporary file beside `target` ("<target>.tmp" plus a unique
  // suffix), open for writing, with the permission bits `mode` (kKeepMode:
  // the target's), set before anything is written.
  explicit AtomicReplacement(std::string target, int mode = kKeepMode);
  // Discards the temporary file unless commit() succeeded.
  ~AtomicReplacement();
  AtomicReplacement(const AtomicReplacement&) = delete;
  AtomicReplacement& operator=(const AtomicReplacement&) = delete;

  // True when the temporary file exists and nothing has been committed or
  // discarded yet.
  bool isReady() const { return descriptor_ >= 0; }
  const std::string& target() const { return target_; }
  // The temporary file's path; writers that open files by name (the C
  // runtime's streams, the file drivers) open this path for writing.
  const std::string& temporaryPath() const { return temporaryPath_; }
  // A write descriptor on the temporary file, -1 when not ready. Owned by
  // this object: do not close it.
  int descriptor() const { return descriptor_; }

  // Flushes the temporary file to disk, closes it and renames it over the
  // target. True on success. On failure (or when not ready) the target is
  // untouched, the temporary file is gone and error() tells why.
  bool commit();
  // Removes the temporary file; the target is untouched.
  void discard();
  // The errno value of the first failure, 0 when none.
  int error() const { return error_; }

 private:
  bool fail();

  std::string target_;
  std::string temporaryPath_;
  int descriptor_ = -1;
  int error_ = 0;
};

// Replaces `target` with `bytes` through an AtomicReplacement. True on
// success; on failure the previous file is intact.
bool replaceFileAtomically(const std::string& target, std::string_view bytes);

// Whether the file at `path` is the temporary of a replacement cut short (a
// save killed half-way): its name ends in ".tmp<pid>-<n>-<8 hex digits>"
// and either no process `pid` exists (kill answers ESRCH; EPERM means it
// lives), or `pid` is this process's own (the caller sweeps before it
// saves anything), or the file is older than the machine's boot, when any
// process holding the pid now is another one. A name of any other form is
// not ours. Meant for the start's sweep, before this process saves.
bool isAbandonedTemporary(const std::string& path);

}  // namespace platform

#endif  // AMBREL_PLATFORM_ATOMIC_FILE_H_

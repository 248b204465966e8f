/*
 * Replaces a file as a whole: the new content goes into a temporary file beside the target, which
 * is then renamed over it, so a reader finds either the old content or the new. The
 * AtomicReplacement constructor opens the temporary, the caller writes to its descriptor, and
 * commit makes the result final; without a commit the destructor removes the temporary.
 * Temporaries left by a process that died are recognised by the pid in their names.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>

#include "platform/file_io.h"

namespace platform {
namespace {

std::string parentFolder(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A suffix no other process or thread picks: pid, a counter and random bits.
std::string uniqueSuffix() {
  static std::atomic<unsigned> counter{0};
  unsigned random = 0;
  // Does not wait for the random pool. With 0 the pid and counter still tell names apart, and
  // O_EXCL in the constructor catches a clash.
  if (getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random) random = 0;
  char text[64];
  // temporaryOwner parses this format; change both together.
  std::snprintf(text, sizeof text, ".tmp%ld-%u-%08x", static_cast<long>(getpid()), counter.fetch_add(1), random);
  return text;
}

// The pid of a name ending in ".tmp<pid>-<n>-<8 hex digits>", else 0.
long temporaryOwner(std::string_view name) {
  constexpr std::string_view kMarker = ".tmp";
  // The last marker counts, so "a.tmp.tmp812-0-00ff00aa" yields 812 although the target's own name
  // contains ".tmp".
  const size_t at = name.rfind(kMarker);
  if (at == std::string_view::npos) return 0;
  const std::string_view suffix = name.substr(at + kMarker.size());
  const size_t firstDash = suffix.find('-');
  const size_t lastDash = suffix.rfind('-');
  if (firstDash == std::string_view::npos || firstDash == lastDash) return 0;
  auto digitsOnly = [](std::string_view text, bool hex) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [hex](char c) {
      return (c >= '0' && c <= '9') || (hex && c >= 'a' && c <= 'f');
    });
  };
  const std::string_view pid = suffix.substr(0, firstDash);
  const std::string_view counter = suffix.substr(firstDash + 1, lastDash - firstDash - 1);
  const std::string_view random = suffix.substr(lastDash + 1);
  if (!digitsOnly(pid, false) || pid.size() > 9 || !digitsOnly(counter, false) || random.size() != 8 ||
      !digitsOnly(random, true)) {
    return 0;
  }
  // Nine digits at most: the reading cannot fail (the platform sits below the
  // foundation's number reading).
  long owner = 0;
  std::from_chars(pid.data(), pid.data() + pid.size(), owner);
  return owner;
}

// The machine's boot in seconds since the epoch ("btime" of /proc/stat);
// 0 when it cannot be read.
long long bootTime() {
  std::FILE* stat = std::fopen("/proc/stat", "re");
  if (stat == nullptr) return 0;
  long long boot = 0;
  char line[256];
  while (std::fgets(line, sizeof line, stat) != nullptr) {
    if (std::sscanf(line, "btime %lld", &boot) == 1) break;
  }
  std::fclose(stat);
  return boot;
}

// Makes the rename durable: the folder entry itself is flushed.
void syncFolder(const std::string& folder) {
  int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

AtomicReplacement::AtomicReplacement(std::string target, int mode) : target_(std::move(target)) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = target_ + uniqueSuffix();
    int descriptor =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode == kKeepMode ? 0666 : mode & 07777);
    if (descriptor >= 0) {
      descriptor_ = descriptor;
      temporaryPath_ = std::move(candidate);
      struct stat st;
      // open applies the umask, fchmod does not: 0666 under umask 022 is created as 0644 and set
      // to 0666 here.
      if (mode != kKeepMode) {
        fchmod(descriptor_, static_cast<mode_t>(mode & 07777));
      } else if (::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        fchmod(descriptor_, st.st_mode & 07777);
      }
      return;
    }
    if (errno != EEXIST && errno != EINTR) break;
  }
  error_ = errno;
}

AtomicReplacement::~AtomicReplacement() { discard(); }

bool AtomicReplacement::fail() {
  // Recorded before discard, whose close and unlink may overwrite errno.
  if (error_ == 0) error_ = errno != 0 ? errno : EIO;
  discard();
  return false;
}

bool AtomicReplacement::commit() {
  if (descriptor_ < 0) {
    if (error_ == 0) error_ = EBADF;
    return false;
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete content.
  if (fsync(descriptor_) != 0) return fail();
  int descriptor = descriptor_;
  // Given up before close, because Linux frees the number even when close fails; a second close
  // from discard could hit a file another thread has just opened.
  descriptor_ = -1;
  if (::close(descriptor) != 0) {
    descriptor_ = -1;
    return fail();
  }
  if (::rename(temporaryPath_.c_str(), target_.c_str()) != 0) return fail();
  // Cleared so that the destructor has nothing left to unlink.
  temporaryPath_.clear();
  syncFolder(parentFolder(target_));
  return true;
}

void AtomicReplacement::discard() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
    descriptor_ = -1;
  }
  if (!temporaryPath_.empty()) {
    ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
  }
}

bool isAbandonedTemporary(const std::string& path) {
  const long pid = temporaryOwner(std::string_view(path).substr(path.find_last_of('/') + 1));
  if (pid <= 0) return false;
  // Do not ask about a replacement still open in this process: its name carries this pid and
  // counts as abandoned.
  if (pid == static_cast<long>(::getpid())) return true;
  // Signal 0 only probes for the process. EPERM means that it exists under another user, so only
  // ESRCH counts.
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
  struct stat status {};
  const long long boot = bootTime();
  // A living pid may have been reused since a reboot, so a file last written before the boot is
  // abandoned too. An unknown boot time answers false.
  return boot > 0 && ::stat(path.c_str(), &status) == 0 && static_cast<long long>(status.st_mtime) < boot;
}

bool replaceFileAtomically(const std::string& target, std::string_view bytes) {
  AtomicReplacement replacement(target);
  if (!replacement.isReady()) return false;
  // Empty content skips the write and commits an empty file; a short write leaves the target as it
  // was.
  if (!bytes.empty() && fileWrite(replacement.descriptor(), bytes.data(), bytes.size()) !=
                            static_cast<int64_t>(bytes.size())) {
    replacement.discard();
    return false;
  }
  return replacement.commit();
}

}  // namespace platform

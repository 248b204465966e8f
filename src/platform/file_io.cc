#include "platform/file_io.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/log_line.h"
#include "platform/shared_mapping.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

FileCalls& systemCalls() {
  static FileCalls* calls = new FileCalls;
  return *calls;
}

std::atomic<FileCalls*> g_calls{nullptr};

FileCalls& calls() {
  FileCalls* c = g_calls.load(std::memory_order_acquire);
  return c ? *c : systemCalls();
}

// Repeats `readSome(out, count, done)` until `count` bytes, end of file or an
// error; interrupted calls are resumed.
template <typename ReadSome>
int64_t readFully(void* buffer, size_t count, ReadSome readSome) {
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t n = readSome(out + done, count - done, done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<int64_t>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

}  // namespace

int openFile(const std::string& path, const OpenOptions& options) {
  int flags = O_CLOEXEC;
  if (options.read && options.write) {
    flags |= O_RDWR;
  } else if (options.write) {
    flags |= O_WRONLY;
  } else if (options.read) {
    flags |= O_RDONLY;
  } else {
    errno = EINVAL;
    return -1;
  }
  if (options.createNew) {
    flags |= O_CREAT | O_EXCL;
  } else if (options.createAlways) {
    flags |= O_CREAT | O_TRUNC;
  }
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), flags, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return -1;
  struct stat st;
  if (fstat(descriptor, &st) == 0 && S_ISDIR(st.st_mode)) {
    // A folder opened for reading is no file to the program.
    ::close(descriptor);
    errno = EISDIR;
    return -1;
  }
  int advice = options.pattern == AccessPattern::kSequential ? POSIX_FADV_SEQUENTIAL : POSIX_FADV_RANDOM;
  posix_fadvise(descriptor, 0, 0, advice);
  return descriptor;
}

std::string temporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  if (dir != nullptr && *dir != '\0') return dir;
  return P_tmpdir;
}

std::string runtimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') {
    std::string path = runtime;
    if (path.back() != '/') path.push_back('/');
    return path;
  }
  // The temporary folder is shared: our own folder there must be ours
  // alone, or anyone could take the lock or type hardware keys for us.
  std::string folder = temporaryFolder();
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  folder += "ambrel-" + std::to_string(::getuid());
  ::mkdir(folder.c_str(), 0700);
  struct stat status {};
  // lstat on the name without its final "/", which would follow a link.
  if (::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
      (status.st_mode & 077) == 0) {
    return folder + "/";
  }
  static std::atomic<bool> warned{false};
  if (!warned.exchange(true)) {
    warnOnStandardError(utf8ToUtf16("The runtime folder " + folder +
                                    " is a link, another user's or open to others; it is not used"));
  }
  return "";
}

int openAnonymousTemporaryFile() {
  std::string name = temporaryFolder();
  if (name.empty() || name.back() != '/') name += '/';
  name += "nltXXXXXX";
  int descriptor = mkostemp(name.data(), O_CLOEXEC);
  if (descriptor < 0) return -1;
  if (unlink(name.c_str()) != 0) {
    int error = errno;
    ::close(descriptor);
    errno = error;
    return -1;
  }
  return descriptor;
}

bool closeFile(int descriptor) {
  if (descriptor < 0) return true;
  // Linux releases the descriptor even when close reports EINTR; never retry.
  return ::close(descriptor) == 0;
}

int64_t FileCalls::read(int descriptor, void* buffer, size_t count) {
  return readFully(buffer, count, [descriptor](char* out, size_t want, size_t) { return ::read(descriptor, out, want); });
}

int64_t FileCalls::readAt(int descriptor, void* buffer, size_t count, int64_t offset) {
  return readFully(buffer, count, [descriptor, offset](char* out, size_t want, size_t done) {
    return ::pread(descriptor, out, want, static_cast<off_t>(offset + static_cast<int64_t>(done)));
  });
}

int64_t FileCalls::write(int descriptor, const void* buffer, size_t count) {
  const char* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(descriptor, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) {
      errno = ENOSPC;
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int64_t FileCalls::seek(int descriptor, int64_t offset, int whence) {
  return ::lseek(descriptor, static_cast<off_t>(offset), whence);
}

int64_t FileCalls::size(int descriptor) {
  struct stat st;
  if (fstat(descriptor, &st) != 0) return -1;
  return st.st_size;
}

void setFileCalls(FileCalls* c) { g_calls.store(c, std::memory_order_release); }

int64_t fileRead(int descriptor, void* buffer, size_t count) { return calls().read(descriptor, buffer, count); }
int64_t fileReadAt(int descriptor, void* buffer, size_t count, int64_t offset) {
  return calls().readAt(descriptor, buffer, count, offset);
}
int64_t fileWrite(int descriptor, const void* buffer, size_t count) {
  return calls().write(descriptor, buffer, count);
}
int64_t fileSeek(int descriptor, int64_t offset, int whence) { return calls().seek(descriptor, offset, whence); }
int64_t fileSize(int descriptor) { return calls().size(descriptor); }

bool fileIdentity(int descriptor, FileIdentity& identity) {
  struct stat st;
  if (fstat(descriptor, &st) != 0) return false;
  identity.device = static_cast<uint64_t>(st.st_dev);
  identity.inode = static_cast<uint64_t>(st.st_ino);
  return true;
}

bool pathIdentity(const std::string& path, FileIdentity& identity, int64_t& size) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  identity.device = static_cast<uint64_t>(st.st_dev);
  identity.inode = static_cast<uint64_t>(st.st_ino);
  size = st.st_size;
  return true;
}

bool systemFileCallsInForce() { return g_calls.load(std::memory_order_acquire) == nullptr; }

const void* mapFileForReading(int descriptor, size_t size) {
  if (size == 0) return nullptr;
  void* address = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, descriptor, 0);
  return address == MAP_FAILED ? nullptr : address;
}

void unmapFile(const void* address, size_t size) {
  if (address != nullptr) ::munmap(const_cast<void*>(address), size);
}

namespace {

// Where a SIGBUS raised while this thread copies from a mapping returns to.
thread_local sigjmp_buf* t_copyFault = nullptr;
struct sigaction g_previousBusAction;

void onBusError(int, siginfo_t* info, void*) {
  if (sigjmp_buf* fault = t_copyFault) {
    t_copyFault = nullptr;
    siglongjmp(*fault, 1);
  }
  // A read in place of a shared mapping returns, reading zeros.
  if (zeroFillSharedMappingFault(info->si_addr)) return;
  // Neither: the previous handling applies when the faulting instruction
  // runs again.
  sigaction(SIGBUS, &g_previousBusAction, nullptr);
}

// Whether the `count` bytes (count > 0) at `position` of a mapping of
// `mappedSize` bytes end in a zero byte followed by zeros up to the end of
// the range's last page (or of the mapping). Nearly every range ends in a
// byte that is not zero, which settles it before the tail is measured.
bool endsInZeros(const unsigned char* mapping, size_t mappedSize, size_t position, size_t count) {
  const unsigned char* from = mapping + position;
  if (from[count - 1] != 0) return false;
  static const size_t pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t end = position + count;
  // Page sizes are powers of two: the end of the range's last page by a mask.
  const size_t tail = std::min(mappedSize, ((end - 1) | (pageSize - 1)) + 1) - end;
  const unsigned char* after = from + count;
  for (size_t i = 0; i < tail; ++i) {
    if (after[i] != 0) return false;
  }
  return true;
}

}  // namespace

void catchBusErrors() {
  // Installed by a static's first initialisation: a later call, such as
  // every guarded copy's, only tests the static's guard.
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    // Not deferred: the handler leaves by siglongjmp without restoring the
    // signal mask, so SIGBUS must stay unblocked.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &g_previousBusAction);
    return true;
  }();
  (void)installed;
}

MappedCopy copyFromMapping(void* to, const void* mapping, size_t mappedSize, size_t position, size_t count) {
  if (count == 0) return MappedCopy::kCopied;
  catchBusErrors();
  const unsigned char* base = static_cast<const unsigned char*>(mapping);
  // The guard is set here, not in a helper, so that a copy costs one call.
  sigjmp_buf fault;
  if (sigsetjmp(fault, 0) != 0) return MappedCopy::kPageGone;
  t_copyFault = &fault;
  std::memcpy(to, base + position, count);
  const bool zeroTail = endsInZeros(base, mappedSize, position, count);
  t_copyFault = nullptr;
  return zeroTail ? MappedCopy::kMaybeCut : MappedCopy::kCopied;
}

bool runGuarded(void (*body)(void*), void* context) {
  catchBusErrors();
  sigjmp_buf fault;
  if (sigsetjmp(fault, 0) != 0) return false;
  t_copyFault = &fault;
  body(context);
  t_copyFault = nullptr;
  return true;
}

bool mappedZeroEndedRangeSure(const void* mapping, size_t mappedSize, size_t position, size_t count) {
  return !endsInZeros(static_cast<const unsigned char*>(mapping), mappedSize, position, count);
}

}  // namespace platform

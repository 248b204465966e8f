/*
 * Wraps POSIX file and folder calls, and compares names without regard to case. toSystemPath turns
 * the program's UTF-16 paths into the form that the other calls take. A rename across file systems
 * falls back on copyFileContents, which either creates its target exclusively or replaces it
 * through AtomicReplacement. listFolder and wildcardMatch share foldedCodePoints, so sorting and
 * matching agree on which letters are equal.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

// Maps one code point to one code point, so folding keeps a name's length. Covers capitals of
// ASCII, Latin-1, Latin Extended-A, basic Greek and Cyrillic; the rest pass unchanged.
char32_t foldCodePoint(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if (c == 0x178) return 0xFF;
    // Capitals are even in this block except in these two runs: U+0100 gives U+0101, but U+0139
    // gives U+013A.
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    bool upper = oddUpper ? (c & 1) != 0 : (c & 1) == 0;
    return upper ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

// Decodes UTF-8; a byte that starts no valid sequence becomes U+DC80 + byte
// (as Python's file-name decoding does), so every name has a distinct key.
std::u32string codePoints(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    bool valid = length > 0 && i + length <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      c = c << 6 | (next & 0x3F);
    }
    // Indexed by length, to refuse overlong forms: C0 AF would give 0x2F, below 0x80. Refusing
    // surrogates keeps U+DC80 to U+DCFF free for invalid bytes.
    static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
    if (!valid) {
      out.push_back(0xDC00 + b);
      ++i;
    } else {
      out.push_back(c);
      i += length;
    }
  }
  return out;
}

bool matchFolded(const std::u32string& name, const std::u32string& mask) {
  size_t n = 0, m = 0;
  size_t starMask = std::u32string::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == U'?' || mask[m] == name[n])) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == U'*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::u32string::npos) {
      // Lets the last star take one more character and retries the mask after it. For abcbd
      // against *bd, the first b matches but c is not d; a later retry matches the final bd.
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == U'*') ++m;
  return m == mask.size();
}

}  // namespace

std::string toSystemPath(std::u16string_view path) {
  std::string text = utf16ToUtf8(path);
  // Works on bytes because UTF-8 never has 0x5C inside a longer sequence.
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

PathKind pathKind(const std::string& path) {
  struct stat st;
  // stat follows links, so a dangling link counts as missing, as does a path that cannot be
  // examined.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return PathKind::kMissing;
  return S_ISDIR(st.st_mode) ? PathKind::kFolder : PathKind::kFile;
}

bool makeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool removeFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool makeOwnerOnly(const std::string& path) { return ::chmod(path.c_str(), 0600) == 0; }

bool mayWriteIn(const std::string& path) { return ::access(path.c_str(), W_OK | X_OK) == 0; }

bool renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EINVAL || errno == ENOSYS) {
    // The file system cannot refuse to replace: a hard link can (files only).
    if (pathKind(to) != PathKind::kMissing) {
      errno = EEXIST;
      return false;
    }
    // link fails when the target name exists, even one made after the check above, so nothing is
    // overwritten; only then is the old name dropped.
    if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0;
    if (errno == EPERM && pathKind(from) == PathKind::kFolder) return ::rename(from.c_str(), to.c_str()) == 0;
    return false;
  }
  // On another file system a file is moved by copying it and removing the source. If the source
  // cannot be removed, the copy is, and the first error is reported.
  if (errno == EXDEV && pathKind(from) == PathKind::kFile) {
    if (!copyFileContents(to, from, true)) return false;
    if (::unlink(from.c_str()) == 0) return true;
    int error = errno;
    ::unlink(to.c_str());
    errno = error;
    return false;
  }
  return false;
}

namespace {

// Copies every byte of `in` to `out`; false on a read or write failure.
bool copyBytes(int in, int out) {
  char block[65536];
  for (;;) {
    int64_t got = fileRead(in, block, sizeof block);
    if (got < 0) return false;
    if (got == 0) return true;
    if (fileWrite(out, block, static_cast<size_t>(got)) != got) return false;
  }
}

}  // namespace

bool copyFileContents(const std::string& target, const std::string& source, bool failIfExists) {
  int in = openFile(source, OpenOptions{.read = true, .pattern = AccessPattern::kSequential});
  if (in < 0) return false;
  struct stat st;
  if (fstat(in, &st) != 0) {
    closeFile(in);
    return false;
  }
  bool ok;
  int error = 0;
  if (failIfExists) {
    // The umask applies to this mode, and set-id and sticky bits are left out; fchmod in the other
    // branch passes them and ignores the umask.
    int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
      error = errno;
      ok = false;
    } else {
      ok = copyBytes(in, out);
      if (!ok) error = errno;
      if (::close(out) != 0 && ok) {
        ok = false;
        error = errno;
      }
      if (!ok) ::unlink(target.c_str());
    }
  } else {
    AtomicReplacement out(target);
    ok = out.isReady();
    if (ok) {
      // The copy takes the source's permission bits, not the old target's.
      fchmod(out.descriptor(), st.st_mode & 07777);
      ok = copyBytes(in, out.descriptor());
      if (ok) ok = out.commit();
    }
    if (!ok) error = out.error() != 0 ? out.error() : errno;
  }
  closeFile(in);
  if (!ok) errno = error != 0 ? error : EIO;
  return ok;
}

bool listFolder(const std::string& folder, std::vector<FolderEntry>& entries) {
  entries.clear();
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  int dirFd = ::dirfd(dir);
  struct Keyed {
    std::u32string key;
    FolderEntry entry;
  };
  std::vector<Keyed> keyed;
  errno = 0;
  while (dirent* e = ::readdir(dir)) {
    FolderEntry entry{e->d_name, false, false};
    unsigned char type = e->d_type;
    // Some file systems give no type. Only links and folders matter below, so everything else may
    // pass as a regular file.
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
      }
    }
    entry.isLink = type == DT_LNK;
    if (type == DT_DIR) {
      entry.isFolder = true;
    } else if (type == DT_LNK) {
      struct stat st;
      entry.isFolder = fstatat(dirFd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    // Braces evaluate left to right, so the key is made from the name before entry is moved from.
    keyed.push_back({foldedCodePoints(entry.name), std::move(entry)});
  }
  ::closedir(dir);
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    // Names that differ only in case have equal keys; their unfolded form settles the order, A
    // (0x41) before a (0x61), whatever order readdir gave.
    return codePoints(a.entry.name) < codePoints(b.entry.name);
  });
  entries.reserve(keyed.size());
  for (Keyed& k : keyed) entries.push_back(std::move(k.entry));
  return true;
}

std::u32string foldedCodePoints(std::string_view text) {
  std::u32string points = codePoints(text);
  for (char32_t& c : points) c = foldCodePoint(c);
  return points;
}

bool wildcardMatch(std::string_view name, std::string_view mask) {
  // A ? matches one code point, not one byte: É takes two bytes in UTF-8 but a single ?.
  return matchFolded(foldedCodePoints(name), foldedCodePoints(mask));
}

}  // namespace platform

// Calls on paths: kinds, folders, removal, moves, copies and listings.
// Paths are UTF-8 system paths (see toSystemPath). None of these throws;
// failures answer false with errno set.
#ifndef AMBREL_PLATFORM_FILE_SYSTEM_H_
#define AMBREL_PLATFORM_FILE_SYSTEM_H_

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A program path as the system takes it: UTF-8, with every "\" turned into
// "/" so that paths written in documents with either separator work.
std::string toSystemPath(std::u16string_view path);

enum class PathKind { kMissing, kFile, kFolder };
// What `path` names, following symbolic links (a link to a folder is a
// folder; a dangling link is missing).
PathKind pathKind(const std::string& path);

// mkdir(2) with mode 0777 less the umask.
bool makeFolder(const std::string& path);
// Removes an empty folder.
bool removeFolder(const std::string& path);
// Removes a file (not a folder).
bool removeFile(const std::string& path);
// Lets only the owner read and write the file (mode 0600).
bool makeOwnerOnly(const std::string& path);
// Whether this process may make and change files in the folder `path`.
bool mayWriteIn(const std::string& path);

// Renames a file or folder; fails (EEXIST) when `to` exists. A file moved to
// another file system is copied and the source removed.
bool renameNoReplace(const std::string& from, const std::string& to);

// Copies the bytes and permission bits of the file `source` to `target`.
// With failIfExists the call fails (EEXIST) when `target` exists and never
// touches it; without, an existing target is replaced atomically. On
// failure no partial target is left and an existing one is intact.
bool copyFileContents(const std::string& target, const std::string& source, bool failIfExists);

struct FolderEntry {
  std::string name;     // bare name, UTF-8
  bool isFolder;        // a folder, or a symbolic link to one
  bool isLink;          // a symbolic link (to anything)
};

// The entries of `folder`, "." and ".." included, sorted by case-folded
// name (then by name, so the order is total). False, with no entries, when
// the folder cannot be read.
bool listFolder(const std::string& folder, std::vector<FolderEntry>& entries);

// Windows wildcard match of a whole name: "*" any run of characters, "?"
// exactly one, every other character itself, letters in either case.
bool wildcardMatch(std::string_view name, std::string_view mask);

// The case-folded code points of UTF-8 text (simple one-to-one folding for
// the Latin, Greek and Cyrillic scripts), the listing's sort key.
std::u32string foldedCodePoints(std::string_view text);

}  // namespace platform

#endif  // AMBREL_PLATFORM_FILE_SYSTEM_H_

/*
 * Converts program paths to system paths and leaves the disk work to the platform layer, passing
 * failures back as false or as nothing found. The listing functions share matchingEntries, which
 * lists a whole folder and then filters the names by mask; they differ in which entries they keep
 * and whether they prepend the folder. createDirectories climbs to the nearest existing parent and
 * makes folders on the way back, and copyFile runs it before copying. No state is kept between
 * calls.
 */
#include "foundation/filedriver/file_operations.h"

#include <cerrno>

#include "foundation/filedriver/file_path.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace {

using platform::FolderEntry;
using platform::PathKind;

// The folder's entries matching `mask`; empty when it cannot be listed.
std::vector<FolderEntry> matchingEntries(std::u16string_view folder, std::u16string_view mask) {
  std::vector<FolderEntry> entries;
  std::u16string folderText(folder);
  platform::listFolder(platform::toSystemPath(filedriver::FilePath(folderText).withSeparator()), entries);
  std::string maskText = platform::utf16ToUtf8(mask);
  std::vector<FolderEntry> matching;
  for (FolderEntry& e : entries) {
    // Moving is fine because the unfiltered list is local and an entry is not looked at again
    // after its match.
    if (platform::wildcardMatch(e.name, maskText)) matching.push_back(std::move(e));
  }
  return matching;
}

bool isDotEntry(const std::string& name) { return name == "." || name == ".."; }

// The mask selects files only: subfolders are listed with "*", so "*.txt" still descends into
// "a/sub/". `folder` must end in a separator because names are joined straight onto it. Following
// "." would recurse without end, and a link could lead back to a parent.
void findFilesRecursiveIn(const std::u16string& folder, std::u16string_view mask, std::vector<std::u16string>& result) {
  findFilesInDirectory(folder, mask, result);
  for (const FolderEntry& e : matchingEntries(folder, u"*")) {
    if (!e.isFolder || e.isLink || isDotEntry(e.name) || e.name == "Windows") continue;
    findFilesRecursiveIn(folder + platform::utf8ToUtf16(e.name) + u"/", mask, result);
  }
}

}  // namespace

bool fileExists(std::u16string_view path, bool wantDirectory) {
  PathKind kind = platform::pathKind(platform::toSystemPath(path));
  // Tested first, since a missing path would otherwise compare as "not a folder" and answer true
  // for wantDirectory false.
  if (kind == PathKind::kMissing) return false;
  return (kind == PathKind::kFolder) == wantDirectory;
}

bool moveFile(std::u16string_view from, std::u16string_view to) {
  return platform::renameNoReplace(platform::toSystemPath(from), platform::toSystemPath(to));
}

// For "a/b/" the separator is dropped, "a/b" is looked up, and directory() gives "a/" for the
// recursion, which ends at the first folder that exists.
bool createDirectories(std::u16string_view path) {
  filedriver::FilePath folder{std::u16string(path)};
  if (!folder.empty() && filedriver::FilePath::isSeparator(folder.back())) folder.pop_back();
  // The root, or a name standing for the current or parent folder, exists
  // or cannot be made.
  if (folder.empty()) return true;
  std::string systemPath = platform::toSystemPath(folder);
  if (platform::pathKind(systemPath) == PathKind::kFolder) return true;
  // directory() of "." is "./", which loses its separator and becomes "." again, so the recursion
  // would not end.
  if (folder == u"." || folder == u"..") return false;
  if (!createDirectories(folder.directory())) return false;
  // errno is tested before pathKind runs, as another system call could overwrite it.
  if (platform::makeFolder(systemPath)) return true;
  // Someone else may have made it meanwhile.
  return errno == EEXIST && platform::pathKind(systemPath) == PathKind::kFolder;
}

bool deleteFile(std::u16string_view path) {
  // back() on an empty view is undefined, so this check comes first.
  if (path.empty()) return false;
  std::string systemPath = platform::toSystemPath(path);
  if (filedriver::FilePath::isSeparator(path.back())) return platform::removeFolder(systemPath);
  return platform::removeFile(systemPath);
}

bool copyFile(std::u16string_view target, std::u16string_view source, bool failIfExists) {
  if (target == source) return true;
  filedriver::FilePath targetPath{std::u16string(target)};
  // Folders made here stay even when the copy then fails. A bare file name gives "./".
  if (!createDirectories(targetPath.directory())) return false;
  return platform::copyFileContents(platform::toSystemPath(target), platform::toSystemPath(source), failIfExists);
}

void listDirectory(std::vector<std::u16string>& result, std::u16string_view folder, std::u16string_view mask,
                   bool includeFolders) {
  result.clear();
  for (const FolderEntry& e : matchingEntries(folder, mask)) {
    if (isDotEntry(e.name) || (e.isFolder && !includeFolders)) continue;
    result.push_back(platform::utf8ToUtf16(e.name));
  }
}

// The name is joined to `folder` as given; a separator that matchingEntries adds for listing does
// not appear in the results.
void findFilesInDirectory(std::u16string_view folder, std::u16string_view mask, std::vector<std::u16string>& result) {
  for (const FolderEntry& e : matchingEntries(folder, mask)) {
    if (!e.isFolder) result.push_back(std::u16string(folder) + platform::utf8ToUtf16(e.name));
  }
}

// A caller that descends into these names must skip "." and ".." itself.
void findSubdirectories(std::u16string_view folder, std::u16string_view mask, std::vector<std::u16string>& result) {
  for (const FolderEntry& e : matchingEntries(folder, mask)) {
    if (e.isFolder) result.push_back(platform::utf8ToUtf16(e.name));
  }
}

void findFilesRecursive(std::u16string_view folder, std::u16string_view mask, std::vector<std::u16string>& result) {
  findFilesRecursiveIn(std::u16string(folder), mask, result);
}

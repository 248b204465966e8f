// File and folder operations on program paths (UTF-16; "/" and "\" both
// separate). None throws: failures answer false or an empty result.
//
// Listings are sorted by case-folded name (then by name), so every run sees
// the same order; masks are Windows wildcards ("*", "?", any letter case).
// A symbolic link to a folder counts as a folder but is never descended by
// findFilesRecursive.
#ifndef AMBREL_FOUNDATION_FILEDRIVER_FILE_OPERATIONS_H_
#define AMBREL_FOUNDATION_FILEDRIVER_FILE_OPERATIONS_H_

#include <string>
#include <string_view>
#include <vector>

// False when nothing is at `path`; otherwise true exactly when what is there
// is a folder and wantDirectory is set, or not a folder and it is not set.
bool fileExists(std::u16string_view path, bool wantDirectory);

// Renames or moves a file or folder; fails when `to` exists.
bool moveFile(std::u16string_view from, std::u16string_view to);

// Creates a folder and its missing parents; true when the folder exists
// afterwards. A trailing separator is allowed.
bool createDirectories(std::u16string_view path);

// A path ending in a separator removes that (empty) folder; any other path
// removes a file (a folder named without its separator is not removed).
bool deleteFile(std::u16string_view path);

// True at once when the two texts are equal (case matters). Otherwise creates
// the target's folder and copies the file; with failIfExists an existing
// target makes it fail untouched, without it the target is replaced. A
// failed copy leaves no partial target.
bool copyFile(std::u16string_view target, std::u16string_view source, bool failIfExists);

// Replaces `result` with the bare names of the entries of `folder` that
// match `mask`, "." and ".." never included, folders only with
// includeFolders. Empty for a missing folder.
void listDirectory(std::vector<std::u16string>& result, std::u16string_view folder, std::u16string_view mask,
                   bool includeFolders);

// Appends `folder` + name for every matching entry that is not a folder.
// `folder` is given with its trailing separator.
void findFilesInDirectory(std::u16string_view folder, std::u16string_view mask, std::vector<std::u16string>& result);

// Appends the bare names of the matching entries that are folders, "." and
// ".." included when they match.
void findSubdirectories(std::u16string_view folder, std::u16string_view mask, std::vector<std::u16string>& result);

// Appends the full paths of the matching files of `folder` and then, depth
// first, of each subfolder (recursing into folder + name + "/"), except
// subfolders named exactly "Windows" (case matters) and symbolic links.
void findFilesRecursive(std::u16string_view folder, std::u16string_view mask, std::vector<std::u16string>& result);

#endif  // AMBREL_FOUNDATION_FILEDRIVER_FILE_OPERATIONS_H_

// A per-user document that can no longer be read is renamed aside rather
// than saved over: the next save then starts a new document, and what the
// driver had can still be looked at.
#ifndef AMBREL_FOUNDATION_FILEDRIVER_DAMAGED_FILE_H_
#define AMBREL_FOUNDATION_FILEDRIVER_DAMAGED_FILE_H_

#include <optional>
#include <string>

// Renames `path` to `path` + ".damaged", replacing an older copy of that
// name; answers the new name. Answers nullopt when the rename fails: the file
// is then where it was, and each caller decides what becomes of it.
std::optional<std::u16string> moveDamagedAside(const std::u16string& path);

#endif  // AMBREL_FOUNDATION_FILEDRIVER_DAMAGED_FILE_H_

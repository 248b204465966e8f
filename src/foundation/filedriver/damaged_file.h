// A per-user document that can no longer be read is renamed aside rather
// than saved over: the next save then starts a new document, and what the
// driver had can still be looked at. Every damage keeps its own copy.
#ifndef AMBREL_FOUNDATION_FILEDRIVER_DAMAGED_FILE_H_
#define AMBREL_FOUNDATION_FILEDRIVER_DAMAGED_FILE_H_

#include <optional>
#include <string>

// Renames `path` to the first free name of `path` + ".damaged",
// ".damaged.2", ".damaged.3" and so on, so that a later damage never
// replaces the copy of an earlier one; answers the new name. Answers
// nullopt when the rename fails (or every name up to ".damaged.999" is
// taken): the file is then where it was, and each caller decides what
// becomes of it.
std::optional<std::u16string> moveDamagedAside(const std::u16string& path);

#endif  // AMBREL_FOUNDATION_FILEDRIVER_DAMAGED_FILE_H_

// Per-user documents that can no longer be read. Such a document is moved
// aside, so that the next save writes a fresh one instead of failing on it
// for ever, and the driver's data can still be looked at. One that cannot
// be moved aside stays where it is, and nothing writes over it.
#ifndef AMBREL_SCREENS_DAMAGED_DOCUMENT_H_
#define AMBREL_SCREENS_DAMAGED_DOCUMENT_H_

#include <string>
#include <string_view>

namespace korvane {

// Whether the file at `path` parses as a whole XML document whose root
// element is `root` (an empty, cut or garbled file, or another root, is
// not).
bool isSoundDocument(const std::u16string& path, std::u16string_view root);

// Whether a file is at `path` and it is not sound: a writer must neither
// replace nor delete it, as it holds the only copy of the driver's data.
bool isDamagedDocument(const std::u16string& path, std::u16string_view root);

// When the file at `path` is damaged, renames it aside to a numbered
// damaged copy beside any earlier ones (moveDamagedAside) and logs one
// warning naming it; true when it was damaged. A damaged file that cannot
// be renamed is kept as it is and named in one error: it is never deleted.
bool moveAsideWhenDamaged(const std::u16string& path, std::u16string_view root);

}  // namespace korvane

#endif  // AMBREL_SCREENS_DAMAGED_DOCUMENT_H_

// Per-user documents that can no longer be read. Such a document is moved
// aside, so that the next save writes a fresh one instead of failing on it
// for ever, and the driver's data can still be looked at.
#ifndef AMBREL_SCREENS_DAMAGED_DOCUMENT_H_
#define AMBREL_SCREENS_DAMAGED_DOCUMENT_H_

#include <string>
#include <string_view>

namespace korvane {

// Whether the file at `path` parses as a whole XML document whose root
// element is `root` (an empty, cut or garbled file, or another root, is
// not).
bool isSoundDocument(const std::u16string& path, std::u16string_view root);

// When the file at `path` exists and is not sound, renames it aside to a
// numbered damaged copy beside any earlier ones (moveDamagedAside) and logs
// one warning naming it; true
// when it was moved. A rename that fails deletes the file instead.
bool moveAsideWhenDamaged(const std::u16string& path, std::u16string_view root);

}  // namespace korvane

#endif  // AMBREL_SCREENS_DAMAGED_DOCUMENT_H_

// The start-up sweep of the per-user folder: what saves of its XML documents
// left behind when they were cut short.
#ifndef AMBREL_FOUNDATION_SETTINGS_ABANDONED_SAVES_H_
#define AMBREL_FOUNDATION_SETTINGS_ABANDONED_SAVES_H_

#include <string_view>

namespace beacon {

// Removes from `folder` (given with its trailing separator) every temporary
// file that a save of one of its documents left there when it was cut
// short: named "<document>.xml" or "<document>.dtd" (the vehicles' document
// type, copied at exit) plus the suffix of an atomic replacement that was
// abandoned (platform::isAbandonedTemporary), and only when that document
// is sound: an XML document reads whole, a document type is there. Beside a
// document that is missing or damaged the temporary is kept, since it may
// hold the only whole copy. Each file removed or kept is noted in an "INF"
// log line.
void removeAbandonedSaves(std::u16string_view folder);

}  // namespace beacon

#endif  // AMBREL_FOUNDATION_SETTINGS_ABANDONED_SAVES_H_

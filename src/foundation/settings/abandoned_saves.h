// The start-up sweep of the per-user folder: what saves of its XML documents
// left behind when they were cut short.
#ifndef AMBREL_FOUNDATION_SETTINGS_ABANDONED_SAVES_H_
#define AMBREL_FOUNDATION_SETTINGS_ABANDONED_SAVES_H_

#include <string_view>

namespace beacon {

// Removes from `folder` (given with its trailing separator) every temporary
// file that a save of one of its XML documents left there when it was cut
// short: named "<document>.xml" plus the suffix of an atomic replacement
// whose process has ended (platform::isAbandonedTemporary), and only when
// that document reads whole. Beside a document that is missing or damaged
// the temporary is kept, since it may hold the only whole copy. Each file
// removed or kept is noted in an "INF" log line.
void removeAbandonedSaves(std::u16string_view folder);

}  // namespace beacon

#endif  // AMBREL_FOUNDATION_SETTINGS_ABANDONED_SAVES_H_

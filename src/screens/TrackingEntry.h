// The one-text entry of the tracking screens: an input dialog titled with a
// translated text that does not accept an empty entry.
#ifndef AMBREL_SCREENS_TRACKING_ENTRY_H_
#define AMBREL_SCREENS_TRACKING_ENTRY_H_

#include <cstdint>
#include <string>

#include "platform/window.h"

namespace korvane {

class ResourceContainer;

// The accepted text; empty when cancelled. The keyboard opens on the
// digits-and-letters layout with `specialLayout` (its built-in characters
// with `builtInLayouts`); `masked` shows the typed text as "*".
std::u16string askTrackingEntry(ResourceContainer& context, platform::WindowHandle window, uint32_t titleId,
                                const std::u16string& initial, bool specialLayout, bool builtInLayouts,
                                bool masked);

}  // namespace korvane

#endif  // AMBREL_SCREENS_TRACKING_ENTRY_H_

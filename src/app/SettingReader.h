// Reading optional texts of the settings document with a logged fallback.
#ifndef AMBREL_APP_SETTING_READER_H_
#define AMBREL_APP_SETTING_READER_H_

#include <string>
#include <string_view>

namespace korvane {

class ResourceContainer;

// The text of `key` in the context's settings document. A missing or empty
// key (or no document) gives `defaultText` and logs the warning "Failed to
// read keyboard layout (<key>) from settings. Using default.".
std::u16string readSettingOr(const ResourceContainer& context, std::u16string_view key,
                             std::u16string_view defaultText);

}  // namespace korvane

#endif  // AMBREL_APP_SETTING_READER_H_

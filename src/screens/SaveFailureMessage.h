// The message a screen shows when a change the driver made could not be
// stored: the screen's own text followed by the system's reason.
#ifndef AMBREL_SCREENS_SAVE_FAILURE_MESSAGE_H_
#define AMBREL_SCREENS_SAVE_FAILURE_MESSAGE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window.h"

namespace korvane {

class ResourceContainer;

// Runs `save`, a save of documents or tables; a failure (nolt::exception)
// is logged and answered by its reason as the system words it ("No space
// left on device"), success by an empty text.
std::u16string saveFailureReason(const std::function<void()>& save);

// A warning over `parent`: text `textId` ("The favourites could not be
// saved:"), then `reason` on a line of its own ("No space left on
// device"). Returns once it is dismissed.
void showSaveFailure(ResourceContainer& context, platform::WindowHandle parent, uint32_t textId,
                     const std::u16string& reason);

// A key of the settings document and the value a screen gives it.
using SettingChange = std::pair<std::u16string_view, std::u16string>;

// Writes `changes` into the settings document and saves it at once, for
// the switches and screens whose choice is kept however the run ends. A
// failed save writes the former values back and tells why over `parent`
// with text `textId`, so that what is shown is what is stored: false then.
bool saveSettingsNow(ResourceContainer& context, platform::WindowHandle parent, uint32_t textId,
                     const std::vector<SettingChange>& changes);

// The text saveSettingsNow tells most screens' failures with ("The
// settings could not be saved:").
constexpr uint32_t kSettingsNotSavedText = 507;
// The text of the routing points' failed saves ("The routing points could
// not be saved:").
constexpr uint32_t kPointsNotSavedText = 508;

}  // namespace korvane

#endif  // AMBREL_SCREENS_SAVE_FAILURE_MESSAGE_H_

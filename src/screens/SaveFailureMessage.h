// The message a screen shows when a change the driver made could not be
// stored: the screen's own text followed by the system's reason.
#ifndef AMBREL_SCREENS_SAVE_FAILURE_MESSAGE_H_
#define AMBREL_SCREENS_SAVE_FAILURE_MESSAGE_H_

#include <cstdint>
#include <functional>
#include <string>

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

}  // namespace korvane

#endif  // AMBREL_SCREENS_SAVE_FAILURE_MESSAGE_H_

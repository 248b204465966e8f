// The SDL back end's file chooser (internal to the GUI layer): a modal list
// of the folder's matching files with OK and Cancel.
#ifndef AMBREL_PLATFORM_GUI_FILE_CHOOSER_H_
#define AMBREL_PLATFORM_GUI_FILE_CHOOSER_H_

#include <optional>
#include <string>

#include "platform/window.h"

namespace platform {

// The path chosen, or nullopt when cancelled.
std::optional<std::string> chooseFile(WindowHandle owner, const std::string& folder,
                                      const std::string& filter);

}  // namespace platform

#endif  // AMBREL_PLATFORM_GUI_FILE_CHOOSER_H_

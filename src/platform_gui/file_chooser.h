// The platform's own file chooser (internal to the GUI layer): a modal
// list of a folder's files, in pages that fit the screen, with two filters
// (the caller's, labelled by its extension in capitals, and "All"), page
// buttons, OK and Cancel. Up, Down, Home, End, Page Up and Page Down move
// the selection (the page follows it), Enter answers OK and Escape Cancel.
#ifndef AMBREL_PLATFORM_GUI_FILE_CHOOSER_H_
#define AMBREL_PLATFORM_GUI_FILE_CHOOSER_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform {

// The regular files of `folder` (links to them count, folders never), sorted
// by code point; names are the file system's bytes.
std::vector<std::string> regularFiles(const std::string& folder);

// The names that end in `filter` ("" or "*.*": every name), without regard
// to the case of ASCII letters.
std::vector<std::string> matchingNames(const std::vector<std::string>& names, const std::string& filter);

// The path chosen (the folder and the name's own bytes), or nullopt when
// cancelled.
std::optional<std::string> chooseFile(WindowHandle owner, const std::string& folder,
                                      const std::string& filter);

}  // namespace platform

#endif  // AMBREL_PLATFORM_GUI_FILE_CHOOSER_H_

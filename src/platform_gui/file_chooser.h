// The platform's own file chooser (internal to the GUI layer): a modal
// list of the files of one or more folders, in pages that fit the screen, with two filters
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

// True when `name` ends in `filter` ("" or "*.*": every name), without
// regard to the case of ASCII letters.
bool nameMatches(const std::string& name, const std::string& filter);

// A file the chooser offers: its path, its name, and the row's text (the
// name, or the path where another folder holds a file of the same name).
struct ChooserFile {
  std::string path;
  std::string name;
  std::string label;
};

// The regular files of every folder of `folders` (a folder named twice
// counts once), sorted by name and, for equal names, in the folders' order.
std::vector<ChooserFile> folderFiles(const std::vector<std::string>& folders);

// The path chosen (its folder and the name's own bytes), or nullopt when
// cancelled.
std::optional<std::string> chooseFile(WindowHandle owner, const std::vector<std::string>& folders,
                                      const std::string& filter);

}  // namespace platform

#endif  // AMBREL_PLATFORM_GUI_FILE_CHOOSER_H_

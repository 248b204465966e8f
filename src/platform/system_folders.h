// The folders the program is given by the system.
#ifndef AMBREL_PLATFORM_SYSTEM_FOLDERS_H_
#define AMBREL_PLATFORM_SYSTEM_FOLDERS_H_

#include <optional>
#include <string>

namespace platform {

// The current user's application-data folder (UTF-8, no trailing "/"):
// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config when HOME
// is set and absolute; nothing otherwise. The folder may not exist yet.
std::optional<std::string> applicationDataFolder();

// The folder of the running executable, with a trailing "/"; "./" when it
// cannot be found.
std::string programFolder();

}  // namespace platform

#endif  // AMBREL_PLATFORM_SYSTEM_FOLDERS_H_

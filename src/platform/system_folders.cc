/*
 * Derives folder paths from environment variables and the /proc/self/exe link, without creating
 * the folders.
 */
#include "platform/system_folders.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

bool isAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::optional<std::string> applicationDataFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (isAbsolute(config)) return std::string(config);
  const char* home = std::getenv("HOME");
  if (isAbsolute(home)) {
    std::string folder = home;
    // HOME "/" gives "/.config", not "//.config".
    if (folder.back() != '/') folder += '/';
    return folder + ".config";
  }
  return std::nullopt;
}

std::string programFolder() {
  std::string path(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts a long target without an error, so a completely filled buffer counts as a
  // failure.
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return "./";
  path.resize(static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace platform

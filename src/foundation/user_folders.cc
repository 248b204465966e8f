/*
 * Builds the per-user document path from the application-data folder and two registry values,
 * resorting to the caller's folder when the lookup or the creation fails.
 */
#include "foundation/user_folders.h"

#include <optional>

#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/registry_settings.h"
#include "platform/system_folders.h"
#include "platform/text_codec.h"

using filedriver::FilePath;

std::u16string userDataFolder(std::u16string_view fallback, bool create) {
  std::optional<std::string> appData = platform::applicationDataFolder();
  if (!appData) return std::u16string(fallback);
  const RegistrySettings& registry = RegistrySettings::instance();
  FilePath folder = FilePath(platform::utf8ToUtf16(*appData)).withSeparator() + u"Ambrel";
  folder = folder.withSeparator() + registry.value(u"major_ver");
  std::u16string minor = registry.value(u"minor_ver");
  // The dot belongs to the minor version, so a major version 7 alone gives "7/" and not "7./".
  if (!minor.empty()) folder += u"." + minor;
  folder = folder.withSeparator();
  if (create && !createDirectories(folder)) return std::u16string(fallback);
  return folder;
}

std::u16string userAppDataFolder(std::u16string_view fallback, bool create) {
  return userDataFolder(fallback, create);
}

void settingsFilePair(std::u16string_view path, std::u16string& userPath) {
  FilePath file{std::u16string(path)};
  // Folder and name are joined without adding a separator, so the directory passed as the fallback
  // has to end in one.
  userPath = userAppDataFolder(file.directory(), true) + file.fileName(false);
}

// The program's registry: a read-only INI file standing in for the system
// registry. The file is named by the environment variable
// AMBREL_REGISTRY_FILE, else "registry.ini" in the program folder. Sections
// are key paths and hold name=value lines:
//
//   [SOFTWARE\Brastovel\Set\glenmoor_7]
//   major_ver=7
//   Atlas=/opt/ambrel/atlas.xml
//
// Section and value names compare case-insensitively (surrounding blanks are
// ignored); values are UTF-8 text, taken whole after the first "=" without
// surrounding blanks. Lines starting with ";" or "#" are comments. When a
// value appears twice in a section, the first counts.
#ifndef AMBREL_PLATFORM_REGISTRY_H_
#define AMBREL_PLATFORM_REGISTRY_H_

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The registry file's path (UTF-8).
std::string registryFilePath();

// The value `name` of the section `key`, read afresh from the registry file;
// nothing when the file, the section or the value is missing.
std::optional<std::string> readRegistryValue(std::string_view key, std::string_view name);

}  // namespace platform

#endif  // AMBREL_PLATFORM_REGISTRY_H_

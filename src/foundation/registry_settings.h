// Read-only access to the program's registry values, below the maker's key
// "SOFTWARE\Brastovel\Set\" followed by the program identifier (see
// platform/registry.h for where the values live). The values read are
// "Atlas", "maps", "major_ver", "minor_ver" and "patch_ver". Nothing is
// cached: every read consults the registry afresh. Reads never throw; a
// missing key or value reads as empty text.
#ifndef AMBREL_FOUNDATION_REGISTRY_SETTINGS_H_
#define AMBREL_FOUNDATION_REGISTRY_SETTINGS_H_

#include <string>
#include <string_view>

class RegistrySettings {
 public:
  // The one object of the process.
  static RegistrySettings& instance();

  // The value `valueName` under "SOFTWARE\Brastovel\Set\" + identifier (an
  // empty identifier gives the key ending in "\Set\").
  static std::u16string read(std::u16string_view valueName, std::u16string_view identifier);
  // read() with this object's identifier.
  std::u16string value(std::u16string_view valueName) const;

  // The program identifier ("glenmoor_7"), empty until the application sets
  // it at start-up by assigning it here.
  std::u16string identifier;
};

#endif  // AMBREL_FOUNDATION_REGISTRY_SETTINGS_H_

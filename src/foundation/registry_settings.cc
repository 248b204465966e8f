#include "foundation/registry_settings.h"

#include "platform/registry.h"
#include "platform/text_codec.h"

RegistrySettings& RegistrySettings::instance() {
  static RegistrySettings* settings = new RegistrySettings;
  return *settings;
}

std::u16string RegistrySettings::read(std::u16string_view valueName, std::u16string_view identifier) {
  std::u16string key = u"SOFTWARE\\Brastovel";
  key += u"\\Set\\";
  key += identifier;
  std::optional<std::string> value =
      platform::readRegistryValue(platform::utf16ToUtf8(key), platform::utf16ToUtf8(valueName));
  return value ? platform::utf8ToUtf16(*value) : std::u16string();
}

std::u16string RegistrySettings::value(std::u16string_view valueName) const { return read(valueName, identifier); }

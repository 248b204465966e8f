#include "app/SettingReader.h"

#include <new>

#include "app/ResourceContainer.h"
#include "foundation/logger.h"
#include "foundation/settings/r_operator.h"

namespace korvane {
namespace {

// Stands for a missing key: no setting holds this text.
constexpr std::u16string_view kMissing = u"fixefax";

}  // namespace

std::u16string readSettingOr(const ResourceContainer& context, std::u16string_view key,
                             std::u16string_view defaultText) {
  std::u16string value(kMissing);
  if (context.settingsDocument != nullptr) {
    value = beacon::ROperator(*context.settingsDocument, u"/").getStringOr(key, kMissing, std::nothrow);
  }
  if (value != kMissing) return value;
  const std::u16string keyText(key);
  logWarning(Logger::instance(), false, u"Failed to read keyboard layout (%s) from settings. Using default.",
             keyText.c_str());
  return std::u16string(defaultText);
}

}  // namespace korvane

#include "screens/CarTrackingSettings.h"

#include <new>
#include <string>

#include "app/MenuBuilder.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/rwb_operator.h"
#include "screens/SaveFailureMessage.h"
#include "screens/TrackingEntry.h"
#include "tracking/PasswordScramble.h"

namespace korvane {

namespace {

constexpr uint32_t kTrackingSettingsTitle = 218;
constexpr uint32_t kPasswordTitle = 299;
// The user name's stored placeholder, and the text shown for it.
constexpr std::u16string_view kUserNamePlaceholder = u"Enter user name";
constexpr uint32_t kUserNamePrompt = 239;
constexpr uint32_t kSettingsNotSavedText = 505;

// Saves the settings document after the key at `key` of `settings` was
// set; a failed save puts `before` back and tells why, the screen staying.
void saveEntry(ResourceContainer& context, platform::WindowHandle window, beacon::RWBOperator& settings,
               std::u16string_view key, const std::u16string& before) {
  const std::u16string failure = saveFailureReason([&context] { context.settingsDocument()->save(); });
  if (failure.empty()) return;
  settings.setString(key, before);
  showSaveFailure(context, window, kSettingsNotSavedText, failure);
}

}  // namespace

void CarTrackingSettings::createPages() {
  MenuBuilder builder(context(), *this);
  builder.setTitleId(kTrackingSettingsTitle);
  builder.addItemIds(&address_, 219, 401, 0, 0, 0);
  builder.addItemIds(&port_, 220, 407, 0, 0, 0);
  builder.addItemIds(&user_, 221, 403, 0, 0, 0);
  builder.addItemIds(&password_, 222, 405, 0, 0, 0);
}

void CarTrackingSettings::TextEvent::handle(platform::WindowHandle pageWindow) {
  ResourceContainer& context = screen_.context();
  beacon::RWBOperator settings(*context.settingsDocument(), u"/");
  const std::u16string stored = settings.getString(key_, std::nothrow);
  const std::u16string value =
      stored == kUserNamePlaceholder ? context.translator()->translateId(kUserNamePrompt) : stored;
  const std::u16string entered = askTrackingEntry(context, pageWindow, titleId_, value, false, true, false);
  if (entered.empty()) return;
  settings.setString(key_, entered);
  saveEntry(context, pageWindow, settings, key_, stored);
}

void CarTrackingSettings::PasswordEvent::handle(platform::WindowHandle pageWindow) {
  ResourceContainer& context = screen_.context();
  const std::u16string entered = askTrackingEntry(context, pageWindow, kPasswordTitle, u"", false, true, true);
  if (entered.empty()) return;
  beacon::RWBOperator settings(*context.settingsDocument(), u"/");
  constexpr std::u16string_view kKey = u"/TRACKING/server_password";
  const std::u16string stored = settings.getString(kKey, std::nothrow);
  settings.setString(kKey, tracking::settingFromBytes(tracking::scrambleSetting(*context.settingsDocument(), entered)));
  saveEntry(context, pageWindow, settings, kKey, stored);
}

}  // namespace korvane

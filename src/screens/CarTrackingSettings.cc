/*
 * Lists four tracking server settings and edits the tapped one in a text entry. The address, port
 * and user name share TextEvent, which differs only by settings key and title; the password has
 * its own event because it is neither read back nor stored as typed. Both events stop at an empty
 * result and otherwise save through saveSettingsNow.
 */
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
constexpr uint32_t kTrackingNotSavedText = 505;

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
  // Read without throwing, since a new user's settings do not have these keys yet.
  const std::u16string stored = beacon::RWBOperator(*context.settingsDocument(), u"/").getString(key_, std::nothrow);
  // The placeholder is compared as stored, in English, and only the text shown is translated.
  const std::u16string value =
      stored == kUserNamePlaceholder ? context.translator()->translateId(kUserNamePrompt) : stored;
  const std::u16string entered = askTrackingEntry(context, pageWindow, titleId_, value, false, true, false);
  if (entered.empty()) return;
  saveSettingsNow(context, pageWindow, kTrackingNotSavedText, {{key_, entered}});
}

void CarTrackingSettings::PasswordEvent::handle(platform::WindowHandle pageWindow) {
  ResourceContainer& context = screen_.context();
  const std::u16string entered = askTrackingEntry(context, pageWindow, kPasswordTitle, u"", false, true, true);
  if (entered.empty()) return;
  // The scrambling takes the settings document as well as the entered text; its bytes are then
  // turned into text that a setting can hold.
  saveSettingsNow(context, pageWindow, kTrackingNotSavedText,
                  {{u"/TRACKING/server_password",
                    tracking::settingFromBytes(tracking::scrambleSetting(*context.settingsDocument(), entered))}});
}

}  // namespace korvane

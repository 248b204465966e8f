#include "screens/KbdSettings.h"

#include "app/MenuBuilder.h"
#include "app/OnScreenKeyboard.h"
#include "app/ResourceContainer.h"
#include "app/SettingReader.h"
#include "foundation/settings/doc.h"

namespace korvane {

void KbdSettings::createPages() {
  MenuBuilder builder(context(), *this);
  builder.setTitleId(434);
  builder.addItemIds(&visible_, 383, 393, 382, 391, OnScreenKeyboard::isKeyboardVisible(context()));
  builder.addItemIds(&layout_, 241, 399, 240, 345, OnScreenKeyboard::isQwertyKeyboard(context()));
}

void KbdSettings::VisibleEvent::handle(platform::WindowHandle) {
  writeSetting(context_, u"/APP/kbd_visible", OnScreenKeyboard::isKeyboardVisible(context_) ? u"no" : u"yes");
  context_.settingsDocument()->save();
}

void KbdSettings::LayoutEvent::handle(platform::WindowHandle) {
  writeSetting(context_, u"/APP/kbd_layout", OnScreenKeyboard::isQwertyKeyboard(context_) ? u"abcdef" : u"qwerty");
  context_.settingsDocument()->save();
}

}  // namespace korvane

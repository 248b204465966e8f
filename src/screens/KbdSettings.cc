/*
 * Builds a two-item keyboard menu and flips one stored setting per handled item. Each handle reads
 * the current state afresh, writes the opposite and reverts its item if the save fails.
 */
#include "screens/KbdSettings.h"

#include "app/MenuBuilder.h"
#include "app/OnScreenKeyboard.h"
#include "app/ResourceContainer.h"
#include "screens/SaveFailureMessage.h"

namespace korvane {

void KbdSettings::createPages() {
  MenuBuilder builder(context(), *this);
  builder.setTitleId(434);
  // addItemIds returns the page index and the position on that page; the event needs both to find
  // its item.
  const auto place = [&builder](MenuToggleEvent& event, std::pair<size_t, int> item) {
    event.place(&builder.page(item.first), item.second);
  };
  place(visible_, builder.addItemIds(&visible_, 383, 393, 382, 391, OnScreenKeyboard::isKeyboardVisible(context())));
  place(layout_, builder.addItemIds(&layout_, 241, 399, 240, 345, OnScreenKeyboard::isQwertyKeyboard(context())));
}

void KbdSettings::VisibleEvent::handle(platform::WindowHandle pageWindow) {
  const bool visible = OnScreenKeyboard::isKeyboardVisible(context_);
  // With the keyboard visible, "no" is written. On failure showState gets the value read before
  // the save.
  if (!saveSettingsNow(context_, pageWindow, kSettingsNotSavedText, {{u"/APP/kbd_visible", visible ? u"no" : u"yes"}})) {
    showState(visible);
  }
}

void KbdSettings::LayoutEvent::handle(platform::WindowHandle pageWindow) {
  const bool qwerty = OnScreenKeyboard::isQwertyKeyboard(context_);
  if (!saveSettingsNow(context_, pageWindow, kSettingsNotSavedText,
                       {{u"/APP/kbd_layout", qwerty ? u"abcdef" : u"qwerty"}})) {
    showState(qwerty);
  }
}

}  // namespace korvane

// The keyboard settings menu: whether the on-screen keyboard shows
// ("/APP/kbd_visible") and its letter order ("/APP/kbd_layout", "qwerty" or
// alphabetical). Each item writes the opposite value and saves the settings
// document at once; a value that could not be saved is told and undone.
#ifndef AMBREL_SCREENS_KBD_SETTINGS_H_
#define AMBREL_SCREENS_KBD_SETTINGS_H_

#include "app/ClassicWizard.h"
#include "app/MenuPage.h"

namespace korvane {

class KbdSettings : public ClassicWizard {
 public:
  struct VisibleEvent : MenuToggleEvent {
    explicit VisibleEvent(ResourceContainer& context) : context_(context) {}
    void handle(platform::WindowHandle pageWindow) override;
    ResourceContainer& context_;
  };
  struct LayoutEvent : MenuToggleEvent {
    explicit LayoutEvent(ResourceContainer& context) : context_(context) {}
    void handle(platform::WindowHandle pageWindow) override;
    ResourceContainer& context_;
  };

  explicit KbdSettings(ResourceContainer& context) : ClassicWizard(context), visible_(context), layout_(context) {}

  // Title 434; both items show their alternative face while the keyboard
  // shows and while the layout is "qwerty".
  void createPages() override;

 private:
  VisibleEvent visible_;
  LayoutEvent layout_;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_KBD_SETTINGS_H_

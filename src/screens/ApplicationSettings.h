// The application settings menu: the on-screen keyboard, metric or
// imperial units, the language and voice, and the map regions in use. The
// unit item switches and saves at once; the language and regions are
// written by their screens, saved at once and take effect at the next
// start. A choice that could not be saved is told and undone.
#ifndef AMBREL_SCREENS_APPLICATION_SETTINGS_H_
#define AMBREL_SCREENS_APPLICATION_SETTINGS_H_

#include "app/ClassicWizard.h"
#include "app/MenuPage.h"

namespace korvane {

class ApplicationSettings : public ClassicWizard {
 public:
  // Each item holds the context.
  class SettingsEvent : public AEvent {
   public:
    explicit SettingsEvent(ResourceContainer& context) : context_(context) {}

   protected:
    ResourceContainer& context_;
  };
  // The keyboard settings screen over the page.
  struct KeyboardEvent : SettingsEvent {
    using SettingsEvent::SettingsEvent;
    void handle(platform::WindowHandle pageWindow) override;
  };
  // Metric becomes imperial and anything else metric: the unit convertor
  // follows, "/APP/unitsystem" is written and the document saved.
  struct UnitsEvent : MenuToggleEvent {
    explicit UnitsEvent(ResourceContainer& context) : context_(context) {}
    void handle(platform::WindowHandle pageWindow) override;
    ResourceContainer& context_;
  };
  // The language and voice screen over the page.
  struct LanguageEvent : SettingsEvent {
    using SettingsEvent::SettingsEvent;
    void handle(platform::WindowHandle pageWindow) override;
  };
  // The region screen over the page; a changed choice confirmed with OK is
  // written to "/APP/selected_regions" with a message that it applies after
  // a restart.
  struct RegionsEvent : SettingsEvent {
    using SettingsEvent::SettingsEvent;
    void handle(platform::WindowHandle pageWindow) override;
  };

  explicit ApplicationSettings(ResourceContainer& context)
      : ClassicWizard(context), keyboard_(context), units_(context), language_(context), regions_(context) {}

  // Title 339: keyboard, units (showing the imperial face while the units
  // are not metric), language, regions.
  void createPages() override;

 private:
  KeyboardEvent keyboard_;
  UnitsEvent units_;
  LanguageEvent language_;
  RegionsEvent regions_;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_APPLICATION_SETTINGS_H_

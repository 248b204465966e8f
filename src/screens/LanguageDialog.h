// The language and voice screen: page 0 chooses the language among the
// atlas's "language" settings, page 1 the voice among the voice documents
// ("sounds.tm6") found below the atlas's "sounds" folder. Next on the voice
// page writes "/APP/language" and "/APP/sounds" when either changed and
// tells the user that the change shows after a restart.
#ifndef AMBREL_SCREENS_LANGUAGE_DIALOG_H_
#define AMBREL_SCREENS_LANGUAGE_DIALOG_H_

#include <string>
#include <vector>

#include "app/ScreenEvents.h"
#include "app/Wizard.h"

namespace korvane {

class ListViewPage;

class LanguageDialog : public Wizard {
 public:
  // The four texts below a voice document's root; equal voices are listed once.
  struct Voice {
    std::u16string lang;
    std::u16string id;
    std::u16string sex;
    std::u16string name;
    bool operator==(const Voice&) const = default;
  };

  explicit LanguageDialog(ResourceContainer& context);

  // Page 0: "System default" keyed "locale_default", then every atlas
  // language with a library (English always), "/APP/language" preselected.
  // Page 1: "System default", then for each atlas language its voices,
  // "/APP/sounds" preselected.
  void createPages() override;
  // Back disabled; Next while a language is chosen.
  void onInit(platform::WindowHandle host) override;
  void onNext(platform::WindowHandle host) override;
  void onBack(platform::WindowHandle host) override;
  // Ends the screen with 0, writing nothing.
  void onOk(platform::WindowHandle host) override;

  // The voices of the documents below `folder` (subfolders included, those
  // named "Windows" left out), in folder order: a document whose "lang" is
  // missing or "XX" is left out; one that cannot be read is skipped with a
  // warning naming it.
  static std::vector<Voice> findVoices(const std::u16string& folder);

 private:
  // A tap on a language enables Next.
  class LanguageClickedEvent : public ADataEvent {
   public:
    explicit LanguageClickedEvent(LanguageDialog& dialog) : dialog_(dialog) {}
    void handle(platform::WindowHandle window, const std::string& key) override;

   private:
    LanguageDialog& dialog_;
  };
  // A double tap on a language acts as Next.
  class LanguageActivatedEvent : public ADataEvent {
   public:
    explicit LanguageActivatedEvent(LanguageDialog& dialog) : dialog_(dialog) {}
    void handle(platform::WindowHandle window, const std::string& key) override;

   private:
    LanguageDialog& dialog_;
  };

  void showVoices();
  void fillLanguages();
  void fillVoices();
  // Writes the choice when it differs from the stored one, with the restart
  // message.
  void storeChoice(platform::WindowHandle host);

  ListViewPage* languages_ = nullptr;  // owned by the wizard
  ListViewPage* voices_ = nullptr;     // owned by the wizard
  LanguageClickedEvent languageClicked_{*this};
  LanguageActivatedEvent languageActivated_{*this};
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_LANGUAGE_DIALOG_H_

// A one-line entry (control 1059) with the on-screen keyboard under it in
// place of the placeholder 1076; template 92 with the variant flag, else
// 90. The host's Next is enabled while the entered text is not empty, or
// always with the allow-empty flag.
#ifndef AMBREL_APP_INPUT_PAGE_H_
#define AMBREL_APP_INPUT_PAGE_H_

#include <memory>
#include <string>
#include <string_view>

#include "app/OnScreenKeyboard.h"
#include "app/Wizard.h"

namespace korvane {

class InputPage : public Wizard::WizardPage {
 public:
  static constexpr int kEntryLine = 1059;
  static constexpr int kKeyboardPlace = 1076;

  InputPage(ResourceContainer& context, std::u16string_view initialText, bool allowEmpty, bool variant);

  // The entry line centred in the page above the keyboard (when shown).
  void layout() override;
  // The keyboard replaces its placeholder and types into the entry line,
  // which gets the initial text and the entry font.
  void onInitDialog() override;
  // Each change of the entry line: the entered text follows it.
  void onCommand(int id, int notifyCode, intptr_t lParam) override;
  // Focuses the entry line with its whole text selected.
  void activate() override;
  // The entry line's colours: the entry brush behind a transparent text.
  const platform::Brush* colourHook(platform::Dc& hdc) override;
  platform::WindowHandle create(platform::WindowHandle parent) override;

  void updateNext();
  std::u16string text() const { return entered_; }
  void setEditText(std::u16string_view text);
  OnScreenKeyboard& keyboard() { return keyboard_; }

 private:
  // Of the entry line, at most this much is taken.
  static constexpr size_t kEnteredLimit = 256;

  std::u16string initialText_;
  std::u16string entered_;
  OnScreenKeyboard keyboard_;
  bool allowEmpty_;
  bool variant_;
  std::unique_ptr<platform::Brush> entryBrush_;
  std::unique_ptr<platform::Font> entryFont_;
};

}  // namespace korvane

#endif  // AMBREL_APP_INPUT_PAGE_H_

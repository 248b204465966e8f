// Asks the user for one text: a Dialog in mode 1 with one InputPage titled
// with the dialog's title. showModal answers 42 when accepted with Next
// (text() then holds the entry) and 43 when closed.
#ifndef AMBREL_APP_INPUT_DIALOG_H_
#define AMBREL_APP_INPUT_DIALOG_H_

#include <string>
#include <string_view>

#include "app/Dialog.h"

namespace korvane {

class InputPage;

class InputDialog : public Dialog {
 public:
  // With `useSpecialLayout` the keyboard opens on the digits-and-letters
  // layout, with its built-in characters when `builtInLayouts` is set.
  InputDialog(ResourceContainer& context, std::u16string_view title, bool useSpecialLayout, bool builtInLayouts,
              std::u16string_view initialText, bool allowEmpty, bool variant);

  void setTitleById(uint32_t id);
  std::u16string text() const;

  void createPages() override;
  // Only disables Back: close and Next keep their state, Next following
  // the entered text.
  void onInit(platform::WindowHandle host) override;

 private:
  std::u16string title_;
  std::u16string initialText_;
  bool allowEmpty_;
  bool variant_;
  bool useSpecialLayout_;
  bool builtInLayouts_;
  InputPage* page_ = nullptr;  // owned by the screen once added
};

}  // namespace korvane

#endif  // AMBREL_APP_INPUT_DIALOG_H_

// Asks the user for one text: a Dialog in mode 1 with one InputPage titled
// with the dialog's title. showModal answers 42 when accepted with Next
// (text() then holds the entry) and 43 when closed. A text the caller's
// check refuses is not accepted: Next then shows the caller's message and
// the screen stays open with the text as typed.
#ifndef AMBREL_APP_INPUT_DIALOG_H_
#define AMBREL_APP_INPUT_DIALOG_H_

#include <functional>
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
  // Next accepts only a text for which `acceptable` is true; for any other
  // it shows the text `messageId` under the title "Warning".
  void setCheck(std::function<bool(const std::u16string&)> acceptable, uint32_t messageId);
  // Next, once the check accepts the text, runs `commit` on it: the dialog
  // closes only when `commit` answers true; otherwise it stays with the
  // text, `commit` having told the driver why (over `host`).
  void setCommit(std::function<bool(const std::u16string& text, platform::WindowHandle host)> commit);

  void createPages() override;
  // Only disables Back: close and Next keep their state, Next following
  // the entered text.
  void onInit(platform::WindowHandle host) override;
  void onNext(platform::WindowHandle host) override;

 private:
  std::u16string title_;
  std::u16string initialText_;
  bool allowEmpty_;
  bool variant_;
  bool useSpecialLayout_;
  bool builtInLayouts_;
  std::function<bool(const std::u16string&)> acceptable_;
  uint32_t refusedText_ = 0;
  std::function<bool(const std::u16string&, platform::WindowHandle)> commit_;
  InputPage* page_ = nullptr;  // owned by the screen once added
};

}  // namespace korvane

#endif  // AMBREL_APP_INPUT_DIALOG_H_

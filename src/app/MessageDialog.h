// The standard message box: a Dialog with one message page (template 86)
// showing the picture of its style (0: 152, 1: 153, any other: 151) above
// the message, titled with the title text. While it lives the arrow cursor
// is shown; the cursor it replaced comes back when it is destroyed.
#ifndef AMBREL_APP_MESSAGE_DIALOG_H_
#define AMBREL_APP_MESSAGE_DIALOG_H_

#include <string>
#include <string_view>

#include "app/Dialog.h"

namespace korvane {

class MessageDialog : public Dialog {
 public:
  MessageDialog(ResourceContainer& context, int buttonMode, int style);
  ~MessageDialog() override;

  void setTexts(std::u16string_view title, std::u16string_view message);
  // Both texts translated by id.
  void setTextIds(uint32_t titleId, uint32_t messageId);
  void createPages() override;

 private:
  int style_;
  std::u16string title_;
  std::u16string message_;
  platform::Cursor previousCursor_;
};

}  // namespace korvane

#endif  // AMBREL_APP_MESSAGE_DIALOG_H_

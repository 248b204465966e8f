// The platform's own message box (internal to the GUI layer): a modal
// popup owned by the active window, holding the caption, the text
// (wrapped) and the style's buttons ("OK"; "OK", "Cancel"; "Yes", "No").
// Enter answers the first button, Escape the last.
#ifndef AMBREL_PLATFORM_GUI_MESSAGE_DIALOG_H_
#define AMBREL_PLATFORM_GUI_MESSAGE_DIALOG_H_

#include <string_view>

namespace platform {

// The answer (kIdOk, kIdCancel, kIdYes or kIdNo); the style's default
// (No, Cancel, OK) when the box went with its owner.
int showMessageDialog(std::u16string_view caption, std::u16string_view text, unsigned style);

// The answer a box of `style` gives when nobody answers it.
int defaultBoxAnswer(unsigned style);

}  // namespace platform

#endif  // AMBREL_PLATFORM_GUI_MESSAGE_DIALOG_H_

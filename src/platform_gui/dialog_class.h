// The window class of dialogs (internal to the GUI layer).
#ifndef AMBREL_PLATFORM_GUI_DIALOG_CLASS_H_
#define AMBREL_PLATFORM_GUI_DIALOG_CLASS_H_

namespace platform {

// The class name of dialog windows.
inline constexpr char16_t kDialogClass[] = u"#32770";

void registerDialogClass();

}  // namespace platform

#endif  // AMBREL_PLATFORM_GUI_DIALOG_CLASS_H_

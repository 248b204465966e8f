// A screen that asks: host 101 in one of three button modes, ending with
// 42 (Next: yes or OK) or 43 (close: no or cancel).
#ifndef AMBREL_APP_DIALOG_H_
#define AMBREL_APP_DIALOG_H_

#include "app/Wizard.h"

namespace korvane {

// Dialog answers.
constexpr int kAnswerYes = 42;
constexpr int kAnswerNo = 43;

class Dialog : public Wizard {
 public:
  enum ButtonMode { kNextOnly = 0, kNextAndClose = 1, kCloseOnly = 2 };

  Dialog(ResourceContainer& context, int buttonMode)
      : Wizard(context, kThreeButtonHost), buttonMode_(buttonMode) {}

  // Back disabled; close enabled in modes 1 and 2, Next in modes 0 and 1;
  // the focus on Next, or on close in mode 2.
  void onInit(platform::WindowHandle host) override;
  void onNext(platform::WindowHandle host) override;
  void onOk(platform::WindowHandle host) override;
  // Draws the buttons with the mode's icons; the rest as any screen.
  intptr_t dialogProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  // Runs the dialog and answers its result (0 when ended otherwise). The
  // focus goes back to the window that had it, unless that was `parent`.
  int showModal(platform::WindowHandle parent);
  int result() const { return result_; }

 protected:
  int buttonMode() const { return buttonMode_; }

 private:
  int buttonMode_;
  int result_ = 0;
};

}  // namespace korvane

#endif  // AMBREL_APP_DIALOG_H_

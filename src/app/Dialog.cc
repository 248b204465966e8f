/*
 * Runs a modal question whose button mode, fixed at construction, decides which buttons are
 * enabled, where the focus starts and which icons are drawn. onNext and onOk store the answer and
 * end the dialog; showModal, waiting in doModal, then returns the stored answer.
 */
#include "app/Dialog.h"

#include "platform_gui/dialogs.h"

namespace korvane {
namespace {

constexpr int kCloseIcon = 200;
constexpr int kConfirmIcon = 150;
constexpr int kNoIcon = -1;

}  // namespace

void Dialog::onInit(platform::WindowHandle host) {
  const bool closeEnabled = buttonMode_ == kNextAndClose || buttonMode_ == kCloseOnly;
  const bool nextEnabled = buttonMode_ == kNextOnly || buttonMode_ == kNextAndClose;
  enableButton1007(false);
  platform::enableWindow(platform::getDlgItem(host, kCloseButton), closeEnabled);
  enableButton1008(nextEnabled);
  platform::setFocus(platform::getDlgItem(host, nextEnabled ? kNextButton : kCloseButton));
}

void Dialog::onNext(platform::WindowHandle host) {
  // The answer travels through result_; the 0 given to endDialog does not carry it.
  result_ = kAnswerYes;
  platform::endDialog(host, 0);
}

// Despite its name, this gives the negative answer.
void Dialog::onOk(platform::WindowHandle host) {
  result_ = kAnswerNo;
  platform::endDialog(host, 0);
}

intptr_t Dialog::dialogProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message != platform::kWmDrawItem) return Wizard::dialogProc(window, message, wParam, lParam);
  // lParam is read as a DrawItem only for this message, so the others must have been passed on
  // above.
  const auto& item = *reinterpret_cast<const platform::DrawItem*>(lParam);
  int icon = kNoIcon;
  if (item.id == kCloseButton && buttonMode_ != kNextOnly) icon = kCloseIcon;
  if (item.id == kNextButton && buttonMode_ != kCloseOnly) icon = kConfirmIcon;
  drawHostButton(item, icon);
  return 1;
}

int Dialog::showModal(platform::WindowHandle parent) {
  const platform::WindowHandle focus = platform::getFocus();
  doModal(parent);
  if (focus != parent) platform::setFocus(focus);
  return result_;
}

}  // namespace korvane

/*
 * Moves through the pages by hiding one, recording the new index and showing the next, then brings
 * the buttons and the focus into line. Both directions wrap by themselves; it is the disabled
 * buttons that stop the walk at the ends.
 */
#include "app/ClassicWizard.h"

#include "platform_gui/dialogs.h"

namespace korvane {

void ClassicWizard::onInit(platform::WindowHandle) { updateButtons(); }

void ClassicWizard::onNext(platform::WindowHandle) {
  if (pageCount() == 0) return;
  moveTo(currentPage() + 1 < pageCount() ? currentPage() + 1 : 0);
}

void ClassicWizard::onBack(platform::WindowHandle) {
  // With no pages, the wrap below would compute 0 - 1 as an index.
  if (pageCount() == 0) return;
  moveTo(currentPage() > 0 ? currentPage() - 1 : pageCount() - 1);
}

void ClassicWizard::onOk(platform::WindowHandle host) { platform::endDialog(host, 0); }

void ClassicWizard::moveTo(size_t index) {
  // Hidden first, while currentPage() still names the old page.
  showPage(currentPage(), false);
  setCurrentPage(index);
  showPage(index, true);
  updateButtons();
}

void ClassicWizard::updateButtons() {
  const platform::WindowHandle host = hostWindow();
  if (!cyclic_) {
    enableButton1007(currentPage() != 0);
    enableButton1008(pageCount() != 0 && currentPage() + 1 != pageCount());
  }
  if (platform::isChild(host, platform::getFocus())) return;
  // Runs after the enabling above, so on the first page of a non-cyclic walk Back is passed over.
  for (int id : {kBackButton, kNextButton, kCloseButton}) {
    const platform::WindowHandle button = platform::getDlgItem(host, id);
    if (platform::isWindowEnabled(button)) {
      platform::setFocus(button);
      return;
    }
  }
}

}  // namespace korvane

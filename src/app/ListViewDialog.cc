/*
 * Collects choices as text and key pairs and turns them into rows of one list page in createPages.
 * Choices and the preselected key therefore have to be set before that runs. The page's row events
 * come back through two handler objects that refer to the dialog, and each path ends in reading
 * the page's selected key.
 */
#include "app/ListViewDialog.h"

#include <memory>

#include "app/ListViewPage.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"

namespace korvane {

ListViewDialog::ListViewDialog(ResourceContainer& context, uint32_t titleId)
    : Dialog(context, kNextAndClose), titleId_(titleId) {}

void ListViewDialog::choiceListAddId(uint32_t textId, std::string_view key) {
  choiceListAdd(context().translator()->translateId(textId), key);
}

void ListViewDialog::choiceListAdd(std::u16string_view text, std::string_view key) {
  choices_.push_back(Choice{std::u16string(text), std::string(key)});
}

void ListViewDialog::createPages() {
  auto page = std::make_unique<ListViewPage>(context(), false);
  page_ = page.get();
  // Must precede the filling below: ListViewPage drops rows and refuses selections while it has no
  // window.
  addPage(std::move(page));
  page_->setTitleById(titleId_);
  for (const Choice& choice : choices_) page_->addRow(choice.text, choice.key, u"", 0, 0, {});
  if (!preselectedKey_.empty() && page_->selectKey(preselectedKey_)) enableButton1008(true);
  page_->setRowClickedEvent(&rowSelected_);
  page_->setRowActivatedEvent(&doubleClick_);
  page_->setListMode(ListView::kIconText);
}

void ListViewDialog::onInit(platform::WindowHandle host) {
  Dialog::onInit(host);
  if (page_->selectedKey().empty()) enableButton1008(false);
}

void ListViewDialog::onNext(platform::WindowHandle host) {
  chosenKey_ = page_->selectedKey();
  Dialog::onNext(host);
}

void ListViewDialog::DummyRowSelectedEvent::handle(platform::WindowHandle, const std::string&) {
  dialog_.chosenKey_ = dialog_.page_->selectedKey();
  dialog_.enableButton1008(true);
}

void ListViewDialog::DoubleClickEvent::handle(platform::WindowHandle window, const std::string&) {
  // The key passed in is not needed, as onNext reads the selection itself.
  dialog_.onNext(platform::getParent(window));
}

}  // namespace korvane

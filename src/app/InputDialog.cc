/*
 * Wraps one text entry page in a dialog and decides what Next does with the typed text. The
 * constructor just stores its arguments and createPages hands them to the page, so a title set
 * later than that does not reach it. On Next the text goes through the optional check, then the
 * optional commit, and then to the base class, which finishes the dialog.
 */
#include "app/InputDialog.h"

#include <memory>

#include "app/InputPage.h"
#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"

namespace korvane {
namespace {

constexpr uint32_t kWarningTitle = 227;

}  // namespace

InputDialog::InputDialog(ResourceContainer& context, std::u16string_view title, bool useSpecialLayout,
                         bool builtInLayouts, std::u16string_view initialText, bool allowEmpty, bool variant)
    : Dialog(context, kNextAndClose),
      title_(title),
      initialText_(initialText),
      allowEmpty_(allowEmpty),
      variant_(variant),
      useSpecialLayout_(useSpecialLayout),
      builtInLayouts_(builtInLayouts) {}

void InputDialog::setTitleById(uint32_t id) { title_ = context().translator()->translateId(id); }

// Gives an empty text until createPages has made the page.
std::u16string InputDialog::text() const { return page_ != nullptr ? page_->text() : std::u16string(); }

void InputDialog::createPages() {
  auto page = std::make_unique<InputPage>(context(), initialText_, allowEmpty_, variant_);
  // Taken before the move, which leaves `page` empty; the pointer does not own the page.
  page_ = page.get();
  addPage(std::move(page));
  page_->setTitle(title_);
  if (useSpecialLayout_) {
    page_->keyboard().setBuiltInLayouts(builtInLayouts_);
    page_->keyboard().setLayout(kDigitsLettersLayout, false);
  }
  setCurrentPage(0);
}

void InputDialog::onInit(platform::WindowHandle) { enableButton1007(false); }

void InputDialog::setCheck(std::function<bool(const std::u16string&)> acceptable, uint32_t messageId) {
  acceptable_ = std::move(acceptable);
  refusedText_ = messageId;
}

void InputDialog::setCommit(std::function<bool(const std::u16string&, platform::WindowHandle)> commit) {
  commit_ = std::move(commit);
}

void InputDialog::onNext(platform::WindowHandle host) {
  if (acceptable_ && !acceptable_(text())) {
    MessageDialog message(context(), Dialog::kNextOnly, 0);
    message.setTextIds(kWarningTitle, refusedText_);
    message.showModal(host);
    page_->activate();  // the typing goes on in the entry line
    return;
  }
  // Runs after the check, so commit_ sees no text the check refused; without a commit_ the text
  // passes.
  if (commit_ && !commit_(text(), host)) {
    page_->activate();
    return;
  }
  Dialog::onNext(host);
}

}  // namespace korvane

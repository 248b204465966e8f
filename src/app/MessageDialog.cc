/*
 * Collects a title and a message, then builds one static page from them when createPages runs. The
 * texts are read at that moment, so they must be set before it.
 */
#include "app/MessageDialog.h"

#include <memory>

#include "app/ResourceContainer.h"
#include "app/StaticPage.h"
#include "app/TranslatorRC.h"

namespace korvane {
namespace {

constexpr int kMessagePage = 86;
constexpr int kMessageText = 1078;

int pictureOfStyle(int style) {
  switch (style) {
    case 0: return 152;
    case 1: return 153;
    default: return 151;
  }
}

}  // namespace

MessageDialog::MessageDialog(ResourceContainer& context, int buttonMode, int style)
    : Dialog(context, buttonMode), style_(style), previousCursor_(platform::currentCursor()) {
  // The member initialiser has already saved the old cursor by now; setting the arrow first would
  // lose it.
  platform::setCursor(platform::Cursor::kArrow);
}

MessageDialog::~MessageDialog() { platform::setCursor(previousCursor_); }

void MessageDialog::setTexts(std::u16string_view title, std::u16string_view message) {
  title_ = title;
  message_ = message;
}

void MessageDialog::setTextIds(uint32_t titleId, uint32_t messageId) {
  setTexts(context().translator()->translateId(titleId), context().translator()->translateId(messageId));
}

void MessageDialog::createPages() {
  auto page = std::make_unique<StaticPage>(context(), kMessagePage, pictureOfStyle(style_));
  // Taken before the move, since page is null once addPage owns the object.
  StaticPage& added = *page;
  addPage(std::move(page));
  added.setTitle(title_);
  added.setItemText(kMessageText, message_);
}

}  // namespace korvane

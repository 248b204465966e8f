/*
 * Spreads menu items over pages that it creates on demand and hands to the wizard, keeping plain
 * pointers to them for titles and lookups. The layout is fixed at construction and sets how many
 * items fit a page. Whenever a page is added, all titles are written again, because the total in
 * them has changed.
 */
#include "app/MenuBuilder.h"

#include <algorithm>
#include <memory>

#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "app/TranslatorRC.h"
#include "platform/text_codec.h"

namespace korvane {

MenuBuilder::MenuBuilder(ResourceContainer& context, Wizard& wizard)
    : layout_(screenOrientation() == 0 ? 2 : (isLandscapeArea() ? 1 : 0)), wizard_(wizard), context_(context) {}

void MenuBuilder::setTitleId(uint32_t id) { title_ = context_.translator()->translateId(id); }

void MenuBuilder::setTitle(std::u16string_view title) {
  title_ = title;
  renumber();
}

void MenuBuilder::renumber() {
  const size_t total = pages_.size();
  for (size_t n = 0; n < total; ++n) {
    if (total == 1) {
      pages_[n]->setTitle(title_);
    } else {
      // With the title "Menu" and two pages, the first reads "Menu 1/2" and the second "Menu 2/2".
      pages_[n]->setTitle(title_ + u" " + platform::utf8ToUtf16(std::to_string(n + 1) + "/" + std::to_string(total)));
    }
  }
}

std::pair<size_t, int> MenuBuilder::addItem(AEvent* event, std::u16string_view text, int icon,
                                            std::u16string_view alternativeText, int alternativeIcon,
                                            uint8_t state) {
  // On the square layout the fifth item finds four on the last page, opens a second page and is
  // answered as {1, 0}.
  if (pages_.empty() || static_cast<int>(pages_.back()->items().size()) >= capacity()) {
    auto page = std::make_unique<MenuPage>(context_, layout_);
    // Taken before the move below, which gives the page to the wizard.
    pages_.push_back(page.get());
    wizard_.addPage(std::move(page));
    renumber();
  }
  const int item = pages_.back()->addItem(event, text, icon, alternativeText, alternativeIcon, state);
  return {pages_.size() - 1, item};
}

std::pair<size_t, int> MenuBuilder::addItemIds(AEvent* event, uint32_t textId, int icon, uint32_t alternativeTextId,
                                               int alternativeIcon, uint8_t state) {
  const TranslatorRC& translator = *context_.translator();
  return addItem(event, translator.translateId(textId), icon, translator.translateId(alternativeTextId),
                 alternativeIcon, state);
}

bool MenuBuilder::ownsPage(const Wizard::WizardPage* page) const {
  return std::find(pages_.begin(), pages_.end(), page) != pages_.end();
}

}  // namespace korvane

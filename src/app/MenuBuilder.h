// Fills as many menu pages of a screen as its items need, adding each new
// page to the wizard when it is made. One page carries the plain title;
// with several, page n of total reads "<title> n/total".
#ifndef AMBREL_APP_MENU_BUILDER_H_
#define AMBREL_APP_MENU_BUILDER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/MenuPage.h"

namespace korvane {

class MenuBuilder {
 public:
  // The layout follows the screen's shape: 2 when square, else 1 when
  // wider than tall, else 0.
  MenuBuilder(ResourceContainer& context, Wizard& wizard);

  // Only stores the translated title: pages made afterwards carry it.
  void setTitleId(uint32_t id);
  // Every page takes the title, numbered when there are several.
  void setTitle(std::u16string_view title);
  // Adds the item to the last page, starting a page when there is none or
  // the last one is full; answers (page index, item index on the page).
  std::pair<size_t, int> addItem(AEvent* event, std::u16string_view text, int icon,
                                 std::u16string_view alternativeText, int alternativeIcon, uint8_t state);
  // As addItem with both texts by translator id (0: none).
  std::pair<size_t, int> addItemIds(AEvent* event, uint32_t textId, int icon, uint32_t alternativeTextId,
                                    int alternativeIcon, uint8_t state);
  MenuPage& page(size_t index) { return *pages_[index]; }
  size_t pageCount() const { return pages_.size(); }
  bool ownsPage(const Wizard::WizardPage* page) const;
  int layout() const { return layout_; }

 private:
  // Items on a page of this builder's layout.
  int capacity() const { return layout_ == 2 ? 4 : MenuPage::kButtons; }
  void renumber();

  std::vector<MenuPage*> pages_;  // owned by the wizard
  int layout_;
  Wizard& wizard_;
  ResourceContainer& context_;
  std::u16string title_;
};

}  // namespace korvane

#endif  // AMBREL_APP_MENU_BUILDER_H_

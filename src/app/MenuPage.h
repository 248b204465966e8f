// A page of up to six large icon buttons (1048 to 1053, template 105) that
// run a screen action each, laid out as a grid by the screen's shape:
//   0  not wider than tall: 2 columns x 3 rows
//   1  wider than tall:     3 columns x 2 rows
//   2  square:              2 columns x 2 rows (four buttons)
// An item with an alternative text is a toggle: a press flips its state,
// and while the state is set the button shows the alternative text and
// icon. Buttons of items never added stay hidden.
#ifndef AMBREL_APP_MENU_PAGE_H_
#define AMBREL_APP_MENU_PAGE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/ScreenEvents.h"
#include "app/Wizard.h"

namespace korvane {

// The icon of buttons whose item has none.
constexpr int kDefaultMenuIcon = 227;

struct MenuItem {
  uint8_t state = 0;
  AEvent* event = nullptr;  // not owned
  std::u16string text;
  int icon = 0;
  std::u16string alternativeText;
  int alternativeIcon = 0;
  // What the button showed when last drawn (for the dump).
  std::u16string drawnText;
  int drawnIcon = 0;
};

class MenuPage : public Wizard::WizardPage {
 public:
  static constexpr int kTemplate = 105;
  static constexpr int kFirstButton = 1048;
  static constexpr int kButtons = 6;

  MenuPage(ResourceContainer& context, int layout);

  // Appends the item and shows its button; answers its index.
  int addItem(AEvent* event, std::u16string_view text, int icon, std::u16string_view alternativeText,
              int alternativeIcon, uint8_t state);
  // An index outside 0..5 addresses no button.
  void enableItem(int index, bool enable);
  // Stores the state of an existing item and redraws its button.
  void setItemState(int index, uint8_t state);

  // The grid; all divisions integer, the moves applied together.
  void layout() override;
  void onCommand(int id, int notifyCode, intptr_t lParam) override;
  void onDrawItem(uintptr_t wParam, intptr_t lParam) override;
  platform::WindowHandle create(platform::WindowHandle parent) override { return createFromTemplate(parent); }
  std::string dumpItems() const override;

  // 1048 + index; kNoControl for any other index.
  static int controlOfItem(int index);
  // The index of button `id`; 0 for any other id.
  static int itemOfControl(int id);
  static constexpr int kNoControl = 0;

  const std::vector<MenuItem>& items() const { return items_; }

 private:
  bool hasItem(int index) const { return index >= 0 && index < static_cast<int>(items_.size()); }

  std::vector<MenuItem> items_;
  int layout_;
};

// The event of a toggle item whose press can fail to take (a change that
// could not be saved): it shows the item's former state again.
class MenuToggleEvent : public AEvent {
 public:
  // Where the item sits (MenuBuilder::addItem's answer, its page resolved).
  void place(MenuPage* page, int index) {
    page_ = page;
    index_ = index;
  }

 protected:
  // Shows the item's state `on`; nothing before place.
  void showState(bool on) {
    if (page_ != nullptr) page_->setItemState(index_, on ? 1 : 0);
  }

 private:
  MenuPage* page_ = nullptr;
  int index_ = 0;
};

}  // namespace korvane

#endif  // AMBREL_APP_MENU_PAGE_H_

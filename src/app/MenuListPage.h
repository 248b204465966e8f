// A list page (template 88) with one or two large icon buttons (1048,
// 1049) under the list, each running a screen action. The buttons are
// always drawn as enabled.
#ifndef AMBREL_APP_MENU_LIST_PAGE_H_
#define AMBREL_APP_MENU_LIST_PAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "app/ListViewPage.h"

namespace korvane {

class MenuListPage : public ListViewPage {
 public:
  static constexpr int kTemplate = 88;

  explicit MenuListPage(ResourceContainer& context);

  // Appends a button with the translated text, lays the page out again and
  // shows 1048 for the first item, else 1049.
  void addListItem(AEvent* event, uint32_t textId, int icon);

  // The list above the buttons, which are centred in the halves of the
  // width (or in the whole width for one item).
  void layout() override;
  void onCommand(int id, int notifyCode, intptr_t lParam) override;
  void onDrawItem(uintptr_t wParam, intptr_t lParam) override;
  // A transparent text background on the light brush.
  const platform::Brush* colourHook(platform::Dc& hdc) override;
  std::string dumpItems() const override;

 private:
  struct ButtonItem {
    AEvent* event;  // not owned
    std::u16string text;
    int icon;
    int drawnIcon = 0;
  };
  std::vector<ButtonItem> buttons_;
};

}  // namespace korvane

#endif  // AMBREL_APP_MENU_LIST_PAGE_H_

// A list page with two buttons under the list that move the selected row
// up (1076) or down (1075) through the owner's actions (template 96). The
// buttons follow the selection after every tap, move and refresh.
#ifndef AMBREL_APP_ORDER_LIST_VIEW_PAGE_H_
#define AMBREL_APP_ORDER_LIST_VIEW_PAGE_H_

#include <string>

#include "app/ListViewPage.h"

namespace korvane {

class OrderListViewPage : public ListViewPage {
 public:
  static constexpr int kTemplate = 96;
  static constexpr int kMoveUpButton = 1076;
  static constexpr int kMoveDownButton = 1075;

  explicit OrderListViewPage(ResourceContainer& context);

  // The actions run with the page window; not owned.
  void setMoveUpAction(AEvent* action) { moveUp_ = action; }
  void setMoveDownAction(AEvent* action) { moveDown_ = action; }

  // The list over the area less the button bar, the two buttons under it.
  void layout() override;
  void onCommand(int id, int notifyCode, intptr_t lParam) override;
  void onDrawItem(uintptr_t wParam, intptr_t lParam) override;
  void refresh() override;
  // Both off without a selection; up off on the first row, down off on the
  // last; each on otherwise when there are two rows or more.
  void updateMoveButtons();

 private:
  class SelectedEvent : public ADataEvent {
   public:
    explicit SelectedEvent(OrderListViewPage& page) : page_(page) {}
    void handle(platform::WindowHandle, const std::string&) override { page_.updateMoveButtons(); }

   private:
    OrderListViewPage& page_;
  };

  AEvent* moveUp_ = nullptr;
  AEvent* moveDown_ = nullptr;
  SelectedEvent selected_{*this};
};

}  // namespace korvane

#endif  // AMBREL_APP_ORDER_LIST_VIEW_PAGE_H_

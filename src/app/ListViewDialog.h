// A modal dialog (Next and close) with one list page: the user picks one
// entry of a fixed choice list. A tap selects and enables Next; Next or a
// double tap ends it with 42 and the chosen key; close ends it with 43 and
// leaves the chosen key as it was.
#ifndef AMBREL_APP_LIST_VIEW_DIALOG_H_
#define AMBREL_APP_LIST_VIEW_DIALOG_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/Dialog.h"
#include "app/ScreenEvents.h"

namespace korvane {

class ListViewPage;

class ListViewDialog : public Dialog {
 public:
  ListViewDialog(ResourceContainer& context, uint32_t titleId);

  // The entry's text is the translation of the id.
  void choiceListAddId(uint32_t textId, std::string_view key);
  void choiceListAdd(std::u16string_view text, std::string_view key);
  // The row selected when the dialog opens (empty: none).
  void setPreselectedKey(std::string_view key) { preselectedKey_ = key; }
  const std::string& chosenKey() const { return chosenKey_; }

  void createPages() override;
  // Next stays disabled while no row is selected.
  void onInit(platform::WindowHandle host) override;
  void onNext(platform::WindowHandle host) override;

 private:
  struct Choice {
    std::u16string text;
    std::string key;
  };
  class DummyRowSelectedEvent : public ADataEvent {
   public:
    explicit DummyRowSelectedEvent(ListViewDialog& dialog) : dialog_(dialog) {}
    void handle(platform::WindowHandle window, const std::string& key) override;

   private:
    ListViewDialog& dialog_;
  };
  class DoubleClickEvent : public ADataEvent {
   public:
    explicit DoubleClickEvent(ListViewDialog& dialog) : dialog_(dialog) {}
    // `window` is the page's: its parent is the host.
    void handle(platform::WindowHandle window, const std::string& key) override;

   private:
    ListViewDialog& dialog_;
  };

  uint32_t titleId_;
  std::string chosenKey_;
  std::vector<Choice> choices_;
  std::string preselectedKey_;
  ListViewPage* page_ = nullptr;  // owned by the wizard
  DummyRowSelectedEvent rowSelected_{*this};
  DoubleClickEvent doubleClick_{*this};
};

}  // namespace korvane

#endif  // AMBREL_APP_LIST_VIEW_DIALOG_H_

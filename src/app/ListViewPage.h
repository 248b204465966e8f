// A wizard page with one list view in place of its placeholder 1056,
// optionally with the on-screen keyboard under it (in place of 1076) that
// types into the list's edit line for incremental search. The page
// forwards row operations and events to the list.
//
// Templates: 107 the list alone, 111 with the keyboard; pages derived from
// this one bring their own (96, 149, 88).
#ifndef AMBREL_APP_LIST_VIEW_PAGE_H_
#define AMBREL_APP_LIST_VIEW_PAGE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ListView.h"
#include "app/OnScreenKeyboard.h"
#include "app/Wizard.h"

namespace korvane {

class ListViewPage : public Wizard::WizardPage {
 public:
  static constexpr int kListPlace = 1056;
  static constexpr int kKeyboardPlace = 1076;
  static constexpr int kListTemplate = 107;
  static constexpr int kKeyboardTemplate = 111;
  // The light brush of derived pages.
  static constexpr uint32_t kLightColour = 0xDFE5C7;

  ListViewPage(ResourceContainer& context, bool withKeyboard);
  ~ListViewPage() override;

  // The list over the page area below the title bar, or above the keyboard
  // when there is one and "/APP/kbd_visible" is set.
  void layout() override;
  // The list replaces its placeholder; the keyboard replaces its own and
  // types into the list's edit line, whose rows are then highlighted.
  void onInitDialog() override;
  // The keyboard when there is one, else the list.
  void activate() override;
  platform::WindowHandle create(platform::WindowHandle parent) override { return createFromTemplate(parent); }
  // Clears the list (once the window exists) and updates its buttons.
  virtual void refresh();

  // Dropped before the page window exists.
  void addRow(std::u16string_view text, std::string_view key, std::u16string_view rightText, int icon,
              uint32_t colour, std::vector<TextRange> highlights);
  void updateRow(std::u16string_view text, std::string_view key, std::u16string_view rightText, int icon,
                 uint32_t colour);
  void insertRow(size_t index, std::u16string_view text, std::string_view key, std::u16string_view rightText,
                 int icon, uint32_t colour);
  bool removeRow(std::string_view key);
  void setRowEnabled(std::string_view key, bool enabled);
  // False before the page window exists.
  bool selectKey(std::string_view key);
  bool selectIndex(size_t index);
  std::string selectedKey() const { return list_->selectedKey(); }
  std::u16string selectedText() const { return list_->selectedText(); }
  void setListMode(int mode);
  void showTypedText(bool show) { list_->showTypedText(show); }

  void setRowActivatedEvent(ADataEvent* event) { list_->setActivatedEvent(event); }
  void setRowSelectedEvent(ADataEvent* event) { list_->setSelectedEvent(event); }
  void setRowClickedEvent(ADataEvent* event) { list_->setClickedEvent(event); }
  void setPageUpEvent(AEvent* event) { list_->setPageUpEvent(event); }
  void setPageDownEvent(AEvent* event) { list_->setPageDownEvent(event); }
  // A present event also switches the list's text events on.
  void setTextChangedEvent(AWDataEvent* event);
  void enableUp(bool enable) { platform::enableWindow(list_->upButton(), enable); }
  void enableDown(bool enable) { platform::enableWindow(list_->downButton(), enable); }
  // Lays the page and the list out again; answers the rows per page.
  uint32_t reloadRows();
  // Without both page events: Up and Down by the first visible row.
  void updateButtons();
  // The keyboard's digits-and-letters layout (true) or letters (false),
  // with the larger keyboard height.
  void setKeyboardMode(bool on);
  // Gives `text` to the keyboard, which writes it into the edit line when
  // it differs from its buffer (one text event); the edit line then takes
  // it again silently with the caret at its end.
  void setFilterText(std::u16string_view text);

  ListView& list() { return *list_; }
  OnScreenKeyboard* keyboard() { return keyboard_.get(); }

 protected:
  // The page area below the title bar.
  static platform::Rect area();
  const platform::Brush* blackBrush() const { return blackBrush_.get(); }
  const platform::Brush* lightBrush() const { return lightBrush_.get(); }

  std::unique_ptr<ListView> list_;

 private:
  std::unique_ptr<OnScreenKeyboard> keyboard_;
  bool keyboardMode_ = false;
  std::unique_ptr<platform::Brush> blackBrush_;
  std::unique_ptr<platform::Brush> lightBrush_;
};

}  // namespace korvane

#endif  // AMBREL_APP_LIST_VIEW_PAGE_H_

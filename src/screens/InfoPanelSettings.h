// The choice of what one info pane of the navigation screen shows: a list
// of the pane kinds; OK writes the choice to "/NAV/pane1" or "/NAV/pane2"
// at once. The position row sets both panes, latitude on pane 1 and
// longitude on pane 2, whichever pane is edited.
#ifndef AMBREL_SCREENS_INFO_PANEL_SETTINGS_H_
#define AMBREL_SCREENS_INFO_PANEL_SETTINGS_H_

#include "app/Dialog.h"

namespace korvane {

class ListViewPage;

class InfoPanelSettings : public Dialog {
 public:
  // `pane` is 1 or 2.
  InfoPanelSettings(ResourceContainer& context, int pane);

  // The list titled 343 (pane 1) or 344 (pane 2) with the pane's current
  // kind selected (longitude selects the position row).
  void createPages() override;
  // Without a selected row nothing happens and the dialog stays open.
  void onNext(platform::WindowHandle host) override;

 private:
  int pane_;
  ListViewPage* list_ = nullptr;  // owned by the dialog
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_INFO_PANEL_SETTINGS_H_

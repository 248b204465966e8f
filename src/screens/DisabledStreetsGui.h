// The avoided roads: a list of the roads the routes avoid (page 0) and a
// menu for the chosen one (page 1): allow it again or show it on the map.
// Everything the screen does to the list goes through its tools. GUI
// thread.
#ifndef AMBREL_SCREENS_DISABLED_STREETS_GUI_H_
#define AMBREL_SCREENS_DISABLED_STREETS_GUI_H_

#include <memory>
#include <string>
#include <vector>

#include "app/ClassicWizard.h"
#include "app/MenuBuilder.h"
#include "app/ScreenEvents.h"

namespace korvane {

class ListViewPage;

class DisabledStreetsGui : public ClassicWizard {
 public:
  struct Row {
    std::string key;  // the link's position in the list, decimal
    std::u16string text;
  };

  // The avoided links as the screen sees them; the screen's events reach
  // it through the tools.
  class ADisabledStreetsGuiTools {
   public:
    virtual ~ADisabledStreetsGuiTools() = default;
    // Allows the road of the row again (unblocked at once).
    virtual void deleteLink(const std::string& key) = 0;
    // Shows the road of the row on the map.
    virtual void showLinkOnMap(const std::string& key) = 0;
    virtual std::vector<Row> rows() = 0;
  };

  DisabledStreetsGui(ResourceContainer& context, ADisabledStreetsGuiTools& tools);
  ~DisabledStreetsGui() override;

  // The list titled 394 and the menu (delete, show on map); then the rows.
  void createPages() override;
  // Next only while a row is selected.
  void onInit(platform::WindowHandle host) override;
  // On the list, goes to the menu only for a selected row.
  void onNext(platform::WindowHandle host) override;

  // Reloads the rows; Back and Next off, the menu titled 394 again.
  void fillList();

 private:
  void rowSelected(platform::WindowHandle window, const std::string& key);
  void rowActivated(platform::WindowHandle window, const std::string& key);
  void deleteLink(platform::WindowHandle);
  void showLinkOnMap(platform::WindowHandle pageWindow);

  ADisabledStreetsGuiTools& tools_;
  std::unique_ptr<MenuBuilder> menu_;
  ListViewPage* list_ = nullptr;  // owned by the screen
  BoundDataEvent<DisabledStreetsGui> rowSelectedEvent_{*this, &DisabledStreetsGui::rowSelected};
  BoundDataEvent<DisabledStreetsGui> rowActivatedEvent_{*this, &DisabledStreetsGui::rowActivated};
  BoundEvent<DisabledStreetsGui> deleteEvent_{*this, &DisabledStreetsGui::deleteLink};
  BoundEvent<DisabledStreetsGui> showOnMapEvent_{*this, &DisabledStreetsGui::showLinkOnMap};
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_DISABLED_STREETS_GUI_H_

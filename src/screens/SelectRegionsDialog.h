// The region screen: the map regions of the atlas (the regions, states or
// countries above the sheets that hold data), chosen or not by a double
// tap. A row starts chosen when its region is in use; a region the
// registry's map list leaves out is grey and cannot be chosen. OK ends the
// screen with 42; its caller stores selectedRegionsText when it differs from
// storedRegionsText. The choice takes effect at the next start.
#ifndef AMBREL_SCREENS_SELECT_REGIONS_DIALOG_H_
#define AMBREL_SCREENS_SELECT_REGIONS_DIALOG_H_

#include <cstdint>
#include <map>
#include <string>

#include "app/Dialog.h"
#include "app/ScreenEvents.h"

namespace korvane {

class ListViewPage;

class SelectRegionsDialog : public Dialog {
 public:
  static constexpr int kChosenIcon = 159;
  static constexpr int kUnchosenIcon = 160;
  static constexpr uint32_t kUnchosenColour = 0xA0A0A0;

  struct Region {
    std::u16string caption;  // translated
    bool listed = false;     // the registry's map list names it
    bool chosen = false;
  };

  explicit SelectRegionsDialog(ResourceContainer& context);

  // Reads "/APP/selected_regions" and lists the regions sorted by caption.
  void createPages() override;

  // The chosen regions' ids in id order joined by ","; "allmaps" when every
  // region that can be chosen is chosen, or none (a choice of nothing would
  // leave no map).
  std::u16string selectedRegionsText() const;
  // "/APP/selected_regions" as the screen read it.
  const std::u16string& storedRegionsText() const { return storedRegionsText_; }
  const std::map<std::u16string, Region>& regions() const { return regions_; }

 private:
  class ToggleEvent : public ADataEvent {
   public:
    explicit ToggleEvent(SelectRegionsDialog& dialog) : dialog_(dialog) {}
    void handle(platform::WindowHandle window, const std::string& key) override;

   private:
    SelectRegionsDialog& dialog_;
  };

  void collectRegions();
  void showRow(const std::u16string& id, const Region& region, bool add);

  ListViewPage* page_ = nullptr;  // owned by the wizard
  std::map<std::u16string, Region> regions_;
  std::u16string storedRegionsText_;
  ToggleEvent toggle_{*this};
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_SELECT_REGIONS_DIALOG_H_

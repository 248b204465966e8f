/*
 * Builds the list of map regions from the atlas, flips a region's mark when its row is activated,
 * and turns the marks into the setting text. The map of regions is filled from the atlas first,
 * and its entries then become rows keyed by region id in UTF-8. A toggle finds the entry again by
 * that key, changes it and redraws that one row, so the map holds the state and the rows only show
 * it. Nothing is written to the settings here.
 */
#include "screens/SelectRegionsDialog.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/ListView.h"
#include "app/ListViewPage.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "mapdata/AtlasTree.h"
#include "platform/text_codec.h"

namespace korvane {
namespace {

constexpr uint32_t kSelectRegionsTitle = 359;
constexpr std::u16string_view kAllMaps = u"allmaps";

}  // namespace

SelectRegionsDialog::SelectRegionsDialog(ResourceContainer& context) : Dialog(context, kNextAndClose) {}

void SelectRegionsDialog::createPages() {
  auto page = std::make_unique<ListViewPage>(context(), false);
  page_ = page.get();
  addPage(std::move(page));
  page_->setTitleById(kSelectRegionsTitle);
  page_->setListMode(ListView::kIconText);
  page_->setRowActivatedEvent(&toggle_);
  storedRegionsText_ = context().setting(u"/APP/selected_regions", kAllMaps);
  collectRegions();
  std::vector<const std::pair<const std::u16string, Region>*> rows;
  for (const auto& entry : regions_) rows.push_back(&entry);
  // The map runs in id order and the sort is stable, so regions with equal captions stay in id
  // order.
  std::stable_sort(rows.begin(), rows.end(), [](const auto* a, const auto* b) {
    return a->second.caption < b->second.caption;
  });
  for (const auto* row : rows) showRow(row->first, row->second, true);
}

void SelectRegionsDialog::collectRegions() {
  const AtlasTree& atlas = *context().atlas();
  for (const AtlasSheet& sheet : atlas.sheetStore()) {
    if (sheet.dataFolder.size() <= 1) continue;
    AtlasSheet region;
    // The first level that gives a sheet wins: region, then state, then country.
    for (int32_t level : {AtlasSheet::kRegion, AtlasSheet::kState, AtlasSheet::kCountry}) {
      region = atlas.sheetOf(sheet.id, level);
      if (!region.id.empty()) break;
    }
    if (region.id.empty() || regions_.count(region.id) != 0) continue;
    const bool listed = region.listed != 0;
    // The starting mark comes from the region's state in the atlas, not from the stored setting
    // text.
    regions_[region.id] = Region{context().translator()->translateText(region.caption), listed,
                                 listed && region.state == AtlasSheet::kActive};
  }
}

void SelectRegionsDialog::showRow(const std::u16string& id, const Region& region, bool add) {
  const int icon = region.chosen ? kChosenIcon : kUnchosenIcon;
  const uint32_t colour = region.chosen ? 0 : kUnchosenColour;
  const std::string key = platform::utf16ToUtf8(id);
  if (add) {
    page_->addRow(region.caption, key, u"", icon, colour, {});
  } else {
    page_->updateRow(region.caption, key, u"", icon, colour);
  }
}

std::u16string SelectRegionsDialog::selectedRegionsText() const {
  std::u16string text;
  bool everyListedChosen = true;
  for (const auto& [id, region] : regions_) {
    if (region.listed && !region.chosen) everyListedChosen = false;
    if (!region.chosen) continue;
    if (!text.empty()) text += u",";
    text += id;
  }
  // With A and B listed and C not, choosing only A gives "A"; choosing A and B gives "allmaps",
  // since an unlisted region does not count against it.
  return text.empty() || everyListedChosen ? std::u16string(kAllMaps) : text;
}

void SelectRegionsDialog::ToggleEvent::handle(platform::WindowHandle, const std::string& key) {
  const auto found = dialog_.regions_.find(platform::utf8ToUtf16(key));
  if (found == dialog_.regions_.end() || !found->second.listed) return;
  found->second.chosen = !found->second.chosen;
  dialog_.showRow(found->first, found->second, false);
}

}  // namespace korvane

// The recent searches: the history's records newest first, one row each
// (key: the record's position, "0" the newest); a tap opens the actions on
// that record at once. The actions are the search screen's; those that
// leave end this dialog and its parent, the search screen, with IDOK.
// Nothing here changes the history document. GUI thread.
#ifndef AMBREL_SCREENS_RECENT_SEARCH_DIALOG_H_
#define AMBREL_SCREENS_RECENT_SEARCH_DIALOG_H_

#include <cstdint>
#include <deque>
#include <string>

#include "app/ClassicWizard.h"
#include "app/ListViewPage.h"
#include "app/ScreenEvents.h"
#include "search/SearchRow.h"

namespace korvane {

class RecentSearchDialog : public ClassicWizard {
 public:
  static constexpr uint32_t kTitle = 421;

  RecentSearchDialog(ResourceContainer& context, std::deque<SearchResult> records);

  // Runs the dialog over `parent`, the screen the leaving actions end too.
  intptr_t showOver(platform::WindowHandle parent);

  void createPages() override;
  // Next only with a selected row.
  void onInit(platform::WindowHandle host) override;

 private:
  void rowSelected(platform::WindowHandle, const std::string& key);
  void navigateTo(platform::WindowHandle);
  void showOnMap(platform::WindowHandle);
  void setAsDeparture(platform::WindowHandle);
  void setAsDestination(platform::WindowHandle);
  void setAsWaypoint(platform::WindowHandle);
  void addToFavourites(platform::WindowHandle pageWindow);
  void routeRecord(int role);
  void closeBoth();
  const SearchResult& record() const { return records_[selected_]; }

  std::deque<SearchResult> records_;
  size_t selected_ = 0;
  platform::WindowHandle parent_ = platform::kNoWindow;
  ListViewPage* list_ = nullptr;

  BoundDataEvent<RecentSearchDialog> rowSelectedEvent_{*this, &RecentSearchDialog::rowSelected};
  BoundEvent<RecentSearchDialog> navigateToEvent_{*this, &RecentSearchDialog::navigateTo};
  BoundEvent<RecentSearchDialog> showOnMapEvent_{*this, &RecentSearchDialog::showOnMap};
  BoundEvent<RecentSearchDialog> setAsDepartureEvent_{*this, &RecentSearchDialog::setAsDeparture};
  BoundEvent<RecentSearchDialog> setAsDestinationEvent_{*this, &RecentSearchDialog::setAsDestination};
  BoundEvent<RecentSearchDialog> setAsWaypointEvent_{*this, &RecentSearchDialog::setAsWaypoint};
  BoundEvent<RecentSearchDialog> addToFavoritiesEvent_{*this, &RecentSearchDialog::addToFavourites};
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_RECENT_SEARCH_DIALOG_H_

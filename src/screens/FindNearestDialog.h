// Finds the points of interest nearest to a map point: the driver chooses
// a group of POI kinds ("any" for a few of every kind) or the imported data
// sets, then one kind, data set or all of them, and gets the described
// results nearest first with their distances; on one of them the usual
// place actions. Opened by the map info bubble with the tapped point.
// Choices are kept while the screen is open, so Back and Next with the same
// choice reuse the pages built. Built on the stack and run modally; a
// non-zero result means an action closed it. GUI thread.
#ifndef AMBREL_SCREENS_FIND_NEAREST_DIALOG_H_
#define AMBREL_SCREENS_FIND_NEAREST_DIALOG_H_

#include <cstdint>
#include <string>
#include <vector>

#include "app/ClassicWizard.h"
#include "app/ScreenEvents.h"
#include "foundation/tm_point.h"
#include "mapdata/FindProcessor.h"
#include "screens/ObjectDescription.h"

namespace korvane {

class ListViewPage;

class FindNearestDialog : public ClassicWizard {
 public:
  // Page indices; the actions may take more than one menu page.
  static constexpr size_t kGroupsPage = 0;
  static constexpr size_t kCategoriesPage = 1;
  static constexpr size_t kResultsPage = 2;
  static constexpr size_t kActionsPage = 3;

  // `centre` in milliseconds of arc (x longitude, y latitude).
  FindNearestDialog(ResourceContainer& context, TmPoint<int> centre);

  void createPages() override;
  // Next waits for a chosen group.
  void onInit(platform::WindowHandle host) override;
  void onNext(platform::WindowHandle host) override;
  void onBack(platform::WindowHandle host) override;

 private:
  void goTo(size_t index);
  ListViewPage& addListPage(uint32_t titleId);
  void fillGroups();
  // The categories of the chosen group, or the imported data sets.
  void fillCategories();
  void fillImports();
  // Searches by the category key and fills the results page.
  void search();
  std::vector<magma::FindProcessor::MpvDistance> nearestHits();
  void fillResults(const std::vector<magma::FindProcessor::MpvDistance>& hits);
  // The description at the results page's selected key; null without one.
  const ObjectDescription* chosen();
  void setRoutingPoint(int role);

  void rowActivated(platform::WindowHandle, const std::string&) { onNext(hostWindow()); }
  void rowSelected(platform::WindowHandle, const std::string& key) { enableButton1008(!key.empty()); }
  void navigateTo(platform::WindowHandle);
  void setAsDeparture(platform::WindowHandle);
  void setAsWaypoint(platform::WindowHandle);
  void setAsDestination(platform::WindowHandle);
  void showOnMap(platform::WindowHandle);
  void addToFavourites(platform::WindowHandle pageWindow);

  BoundDataEvent<FindNearestDialog> rowActivatedEvent_{*this, &FindNearestDialog::rowActivated};
  BoundDataEvent<FindNearestDialog> rowSelectedEvent_{*this, &FindNearestDialog::rowSelected};
  BoundEvent<FindNearestDialog> showOnMapEvent_{*this, &FindNearestDialog::showOnMap};
  BoundEvent<FindNearestDialog> addToFavouritesEvent_{*this, &FindNearestDialog::addToFavourites};
  BoundEvent<FindNearestDialog> navigateToEvent_{*this, &FindNearestDialog::navigateTo};
  BoundEvent<FindNearestDialog> setAsDepartureEvent_{*this, &FindNearestDialog::setAsDeparture};
  BoundEvent<FindNearestDialog> setAsWaypointEvent_{*this, &FindNearestDialog::setAsWaypoint};
  BoundEvent<FindNearestDialog> setAsDestinationEvent_{*this, &FindNearestDialog::setAsDestination};
  TmPoint<int> centre_;
  std::vector<ObjectDescription> results_;
  std::string resultKey_;
  std::string groupKey_ = "any";
  std::string categoryKey_ = "any";
  // Owned by the screen.
  ListViewPage* groups_ = nullptr;
  ListViewPage* categories_ = nullptr;
  ListViewPage* resultsPage_ = nullptr;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_FIND_NEAREST_DIALOG_H_

// The search screen (host 109: Back, Extra, close, Next): a mirror of the
// search back end. After every event it redraws the page that the back
// end's state asks for: the search menu, the actions on a found object, the
// list to type into (with its edit line and keyboard), the plain list or
// the details. Typed text reaches the back end once, kTypingDelay ms after
// the last change. Each found object is stored first among the recent
// searches; the actions hand it to the application.
//
// The back end keeps its state when the screen closes, so reopening shows
// the same page. GUI thread.
#ifndef AMBREL_SCREENS_SEARCH_GUI_H_
#define AMBREL_SCREENS_SEARCH_GUI_H_

#include <cstdint>
#include <memory>
#include <string>

#include "app/InfoListPage.h"
#include "app/ListViewPage.h"
#include "app/MenuBuilder.h"
#include "app/ScreenEvents.h"
#include "app/Wizard.h"
#include "search/ASearchWizard.h"

namespace korvane {

class SearchGui : public Wizard {
 public:
  static constexpr uint32_t kTypingTimer = 42;
  static constexpr uint32_t kTypingDelay = 250;
  // Row icons, and the colour of a row that cannot be chosen (GDI's).
  static constexpr int kRowIcon = 161;
  static constexpr int kPoiIconBase = 80000;
  static constexpr uint32_t kGreyRow = 0xA0A0A0;
  // The label of the back end's "ANY" row.
  static constexpr uint32_t kAnyText = 319;

  // `wizard` is borrowed; the history is the file the context's atlas names.
  SearchGui(ResourceContainer& context, ASearchWizard& wizard);
  ~SearchGui() override;

  void createPages() override;
  // A redraw.
  void onInit(platform::WindowHandle host) override;
  void onNext(platform::WindowHandle host) override;
  void onBack(platform::WindowHandle host) override;
  // Ends the screen with 0; the back end keeps its state.
  void onOk(platform::WindowHandle host) override;
  // Home.
  void onExtra(platform::WindowHandle host) override;
  intptr_t dialogProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  // The title text id of a status code (0 for an unknown code).
  static uint32_t statusTitle(int32_t status);

 private:
  // The page of the back end's state made current, titled and filled.
  void refresh();
  void fillList(ListViewPage& page, bool withTypedText);
  void fillTypingList();
  void storeResult();
  void updateButtons(int32_t kind);
  bool isActionsPage(size_t index) const;
  void measurePageSizes();
  void onTypingPaused();
  // Typing whose pause has not elapsed goes to the back end now and the
  // list is redrawn for it, so that what the user does next acts on the
  // list for the text shown. Answers whether there was such typing.
  bool applyPendingTyping();
  static void showWait(bool wait);

  void fire(int32_t event);
  void address(platform::WindowHandle) { fire(kEventAddressSearch); }
  void cityRegion(platform::WindowHandle) { fire(kEventCitySearch); }
  void poiByName(platform::WindowHandle) { fire(kEventPoiSearch); }
  void importByName(platform::WindowHandle) { fire(kEventImportSearch); }
  void postcode(platform::WindowHandle) { fire(kEventPostcodeSearch); }
  void recentSearches(platform::WindowHandle);
  void navigateTo(platform::WindowHandle);
  void showOnMap(platform::WindowHandle);
  void setAsDeparture(platform::WindowHandle);
  void setAsDestination(platform::WindowHandle);
  void setAsWaypoint(platform::WindowHandle);
  void routeResult(int32_t event, int role);
  void backToList();
  SearchResult actionResult();
  void addToFavourites(platform::WindowHandle pageWindow);
  void rowActivated(platform::WindowHandle, const std::string& key);
  void keyChanged(platform::WindowHandle, const std::u16string& text);
  void prevStopper(platform::WindowHandle);
  void nextStopper(platform::WindowHandle);

  ASearchWizard& wizard_;
  std::u16string historyFile_;
  bool importMapsPresent_ = false;
  std::u16string typedText_;
  uint32_t typingTimer_ = 0;
  bool editSync_ = true;
  int32_t lastStatus_ = -1;

  BoundEvent<SearchGui> addressEvent_{*this, &SearchGui::address};
  BoundEvent<SearchGui> cityRegionEvent_{*this, &SearchGui::cityRegion};
  BoundEvent<SearchGui> poiByNameEvent_{*this, &SearchGui::poiByName};
  BoundEvent<SearchGui> importByNameEvent_{*this, &SearchGui::importByName};
  BoundEvent<SearchGui> postcodeEvent_{*this, &SearchGui::postcode};
  BoundEvent<SearchGui> recentSearchEvent_{*this, &SearchGui::recentSearches};
  BoundEvent<SearchGui> navigateToEvent_{*this, &SearchGui::navigateTo};
  BoundEvent<SearchGui> showOnMapEvent_{*this, &SearchGui::showOnMap};
  BoundEvent<SearchGui> setAsDepartureEvent_{*this, &SearchGui::setAsDeparture};
  BoundEvent<SearchGui> setAsDestinationEvent_{*this, &SearchGui::setAsDestination};
  BoundEvent<SearchGui> setAsWaypointEvent_{*this, &SearchGui::setAsWaypoint};
  BoundEvent<SearchGui> addToFavoritiesEvent_{*this, &SearchGui::addToFavourites};
  BoundDataEvent<SearchGui> rowActivatedEvent_{*this, &SearchGui::rowActivated};
  BoundWDataEvent<SearchGui> keyChangedEvent_{*this, &SearchGui::keyChanged};
  BoundEvent<SearchGui> prevStopperEvent_{*this, &SearchGui::prevStopper};
  BoundEvent<SearchGui> nextStopperEvent_{*this, &SearchGui::nextStopper};

  std::unique_ptr<MenuBuilder> searchMenu_;
  std::unique_ptr<MenuBuilder> actionsMenu_;
  // Pages by their index in the screen; the screen owns the pages.
  size_t firstActionsPage_ = 0;
  size_t favouritesActionsPage_ = 0;
  size_t actionsPageEnd_ = 0;
  size_t typingPageIndex_ = 0;
  size_t plainPageIndex_ = 0;
  size_t detailsPageIndex_ = 0;
  ListViewPage* typingPage_ = nullptr;
  ListViewPage* plainPage_ = nullptr;
  InfoListPage* detailsPage_ = nullptr;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_SEARCH_GUI_H_

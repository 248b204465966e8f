/*
 * Shows the state of a search wizard that it does not own and turns presses into that wizard's
 * events. Nearly every handler fires an event or chooses a row and then calls refresh(), which
 * asks the wizard for its page kind, fills the matching page and sets the buttons. Typing takes a
 * detour through a timer: keyChanged() keeps the text and onTypingPaused() hands it over, while
 * applyPendingTyping() lets Next and a row press force that step early. The page indices set by
 * createPages() tie the wizard's page kinds to the screen's pages, so they must be set before the
 * first redraw.
 */
#include "screens/SearchGui.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "app/AKorvaneApplication.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "mapdata/AtlasTree.h"
#include "platform_gui/dialogs.h"
#include "platform/message_box.h"
#include "screens/RecentSearchDialog.h"
#include "screens/SearchScreenHistory.h"
#include "screens/SearchResultActions.h"
#include "search/SearchHistory.h"

namespace korvane {

namespace {

// Title text ids by status code.
constexpr std::array<uint32_t, 24> kStatusTitles = {247, 248, 249, 250, 251, 252, 253, 254, 255, 256, 257, 258,
                                                    259, 260, 261, 262, 264, 265, 266, 388, 416, 417, 418, 438};

// Whether the atlas lists a selected map in the range of import map ids.
bool hasImportMaps(const AtlasTree* atlas) {
  if (atlas == nullptr) return false;
  const auto [first, last] = atlas->nextImportMapId();
  for (const AtlasSheet& sheet : atlas->sheetsWithState(0)) {
    // Both ends of the range count. One listed sheet inside it is enough.
    if (sheet.mapId >= first && sheet.mapId <= last) return true;
  }
  return false;
}

}  // namespace

// Whether import maps are present is found once, here, and createPages() relies on it; sheets that
// change while the screen is open do not alter the menu. Without an atlas the history path is
// empty.
SearchGui::SearchGui(ResourceContainer& context, ASearchWizard& wizard)
    : Wizard(context, kFourButtonHost),
      wizard_(wizard),
      historyFile_(context.atlas() != nullptr ? search::searchHistoryPath(*context.atlas()) : std::u16string()),
      importMapsPresent_(hasImportMaps(context.atlas())) {}

// A timer still running means typing that has not reached the back end; it is dropped with the
// screen.
SearchGui::~SearchGui() {
  if (typingTimer_ != 0) platform::killTimer(hostWindow(), typingTimer_);
}

// The status is the index into the table: 6 gives 253 and 23, the last, gives 438. A negative
// status or one from 24 up gives 0. The sign is tested first, since the cast would turn a negative
// number into a huge index.
uint32_t SearchGui::statusTitle(int32_t status) {
  return status >= 0 && static_cast<size_t>(status) < kStatusTitles.size() ? kStatusTitles[status] : 0;
}

void SearchGui::createPages() {
  // The search menu must be added first, because refresh() shows page 0 for the menu kind.
  searchMenu_ = std::make_unique<MenuBuilder>(context(), *this);
  searchMenu_->addItemIds(&addressEvent_, 135, 259, 0, 0, 0);
  searchMenu_->addItemIds(&cityRegionEvent_, 136, 261, 0, 0, 0);
  searchMenu_->addItemIds(&poiByNameEvent_, 137, 265, 0, 0, 0);
  searchMenu_->addItemIds(&postcodeEvent_, 138, 287, 0, 0, 0);
  searchMenu_->addItemIds(&recentSearchEvent_, 421, 465, 0, 0, 0);
  const auto [importPage, importItem] =
      searchMenu_->addItemIds(&importByNameEvent_, 415, importMapsPresent_ ? 466 : 467, 0, 0, 0);
  // The item stays visible without import maps, with its other icon, but cannot be pressed.
  if (!importMapsPresent_) searchMenu_->page(importPage).enableItem(importItem, false);

  // The actions pages are the half-open range from firstActionsPage_ to actionsPageEnd_. Both ends
  // are taken from pageCount(), so nothing else may add a page between these two readings.
  firstActionsPage_ = pageCount();
  actionsMenu_ = std::make_unique<MenuBuilder>(context(), *this);
  // The events are matched to the fields of PlaceActionEvents by position alone. All are AEvent
  // pointers, so two in the wrong order would still compile and swap the actions.
  addPlaceActions(*actionsMenu_, {&navigateToEvent_, &setAsDepartureEvent_, &setAsWaypointEvent_,
                                  &setAsDestinationEvent_, &showOnMapEvent_});
  const size_t favouritesPage = actionsMenu_->addItemIds(&addToFavoritiesEvent_, 146, 269, 0, 0, 0).first;
  // addItemIds() answers with a page number within its own menu, so the menu's first page is
  // added: page 1 of a menu that starts at screen page 2 is screen page 3.
  favouritesActionsPage_ = firstActionsPage_ + favouritesPage;
  actionsPageEnd_ = pageCount();

  auto typing = std::make_unique<ListViewPage>(context(), true);
  // The plain pointer is taken before the move, which leaves the unique_ptr empty; the screen then
  // owns the page and the pointer is only borrowed. The two pages below follow the same order.
  typingPage_ = typing.get();
  typingPageIndex_ = pageCount();
  addPage(std::move(typing));
  typingPage_->setRowClickedEvent(&rowActivatedEvent_);
  typingPage_->setTextChangedEvent(&keyChangedEvent_);
  typingPage_->setPageUpEvent(&prevStopperEvent_);
  typingPage_->setPageDownEvent(&nextStopperEvent_);

  auto plain = std::make_unique<ListViewPage>(context(), false);
  plainPage_ = plain.get();
  plainPageIndex_ = pageCount();
  addPage(std::move(plain));
  auto details = std::make_unique<InfoListPage>(context());
  detailsPage_ = details.get();
  detailsPageIndex_ = pageCount();
  addPage(std::move(details));
  for (ListViewPage* list : {plainPage_, static_cast<ListViewPage*>(detailsPage_)}) {
    list->setRowClickedEvent(&rowActivatedEvent_);
    list->setPageUpEvent(&prevStopperEvent_);
    list->setPageDownEvent(&nextStopperEvent_);
  }
  // Measuring needs the typing and plain pages, so it comes after both are made.
  measurePageSizes();
  wizard_.setTranslator(context().translator(), kAnyText);
}

// The back end pages its lists by the rows the screen shows at once, which
// depend on the keyboard (letters, or digits and letters) and on the row
// kind (text, or icon and text).
void SearchGui::measurePageSizes() {
  typingPage_->setListMode(ListView::kOneLine);
  typingPage_->setKeyboardMode(false);
  wizard_.setListPageSize(static_cast<int32_t>(typingPage_->reloadRows()));
  typingPage_->setKeyboardMode(true);
  const auto digitRows = static_cast<int32_t>(typingPage_->reloadRows());
  wizard_.setPostcodePageSize(digitRows);
  wizard_.setHouseNumberPageSize(digitRows);
  // The keyboard goes back to letters before the icon rows are counted; otherwise the size for
  // points of interest would be that of the digit keyboard.
  typingPage_->setKeyboardMode(false);
  typingPage_->setListMode(ListView::kIconText);
  wizard_.setPoiPageSize(static_cast<int32_t>(typingPage_->reloadRows()));

  plainPage_->setListMode(ListView::kOneLine);
  // The two details sizes are measured on the plain page, not on the details page itself.
  wizard_.setDetailsPageSize(static_cast<int32_t>(plainPage_->reloadRows()));
  plainPage_->setListMode(ListView::kIconText);
  wizard_.setPoiDetailsPageSize(static_cast<int32_t>(plainPage_->reloadRows()));
}

void SearchGui::onInit(platform::WindowHandle) { refresh(); }

void SearchGui::showWait(bool wait) { platform::setCursor(wait ? platform::Cursor::kWait : platform::Cursor::kArrow); }

bool SearchGui::isActionsPage(size_t index) const { return index >= firstActionsPage_ && index < actionsPageEnd_; }

// The order matters: the old page is hidden first, the new one is titled and filled while it is
// not yet current, and the buttons come last because updateButtons() reads the current page and
// its selected row.
void SearchGui::refresh() {
  showWait(true);
  const int32_t kind = wizard_.pageKind();
  const size_t current = currentPage();
  bool stay = false;
  size_t target = 0;
  switch (kind) {
    case kPageAction:
      // The wizard knows one action state, but the menu may span several pages. A redraw therefore
      // keeps the actions page the user has turned to instead of jumping back to the first.
      stay = isActionsPage(current);
      target = stay ? current : firstActionsPage_;
      break;
    case kPageListWithText: target = typingPageIndex_; break;
    case kPageList: target = plainPageIndex_; break;
    case kPageMenu: target = 0; break;
    default: target = detailsPageIndex_; break;
  }
  // An actions page that stays is still hidden and shown again; another page that stays is only
  // activated.
  const bool change = target != current || stay;
  if (change) showPage(current, false);
  page(target).setTitleById(statusTitle(wizard_.statusCode()));
  switch (kind) {
    case kPageAction: storeResult(); break;
    case kPageListWithText: fillTypingList(); break;
    case kPageList: fillList(*plainPage_, false); break;
    default: break;
  }
  if (change) {
    setCurrentPage(target);
    showPage(target, true);
  } else {
    page(target).activate();
  }
  updateButtons(kind);
  showWait(false);
}

// Each redraw in the action state comes here, also after Next or Back has turned between actions
// pages, so add() can be given the same record again. The history is opened and saved within the
// call and no copy is kept.
void SearchGui::storeResult() {
  const SearchResult record = wizard_.buildResult();
  SearchHistory history(historyFile_);
  history.add(record);
  history.save();
}

void SearchGui::fillList(ListViewPage& page, bool withTypedText) {
  const std::vector<SearchRow> rows = wizard_.pageRows();
  page.refresh();
  if (withTypedText) page.showTypedText(wizard_.hasSelection());
  const bool icons = wizard_.featureFlag();
  page.setListMode(icons ? ListView::kIconText : ListView::kOneLine);
  for (size_t i = 0; i < rows.size(); ++i) {
    const SearchRow& row = rows[i];
    // 0xFFFF marks a row without a type. With icons on, type 12 gets icon 80012; a row without a
    // type, or a list without icons, gets the common row icon.
    const int icon = icons && row.poiType != 0xFFFF ? kPoiIconBase + row.poiType : kRowIcon;
    // Only the first row can be the back end's "ANY" entry, so a later row with that text keeps
    // it. Without a translator the raw word is shown.
    const std::u16string text = i == 0 && row.text == u"ANY" && context().translator() != nullptr
                                    ? context().translator()->translateId(kAnyText)
                                    : row.text;
    std::vector<TextRange> highlights(row.matchSpans.begin(), row.matchSpans.end());
    page.addRow(text, row.key, u"", icon, row.selectable ? 0 : kGreyRow, std::move(highlights));
    page.setRowEnabled(row.key, row.selectable != 0);
  }
  const std::string key = wizard_.currentKey();
  if (!key.empty()) page.selectKey(key);
  // A single row is selected whatever the current key says, so Next can act on it without a press.
  // This has to follow the selection above to win over it.
  if (rows.size() == 1) page.selectKey(rows.front().key);
  page.enableUp(wizard_.canDo(kEventPageUp));
  page.enableDown(wizard_.canDo(kEventPageDown));
}

void SearchGui::fillTypingList() {
  // With editSync_ set, the edit line is emptied before the fill and takes the back end's text
  // after it. With it cleared, neither step runs and the user's text and typing stay untouched.
  if (editSync_) typingPage_->setFilterText(u"");
  fillList(*typingPage_, true);
  const int32_t status = wizard_.statusCode();
  // The keyboard is set only when the status changes, so a redraw within one step leaves it alone:
  // going from 5 to 6 brings up the digits, 6 to 6 does nothing. lastStatus_ starts at -1, which
  // makes the first fill with a known status set it.
  if (status != lastStatus_) {
    typingPage_->setKeyboardMode(status == 6 || status == 12);
    lastStatus_ = status;
  }
  if (editSync_) typingPage_->setFilterText(wizard_.currentRecord().text);
}

void SearchGui::updateButtons(int32_t kind) {
  bool next = false;
  const size_t current = currentPage();
  if (isActionsPage(current)) {
    // Next turns the actions pages and ends at the one holding the favourites item, which was
    // added last.
    next = current != favouritesActionsPage_;
  } else if (kind == kPageListWithText || kind == kPageList || kind >= 4) {
    // The cast needs a list page to be current, which is why refresh() sets the current page
    // before it calls here.
    auto& list = static_cast<ListViewPage&>(page(current));
    const std::string key = list.selectedKey();
    // Both are required: a row selected in the list, and the wizard's consent to go on with its
    // key.
    next = list.list().selectedIndex() >= 0 && wizard_.canProceed(key);
  } else {
    next = wizard_.canDo(kEventNext);
  }
  enableButton1008(next);
  enableButton1007(wizard_.canDo(kEventBack));
  enableButton1009(wizard_.canDo(kEventHome));
}

void SearchGui::fire(int32_t event) {
  showWait(true);
  wizard_.fireEventWithKey(event);
  refresh();
}

void SearchGui::onNext(platform::WindowHandle) {
  showWait(true);
  const size_t current = currentPage();
  if (isActionsPage(current)) {
    // Turning an actions page fires no event at the wizard; the refresh() at the end keeps the new
    // page and updates the buttons.
    if (current + 1 < actionsPageEnd_) {
      showPage(current, false);
      setCurrentPage(current + 1);
      // On the typing page, pending text is applied first. With none pending, the test fails and
      // the next branch chooses the selected row as it stands.
      showPage(current + 1, true);
    }
  } else if (current == typingPageIndex_ && applyPendingTyping()) {
    // The list was redrawn for the typing: Next goes on only as that list
    // allows.
    if (currentPage() != typingPageIndex_ ||
        !platform::isWindowEnabled(platform::getDlgItem(hostWindow(), kNextButton))) {
      showWait(false);
      return;
    }
    wizard_.chooseRow(typingPage_->selectedKey());
  } else if (current == typingPageIndex_ || current == plainPageIndex_ || current == detailsPageIndex_) {
    wizard_.chooseRow(static_cast<ListViewPage&>(page(current)).selectedKey());
  } else {
    wizard_.fireEventWithKey(kEventNext);
  }
  showWait(false);
  refresh();
}

void SearchGui::onBack(platform::WindowHandle) {
  showWait(true);
  const size_t current = currentPage();
  // Only the first actions page, or a page outside the actions, sends Back to the wizard; the
  // later actions pages just turn back by one.
  if (isActionsPage(current) && current != firstActionsPage_) {
    showPage(current, false);
    setCurrentPage(current - 1);
    showPage(current - 1, true);
  } else {
    wizard_.fireEventWithKey(kEventBack);
  }
  refresh();
}

void SearchGui::onOk(platform::WindowHandle host) { platform::endDialog(host, 0); }

void SearchGui::onExtra(platform::WindowHandle) {
  wizard_.fireEventWithKey(kEventHome);
  refresh();
}

intptr_t SearchGui::dialogProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Only the typing timer is taken here; other timers and messages go to the base class.
  if (message == platform::kWmTimer && wParam == kTypingTimer) {
    onTypingPaused();
    return 0;
  }
  return Wizard::dialogProc(window, message, wParam, lParam);
}

void SearchGui::keyChanged(platform::WindowHandle, const std::u16string& text) {
  typedText_ = text;
  // Setting the timer again under the same id restarts the wait. A letter followed 100 ms later by
  // a second one is sent once, 250 ms after the second. A nonzero typingTimer_ marks the typing as
  // pending.
  typingTimer_ = platform::setTimer(hostWindow(), kTypingTimer, kTypingDelay);
}

// The redraw leaves the edit line alone: it holds what the user typed.
void SearchGui::onTypingPaused() {
  // Text that was changed and changed back within the pause equals the record and is not sent
  // again; the list is still redrawn.
  if (typedText_ != wizard_.currentRecord().text) wizard_.typedText(typedText_);
  editSync_ = false;
  refresh();
  platform::killTimer(hostWindow(), kTypingTimer);
  typingTimer_ = 0;
  // Set back only after the redraw, so that later redraws take the edit line from the back end
  // again.
  editSync_ = true;
}

bool SearchGui::applyPendingTyping() {
  if (typingTimer_ == 0) return false;
  onTypingPaused();
  return true;
}

// A row of the list shown before pending typing counts only when the list
// for the typing still has it.
void SearchGui::rowActivated(platform::WindowHandle, const std::string& key) {
  if (applyPendingTyping()) {
    const std::vector<ListViewRow>& rows = typingPage_->list().rows();
    if (currentPage() != typingPageIndex_ ||
        std::none_of(rows.begin(), rows.end(), [&key](const ListViewRow& row) { return row.key == key; })) {
      return;
    }
  }
  // The wizard has the last word on a row, whether or not typing was pending.
  if (!wizard_.canProceed(key)) return;
  showWait(true);
  wizard_.chooseRow(key);
  refresh();
}

void SearchGui::prevStopper(platform::WindowHandle) {
  wizard_.fireEventWithKey(kEventPageUp);
  // Turning a page of the list must not replace the text in the edit line, so the redraw runs with
  // the sync off. nextStopper() does the same.
  editSync_ = false;
  refresh();
  editSync_ = true;
}

void SearchGui::nextStopper(platform::WindowHandle) {
  wizard_.fireEventWithKey(kEventPageDown);
  editSync_ = false;
  refresh();
  editSync_ = true;
}

void SearchGui::recentSearches(platform::WindowHandle) {
  RecentSearchDialog dialog(context(), SearchHistory(historyFile_).records());
  dialog.showOver(hostWindow());
}

void SearchGui::navigateTo(platform::WindowHandle) {
  showWait(true);
  // The event comes first because it makes the wizard prepare the result that actionResult() then
  // reads. The lambda is run by navigateToResult() only when the point can be placed.
  wizard_.fireEventWithKey(kEventNavigateTo);
  if (!navigateToResult(*context().application(), actionResult(),
                        [this] { platform::endDialog(hostWindow(), platform::kIdOk); })) {
    backToList();
  }
  showWait(false);
}

void SearchGui::routeResult(int32_t event, int role) {
  showWait(true);
  wizard_.fireEventWithKey(event);
  // Unlike in navigateTo(), the point is set while the screen is still open, and the screen ends
  // only on success.
  if (setRoutingPointFor(*context().application(), actionResult(), role)) {
    platform::endDialog(hostWindow(), platform::kIdOk);
  } else {
    backToList();
  }
  showWait(false);
}

// The wizard's result of the action, with the address line that names the
// place (the wizard leaves the text of an action's result empty).
SearchResult SearchGui::actionResult() {
  SearchResult record = wizard_.resultRecord();
  // chosenPlaceName() finds the town in this text; left empty, the routing point would carry the
  // title alone.
  if (record.text.empty()) record.text = wizard_.resultText();
  return record;
}

// A point that cannot be placed has been told; the screen stays, back on
// the list it was chosen from, with the text typed there.
void SearchGui::backToList() {
  // Where the wizard allows no way back, the actions page simply stays.
  if (!wizard_.canDo(kEventBack)) return;
  wizard_.fireEventWithKey(kEventBack);
  refresh();
}

void SearchGui::setAsDeparture(platform::WindowHandle) { routeResult(kEventSetDeparture, kRoleDeparture); }
void SearchGui::setAsDestination(platform::WindowHandle) { routeResult(kEventSetDestination, kRoleDestination); }
void SearchGui::setAsWaypoint(platform::WindowHandle) { routeResult(kEventSetWaypoint, kRoleWaypoint); }

void SearchGui::showOnMap(platform::WindowHandle) {
  showWait(true);
  wizard_.fireEventWithKey(kEventShowOnMap);
  // The record is used without its address line, since showing on the map needs only ids, position
  // and title. The wait cursor is taken off before the message can open.
  const bool shown = showResultOnMap(context(), wizard_.resultRecord());
  showWait(false);
  // A result without a place is told; the screen stays.
  if (!shown) {
    showNoPosition(context(), hostWindow());
    return;
  }
  platform::endDialog(hostWindow(), platform::kIdOk);
}

// The screen neither ends nor redraws, so the user can pick another action for the same place.
void SearchGui::addToFavourites(platform::WindowHandle pageWindow) {
  wizard_.fireEventWithKey(kEventAddToFavourites);
  const SearchResult record = wizard_.resultRecord();
  context().application()->addFavourite(pageWindow, wizard_.title(), TmPoint<int>{record.x, record.y}, record.ids);
}

}  // namespace korvane

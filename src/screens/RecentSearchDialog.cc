/*
 * Lists the given search records and runs an action on the chosen one. createPages builds the list
 * and then the action menu; rowSelected turns a row's key back into an index, keeps it in
 * selected_ and moves on to the menu, whose handlers read the record through record(). The records
 * are not changed after construction, which keeps every key valid.
 */
#include "screens/RecentSearchDialog.h"

#include <memory>
#include <utility>

#include "app/AKorvaneApplication.h"
#include "app/MenuBuilder.h"
#include "app/ResourceContainer.h"
#include "foundation/decimal_reading.h"
#include "platform_gui/dialogs.h"
#include "platform/message_box.h"
#include "screens/SearchResultActions.h"

namespace korvane {

RecentSearchDialog::RecentSearchDialog(ResourceContainer& context, std::deque<SearchResult> records)
    : ClassicWizard(context), records_(std::move(records)) {}

intptr_t RecentSearchDialog::showOver(platform::WindowHandle parent) {
  parent_ = parent;
  return doModal(parent);
}

void RecentSearchDialog::createPages() {
  auto list = std::make_unique<ListViewPage>(context(), false);
  list_ = list.get();
  addPage(std::move(list));
  // Activating and selecting a row share one handler, so either opens the actions.
  list_->setRowActivatedEvent(&rowSelectedEvent_);
  list_->setRowSelectedEvent(&rowSelectedEvent_);
  list_->setTitleById(kTitle);
  for (size_t i = 0; i < records_.size(); ++i) {
    list_->addRow(records_[i].text, std::to_string(i), u"", 0, 0, {});
  }
  MenuBuilder actions(context(), *this);
  actions.setTitleId(kTitle);
  addPlaceActions(actions, {&navigateToEvent_, &setAsDepartureEvent_, &setAsWaypointEvent_, &setAsDestinationEvent_,
                            &showOnMapEvent_});
  actions.addItemIds(&addToFavoritiesEvent_, 146, 269, 0, 0, 0);
}

void RecentSearchDialog::onInit(platform::WindowHandle host) {
  ClassicWizard::onInit(host);
  // Needs list_, so createPages must have run before this point.
  enableButton1008(list_->list().selectedIndex() >= 0);
}

void RecentSearchDialog::rowSelected(platform::WindowHandle, const std::string& key) {
  if (key.empty()) return;
  const std::optional<unsigned long> index = nolt::readDecimal<unsigned long>(key, {.cRuntime = true});
  // An unreadable or too large key leaves selected_ and the page as they were: with three records
  // "2" is taken and "3" is dropped. This check is what keeps record() inside the deque.
  if (!index || *index >= records_.size()) return;
  selected_ = *index;
  enableButton1008(true);
  onNext(hostWindow());
}

// Ends this dialog first, then the parent, which is known only once showOver has stored it.
void RecentSearchDialog::closeBoth() {
  platform::endDialog(hostWindow(), platform::kIdOk);
  if (parent_ != platform::kNoWindow) platform::endDialog(parent_, platform::kIdOk);
}

void RecentSearchDialog::navigateTo(platform::WindowHandle) {
  platform::setCursor(platform::Cursor::kWait);
  AKorvaneApplication& application = *context().application();
  // The closing steps are handed over as a callback, so the dialogs end only if navigateToResult
  // calls it.
  navigateToResult(application, record(), [&] {
    closeBoth();
    application.closeActiveDialog();
  });
  platform::setCursor(platform::Cursor::kArrow);
}

void RecentSearchDialog::showOnMap(platform::WindowHandle) {
  // A search stored without a position is told; the dialog stays.
  if (!showResultOnMap(context(), record())) {
    showNoPosition(context(), hostWindow());
    return;
  }
  platform::setCursor(platform::Cursor::kWait);
  closeBoth();
  context().application()->closeActiveDialog();
  platform::setCursor(platform::Cursor::kArrow);
}

// Shared by the three role handlers. Unlike navigateTo and showOnMap, it does not ask the
// application to close its active dialog.
void RecentSearchDialog::routeRecord(int role) {
  platform::setCursor(platform::Cursor::kWait);
  // A point that cannot be placed has been told; the dialog stays.
  if (setRoutingPointFor(*context().application(), record(), role)) closeBoth();
  platform::setCursor(platform::Cursor::kArrow);
}

void RecentSearchDialog::setAsDeparture(platform::WindowHandle) { routeRecord(kRoleDeparture); }
void RecentSearchDialog::setAsDestination(platform::WindowHandle) { routeRecord(kRoleDestination); }
void RecentSearchDialog::setAsWaypoint(platform::WindowHandle) { routeRecord(kRoleWaypoint); }

// Ends no dialog itself, so another action on the same record can follow.
void RecentSearchDialog::addToFavourites(platform::WindowHandle pageWindow) {
  const SearchResult& chosen = record();
  context().application()->addFavourite(pageWindow, chosen.title, TmPoint<int>{chosen.x, chosen.y}, chosen.ids);
}

}  // namespace korvane

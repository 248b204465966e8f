/*
 * Lets the user walk from a group to one of its points and on to an action for that point. The
 * chosen group is kept in group_, while the chosen point is looked up again by the key of its
 * selected row whenever an action needs it. Moving between pages and filling them are separate
 * steps: onNext fills or titles the page it arrives at, and code that jumps with goTo has to call
 * fillPoints itself. Edits change the user objects, save them and then bring the lists up to date.
 */
#include "screens/FavouritesGui.h"

#include <memory>

#include "app/AKorvaneApplication.h"
#include "app/InputDialog.h"
#include "app/MenuBuilder.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "foundation/decimal_reading.h"
#include "platform_gui/dialogs.h"
#include "platform/message_box.h"
#include "screens/FavouriteNewManager.h"
#include "screens/SearchResultActions.h"
#include "userobjects/user_object_manager.h"

namespace korvane {

namespace {

constexpr uint32_t kGroupsTitle = 132;
constexpr uint32_t kPointsTitle = 130;

}  // namespace

FavouritesGui::FavouritesGui(ResourceContainer& context) : ClassicWizard(context), groups_(context, *this) {}

FavouritesGui::~FavouritesGui() { saveFavourites(context()); }

// The order in which the pages are added must match kGroupsPage, kPointsPage and
// kFirstActionsPage, since onNext and goTo work with these numbers. The group page therefore comes
// first, then the points, then the menu of eight actions.
void FavouritesGui::createPages() {
  MenuListPage& groups = groups_.create(kGroupsTitle);
  groups.setRowSelectedEvent(&groupRowSelectedEvent_);
  groups.setRowActivatedEvent(&groupRowActivatedEvent_);

  auto points = std::make_unique<ListViewPage>(context(), false);
  points_ = points.get();
  addPage(std::move(points));
  points_->setListMode(ListView::kIconText);
  points_->setRowClickedEvent(&itemRowSelectedEvent_);

  MenuBuilder actions(context(), *this);
  addPlaceActions(actions, {&navigateToEvent_, &setDepartureEvent_, &setWaypointEvent_, &setDestinationEvent_,
                            &showOnMapEvent_});
  actions.addItemIds(&deleteItemEvent_, 184, 307, 0, 0, 0);
  actions.addItemIds(&renameItemEvent_, 199, 325, 0, 0, 0);
  actions.addItemIds(&moveToItemEvent_, 200, 430, 0, 0, 0);
  groups_.fill();
}

void FavouritesGui::onInit(platform::WindowHandle host) {
  ClassicWizard::onInit(host);
  // This follows the base call, so that Next ends up disabled whatever state the base class gives
  // it.
  enableButton1008(false);
  showUnreadableFavourites(context(), host);
}

// Jumps to a page without filling it. The old page is hidden while currentPage() still names it,
// and the buttons are updated after the new index is set.
void FavouritesGui::goTo(size_t index) {
  showPage(currentPage(), false);
  setCurrentPage(index);
  showPage(index, true);
  updateButtons();
}

void FavouritesGui::onNext(platform::WindowHandle host) {
  ClassicWizard::onNext(host);
  // The base class has already moved on, so current is the page arrived at. For a group Home and a
  // point Cafe, page 2 gets the title "Home : Cafe - 1/2" and page 3 "Home : Cafe - 2/2".
  const size_t current = currentPage();
  if (current == kPointsPage) {
    fillPoints();
  } else if (current >= kFirstActionsPage) {
    const std::u16string point = points_->selectedText();
    page(current).setTitle(group_.name + u" : " + point + (current == kFirstActionsPage ? u" - 1/2" : u" - 2/2"));
  }
}

void FavouritesGui::fillPoints() {
  // Without a selected group, group_ keeps its earlier value, so that a refill after an edit still
  // shows the same group.
  if (std::optional<usr::FavouriteCategory> group = groups_.selectedGroup()) group_ = *group;
  points_->setTitle(context().translator()->translateId(kPointsTitle) + u" : " + group_.name);
  points_->refresh();
  usr::FavouritePoints points = context().userObjects()->categoryPoints(group_.id);
  sortByLocaleName(points);
  for (const usr::FavouritePoint& point : points) {
    // The id goes into the row as its key, and selectedPoint reads it back from there. Names alone
    // would not lead to the point.
    points_->addRow(point.name, std::to_string(point.id), u"", 0, 0, {});
  }
  // The new rows have no chosen point yet, so Next waits for one.
  enableButton1008(false);
}

// Reads the point anew from the user objects and returns a copy, so callers still have its old
// name, group and position after changing it. The answer is empty when no row is selected, when
// the key is not a number, or when no point has that id any more.
std::optional<usr::FavouritePoint> FavouritesGui::selectedPoint() {
  const std::optional<unsigned long> id = nolt::readDecimal<unsigned long>(points_->selectedKey(), {.cRuntime = true});
  usr::FavouritePoint point;
  if (points_->list().selectedIndex() < 0 || !id ||
      !context().userObjects()->pointById(static_cast<uint32_t>(*id), point)) {
    return std::nullopt;
  }
  return point;
}

// One click on a point leads straight to its actions, whereas a group needs Next or an activation
// of its row.
void FavouritesGui::itemSelected(platform::WindowHandle, const std::string&) {
  enableButton1008(true);
  onNext(hostWindow());
}

void FavouritesGui::routePoint(int role) {
  // A point that cannot be placed (off the map) has been told; the screen
  // stays on its actions.
  const std::optional<usr::FavouritePoint> point = selectedPoint();
  if (point && !context().application()->setRoutingPointAt(TmPoint<int>{point->x, point->y}, role, true, point->name)) return;
  platform::endDialog(hostWindow(), platform::kIdOk);
}

void FavouritesGui::navigateTo(platform::WindowHandle) { routePoint(kRoleNavigateTo); }
void FavouritesGui::setDeparture(platform::WindowHandle) { routePoint(kRoleDeparture); }
void FavouritesGui::setWaypoint(platform::WindowHandle) { routePoint(kRoleWaypoint); }
void FavouritesGui::setDestination(platform::WindowHandle) { routePoint(kRoleDestination); }

void FavouritesGui::showOnMap(platform::WindowHandle) {
  const std::optional<usr::FavouritePoint> point = selectedPoint();
  if (!point) return;
  // A place kept without a position, or outside every loaded map, is told;
  // the screen and the view stay.
  if (point->x == usr::FavouritePoint::kMissing || point->y == usr::FavouritePoint::kMissing ||
      !isOnLoadedMaps(context(), TmPoint<int>{point->x, point->y})) {
    showNoPosition(context(), hostWindow());
    return;
  }
  platform::setCursor(platform::Cursor::kWait);
  context().application()->showGotoPoint(TmPoint<int>{point->x, point->y}, point->name, false);
  platform::setCursor(platform::Cursor::kArrow);
  platform::endDialog(hostWindow(), platform::kIdOk);
}

// Each edit of a place is saved at once. A failed save puts the place back
// as it was, so that the screen shows what is stored, and tells the reason.
void FavouritesGui::deleteItem(platform::WindowHandle) {
  const std::optional<usr::FavouritePoint> point = selectedPoint();
  if (!point) return;
  usr::AUserObjectManager& favourites = *context().userObjects();
  // The copy in point outlives the removal and supplies the group, name and position for putting
  // the place back.
  favourites.removePoint(point->id);
  const std::u16string failure = saveFavourites(context());
  // The place comes back under a new id, listed again in its group.
  if (!failure.empty()) favourites.addPoint(point->category, point->name, TmPoint<int>{point->x, point->y});
  // The list is refilled after success and failure alike: either the row is gone or its key is an
  // id that no longer exists. fillPoints comes after goTo so that its disabling of Next is not
  // overruled by updateButtons.
  goTo(kPointsPage);
  fillPoints();
  if (!failure.empty()) showNotSaved(context(), hostWindow(), failure);
}

void FavouritesGui::renameItem(platform::WindowHandle) {
  const std::optional<usr::FavouritePoint> point = selectedPoint();
  if (!point) return;
  InputDialog input(context(), u"", false, false, point->name, false, false);
  input.setTitleById(199);
  if (input.showModal(hostWindow()) != kAnswerYes) return;
  if (!context().userObjects()->editPoint(point->id, input.text())) {
    showNameTaken(context(), hostWindow());
    return;
  }
  const std::u16string failure = saveFavourites(context());
  if (!failure.empty()) {
    // The copy still holds the name from before the edit. Here the screen stays on the actions,
    // while a successful rename returns to a refilled list in its new order.
    context().userObjects()->editPoint(point->id, point->name);
    showNotSaved(context(), hostWindow(), failure);
    return;
  }
  goTo(kPointsPage);
  fillPoints();
}

void FavouritesGui::moveToItem(platform::WindowHandle) {
  const std::optional<usr::FavouritePoint> point = selectedPoint();
  if (!point) return;
  FavouriteNewManager chooser(context());
  chooser.prepareMove(point->id);
  // The chooser answers kIdOk after a stored move, and the browser returns to the groups; with 0
  // it stays on the actions. The points page needs no refill here, since the way to it from the
  // groups leads through onNext. The groups are read again in both cases, because the chooser's
  // own list can add or change groups.
  if (chooser.doModal(hostWindow()) != 0) goTo(kGroupsPage);
  groups_.fill();
}

void FavouritesGui::onOk(platform::WindowHandle host) {
  saveFavourites(context());
  ClassicWizard::onOk(host);
}

}  // namespace korvane

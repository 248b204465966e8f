/*
 * Shows the routing points as a list that can be reordered, with a menu of actions on the selected
 * point, on all points and on the named sets. The rows and names_ are filled together from the
 * user objects' layer, and a row's key is the point's id in decimal. onNext takes the selection
 * from the list into selectedKey_, which the menu actions then work on. An action that alters the
 * points sets changed_, clears the selection and returns through backToList, which reads the layer
 * again; moving a point stays on the list and keeps its row selected.
 */
#include "screens/RoutingPointsGui.h"

#include "app/AKorvaneApplication.h"
#include "app/Dialog.h"
#include "app/MessageDialog.h"
#include "app/OrderListViewPage.h"
#include "app/ResourceContainer.h"
#include "app/RouteMenu.h"
#include "app/TranslatorRC.h"
#include "foundation/decimal_reading.h"
#include "foundation/exception.h"
#include "foundation/site_log.h"
#include "screens/NavigationGui.h"
#include "userobjects/object.h"
#include "userobjects/user_object_manager.h"

namespace korvane {
namespace {

constexpr uint32_t kTitle = 158;
constexpr uint32_t kWarningTitle = 227;
constexpr uint32_t kFailedText = 309;
constexpr int kDepartureIcon = 154;
constexpr int kDestinationIcon = 155;
constexpr int kWaypointIcon = 156;

int iconOf(uint32_t type) {
  switch (type) {
    case usr::RoutingPointEntry::kDeparture:
      return kDepartureIcon;
    case usr::RoutingPointEntry::kDestination:
      return kDestinationIcon;
    case usr::RoutingPointEntry::kWaypoint:
      return kWaypointIcon;
    default:
      return 0;
  }
}

}  // namespace

RoutingPointsGui::RoutingPointsGui(ResourceContainer& context, NavigationGui& navigation)
    : ClassicWizard(context), navigation_(navigation) {}

RoutingPointsGui::~RoutingPointsGui() = default;

void RoutingPointsGui::createPages() {
  auto list = std::make_unique<OrderListViewPage>(context());
  // The plain pointer is taken before the move, since list is empty once addPage has the page.
  list_ = list.get();
  addPage(std::move(list));
  list_->setTitleById(kTitle);
  list_->setListMode(ListView::kIconText);
  list_->setMoveUpAction(&moveUpEvent_);
  list_->setMoveDownAction(&moveDownEvent_);
  list_->setRowActivatedEvent(&rowSelectedEvent_);

  menu_ = std::make_unique<MenuBuilder>(context(), *this);
  menu_->setTitleId(kTitle);
  // addItemIds returns the item's menu page and its place there. Those of the items that need a
  // selected point are kept, so that enableMenuItems can switch them together; an item that works
  // on the whole set is not added here.
  selectionItems_.push_back(menu_->addItemIds(&deleteEvent_, 184, 307, 0, 0, 0));
  menu_->addItemIds(&deleteAllEvent_, 393, 307, 0, 0, 0);
  selectionItems_.push_back(menu_->addItemIds(&showOnMapEvent_, 142, 267, 0, 0, 0));
  selectionItems_.push_back(menu_->addItemIds(&addToFavouritesEvent_, 146, 269, 0, 0, 0));
  menu_->addItemIds(&optimiseWaypointsEvent_, 269, 341, 0, 0, 0);
  menu_->addItemIds(&reverseRouteEvent_, 244, 327, 0, 0, 0);
  // Kept apart because it depends on there being points to save, not on a selection.
  saveSetItem_ = menu_->addItemIds(&saveSetEvent_, 129, 431, 0, 0, 0);
  menu_->addItemIds(&loadSetEvent_, 409, 432, 0, 0, 0);
  menu_->addItemIds(&deleteSetEvent_, 441, 482, 0, 0, 0);
  refreshRows();
}

void RoutingPointsGui::onNext(platform::WindowHandle host) {
  // The selection is read just when leaving the list page. On the menu's own pages onNext keeps
  // the key already taken, so paging through the menu does not change the point acted on.
  if (currentPage() == kListPage) selectedKey_ = list_->selectedKey();
  const auto named = names_.find(selectedId());
  if (!selectedKey_.empty() && named != names_.end()) {
    // The menu is titled with the point's name, so the driver sees what the actions apply to;
    // without a selection, or for an id not in names_, it gets the general title.
    menu_->setTitle(named->second);
  } else {
    menu_->setTitle(context().translator()->translateId(kTitle));
  }
  ClassicWizard::onNext(host);
  enableMenuItems();
}

// Sets each item both ways, as the same menu serves again after the selection or the number of
// points has changed.
void RoutingPointsGui::enableMenuItems() {
  for (const auto& [page, item] : selectionItems_) menu_->page(page).enableItem(item, !selectedKey_.empty());
  menu_->page(saveSetItem_.first).enableItem(saveSetItem_.second, !names_.empty());
}

// Rebuilds the rows and names_ from the layer. On another page it does nothing, so a caller must
// make the list page current first.
void RoutingPointsGui::refreshRows() {
  if (currentPage() != kListPage) return;
  list_->refresh();
  names_.clear();
  for (const usr::RoutingPointEntry& point : context().userObjects()->routingPointsLayer()) {
    // A point with id 17 gets the key "17", which selectedId and moveSelected read back as 17.
    list_->addRow(point.name, std::to_string(point.id), u"", iconOf(point.type), 0, {});
    names_[point.id] = point.name;
  }
  list_->updateMoveButtons();
}

// Back to the list page from whichever menu page the action was chosen on.
void RoutingPointsGui::backToList() {
  showPage(currentPage(), false);
  // Comes after the old page is hidden, as currentPage() still has to name that page there, and
  // before refreshRows, which returns at once unless the list page is current.
  setCurrentPage(kListPage);
  showPage(kListPage, true);
  updateButtons();
  refreshRows();
}

// The id of the screen's selection; 0 (no routing point has it) for none.
uint32_t RoutingPointsGui::selectedId() const {
  return static_cast<uint32_t>(nolt::readDecimal<unsigned long>(selectedKey_, {.cRuntime = true}).value_or(0));
}

// Choosing a row acts as Next. The key passed in serves to ignore an empty choice; onNext reads
// the selection from the list itself.
void RoutingPointsGui::rowSelected(platform::WindowHandle, const std::string& key) {
  if (!key.empty()) onNext(hostWindow());
}

void RoutingPointsGui::moveUp(platform::WindowHandle) { moveSelected(true); }
void RoutingPointsGui::moveDown(platform::WindowHandle) { moveSelected(false); }

// Works on the list's own selection, not selectedKey_, which is taken when the list page is left.
// Without a readable key nothing moves.
void RoutingPointsGui::moveSelected(bool backward) {
  const std::string key = list_->selectedKey();
  const std::optional<unsigned long> read = nolt::readDecimal<unsigned long>(key, {.cRuntime = true});
  if (!read) return;
  const uint32_t id = static_cast<uint32_t>(*read);
  if (backward) {
    context().userObjects()->moveRoutingPointBackward(id);
  } else {
    context().userObjects()->moveRoutingPointForward(id);
  }
  refreshRows();
  // refreshRows has rebuilt the rows, so the moved point is selected again by its key, which does
  // not depend on its place. The driver can then press the same button repeatedly to move it
  // further.
  list_->selectKey(key);
  list_->updateMoveButtons();
  changed_ = true;
}

void RoutingPointsGui::deletePoint(platform::WindowHandle) {
  // The id is read before selectedKey_ is cleared, since it is derived from that key. The key has
  // to go because it would name a removed point.
  const uint32_t id = selectedId();
  if (id == 0) return;
  usr::AUserObjectManager& userObjects = *context().userObjects();
  userObjects.removeObject(userObjects.objectById(id));
  changed_ = true;
  selectedKey_.clear();
  backToList();
}

void RoutingPointsGui::deleteAll(platform::WindowHandle) {
  usr::AUserObjectManager& userObjects = *context().userObjects();
  // Walks the ids copied into names_ at the last refresh, not the layer that the removals change;
  // backToList then empties names_ by reading the layer again.
  for (const auto& [id, name] : names_) userObjects.removeObject(userObjects.objectById(id));
  changed_ = true;
  selectedKey_.clear();
  backToList();
}

void RoutingPointsGui::showOnMap(platform::WindowHandle pageWindow) {
  const uint32_t id = selectedId();
  if (id == 0) return;
  // Showing a point alters none of them, so changed_ is left alone and the screen closes instead
  // of going back to the list.
  context().application()->showHighlight(id);
  selectedKey_.clear();
  RouteMenu::AShowHideRouteTools::closeMenuAndOwner(pageWindow);
}

void RoutingPointsGui::addToFavourites(platform::WindowHandle) {
  const uint32_t id = selectedId();
  const auto named = names_.find(id);
  // Tested before named is dereferenced below. The favourite gets the name shown in the list and
  // the point's snapped position.
  if (id == 0 || named == names_.end()) return;
  // Over this screen: a chooser owned by the main window would open
  // beneath it.
  context().application()->addFavourite(hostWindow(), named->second, context().userObjects()->snappedPosition(id), {});
}

void RoutingPointsGui::reverseRoute(platform::WindowHandle) {
  // The ids outlive a new order, but the selection is cleared all the same, so the driver starts
  // afresh on the reordered list.
  context().userObjects()->reverseRoutingPoints();
  selectedKey_.clear();
  changed_ = true;
  backToList();
}

void RoutingPointsGui::optimiseWaypoints(platform::WindowHandle) {
  context().userObjects()->optimizeWaypointOrder();
  selectedKey_.clear();
  changed_ = true;
  backToList();
}

// The named sets live in the routing-points document; one that cannot be
// read or written is logged and the screen stays as it is.
bool RoutingPointsGui::runNamedSetOperation(bool (NavigationGui::*operation)(platform::WindowHandle)) {
  try {
    // False covers a cancelled dialog as well as a failure, so a caller can tell just that nothing
    // is to be refreshed. A save that fails inside saveNamedSet or deleteNamedSet is reported
    // there; what is caught here includes a document that cannot be opened.
    return (navigation_.*operation)(hostWindow());
  } catch (const nolt::exception& e) {
    // The driver learns that the set was not saved, loaded or deleted.
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    MessageDialog message(context(), Dialog::kNextOnly, 0);
    message.setTextIds(kWarningTitle, kFailedText);
    message.showModal(hostWindow());
    return false;
  }
}

// Saving copies the points into the document and leaves them as they are, so the result is not
// needed and changed_ is not set.
void RoutingPointsGui::saveSet(platform::WindowHandle) { runNamedSetOperation(&NavigationGui::saveNamedSet); }

// The controller's load replaces every routing point with the set's.
void RoutingPointsGui::loadSet(platform::WindowHandle) {
  // On false the menu page stays open. On true the earlier points have been removed, so the old
  // key must not be used again.
  if (!runNamedSetOperation(&NavigationGui::loadNamedSet)) return;
  changed_ = true;
  selectedKey_.clear();
  backToList();
}

// Removes a named set from the document; the points on the list do not come from it, so there is
// nothing to refresh.
void RoutingPointsGui::deleteSet(platform::WindowHandle) { runNamedSetOperation(&NavigationGui::deleteNamedSet); }

}  // namespace korvane

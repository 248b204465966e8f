/*
 * Runs a list page and a menu page for the road selected there. The selection in the list is what
 * links the two: the menu's handlers read the key from it when they act. fillList rebuilds the
 * rows and puts the buttons and the menu title back to their unselected state, both at creation
 * and after a deletion.
 */
#include "screens/DisabledStreetsGui.h"

#include "app/ListViewPage.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "app/RouteMenu.h"

namespace korvane {
namespace {

constexpr uint32_t kDisabledStreetsTitle = 394;

}  // namespace

DisabledStreetsGui::DisabledStreetsGui(ResourceContainer& context, ADisabledStreetsGuiTools& tools)
    : ClassicWizard(context), tools_(tools) {}

DisabledStreetsGui::~DisabledStreetsGui() = default;

void DisabledStreetsGui::createPages() {
  auto list = std::make_unique<ListViewPage>(context(), false);
  // Kept before the move empties the smart pointer; the wizard then owns the page.
  list_ = list.get();
  addPage(std::move(list));
  list_->setTitleById(kDisabledStreetsTitle);
  list_->setListMode(ListView::kIconText);
  list_->setRowActivatedEvent(&rowActivatedEvent_);
  list_->setRowSelectedEvent(&rowSelectedEvent_);
  menu_ = std::make_unique<MenuBuilder>(context(), *this);
  menu_->setTitleId(kDisabledStreetsTitle);
  menu_->addItemIds(&deleteEvent_, 184, 307, 0, 0, 0);
  menu_->addItemIds(&showOnMapEvent_, 142, 267, 0, 0, 0);
  fillList();
}

void DisabledStreetsGui::onInit(platform::WindowHandle host) {
  // The base class goes first, so that this screen's rule for the button is applied last.
  ClassicWizard::onInit(host);
  enableButton1008(list_->list().selectedIndex() >= 0);
}

void DisabledStreetsGui::fillList() {
  list_->refresh();
  for (const Row& row : tools_.rows()) list_->addRow(row.text, row.key, u"", 0, 0, {});
  enableButton1008(false);
  enableButton1007(false);
  menu_->setTitle(context().translator()->translateId(kDisabledStreetsTitle));
}

// A tap selects the row and enables Next, as in the itinerary; a double
// tap goes on to the menu at once.
void DisabledStreetsGui::rowSelected(platform::WindowHandle, const std::string& key) {
  if (currentPage() != 0) return;
  enableButton1008(!key.empty());
  if (!key.empty()) menu_->setTitle(list_->selectedText());
}

void DisabledStreetsGui::rowActivated(platform::WindowHandle window, const std::string& key) {
  if (key.empty()) return;
  // Selecting first gives the menu the road's name as its title before the page turns.
  rowSelected(window, key);
  onNext(hostWindow());
}

void DisabledStreetsGui::onNext(platform::WindowHandle host) {
  if (currentPage() == 0 && list_->selectedKey().empty()) return;
  ClassicWizard::onNext(host);
}

void DisabledStreetsGui::deleteLink(platform::WindowHandle) {
  tools_.deleteLink(list_->selectedKey());
  onBack(hostWindow());
  // Row keys are positions, so a deletion makes them stale: of rows 0, 1 and 2, deleting 1 turns
  // the former 2 into 1. The reload gives every row its new key.
  fillList();
}

void DisabledStreetsGui::showLinkOnMap(platform::WindowHandle pageWindow) {
  tools_.showLinkOnMap(list_->selectedKey());
  RouteMenu::AShowHideRouteTools::closeMenuAndOwner(pageWindow);
}

}  // namespace korvane

/*
 * Keeps two views of the traffic messages in step, the sorted entries and the rows of the list
 * page, and opens a menu for one message. The start takes the map centre, fills both views in one
 * go and only then listens to the board; later arrivals and removals change both views one message
 * at a time. Rows are keyed by the message id in decimal, which is how a tap finds its message on
 * the board again. Opening a message collects its road elements for the show on map item.
 */
#include "screens/TmcDialog.h"

#include "app/AKorvaneApplication.h"
#include "app/ListViewPage.h"
#include "app/ResourceContainer.h"
#include "app/RouteMenu.h"
#include "foundation/decimal_reading.h"
#include "foundation/unit_convertor.h"

namespace korvane {
namespace {

constexpr uint32_t kTmcTitle = 398;
constexpr uint32_t kShowOnMapText = 142;
constexpr int kShowOnMapIcon = 267;
constexpr int kSignificantDigits = 3;

}  // namespace

TmcDialog::TmcDialog(ResourceContainer& context, rdstmc::ATmcMessageBoard& board)
    : ClassicWizard(context), board_(board) {}

TmcDialog::~TmcDialog() { stopListening(); }

void TmcDialog::createPages() {
  auto list = std::make_unique<ListViewPage>(context(), false);
  list_ = list.get();
  // The list must be added before the menu is built, because onNext takes page 0 to be the list.
  addPage(std::move(list));
  list_->setTitleById(kTmcTitle);
  list_->setListMode(ListView::kIconTextColumn);
  // The names are shifted by one: the page's selected event runs rowTapped, and its activated
  // event runs rowSelected.
  list_->setRowSelectedEvent(&rowTappedEvent_);
  list_->setRowActivatedEvent(&rowSelectedEvent_);
  menu_ = std::make_unique<MenuBuilder>(context(), *this);
  menu_->addItemIds(&showOnMapEvent_, kShowOnMapText, kShowOnMapIcon, 0, 0, 0);
}

void TmcDialog::onInit(platform::WindowHandle host) {
  ClassicWizard::onInit(host);
  // Must come before fillList, which measures every distance from this point.
  context().application()->mapCentre(reference_);
  fillList();
  board_.addListener(&messageEvent_);
  enableButton1008(false);
}

void TmcDialog::onNext(platform::WindowHandle host) {
  if (currentPage() != 0) {
    ClassicWizard::onNext(host);
    return;
  }
  openMessage(list_->selectedKey());
}

void TmcDialog::onOk(platform::WindowHandle host) {
  stopListening();
  ClassicWizard::onOk(host);
}

// Runs on OK, on show on map and again in the destructor, so removeListener must accept a listener
// that is already gone.
void TmcDialog::stopListening() { board_.removeListener(&messageEvent_); }

void TmcDialog::fillList() {
  std::vector<TmcMessageList::Entry> arrivals;
  for (TmcMessageRecord& record : board_.currentMessages()) {
    // Measured before the record is moved from in the next statement.
    const double distance = messageDistance(record, reference_, *context().userObjects());
    arrivals.push_back({std::move(record), distance});
  }
  messages_.assign(std::move(arrivals));
  list_->refresh();
  // Appended in display order: inserting each row would reindex the list
  // every time.
  for (const TmcMessageList::Entry& entry : messages_.entries()) {
    list_->addRow(messageRowText(entry.record), std::to_string(entry.record.id), distanceText(entry),
                  updateClassIcon(entry.record.updateClass), urgencyColour(entry.record.urgency), {});
  }
}

std::u16string TmcDialog::distanceText(const TmcMessageList::Entry& entry) {
  std::u16string distance;
  // A distance of 0 also stands for an unknown position, so it gives no text.
  if (entry.distance != 0 && context().unitConvertor() != nullptr) {
    context().unitConvertor()->format(entry.distance, nolt::UnitConvertor::kLength, distance, kSignificantDigits, 0);
  }
  return distance;
}

void TmcDialog::insertRow(size_t index) {
  // The index serves both views, so row and entry order must match.
  const TmcMessageList::Entry& entry = messages_.entries()[index];
  list_->insertRow(index, messageRowText(entry.record), std::to_string(entry.record.id), distanceText(entry),
                   updateClassIcon(entry.record.updateClass), urgencyColour(entry.record.urgency));
}

void TmcDialog::addMessage(const TmcMessageRecord& record) {
  insertRow(messages_.insert(record, messageDistance(record, reference_, *context().userObjects())));
}

void TmcDialog::removeMessage(int id) {
  messages_.remove(id);
  list_->removeRow(std::to_string(id));
}

void TmcDialog::rowTapped(platform::WindowHandle, const std::string&) { enableButton1008(true); }

void TmcDialog::rowSelected(platform::WindowHandle, const std::string& key) { openMessage(key); }

void TmcDialog::openMessage(const std::string& key) {
  const std::optional<int> id = nolt::readDecimal<int>(key, {.cRuntime = true});
  if (!id) return;
  const TmcMessageRecord record = board_.findMessage(*id);
  menu_->setTitle(record.locationText);
  const bool hasRoad = !record.location.roadElements.empty();
  menu_->page(0).enableItem(0, hasRoad);
  // Without a road the ids of an earlier message stay in showIds_, but the item that uses them is
  // disabled.
  if (hasRoad) {
    showIds_.clear();
    for (const RoadElementId& element : record.location.roadElements) showIds_.push_back(roadEntity(element));
  }
  // Calls the base class directly: the list is still the current page, so this class's onNext
  // would come straight back here.
  ClassicWizard::onNext(hostWindow());
  enableButton1007(true);
  enableButton1008(false);
}

void TmcDialog::showOnMap(platform::WindowHandle pageWindow) {
  context().application()->showSearchResults(showIds_);
  stopListening();
  RouteMenu::AShowHideRouteTools::closeMenuAndOwner(pageWindow);
  context().application()->closeActiveDialog();
}

}  // namespace korvane

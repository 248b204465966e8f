/*
 * Turns a route into a cache of manoeuvre rows and shows one page of them with running distances.
 * Position changes, page moves and newly avoided roads all go through update, which decides
 * whether the cache still fits, has fillCache extend it and has showRows copy the visible slice to
 * the list. The actions on a row work from selectedKey_, a "leg point" string that selectedPlace
 * turns back into a route place. update and avoidSelected hold lock_ while they change the cached
 * rows.
 */
#include "screens/ItineraryGui.h"

#include <cstdio>
#include <memory>

#include "app/AKorvaneApplication.h"
#include "app/InfoListPage.h"
#include "app/MenuBuilder.h"
#include "app/ResourceContainer.h"
#include "app/RouteMenu.h"
#include "app/TranslatorRC.h"
#include "foundation/unit_convertor.h"
#include "platform/format.h"
#include "routing/Route.h"
#include "routing/RoutePointInfo.h"
#include "routing/RtgCore.h"
#include "routing/SnappedRoutePosition.h"
#include "screens/ManoeuvreDisplay.h"
#include "screens/NavigationScreen.h"
#include "screens/RouteWarnings.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"
#include "userobjects/rtg_point_profile.h"

namespace korvane {
namespace {

constexpr uint32_t kItineraryTitle = 170;
constexpr uint32_t kItineraryNoRouteText = 153;
constexpr uint32_t kRemainingDistanceText = 301;
constexpr uint32_t kRemainingTimeText = 326;
constexpr uint32_t kAvoidedText = 396;
constexpr int kAvoidedIcon = 220;
constexpr uint32_t kTollColour = 0x5CC8E2;
constexpr uint32_t kChargeColour = 0x29A9FF;
constexpr uint32_t kRestrictedColour = 0x0066FF;

// The format must stay in step with the sscanf in selectedPlace: leg 1, point 12 gives "1 12".
std::string keyOf(uint32_t leg, uint32_t point) { return std::to_string(leg) + " " + std::to_string(point); }

// The length test comes first because the unsigned subtraction would wrap for a text shorter than
// the ending.
bool endsWith(const std::u16string& text, const std::u16string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The leg is tested first, since route.leg(leg) is evaluated only when that index is in range.
bool isPlace(const rtg::Route& route, uint32_t leg, uint32_t point) {
  return leg < route.legCount() && point < route.leg(leg).itemCount();
}

// The name of the routing point that ends the route (the route's copy of
// the destination); empty without one.
std::u16string destinationName(const rtg::Route& route) {
  if (route.legCount() == 0) return u"";
  const kanagom::usrObject& destination = route.leg(route.legCount() - 1).endRoutingPoint();
  return destination.hasAttribute("name") ? destination.attpByName("name").valueWstring(u"") : u"";
}

}  // namespace

ItineraryGui::ItineraryGui(ResourceContainer& context, rtg::RtgCore& core, uint32_t route, int threshold,
                           AItineraryRouteTools& tools)
    : ClassicWizard(context), core_(core), route_(route), threshold_(threshold), tools_(tools) {}

ItineraryGui::~ItineraryGui() = default;

// Later tests override earlier ones, so a closed edge wins over a charge and a charge over a toll.
// A span with both toll and charge flags gets kChargeColour.
uint32_t ItineraryGui::rowColour(uint32_t flags) {
  uint32_t colour = 0;
  if ((flags & kTollRoadFlag) != 0) colour = kTollColour;
  if ((flags & kChargeRoadFlag) != 0) colour = kChargeColour;
  if (rtgEdgeClosed(flags)) colour = kRestrictedColour;
  return colour;
}

void ItineraryGui::createPages() {
  auto list = std::make_unique<InfoListPage>(context());
  list_ = list.get();
  addPage(std::move(list));
  list_->setTitleById(kItineraryTitle);
  list_->setListMode(ListView::kIconTextColumn);
  list_->setRowActivatedEvent(&rowActivatedEvent_);
  list_->setRowSelectedEvent(&rowSelectedEvent_);
  list_->setPageUpEvent(&prevEvent_);
  list_->setPageDownEvent(&nextEvent_);
  // The page size must be set before update, which uses it to decide how many rows to compute.
  setPageSize(list_->reloadRows());
  update(route_, 0, 0, nullptr);

  MenuBuilder menu(context(), *this);
  menu.setTitleId(kItineraryTitle);
  menu.addItemIds(&showOnMapEvent_, 142, 267, 0, 0, 0);
  menu.addItemIds(&addFavouritesEvent_, 146, 269, 0, 0, 0);
  menu.addItemIds(&tools_, 360, 412, 0, 0, 0);
}

void ItineraryGui::onInit(platform::WindowHandle host) {
  ClassicWizard::onInit(host);
  if (currentPage() == 0) enableButton1008(false);
}

void ItineraryGui::onNext(platform::WindowHandle host) {
  if (currentPage() == 0) {
    // The key is copied while the list page is current, because the action menu's commands read
    // selectedKey_ and not the list.
    selectedKey_ = list_->selectedKey();
    if (selectedKey_.empty()) return;
  }
  ClassicWizard::onNext(host);
}

void ItineraryGui::rowActivated(platform::WindowHandle, const std::string&) { onNext(hostWindow()); }

void ItineraryGui::rowSelected(platform::WindowHandle, const std::string& key) {
  if (currentPage() == 0) enableButton1008(!key.empty());
}

void ItineraryGui::update(uint32_t route, uint32_t leg, uint32_t point, navigation::SnappedRoutePosition* position) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // Must be worked out before leg_, point_ and route_ are overwritten below. A full pass refreshes
  // the list and adds its rows anew; otherwise the manoeuvre ahead is the same and the rows are
  // updated in place.
  const bool full = leg == kNone || leg != leg_ || point != point_ || route != route_;
  if (leg != kNone) {
    leg_ = leg;
    point_ = point;
    // -1 marks that no live distance is known. A call with kNone skips this block, so a page move
    // keeps the last live distance.
    liveDistance_ = position != nullptr ? static_cast<int64_t>(position->metresToManoeuvre(threshold_)) : -1;
  }
  if (route != route_) rows_.clear();
  route_ = route;
  const TranslatorRC& translator = *context().translator();
  rtg::Route* found = core_.routeById(route_);
  if (found == nullptr) {
    header_ = translator.translateId(kItineraryNoRouteText);
    rows_.clear();
    shown_.clear();
    if (list_ != nullptr) {
      list_->setText(header_);
      list_->refresh();
      list_->enableUp(false);
      list_->enableDown(false);
    }
    return;
  }
  const uint32_t distance = position != nullptr ? position->remainingRouteDistance() : found->totalLength();
  const uint32_t seconds = position != nullptr ? position->remainingRouteSeconds() : found->totalSeconds();
  header_ =
      platform::formatWide(u"%ls %ls\n%ls %ls", translator.translateId(kRemainingDistanceText).c_str(),
                           context().unitConvertor()->formatDistance(distance, nolt::UnitConvertor::kLength).c_str(),
                           translator.translateId(kRemainingTimeText).c_str(), formatDuration(seconds).c_str());
  if (list_ != nullptr) {
    list_->setText(header_);
    if (full) list_->refresh();
  }
  const uint32_t fromLeg = leg_ == kNone ? 0 : leg_;
  const uint32_t fromPoint = leg_ == kNone ? 0 : point_;
  // Cached rows start at this position, so passing a manoeuvre makes them stale and they are
  // computed again from the new one. Before any position is known the start is leg 0, point 0.
  if (cacheLeg_ != fromLeg || cachePoint_ != fromPoint) rows_.clear();
  cacheLeg_ = fromLeg;
  cachePoint_ = fromPoint;
  // One row more than the page needs is computed so that canPageDown can tell whether another page
  // follows. With first_ 5 and a page of 5, up to 11 rows are cached, and 10 < 11 enables the
  // button.
  fillCache(*found, first_ + pageSize_ + 1, fromLeg, fromPoint);
  // Changing the first length moves every distance shown, as they are running sums. Lengths 300
  // and 500 with a live distance of 120 show 120 and 620.
  if (liveDistance_ >= 0 && !rows_.empty()) rows_.front().length = static_cast<uint32_t>(liveDistance_);
  showRows(*found, full);
  if (list_ != nullptr) {
    list_->enableUp(canPageUp());
    list_->enableDown(canPageDown());
  }
}

void ItineraryGui::fillCache(rtg::Route& route, size_t count, uint32_t fromLeg, uint32_t fromPoint) {
  uint32_t leg = fromLeg;
  uint32_t point = fromPoint;
  // A cache that already has rows is continued from the item after its last row, and the given
  // start is ignored.
  if (!rows_.empty()) {
    leg = rows_.back().leg;
    point = rows_.back().point;
    if (!route.nextPoint(leg, point)) return;
  }
  const TranslatorRC& translator = *context().translator();
  while (rows_.size() < count && isPlace(route, leg, point)) {
    const uint32_t startLeg = leg;
    const uint32_t startPoint = point;
    // Advances leg and point past the manoeuvre, which is why the start of the step was saved
    // above and why the loop needs no increment.
    const std::vector<rtg::ManeuverSummary> steps = route.distanceToManeuver(leg, point, 1, threshold_);
    if (steps.empty()) break;
    const rtg::ManeuverSummary& step = steps.front();
    // The walk stops on the item after the manoeuvre's, or one past the
    // route's last item.
    Row row;
    row.leg = leg;
    row.point = point;
    if (isPlace(route, leg, point)) {
      route.previousPoint(row.leg, row.point);
    } else {
      // Past the end there is no item to step back from, so the index is lowered directly: in a
      // last leg of 8 items the walk stops at 8 and the row gets 7.
      --row.point;
    }
    // The edge flags of the items this step spans.
    uint32_t flags = 0;
    for (uint32_t l = startLeg, p = startPoint; isPlace(route, l, p);) {
      if (RoutePointInfo* info = route.pointInfo(l, p)) {
        info->ensureAttributes();
        flags |= info->attributes;
      }
      // Stops after the row's own item, so that the roads of the next step do not colour this row.
      if ((l == row.leg && p == row.point) || !route.nextPoint(l, p)) break;
    }
    row.length = step.distance;
    row.icon = maneuverIconId(step.maneuver, 0);
    const uint32_t hint = manoeuvreHintTextId(step.maneuver);
    // The arrival has no road after it: its row names the destination.
    const std::u16string place =
        route.isLastPoint(row.leg, row.point) ? destinationName(route) : edgeDisplayName(step.texts);
    row.text = joinWithDashes(place, hint != 0 ? translator.translateId(hint) : u"");
    row.colour = rowColour(flags);
    rows_.push_back(row);
  }
}

// On success leg and point have been moved to the next item, so callers that still need the row's
// own place pass copies.
bool ItineraryGui::leavingItem(const rtg::Route& route, uint32_t& leg, uint32_t& point) {
  return isPlace(route, leg, point) && route.nextPoint(leg, point);
}

std::u16string ItineraryGui::avoidedSuffix() {
  return u" (" + context().translator()->translateId(kAvoidedText) + u")";
}

void ItineraryGui::showRows(rtg::Route& route, bool full) {
  shown_.clear();
  uint64_t running = 0;
  // Rows on earlier pages count too. With lengths 400, 900 and 250 and first_ 1, the first shown
  // row reads 1300 and the next 1550.
  for (size_t i = 0; i < first_ && i < rows_.size(); ++i) running += rows_[i].length;
  const std::u16string suffix = avoidedSuffix();
  for (size_t i = first_; i < first_ + pageSize_ && i < rows_.size(); ++i) {
    const Row& row = rows_[i];
    running += row.length;
    ShownRow shown{
        keyOf(row.leg, row.point), row.text,
        context().unitConvertor()->formatDistance(static_cast<double>(running), nolt::UnitConvertor::kLength), row.icon,
        row.colour};
    uint32_t leg = row.leg;
    uint32_t point = row.point;
    if (leavingItem(route, leg, point)) {
      const RouteItem& item = route.item(leg, point);
      if (tools_.isAvoided(RoadElementId{item.mapId, item.parcel, item.edge})) {
        // The cached text may already carry the mark from avoidSelected; the test keeps it from
        // appearing twice.
        if (!endsWith(shown.text, suffix)) shown.text += suffix;
        shown.icon = kAvoidedIcon;
      }
    }
    if (list_ != nullptr) {
      if (full) {
        list_->addRow(shown.text, shown.key, shown.distance, shown.icon, shown.colour, {});
      } else {
        list_->updateRow(shown.text, shown.key, shown.distance, shown.icon, shown.colour);
      }
    }
    shown_.push_back(std::move(shown));
  }
}

void ItineraryGui::pageUp() {
  // first_ is unsigned, so a short step back is clamped: 3 with a page of 5 becomes 0 instead of
  // wrapping.
  first_ = first_ > pageSize_ ? first_ - pageSize_ : 0;
  update(route_, kNone, kNone, nullptr);
}

// Does not check for the end of the route itself; update enables the list's down control only
// while canPageDown holds.
void ItineraryGui::pageDown() {
  first_ += pageSize_;
  update(route_, kNone, kNone, nullptr);
}

rtg::Route* ItineraryGui::selectedPlace(uint32_t& leg, uint32_t& point) {
  unsigned a = 0;
  unsigned b = 0;
  // An empty or malformed key yields fewer than two numbers and so no route. The place is not
  // checked against the route here; callers do that before they index it.
  if (std::sscanf(selectedKey_.c_str(), "%u %u", &a, &b) != 2) return nullptr;
  leg = a;
  point = b;
  return core_.routeById(route_);
}

// The chosen point is the row's own manoeuvre item, also for a manoeuvre at
// the end of the route's first item.
void ItineraryGui::showOnMap() {
  uint32_t leg = 0;
  uint32_t point = 0;
  rtg::Route* route = selectedPlace(leg, point);
  if (route == nullptr || !isPlace(*route, leg, point)) return;
  // Only the choice is recorded here; itinerarySelectedStep hands it out later.
  chosenLeg_ = leg;
  chosenPoint_ = point;
}

void ItineraryGui::showOnMapEvent(platform::WindowHandle pageWindow) {
  showOnMap();
  RouteMenu::AShowHideRouteTools::closeMenuAndOwner(pageWindow);
}

bool ItineraryGui::itinerarySelectedStep(uint32_t& leg, uint32_t& point) const {
  if (chosenLeg_ == kNone) return false;
  leg = chosenLeg_;
  point = chosenPoint_;
  return true;
}

std::u16string ItineraryGui::selectedText() {
  uint32_t leg = 0;
  uint32_t point = 0;
  if (selectedPlace(leg, point) == nullptr) return u"";
  std::u16string name;
  for (const Row& row : rows_) {
    if (row.leg == leg && row.point == point) name = row.text;
  }
  const std::u16string suffix = avoidedSuffix();
  // The mark is display text and must not end up in the name of a favourite or of an avoided road.
  if (endsWith(name, suffix)) name.resize(name.size() - suffix.size());
  return name;
}

// The place is the junction: where the road leaving it on the route
// starts, or the end of the route's last item at the destination.
void ItineraryGui::addToFavourites() {
  uint32_t leg = 0;
  uint32_t point = 0;
  rtg::Route* route = selectedPlace(leg, point);
  if (route == nullptr || !isPlace(*route, leg, point)) return;
  const bool leaving = leavingItem(*route, leg, point);
  // leg and point now name the leaving item if there is one, which is why its first geometry point
  // is the junction.
  RoutePointInfo* info = route->pointInfo(leg, point);
  if (info == nullptr || !info->ensureGeometry() || info->geometry.count() == 0) return;
  const TmPoint<int> place = leaving ? info->geometry[0] : info->geometry[info->geometry.count() - 1];
  // Over this screen: a chooser owned by the main window would open
  // beneath it.
  context().application()->addFavourite(hostWindow(), selectedText(), place, {});
}

void ItineraryGui::addToFavouritesEvent(platform::WindowHandle) {
  addToFavourites();
  onBack(hostWindow());
}

void ItineraryGui::avoidSelected() {
  // update takes the same lock again further down, which works because the mutex is recursive.
  std::lock_guard<std::recursive_mutex> hold(lock_);
  uint32_t leg = 0;
  uint32_t point = 0;
  rtg::Route* route = selectedPlace(leg, point);
  // Copies are advanced to the road being avoided, while leg and point keep the row's place for
  // the match in the loop below.
  uint32_t leavingLeg = leg;
  uint32_t leavingPoint = point;
  if (route == nullptr || !leavingItem(*route, leavingLeg, leavingPoint)) return;
  const std::u16string suffix = avoidedSuffix();
  const RouteItem& item = route->item(leavingLeg, leavingPoint);
  tools_.avoid(selectedText(), RoadElementId{item.mapId, item.parcel, item.edge});
  for (Row& row : rows_) {
    if (row.leg != leg || row.point != point) continue;
    if (!endsWith(row.text, suffix)) row.text += suffix;
    row.icon = kAvoidedIcon;
  }
  update(route_, kNone, kNone, nullptr);
  // The update with kNone was a full one that refreshed the list, so the row is selected again
  // afterwards.
  if (list_ != nullptr) list_->selectKey(selectedKey_);
}

}  // namespace korvane

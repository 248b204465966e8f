/*
 * Holds a calculated route as legs of items, with its own copies of the routing points, and
 * answers walks, totals and maneuver queries over it. Item details are made on demand and held in
 * cache_. Lengths and durations are summed on first request and then kept, so legs and their items
 * have to be complete by then. Drawing the highlight creates connector lines for the legs' ends;
 * the legs remove those lines when destroyed, and the route removes the highlight and the point
 * copies.
 */
#include "routing/Route.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "foundation/site_log.h"
#include "platform/text_codec.h"
#include "routing/RouteLineProfile.h"
#include "routing/RoutePosition.h"
#include "userobjects/attribute.h"
#include "userobjects/attribute_set.h"
#include "userobjects/highlight_groups.h"
#include "userobjects/object.h"
#include "userobjects/tube.h"

namespace rtg {

namespace {

constexpr uint32_t kInitialCapacity = 10;

// The program-wide route id counter; 0 is never an id.
uint32_t nextRouteId() {
  static uint32_t last = 0;
  // After 4294967295 the counter wraps to 0, and the second increment makes it 1.
  if (++last == 0) ++last;
  return last;
}

// A pattern holding only `name` = `value`.
kanagom::usrObjectLoose patternOf(const std::string& name, const kanagom::attribute& value) {
  kanagom::usrObjectLoose pattern;
  pattern.attrOrCreate(name).assign(value);
  return pattern;
}

}  // namespace

// A null list becomes an empty one, so the other methods can use items_ unchecked.
Leg::Leg(Route& route, uint32_t index, std::unique_ptr<std::vector<RouteItem>> items)
    : route_(route), index_(index), items_(items ? std::move(items) : std::make_unique<std::vector<RouteItem>>()) {}

uint32_t Leg::length() {
  // 0 marks a length not yet summed. A sum of 0 is therefore stored as 1, and a sum beyond 32 bits
  // as the largest value.
  if (length_ == 0) {
    uint64_t sum = 0;
    for (const RouteItem& item : *items_) sum += item.length;
    length_ = sum == 0 ? 1 : static_cast<uint32_t>(std::min<uint64_t>(sum, UINT32_MAX));
  }
  return length_;
}

uint32_t Leg::durationSeconds() {
  if (duration_ == 0) {
    uint64_t milliseconds = 0;
    for (const RouteItem& item : *items_) milliseconds += item.time;
    // Truncated once for the whole leg: 59999 ms give 59 s, while 400 ms give 1 through the
    // minimum below.
    uint64_t seconds = milliseconds / 1000;
    duration_ = seconds == 0 ? 1 : static_cast<uint32_t>(std::min<uint64_t>(seconds, UINT32_MAX));
  }
  return duration_;
}

RoutePosition Leg::endPosition() const {
  uint32_t last = itemCount() - 1;
  return RoutePosition(&route_, index_, last, items_->empty() ? 0 : items_->back().length);
}

// Leg i runs from routing point i to point i + 1; at() throws when there is no such point.
const kanagom::usrObject& Leg::endRoutingPoint() const { return route_.routingPoints().at(index_ + 1); }

Leg::~Leg() {
  UserEntityLineProfile* profile = routeLineProfile();
  if (profile == nullptr) return;
  for (uint32_t id : {startConnector_, endConnector_}) {
    if (id == 0) continue;
    // Each removal has its own try, so a failure on the first line does not keep the second, and
    // no exception leaves the destructor.
    try {
      profile->removeObjectById(id);
    } catch (const std::exception& e) {
      NOLT_LOG_CAUGHT("std::exception& e", e.what());
    }
  }
}

uint32_t Leg::startConnector(kanagom::tube& tube) {
  // The line is made on the first request. An id of 0 means there is none yet, so a failed attempt
  // is repeated on the next call.
  if (startConnector_ == 0 && index_ < route_.routingPoints().size()) {
    startConnector_ = createConnectorLine(route_, route_.routingPoints()[index_], 0, tube);
  }
  return startConnector_;
}

uint32_t Leg::endConnector(kanagom::tube& tube) {
  // The single item of a short leg belongs to the start connector.
  if (itemCount() <= 1) return 0;
  if (endConnector_ == 0 && index_ + 1 < route_.routingPoints().size()) {
    endConnector_ = createConnectorLine(route_, endRoutingPoint(), itemCount() - 1, tube);
  }
  return endConnector_;
}

// Builds a line object from the style of the point's nearest-edge model (0 when the point names
// none) and the geometry of the given item, puts it in the tube and returns its id. The item is
// looked up through the route by index_, so the leg has to be in the route already; otherwise the
// coordinates stay empty.
uint32_t Leg::createConnectorLine(Route& route, const kanagom::usrObject& point, uint32_t item,
                                  kanagom::tube& tube) {
  UserEntityLineProfile* profile = routeLineProfile();
  if (profile == nullptr) return 0;
  const char* modelName = "nearest_edge_line_model_id";
  const kanagom::attribute* modelId = point.findAttribute(modelName);
  uint32_t model = modelId != nullptr ? modelId->valueUint(0) : 0;
  kanagom::usrObjectLoose line = route.connectorStyle(*profile, model);
  std::vector<TmPoint<int>> coordinates;
  if (RoutePointInfo* record = route.pointInfo(index_, item)) {
    record->ensureGeometry();
    record->geometry.toVector(coordinates);
  }
  line.attrOrCreate("coordinates").setCoordArray(coordinates);
  line.attrOrCreate("status").setInt(1);
  kanagom::usrObject object = kanagom::usrObject::withProfile(line, profile);
  tube.put(object);
  return object.attpByName("_id").valueUint(0);
}

Route::Route(ARtgCore& core, const std::vector<kanagom::usrObject>& points, int32_t routeType, int32_t vehicle,
             uint32_t capacity)
    : core_(core), id_(nextRouteId()), routeType_(routeType), vehicle_(vehicle), cache_(kInitialCapacity) {
  cache_.setCapacity(capacity);
  // The copies are named after id_ and use core_, so both have to be set by now.
  copyPoints(points);
}

Route::~Route() {
  // The highlight goes first, while the connector lines it was built from still exist; clearing
  // legs_ removes those.
  removeHighlight();
  core_.removeRoute(id_);
  deleteCopies();
  cache_.clear();
  legs_.clear();
  points_.clear();
}

std::u16string Route::pointSetName() const {
  // The name, such as __copy_for_route_7, is the mark by which deleteCopies() finds this route's
  // points again.
  return u"__copy_for_route_" + platform::utf8ToUtf16(std::to_string(id_));
}

void Route::copyPoints(const std::vector<kanagom::usrObject>& points) {
  kanagom::tube* tube = core_.pointTube();
  for (size_t i = 0; i < points.size(); ++i) {
    const kanagom::usrObject& source = points[i];
    kanagom::usrObjectLoose copy;
    copy.attrOrCreate("type").setAllowedValuesText(core_.pointTypeValues());
    // Only these four attributes are carried over, each only if the source has it.
    for (const char* name : {"name", "description", "unsnapped_coordinate", "type"}) {
      if (source.hasAttribute(name)) copy.attrOrCreate(name).assign(source.attributeByName(name));
    }
    copy.attrOrCreate("rtg_points_set_name").setWstring(pointSetName());
    kanagom::attribute& type = copy.attrOrCreate("type");
    // A home has no role of its own in a route: as first point it becomes the departure, anywhere
    // else a destination.
    if (type.valueString("") == "home") type = i == 0 ? "departure" : "destination";
    kanagom::usrObject object = kanagom::usrObject::withProfile(copy, core_.pointProfile());
    if (tube != nullptr) tube->put(object);
    // Kept even without a tube, so the route has its points either way.
    points_.push_back(object);
  }
}

void Route::deleteCopies() {
  kanagom::tube* tube = core_.pointTube();
  if (tube == nullptr) return;
  // Called from the destructor, so a failure is logged and goes no further.
  try {
    tube->deleteMatching(patternOf("rtg_points_set_name", kanagom::attribute::fromWstringTyped(pointSetName(), 9)));
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("std::exception& e", e.what());
  }
}

void Route::appendLeg(std::unique_ptr<Leg> leg) { legs_.push_back(std::move(leg)); }

bool Route::isLastPoint(uint32_t leg, uint32_t item) const {
  return !legs_.empty() && leg == legs_.size() - 1 && item == legs_.back()->itemCount() - 1;
}

// Moves to the next item, crossing into the next leg at a leg's end. With legs of 3 and 2 items,
// (0, 2) becomes (1, 0), and (1, 1) answers false. On false both arguments are unchanged.
bool Route::nextPoint(uint32_t& leg, uint32_t& item) const {
  if (leg >= legs_.size()) return false;
  if (item + 1 < legs_[leg]->itemCount()) {
    ++item;
    return true;
  }
  if (leg + 1 >= legs_.size()) return false;
  ++leg;
  item = 0;
  return true;
}

bool Route::previousPoint(uint32_t& leg, uint32_t& item) const {
  if (item != 0 && item != RoutePosition::kUnset) {
    --item;
    return true;
  }
  // A leg equal to the number of legs is accepted as the place just past the route: with 2 legs,
  // (2, 0) steps back to the last item of leg 1.
  if (leg == 0 || leg > legs_.size()) return false;
  --leg;
  item = legs_[leg]->itemCount() - 1;
  return true;
}

bool Route::stepForward(RoutePosition& position) const {
  uint32_t leg = position.leg_;
  uint32_t item = position.item_;
  if (!nextPoint(leg, item)) return false;
  position.leg_ = leg;
  position.item_ = item;
  // The cached values belong to the item just left.
  position.unsetCache();
  return true;
}

// Adds the legs' own lengths, so a leg without length counts as 1. Without legs the total stays 0
// and is summed again on each call.
uint32_t Route::totalLength() {
  if (totalLength_ == 0) {
    uint64_t sum = 0;
    for (auto& leg : legs_) sum += leg->length();
    totalLength_ = static_cast<uint32_t>(std::min<uint64_t>(sum, UINT32_MAX));
  }
  return totalLength_;
}

uint32_t Route::totalSeconds() {
  if (totalSeconds_ == 0) {
    uint64_t sum = 0;
    // Legs are truncated to seconds before adding: two of 1900 ms make 2 s, not 3.
    for (auto& leg : legs_) sum += leg->durationSeconds();
    totalSeconds_ = static_cast<uint32_t>(std::min<uint64_t>(sum, UINT32_MAX));
  }
  return totalSeconds_;
}

// Answers null for a place outside the route. A missing record is made from the route item and
// entered unlocked; the pointer returned is to the cache's entry, not to a copy of the caller's.
RoutePointInfo* Route::pointInfo(uint32_t leg, uint32_t item) {
  if (leg >= legs_.size() || item >= legs_[leg]->itemCount()) return nullptr;
  uint64_t key = RoutePointCache::keyOf(leg, item);
  if (RoutePointInfo* cached = cache_.lookup(key)) return cached;
  cache_.insert(key, RoutePointInfo(legs_[leg]->items()[item]), true);
  return cache_.lookup(key);
}

void Route::storePoint(uint32_t leg, uint32_t item, const RoutePointInfo& record, bool locked) {
  // The cache's flag is the opposite of locked.
  cache_.insert(RoutePointCache::keyOf(leg, item), record, !locked);
}

bool Route::lockPoint(uint32_t leg, uint32_t item, bool locked) {
  return cache_.setLocked(RoutePointCache::keyOf(leg, item), locked);
}

bool Route::isPointLocked(uint32_t leg, uint32_t item) const {
  return cache_.isLocked(RoutePointCache::keyOf(leg, item));
}

// Finds the first item, the given one included, whose maneuver weighs at least minimumWeight, and
// leaves leg and item there. When the route ends first, they stay on its last item.
bool Route::seekManeuver(uint32_t& leg, uint32_t& item, int32_t minimumWeight) {
  for (;;) {
    RoutePointInfo* record = pointInfo(leg, item);
    if (record == nullptr) return false;
    record->ensureManeuver(*this, leg, item);
    if (static_cast<int32_t>(record->maneuver.weight) >= minimumWeight) return true;
    if (!nextPoint(leg, item)) return false;
  }
}

// Collects the coming maneuvers, each with the distance and time from the previous one, or from
// the start of the given item for the first. With items of 100, 200 and 50 m and a maneuver on the
// second, the first summary says 300 m and the next starts with the 50. A stretch after the last
// maneuver yields no summary. Afterwards leg and item stand where a further call can continue.
std::vector<ManeuverSummary> Route::distanceToManeuver(uint32_t& leg, uint32_t& item, uint32_t maximumCount,
                                                       int32_t minimumWeight) {
  std::vector<ManeuverSummary> summaries;
  if (leg >= legs_.size() || item >= legs_[leg]->itemCount()) return summaries;
  ManeuverSummary summary;
  for (;;) {
    const RouteItem& current = legs_[leg]->items()[item];
    summary.distance += current.length;
    summary.time += current.time;
    RoutePointInfo* record = pointInfo(leg, item);
    record->ensureManeuver(*this, leg, item);
    if (static_cast<int32_t>(record->maneuver.weight) >= minimumWeight) {
      summary.maneuver = record->maneuver;
      bool moved = nextPoint(leg, item);
      if (moved) {
        RoutePointInfo* following = pointInfo(leg, item);
        following->ensureNames();
        // The texts come from the item entered after the maneuver, not from the one that carries
        // it.
        summary.texts = following->texts;
      }
      // Divided once per stretch: 600 and 700 ms give 1 s, where item by item they would give 0.
      summary.time /= 1000;
      summaries.push_back(summary);
      if (!moved) {
        // One past the last item, so a further call fails the check at the top and returns an
        // empty list.
        ++item;
        break;
      }
      summary.distance = 0;
      summary.time = 0;
      summary.maneuver.kind = 0;
    } else if (!nextPoint(leg, item)) {
      ++item;
      break;
    }
    if (summaries.size() >= maximumCount) break;
  }
  return summaries;
}

kanagom::usrObjectLoose Route::connectorStyle(UserEntityLineProfile& profile, uint32_t model) {
  if (connectorStyles_ == nullptr) return profile.syncModelParams(1, model);
  auto found = connectorStyles_->find(model);
  if (found == connectorStyles_->end()) found = connectorStyles_->emplace(model, profile.syncModelParams(1, model)).first;
  // The caller writes coordinates into the style, so it gets a copy and the kept one stays clean
  // for the next connector.
  kanagom::usrObjectLoose style;
  style.assignFrom(found->second);
  return style;
}

bool Route::drawHighlight(const std::u16string& groupName, const std::u16string& highlightName,
                          const std::u16string& colourText, bool groupFlag) {
  // A highlight already drawn is left as it is, whatever names and colour are passed.
  if (highlightId_ != 0) return true;
  kanagom::AHighlightsProfile* layer = core_.highlights();
  if (layer == nullptr) return false;
  std::map<uint32_t, kanagom::usrObjectLoose> styles;
  // Points to a local map, so the guard below has to clear it on every way out. Being declared
  // later, the guard is destroyed before the map.
  connectorStyles_ = &styles;
  // Styles are read again by connectors made after this highlight.
  struct StylesForgotten {
    Route& route;
    ~StylesForgotten() { route.connectorStyles_ = nullptr; }
  } forgotten{*this};
  try {
    highlightId_ = layer->openGroup(groupName, highlightName, colourText, groupFlag, groupFlag, groupFlag, false);
    if (highlightId_ == 0) return false;
    kanagom::tube* tube = core_.pointTube();
    for (const auto& leg : legs_) {
      // A leg's first and last items are drawn by its connector lines, each
      // an entry of its own; one entry holds the items between them.
      const std::vector<RouteItem>& items = leg->items();
      std::vector<kanagom::shortIds> inner;
      inner.reserve(items.size());
      for (size_t i = 0; i < items.size(); ++i) {
        // In a leg of 4 items, item 0 goes to the start connector, 1 and 2 to the inner entry and
        // 3 to the end connector. A single item counts as the first.
        if (i == 0 || i + 1 == items.size()) {
          // Without a tube no connectors can be made, but the inner items are still drawn.
          if (tube == nullptr) continue;
          addConnectorEntry(*layer, *tube, i == 0 ? leg->startConnector(*tube) : leg->endConnector(*tube));
        } else {
          inner.push_back({items[i].mapId, items[i].parcel, items[i].edge});
        }
      }
      if (!inner.empty()) layer->addHighlightIds(u"", inner, highlightId_);
    }
    layer->commitGroup(highlightId_);
    return true;
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("", e.what());
  }
  // Reached only after an exception: takes back a group that was opened but not finished.
  removeHighlight();
  return false;
}

void Route::addConnectorEntry(kanagom::AHighlightsProfile& layer, kanagom::tube& tube, uint32_t connector) {
  // A connector that is not in the tube (none could be made) is skipped.
  if (connector == 0) return;
  std::vector<kanagom::usrObject> found = tube.findMatching(patternOf("_id", kanagom::attribute::fromUint(connector)));
  if (found.empty() || !found[0].hasAttribute("map_ids_array")) return;
  layer.addHighlightEntry(u"", found[0].attpByName("map_ids_array").mpvArray(), highlightId_);
}

// True when no highlight is left to remove or exactly one object was deleted; false without a
// highlights layer or its tube, or on an exception.
bool Route::removeHighlight() {
  kanagom::AHighlightsProfile* layer = core_.highlights();
  if (layer == nullptr) return false;
  if (highlightId_ == 0) return true;
  try {
    kanagom::tube* tube = layer->engine();
    if (tube == nullptr) return false;
    int32_t deleted = tube->deleteMatching(patternOf("_id", kanagom::attribute::fromUint(highlightId_)));
    // Forgotten only once the deletion has returned. After an exception the id remains, so a later
    // call can try again.
    highlightId_ = 0;
    return deleted == 1;
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("std::exception& e", e.what());
  }
  return false;
}

}  // namespace rtg

/*
 * Manages the departure, waypoint, destination and home points of named routing sets and ties them
 * to nearby map edges. A new point goes through attach, which settles its icon, set and order;
 * snapPoint then searches edges, measures them on a flat plane and stores the chosen one through
 * storeSnap. Sets are not held here but looked up in the engine by pattern, and changes to other
 * points are sent to it as named actions such as "set_order". Waypoint orders are expected to run
 * 0, 1, 2 and so on, which placeOf relies on. The provider routing_ may be null; edges then count
 * as open and neither type nor direction affects the choice.
 */
#include "userobjects/rtg_point_profile.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "foundation/convertor/planar_projector.h"
#include "foundation/geometry/polyline.h"
#include "foundation/site_log.h"
#include "mapdata/DbsIds.h"
#include "mapdata/MpvData.h"
#include "platform/format.h"
#include "routing_core/ARouting.h"
#include "routing_core/PolylineBearing.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"
#include "userobjects/tube.h"

using kanagom::attribute;
using kanagom::usrObject;
using kanagom::usrObjectLoose;

namespace {

// The row with a null name ends the table. The number after the name is the attribute type code
// that the code below tests or passes: 7 for the enum in typeAttribute, 9 for set names, 21 for
// coordinate arrays. The default of "prefered_direction" must stay equal to kNoDirection, and the
// enum text of "type" must match typeEnumText().
const kanagom::profile::attrTableEntry kPointAttributes[] = {
    {"source_dbs_data", 25, nullptr, u"Original data to be highlighted", -1, nullptr, 0, nullptr, 0},
    {"source_mpv_data", 27, nullptr, u"Original data to be highlighted", -1, nullptr, 0, nullptr, 0},
    {"conversion", 8, nullptr, u"Effector data conversion name (XXX->MPV)", 16, nullptr, 0, nullptr, 0},
    {"rtg_points_set_name", 9, nullptr, u"Routing points set name", 128, nullptr, 0, nullptr, 1},
    {"unsnapped_coordinate", 10, nullptr, u"Original unsnapped coordinate", -1, nullptr, 0, nullptr, 1},
    {"prefered_direction", 2, nullptr, u"Snap to edge with prefered direction", -1, nullptr, 0, u"2147483647", 0},
    {"type", 7, u"Type", u"Routing point type", 16, "departure,waypoint,destination,home,invalid", 0, nullptr, 1},
    {"turn_back_disabled", 5, nullptr, u"Drive through or turn back enabled waypoint", -1, nullptr, 0, u"0", 1},
    {"town", 9, nullptr, u"Routing point town location", 64, nullptr, 0, nullptr, 0},
    {"order", 1, nullptr, u"Waypoint order", -1, nullptr, 0, u"4294967295", 1},
    {"pause", 1, nullptr, u"Waypoint pause in minutes", -1, nullptr, 0, u"0", 1},
    {"nearest_edge_map_id", 1, nullptr, u"Nearest edge map id", -1, nullptr, 0, u"0", 0},
    {"nearest_edge_parcell_id", 1, nullptr, u"Nearest edge parcell id", -1, nullptr, 0, u"0", 0},
    {"nearest_edge_edge_id", 1, nullptr, u"Nearest edge edge id", -1, nullptr, 0, u"0", 0},
    {"nearest_edge_line_model_id", 1, nullptr, u"Nearest edge line map model id", -1, nullptr, 0, u"0", 0},
    {"edge_coordinates_part1", 21, nullptr, u"Edge coordinates from one end to the snapped position", -1, nullptr, 0,
     nullptr, 0},
    {"edge_coordinates_part2", 21, nullptr, u"Edge coordinates from the other end to the snapped position", -1,
     nullptr, 0, nullptr, 0},
    {"ratio_part1_to_whole", 6, nullptr, u"First edge part length to whole edge length ratio", -1, nullptr, 0, u"0.0",
     0},
    {"passed", 5, nullptr, u"Departure, waypoint or destination passed", -1, nullptr, 0, u"0", 1},
    {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
};

// A null row ends this table too. An action added here also needs a row() in the constructor,
// otherwise applyAction returns false for it, and an availability entry, otherwise
// isActionAvailable does. The two move actions name the effector whose presence hasMeatEffector
// checks.
const kanagom::profile::actTableEntry kPointActions[] = {
    {"set_rtg_points_set_name", nullptr, u"Set routing points set name", u"Set routing points set name"},
    {"set_type", nullptr, u"Set type", u"Set routing point type"},
    {"set_turn_back_disabled", nullptr, u"Set turn back disabled", u"Set waypoint turn back disabled"},
    {"set_unsnapped_coordinate", nullptr, u"Set unsnapped coordinate", u"Set routing point unsnapped coordinate"},
    {"set_order", nullptr, u"Set waypoint order", u"Set waypoint order"},
    {"move_rtg_point_backward", "EffectorMeat", u"Move waypoint backward",
     u"Move waypoint backward before previous waypoint"},
    {"move_rtg_point_forward", "EffectorMeat", u"Move waypoint forward",
     u"Move waypoint forward behind following waypoint"},
    {"set_passed", nullptr, u"Set passed flag", u"Set passed flag"},
    {nullptr, nullptr, nullptr, nullptr},
};

// The texts of the road classes 0 to 9 of the edge attribute word.
const char16_t* const kRoadClasses[] = {u"motorway",
                                        u"primary road",
                                        u"major road",
                                        u"secondary road",
                                        u"local connecting roads",
                                        u"local road of high importance",
                                        u"local road",
                                        u"local road of minor importance",
                                        u"boat ferry",
                                        u"train ferry"};

// Stands for a missing order; being compared as unsigned, it decides where unnumbered waypoints
// end up in a sorted set.
constexpr std::uint32_t kUnset = profileRtgPoint::kUnnumbered;
// attach overwrites the set name of a home point with this one, so home points share one set
// whatever set the caller gave.
const char16_t kHomeSet[] = u"__home";
// Holds one of two points for the duration of swapPoints; a user set of this name would get mixed
// up with it.
const char16_t kTempSet[] = u"__temp";
constexpr std::uint32_t kHomeFill = 0xFFC0C0;
constexpr std::int32_t kHomeMaxZoom = 4000;

// The icon of a point type; empty for a type without one.
std::u16string iconOf(const std::string& type) {
  // An empty result doubles as the test for an unusable type: attach and iconForType both return
  // false on it, which covers "invalid" and a missing type.
  if (type == "departure") return u"routing-start.png";
  if (type == "waypoint") return u"routing-waypoint.png";
  if (type == "destination") return u"routing-end.png";
  if (type == "home") return u"routing-home.png";
  return {};
}

// Yields 0 for an object without "_id", so two objects that both lack an id compare as the same
// point in placeOf.
std::uint32_t pointIdOf(const usrObject& object) { return object.attpByName("_id").valueUint(0); }

// The pattern {"_id" = id}.
usrObjectLoose byId(std::uint32_t id) {
  // Matching by id alone keeps finding the point while its set name, type or order is being
  // changed, which swapPoints depends on.
  usrObjectLoose pattern;
  pattern.attrOrCreate("_id").setUint(id);
  return pattern;
}

// The pattern of the routing points of a set, of one type when `type` is
// not null.
usrObjectLoose setPattern(const attribute& set, const char* type) {
  usrObjectLoose pattern;
  if (type != nullptr) pattern.attrOrCreate("type") = profileRtgPoint::typeAttribute(type);
  pattern.attrOrCreate("_profile") = attribute::fromString("routing_point");
  pattern.attrOrCreate("rtg_points_set_name") = set;
  return pattern;
}

// The type code 9 is that of the "rtg_points_set_name" row, so the attribute can be used both as a
// pattern value and as an action argument.
attribute setNameAttribute(const std::u16string& set) { return attribute::fromWstringTyped(set, 9); }

// An argument set holding `value` as `name`.
usrObjectLoose arguments(const std::string& name, const attribute& value) {
  // This loose form is what applyToMatching and applyById are given here; argument() below builds
  // the plain usrObject that handlers and inherited actions take by pointer.
  usrObjectLoose args;
  args.attrOrCreate(name) = value;
  return args;
}

// An argument object holding `value` as `name`.
usrObject argument(const std::string& name, const attribute& value) {
  usrObject args;
  args.attrOrCreate(name) = value;
  return args;
}

// A missing attribute and a stored kMissingPoint both mean "not placed". The second case is
// common, since snapPoint writes kMissingPoint before it searches.
bool hasPosition(const usrObject& object) {
  return object.hasAttribute("position") &&
         object.attpByName("position").valueCoord(kMissingPoint) != kMissingPoint;
}

// The exchange sort of `list` by `keys` (one per element, moved with it):
// elements i < j are swapped when `after`(key i, key j).
template <typename Key, typename After>
void exchangeSort(std::vector<usrObject>& list, std::vector<Key>& keys, After after) {
  // Writing the bound as i + 1 < size keeps an empty list from wrapping the unsigned size to a
  // huge number.
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    for (std::size_t j = i + 1; j < list.size(); ++j) {
      if (after(keys[i], keys[j])) {
        std::swap(list[i], list[j]);
        std::swap(keys[i], keys[j]);
      }
    }
  }
}

// What route order reads of a point: its type's place in typeEnumText()
// (5 for none) and its order.
struct RouteKey {
  int type;
  std::uint32_t order;
};

// These values are indices into kTypes in pointRouteKeyOf, so the two lists must keep the same
// order. "invalid" (4) and no type (5) have no name here because compareKeys treats both in its
// default branch.
enum : int { kDeparture = 0, kWaypoint = 1, kDestination = 2, kHome = 3 };

RouteKey pointRouteKeyOf(const usrObject& point) {
  // The fallback key {5, kUnset} stays in place for a point with no type or an unknown one, and
  // the order is read separately, so a departure may carry a leftover order that compareKeys
  // ignores.
  static const char* const kTypes[] = {"departure", "waypoint", "destination", "home", "invalid"};
  RouteKey key{5, kUnset};
  if (point.hasAttribute("type")) {
    const std::string type = point.attpByName("type").valueString("");
    for (int i = 0; i < 5; ++i) {
      if (type == kTypes[i]) key.type = i;
    }
  }
  if (point.hasAttribute("order")) key.order = point.attpByName("order").valueUint(kUnset);
  return key;
}

// Route order of two points by their keys: -1, 0 or 1.
int compareKeys(const RouteKey& a, const RouteKey& b) {
  // The branch looks at `a` first, so this is not a strict ordering: two destinations give 1
  // whichever comes first, as do two waypoints with equal orders. exchangeSort copes because its
  // loops have fixed bounds, but std::sort requires a strict weak ordering and must not be given
  // this comparison.
  switch (a.type) {
    case kDeparture:
      return -1;
    case kWaypoint:
      if (b.type == kDeparture) return 1;
      if (b.type == kWaypoint) return a.order < b.order ? -1 : 1;
      return -1;
    case kDestination:
      return b.type == kHome ? -1 : 1;
    case kHome:
      return 1;
    default:
      return 0;
  }
}

// "prefered_direction" when the point has none.
constexpr std::int32_t kNoDirection = 2147483647;
// Snapping searches this far (metres) and, with a preferred direction,
// takes only edges this near (metres) whose direction is at least
// kBetterBy degrees closer than that of the edge taken before.
constexpr std::uint32_t kSearchRadius = 10000;
// Both limits apply only to the search by direction in snapPoint; an edge 50 away is passed over
// there even if it runs exactly the preferred way.
constexpr std::int32_t kDirectionReach = 49;
// The margin favours the edge met earlier: after one that is 100 degrees off, an edge 60 off is
// rejected (40 better) and one 50 off is taken (50 better).
constexpr std::int32_t kBetterBy = 46;

// Splits the edge `points` at `snapped`, the place nearestPoint found at
// `index` (a vertex when >= 0, inside the segment ending at -index when
// < 0): part 1 runs from the first point to `snapped`, part 2 from
// `snapped` to the last point; a part of one point has it twice.
void splitEdge(const std::vector<TmPoint<int>>& points, std::int32_t index, TmPoint<int> snapped,
               std::vector<TmPoint<int>>& part1, std::vector<TmPoint<int>>& part2) {
  // Take points P0 to P3. Index -2 gives parts P0 P1 S and S P2 P3, while index 2 gives P0 P1 S
  // and S P3, because the vertex itself is already present as S. The absolute value is taken in 64
  // bits since the most negative 32-bit index has no positive counterpart.
  const auto m = static_cast<std::ptrdiff_t>(std::abs(static_cast<std::int64_t>(index)));
  part1.assign(points.begin(), points.begin() + m);
  part1.push_back(snapped);
  part2.assign(1, snapped);
  part2.insert(part2.end(), points.begin() + (index < 0 ? m : m + 1), points.end());
  // Happens at index 0, where nothing precedes the snapped point. Doubling it gives the bearing
  // and length calculations a polyline of two points, though one of zero length.
  if (part1.size() == 1) part1.push_back(snapped);
  if (part2.size() == 1) part2.push_back(snapped);
}

// Whole degrees of a bearing in radians, truncated toward zero.
std::int32_t wholeDegrees(double radians) { return static_cast<std::int32_t>(radians * 57.29577951308232); }

// The angle between two directions whose difference is `degrees`: 0..180.
std::int32_t foldDegrees(std::int64_t degrees) {
  // The remainder of a negative number is negative in C++, hence the correction. A difference of
  // -350 becomes 10 and folds to 180 - 170 = 10; 270 folds to 180 - 90 = 90.
  std::int64_t folded = degrees % 360;
  if (folded < 0) folded += 360;
  return static_cast<std::int32_t>(180 - std::abs(180 - folded));
}

// How far (0..180 degrees) an edge split into `part1` and `part2` runs from
// `preferred`: by its heading onwards from the snapped place, or, for an
// edge that may not be driven in its point order, by the nearer of its
// headings back and onwards.
std::int32_t directionDifference(std::int32_t preferred, std::uint32_t forward,
                                 const std::vector<TmPoint<int>>& part1, const std::vector<TmPoint<int>>& part2) {
  // Looks from the last point of part 1, which is the snapped place, back along the edge. Both
  // parts must therefore come from splitEdge, which guarantees that they meet there and have at
  // least two points.
  const std::int32_t back = wholeDegrees(rtg::polylineBearing(
      geometry::VectorC(part1), static_cast<std::uint32_t>(part1.size() - 1), false, 0));
  const std::int32_t onwards = wholeDegrees(rtg::polylineBearing(geometry::VectorC(part2), 0, true, 0));
  // When the forward bit is 1, `a` and `b` are the same angle and the backward heading has no
  // influence. Otherwise the smaller of the two angles counts, so such an edge fits if either
  // heading is near the preferred one.
  const std::int32_t a = foldDegrees(std::int64_t{preferred} - (forward == 1 ? onwards : back));
  const std::int32_t b = foldDegrees(std::int64_t{preferred} - onwards);
  return std::min(a, b);
}

// L1 / (L1 + L2) of the parts' integer lengths; 0 when both are 0.
double partRatio(const std::vector<TmPoint<int>>& part1, const std::vector<TmPoint<int>>& part2) {
  // The zero check below avoids dividing 0 by 0, which would store NaN. Lengths 30 and 90 give
  // 0.25.
  const double first = geometry::VectorC(part1).length();
  const double whole = first + geometry::VectorC(part2).length();
  return whole == 0 ? 0.0 : first / whole;
}

}  // namespace

// Builds the dispatch tables that applyAction and isActionAvailable use. baseActionCount_ is taken
// before defineFromTable adds this class's actions, so an index below it denotes an inherited
// action; reading the count later would make the new actions look inherited.
profileRtgPoint::profileRtgPoint(kanagom::tube* engine)
    : UserEntityCoreProfile(),
      UserEntityIconAndTextProfile(engine, nullptr),
      baseActionCount_(static_cast<std::int32_t>(actCount())) {
  // Lets the destructor find out whether the engine still exists, since the profile may outlive
  // it.
  if (engine != nullptr) tubeLife_ = engine->lifetime();
  defineFromTable(kPointAttributes, kPointActions, true);
  attrSetSerialisable(static_cast<std::uint32_t>(attrIndex("name")), false);
  attrSetSerialisable(static_cast<std::uint32_t>(attrIndex("description")), false);
  attrSetUserEditable(static_cast<std::uint32_t>(attrIndex("icon_file_path")), false);
  // Sized after defineFromTable so that there is a slot for inherited and new actions alike. Slots
  // left empty are meaningful: below baseActionCount_ they send the call to the base class.
  actions_.resize(actCount());
  availability_.resize(actCount());
  // Binds a member function to the slot of a named action. The lambdas hold `this`, so the tables
  // are valid only for this very object and must not be copied to another.
  auto row = [this](const char* name, bool (profileRtgPoint::*run)(usrObject&, usrObject*)) {
    actions_[static_cast<std::size_t>(actIndex(name))] = [this, run](usrObject& o, usrObject* a) {
      return (this->*run)(o, a);
    };
  };
  // "show" and "highlight" are inherited actions; filling their slots makes applyAction prefer the
  // versions here, which first require a position. Their availability slots stay empty, so the
  // base class still answers for those.
  row("show", &profileRtgPoint::showPoint);
  row("highlight", &profileRtgPoint::highlightPoint);
  row("set_rtg_points_set_name", &profileRtgPoint::setSetName);
  row("set_type", &profileRtgPoint::iconForType);
  row("set_turn_back_disabled", &profileRtgPoint::setTurnBackDisabled);
  row("set_unsnapped_coordinate", &profileRtgPoint::setUnsnappedCoordinate);
  row("set_order", &profileRtgPoint::setOrder);
  row("move_rtg_point_backward", &profileRtgPoint::moveBackward);
  row("move_rtg_point_forward", &profileRtgPoint::moveForward);
  row("set_passed", &profileRtgPoint::setPassed);
  for (const char* name :
       {"set_rtg_points_set_name", "set_type", "set_turn_back_disabled", "set_unsnapped_coordinate", "set_order",
        "set_passed"}) {
    availability_[static_cast<std::size_t>(actIndex(name))] = [](usrObject&) { return true; };
  }
  for (const char* name : {"move_rtg_point_backward", "move_rtg_point_forward"}) {
    availability_[static_cast<std::size_t>(actIndex(name))] = [this](usrObject& o) { return hasMeatEffector(o); };
  }
}

profileRtgPoint::~profileRtgPoint() {
  // Once the tube is gone there is nothing left to be removed from, and remove() must not be
  // called.
  if (tubeLife_.expired()) return;
  // A destructor must not end by an exception: a failed removal is logged.
  try {
    remove();
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("std::exception& e", e.what());
  } catch (...) {
    NOLT_LOG_CAUGHT("...", "N/A");
  }
}

std::string profileRtgPoint::profileName() const { return "routing_point"; }

bool profileRtgPoint::reservedQuery(const attribute&, attribute&) { return false; }

bool profileRtgPoint::applyAction(usrObject& object, std::int32_t action, usrObject* other) {
  if (action < 0 || static_cast<std::size_t>(action) >= actions_.size()) return false;
  // A filled slot wins even for an inherited index, which is how an override works. With an empty
  // slot an inherited index goes to the base class and a new one is refused.
  const actionRow& row = actions_[static_cast<std::size_t>(action)];
  if (action < baseActionCount_ && !row) return UserEntityIconAndTextProfile::applyAction(object, action, other);
  return row ? row(object, other) : false;
}

bool profileRtgPoint::isActionAvailable(usrObject& object, std::int32_t action) {
  if (action < 0 || static_cast<std::size_t>(action) >= availability_.size()) return false;
  // Follows the same order of choice as applyAction, but with its own table, so an action may be
  // overridden in one and inherited in the other.
  const availabilityRow& row = availability_[static_cast<std::size_t>(action)];
  if (action < baseActionCount_ && !row) return UserEntityIconAndTextProfile::isActionAvailable(object, action);
  return row ? row(object) : false;
}

const std::string& profileRtgPoint::typeEnumText() {
  static const std::string text = "departure,waypoint,destination,home,invalid";
  return text;
}

// Creates an enum attribute with the full list of names before assigning one of them; patterns and
// "type" arguments are built through this so that they carry the same enum as the point's own
// attribute.
attribute profileRtgPoint::typeAttribute(const std::string& type) {
  attribute made(7, typeEnumText());
  made.assignString(type);
  return made;
}

// Prepares a point and hands it to the core profile. The order of steps matters: the coordinate
// must be known before snapping, and the set name must be final before other points of the set are
// looked up. It fails without an engine, when a named conversion yields no position, or when the
// type has no icon.
bool profileRtgPoint::attach(usrObject& object) {
  if (engine() == nullptr) return false;
  const std::string conversion = textOf(object, "conversion");
  // With a conversion given, the coordinate is derived from the source data and replaces whatever
  // the caller stored. "dbs2mpv" starts from database ids; any other non-empty name is handled as
  // map ids.
  if (!conversion.empty()) {
    TmPoint<int> derived = conversion == "dbs2mpv"
                               ? positionOfDatabaseIds(attributeOrEmpty(object, "source_dbs_data").valueDbsId())
                               : positionOfMapIds(attributeOrEmpty(object, "source_mpv_data").mpvArray());
    if (derived == kMissingPoint) return false;
    object.attrOrCreate("unsnapped_coordinate").setCoord(derived);
  }
  unblockRedraw block(*this);
  const std::string type = textOf(object, "type");
  const std::u16string icon = iconOf(type);
  if (icon.empty()) return false;
  object.attrOrCreate("icon_file_path").setWstringAsType(icon, 12);
  const bool home = type == "home";
  // Must precede the lookup below, which searches the set named by the object; otherwise an
  // earlier home point in the home set would not be found.
  if (home) {
    object.attrOrCreate("rtg_points_set_name") = setNameAttribute(kHomeSet);
    object.attrOrCreate("max_zoom").setInt(kHomeMaxZoom);
  }
  std::vector<usrObject> same =
      engine()->findMatching(setPattern(attributeOrEmpty(object, "rtg_points_set_name"), type.c_str()));
  if (type != "waypoint") {
    // Apart from waypoints, a set is meant to hold one point per type, so a new departure, for
    // instance, takes the place of the one found.
    if (same.size() == 1) removeObjectById(pointIdOf(same[0]));
  } else if (uintOf(object, "order", kUnnumbered) == kUnnumbered) {
    // Appends the waypoint: with orders 0, 1 and 2 in the set it gets 3. This relies on the
    // existing orders having no gaps. An order given by the caller is left as it is.
    object.attrOrCreate("order").setUint(static_cast<std::uint32_t>(same.size()));
  }
  snapPoint(object);  // A point that cannot be snapped is still kept.
  if (!UserEntityCoreProfile::attach(object)) return false;
  if (home) {
    usrObject fill = argument("fill_color", attribute::fromUint(kHomeFill));
    runInherited(object, "set_fill_color", &fill);
  } else {
    runInherited(object, "hide", nullptr);
  }
  return true;
}

bool profileRtgPoint::detach(usrObject& object) {
  // Waypoints are the numbered type, so detaching a departure, destination or home leaves the
  // orders of the set alone.
  if (textOf(object, "type") == "waypoint") {
    renumberWaypoints(attributeOrEmpty(object, "rtg_points_set_name").valueWstring(u""));
  }
  return UserEntityCoreProfile::detach(object);
}

bool profileRtgPoint::runInherited(usrObject& object, const char* name, usrObject* args) {
  // The qualified call skips the virtual applyAction and with it the tables of this class, so the
  // action runs in its inherited form even where a slot here overrides it.
  return UserEntityIconAndTextProfile::applyAction(object, actIndex(name), args);
}

std::vector<usrObject> profileRtgPoint::pointsOfSet(const std::u16string& set, bool onlyPositioned,
                                                    const char* type) {
  if (engine() == nullptr) return {};
  std::vector<usrObject> found = engine()->findMatching(setPattern(setNameAttribute(set), type));
  if (!onlyPositioned) return found;
  std::vector<usrObject> positioned;
  for (const usrObject& point : found) {
    if (hasPosition(point)) positioned.push_back(point);
  }
  return positioned;
}

std::vector<usrObject> profileRtgPoint::sortedByOrder(const std::u16string& set, bool onlyPositioned,
                                                      const char* type) {
  std::vector<usrObject> list = pointsOfSet(set, onlyPositioned, type);
  // The keys are read once: the sort compares each pair of points.
  std::vector<RouteKey> keys;
  for (const usrObject& point : list) keys.push_back(pointRouteKeyOf(point));
  // Swapping on 1 alone means that a result of 0, which compareKeys gives when the first point is
  // "invalid" or has no type, leaves the pair as it stands.
  exchangeSort(list, keys, [](const RouteKey& a, const RouteKey& b) { return compareKeys(a, b) == 1; });
  return list;
}

int profileRtgPoint::compareRouteOrder(const usrObject& a, const usrObject& b) {
  return compareKeys(pointRouteKeyOf(a), pointRouteKeyOf(b));
}

// Closes gaps in the waypoint orders of a set while keeping their sequence: 0, 2, 3 becomes 0, 1,
// 2. Equal orders are not exchanged directly, and an unnumbered waypoint is compared by the value
// of kUnnumbered.
void profileRtgPoint::renumberWaypoints(const std::u16string& set) {
  if (engine() == nullptr) return;
  const attribute setName = setNameAttribute(set);
  std::vector<usrObject> waypoints = engine()->findMatching(setPattern(setName, "waypoint"));
  std::vector<std::uint32_t> orders;
  for (const usrObject& point : waypoints) orders.push_back(uintOf(point, "order", kUnnumbered));
  exchangeSort(waypoints, orders, [](std::uint32_t a, std::uint32_t b) { return a > b; });
  for (std::uint32_t i = 0; i < waypoints.size(); ++i) {
    // Skipping orders that already fit saves an action per waypoint; `orders` was moved along with
    // `waypoints` by the sort, so the index refers to the same point in both.
    if (orders[i] == i) continue;
    usrObjectLoose pattern = setPattern(setName, "waypoint");
    pattern.attrOrCreate("_id").setUint(pointIdOf(waypoints[i]));
    usrObjectLoose order = arguments("order", attribute::fromUint(i));
    engine()->applyToMatching(pattern, "set_order", &order);
  }
}

// Makes `target` take over the type and, for a waypoint, the order of `source`, which may be a
// copied point or a bare argument object. The type has to be set first, because setOrder refuses a
// point that is not a waypoint. Nothing is sent for values that already agree.
bool profileRtgPoint::assignTypeAndOrder(const usrObject& target, const usrObject& source) {
  if (engine() == nullptr) return false;
  const usrObjectLoose pattern = byId(pointIdOf(target));
  const std::string type = textOf(source, "type");
  if (textOf(target, "type") != type) {
    usrObjectLoose args = arguments("type", typeAttribute(type));
    engine()->applyToMatching(pattern, "set_type", &args);
  }
  if (type == "waypoint" && uintOf(source, "order", kUnnumbered) != uintOf(target, "order", kUnnumbered)) {
    usrObjectLoose args = arguments("order", attribute::fromUint(uintOf(source, "order", kUnnumbered)));
    engine()->applyToMatching(pattern, "set_order", &args);
  }
  return true;
}

// Exchanges type and order, not coordinates: a departure A and a waypoint B of order 0 end as
// waypoint 0 and departure, each still at its own place. The set name is restored from the copy
// taken at the start.
bool profileRtgPoint::swapPoints(const usrObject& a, const usrObject& b) {
  if (engine() == nullptr) return false;
  // Copies: the handles share the points, whose types and orders change.
  const usrObject oldA = usrObject::copyFromSet(a);
  const usrObject oldB = usrObject::copyFromSet(b);
  const usrObjectLoose pattern = byId(pointIdOf(a));
  // While `a` is parked in the temporary set, `b` can take over its type and order without the
  // real set holding two departures or two waypoints of the same order in between.
  usrObjectLoose toTemp = arguments("rtg_points_set_name", setNameAttribute(kTempSet));
  engine()->applyToMatching(pattern, "set_rtg_points_set_name", &toTemp);
  assignTypeAndOrder(a, oldB);
  assignTypeAndOrder(b, oldA);
  usrObjectLoose back = arguments("rtg_points_set_name", attributeOrEmpty(oldA, "rtg_points_set_name"));
  engine()->applyToMatching(pattern, "set_rtg_points_set_name", &back);
  return true;
}

// Finds where `object` stands in the sorted set without searching for it. A waypoint's place is
// its order, plus 1 when a departure leads: in departure, 0, 1, destination, the waypoint of order
// 1 is at place 2. Other types are expected at `otherPlace`. The id check turns a wrong guess, for
// example after a gap in the orders, into -1. `sorted` must not be empty.
std::int64_t profileRtgPoint::placeOf(const usrObject& object, const std::vector<usrObject>& sorted,
                                      std::int64_t otherPlace) {
  std::int64_t place = otherPlace;
  if (textOf(object, "type") == "waypoint") {
    const bool afterDeparture = textOf(sorted.front(), "type") == "departure";
    // Computed in 64 bits so that adding 1 to the largest unsigned order cannot wrap to 0 and
    // point at the first element.
    place = static_cast<std::int64_t>(uintOf(object, "order", kUnnumbered)) + (afterDeparture ? 1 : 0);
  }
  if (place < 0 || place >= static_cast<std::int64_t>(sorted.size())) return -1;
  return pointIdOf(sorted[static_cast<std::size_t>(place)]) == pointIdOf(object) ? place : -1;
}

// Moves a point one step towards the start by trading roles with its predecessor. A destination is
// looked for in the last place, a waypoint by its order. A departure, a set of fewer than two
// points, or a point that is not where expected gives false.
bool profileRtgPoint::moveBackward(usrObject& object, usrObject* args) {
  if (engine() == nullptr) return false;
  unblockRedraw block(*this);
  if (textOf(object, "type") == "departure") return false;
  const std::u16string set = attributeOrEmpty(object, "rtg_points_set_name").valueWstring(u"");
  std::vector<usrObject> sorted = sortedByOrder(set, false, nullptr);
  if (sorted.size() < 2) return false;
  const std::int64_t k = placeOf(object, sorted, static_cast<std::int64_t>(sorted.size()) - 1);
  if (k < 0) return false;
  // A waypoint can stand first only when the set has no departure, so there is nobody to trade
  // with and it takes the departure role itself.
  if (k == 0) return assignTypeAndOrder(sorted[0], argument("type", typeAttribute("departure")));
  const usrObject& passed = sorted[static_cast<std::size_t>(k - 1)];
  swapPoints(passed, sorted[static_cast<std::size_t>(k)]);
  // A predecessor without a position does not count as a step, so the move is repeated until a
  // placed point has been passed or no further move is possible. Each round reads and sorts the
  // set afresh, since the swap has changed types and orders.
  return hasPosition(passed) ? true : moveBackward(object, args);
}

// The mirror image of moveBackward: a departure is expected at place 0, and a waypoint that is
// last because the set lacks a destination becomes the destination. Unplaced followers are passed
// over in the same way.
bool profileRtgPoint::moveForward(usrObject& object, usrObject* args) {
  if (engine() == nullptr) return false;
  unblockRedraw block(*this);
  if (textOf(object, "type") == "destination") return false;
  const std::u16string set = attributeOrEmpty(object, "rtg_points_set_name").valueWstring(u"");
  std::vector<usrObject> sorted = sortedByOrder(set, false, nullptr);
  if (sorted.size() < 2) return false;
  const std::int64_t k = placeOf(object, sorted, 0);
  if (k < 0) return false;
  const std::int64_t last = static_cast<std::int64_t>(sorted.size()) - 1;
  if (k == last) return assignTypeAndOrder(sorted[last], argument("type", typeAttribute("destination")));
  const usrObject& passed = sorted[static_cast<std::size_t>(k + 1)];
  swapPoints(sorted[static_cast<std::size_t>(k)], passed);
  return hasPosition(passed) ? true : moveForward(object, args);
}

bool profileRtgPoint::setSetName(usrObject& object, usrObject* args) {
  if (args == nullptr) return false;
  copyAttributeFrom(object, *args, "rtg_points_set_name");
  return true;
}

// Changes the type and whatever follows from it. The type is copied before snapPoint runs because
// fitFor reads it from the object. A point without a position is not snapped again here.
bool profileRtgPoint::iconForType(usrObject& object, usrObject* args) {
  if (args == nullptr) return false;
  const std::string before = textOf(object, "type");
  copyAttributeFrom(object, *args, "type");
  const std::string type = textOf(object, "type");
  // The edge a point at a junction takes depends on its type.
  if (type != before && routing_ != nullptr && hasPosition(object)) snapPoint(object);
  const std::u16string icon = iconOf(type);
  if (icon.empty()) return false;
  // Ends early when the icon already fits, which spares a redundant action through the engine.
  if (attributeOrEmpty(object, "icon_file_path").valueWstring(u"") == icon) return true;
  usrObjectLoose path = arguments("icon_file_path", attribute::fromWstringTyped(icon, 12));
  return applyById(pointIdOf(object), "set_icon_file_path", path);
}

bool profileRtgPoint::setTurnBackDisabled(usrObject& object, usrObject* args) {
  if (args == nullptr) return false;
  object.attrOrCreate("turn_back_disabled").setBool(args->attpByName("turn_back_disabled").valueBool(false));
  return true;
}

bool profileRtgPoint::setUnsnappedCoordinate(usrObject& object, usrObject* args) {
  if (args == nullptr) return false;
  // Equal coordinates report success without a new search, so repeating this action cannot be used
  // to force a point to snap again.
  if (sameAttribute(object, *args, "unsnapped_coordinate")) return true;
  copyAttributeFrom(object, *args, "unsnapped_coordinate");
  return snapPoint(object);
}

bool profileRtgPoint::setOrder(usrObject& object, usrObject* args) {
  if (args == nullptr) return false;
  // Keeps orders off the other types; a caller that turns a point into a waypoint must therefore
  // set the type before the order.
  if (textOf(object, "type") != "waypoint") return false;
  if (!sameAttribute(object, *args, "order")) copyAttributeFrom(object, *args, "order");
  return true;
}

bool profileRtgPoint::setPassed(usrObject& object, usrObject* args) {
  if (args == nullptr) return false;
  copyAttributeFrom(object, *args, "passed");
  return true;
}

bool profileRtgPoint::showPoint(usrObject& object, usrObject* args) {
  if (!hasPosition(object)) return false;
  return UserEntityCoreProfile::applyAction(object, actIndex("show"), args);
}

bool profileRtgPoint::highlightPoint(usrObject& object, usrObject* args) {
  // A point without a "status" attribute is treated as having 2 and can be highlighted; 0 and
  // negative values prevent it.
  if (!hasPosition(object) || intOf(object, "status", 2) <= 0) return false;
  return UserEntityCoreProfile::applyAction(object, actIndex("highlight"), args);
}

bool profileRtgPoint::hasMeatEffector(usrObject&) { return effector("EffectorMeat") != nullptr; }

// Chooses an edge for the unsnapped coordinate and stores it, widening the search until a pass
// gives a usable answer. True does not mean that an edge was found: with no coordinate or no
// suitable edge the result is also true, and callers learn the outcome from hasPosition. False
// means that the engine or an effector is absent.
bool profileRtgPoint::snapPoint(usrObject& object) {
  // Cleared first so that every early way out leaves the point unplaced instead of keeping a
  // position that belongs to an older coordinate or type.
  object.attrOrCreate("position").setCoord(kMissingPoint);
  if (engine() == nullptr || effector("EffectorFind") == nullptr || effector("effectorDataConversion") == nullptr) {
    return false;
  }
  const TmPoint<int> unsnapped = attributeOrEmpty(object, "unsnapped_coordinate").valueCoord({0, 0});
  if (unsnapped == kMissingPoint) return true;
  const std::int32_t preferred = intOf(object, "prefered_direction", kNoDirection);
  // Without a provider no edge's direction is known: the point then snaps
  // as one without a preferred direction, to the nearest edge.
  const bool byDirection = preferred != kNoDirection && routing_ != nullptr;
  // Passes ask for 1, 5, 25 and 125 edges; with a preferred direction the first is left out, as a
  // single edge offers no choice.
  for (std::uint32_t count = byDirection ? 5 : 1; count <= 125; count *= 5) {
    const std::vector<nearestEdge> edges = findNearestEdges(unsnapped, count, kSearchRadius);
    const std::vector<MeasuredEdge> measured = measureEdges(unsnapped, edges);
    if (measured.empty()) continue;
    // A closed edge is taken only when no open one lies within the margin
    // of the nearest edge; while the whole pass lies within that margin an
    // open edge may follow beyond it, so the search widens first.
    const std::int32_t reach = measured.front().distance + kOpenEdgeMargin;
    const bool openNear = std::any_of(measured.begin(), measured.end(), [&](const MeasuredEdge& m) {
      return m.open && m.distance <= reach;
    });
    // So may an edge as near as one whose end the point snaps to (edges
    // meet there) when the type chooses among such edges (below).
    const bool mayTie = routing_ != nullptr && !byDirection && measured.front().leavingVertex >= 0 &&
                        measured.back().distance <= measured.front().distance + kTieMargin;
    const bool closedFirst = !openNear && !measured.front().open && measured.back().distance <= reach;
    // A pass that returned fewer edges than requested has exhausted the search radius, so asking
    // for more would bring nothing new; at 125 the best of what is known has to do.
    if ((closedFirst || mayTie) && edges.size() == count && count < 125) continue;
    std::vector<const MeasuredEdge*> eligible;
    for (const MeasuredEdge& m : measured) {
      // The list cannot end up empty: with openNear at least one edge passes this test, and
      // without it all measured edges do. That is why front() may be used below.
      if (!openNear || (m.open && m.distance <= reach)) eligible.push_back(&m);
    }
    if (!byDirection) {
      // The nearest edges tie; the first that suits the point best wins.
      const std::string type = textOf(object, "type");
      const MeasuredEdge* chosen = eligible.front();
      for (const MeasuredEdge* m : eligible) {
        if (m->distance > eligible.front()->distance + kTieMargin) break;
        // The strict comparison keeps the earlier edge when two suit the type equally well.
        if (routing_ != nullptr && fitFor(type, *m) > fitFor(type, *chosen)) chosen = m;
      }
      storeSnap(object, chosen->edge, chosen->snapped, chosen->part1, chosen->part2);
      break;
    }
    // Far above the largest possible difference of 180, so the first edge within reach is taken
    // however badly it runs.
    std::int32_t best = 65535;
    bool taken = false;
    for (const MeasuredEdge* m : eligible) {
      const std::int32_t difference = directionDifference(preferred, rtgEdgeForwardBit(m->word), m->part1, m->part2);
      if (best - difference < kBetterBy || m->distance > kDirectionReach) continue;
      best = difference;
      // Stored at once and overwritten if a clearly better edge follows, so the last one taken is
      // what remains. If none was taken the loop asks for more edges.
      storeSnap(object, m->edge, m->snapped, m->part1, m->part2);
      taken = true;
    }
    if (taken) break;
  }
  return true;
}

// Answers whether snapping could succeed without changing any object. It accepts the same edges as
// measureEdges, those whose points can be read, and stops at the first.
bool profileRtgPoint::canSnap(TmPoint<int> point) {
  if (point == kMissingPoint || engine() == nullptr || effector("EffectorFind") == nullptr) return false;
  const operationRef entityPoints = operCode(effector("EffectorFind"), "entity_points");
  for (const nearestEdge& edge : findNearestEdges(point, 125, kSearchRadius)) {
    attribute found;
    if (callEffectorWithObject(entityPoints, attribute::fromMpvId({1, edge.mapId, edge.parcel, edge.edge}), found) &&
        found.type() == 21 && !found.coordArray().empty()) {
      return true;
    }
  }
  return false;
}

// Computes for each edge the distance to the point, the snapped place and the two parts. Edges
// whose points cannot be read are left out, so the result can be shorter than `edges` and indices
// of the two lists do not correspond.
std::vector<profileRtgPoint::MeasuredEdge> profileRtgPoint::measureEdges(TmPoint<int> point,
                                                                         const std::vector<nearestEdge>& edges) {
  std::vector<MeasuredEdge> measured;
  if (edges.empty()) return measured;
  const operationRef entityPoints = operCode(effector("EffectorFind"), "entity_points");
  convertor::PlanarProjector plane;
  // The plane is set up for the latitude of the point itself; a y of 180000000 is passed as 50.0.
  // Distances are thus measured near the point, where the flat approximation is best.
  plane.setRecipe(platform::formatNarrow("[%s(%lf)]", "Flatten", point.y / 3600000.0).c_str());
  TmPoint<int> here = point;
  plane.forward(here);
  std::vector<TmPoint<int>> planar;
  for (const nearestEdge& edge : edges) {
    attribute found;
    if (!callEffectorWithObject(entityPoints, attribute::fromMpvId({1, edge.mapId, edge.parcel, edge.edge}),
                                found) ||
        found.type() != 21 || found.coordArray().empty()) {
      continue;
    }
    const std::vector<TmPoint<int>>& points = found.coordArray();
    planar = points;
    for (TmPoint<int>& p : planar) plane.forward(p);
    MeasuredEdge& m = measured.emplace_back();
    m.edge = edge;
    std::int32_t index = 0;
    TmPoint<int> foot;
    m.distance = geometry::VectorFindC(planar).nearestPoint(here, &index, &foot);
    // At a vertex the original coordinate is used as it stands, because projecting it and back
    // could shift it by rounding, and neighbouring edges would no longer share the same place. A
    // foot between vertices exists only in the plane and has to be converted back.
    m.snapped = index < 0 ? foot : points[static_cast<std::size_t>(index)];
    if (index < 0) plane.inverse(m.snapped);
    splitEdge(points, index, m.snapped, m.part1, m.part2);
    // Records the direction that leaves the vertex: 0 from the first point, 1 from the last. In
    // between the field keeps its initial value, which fitFor expects to be negative.
    if (index == 0) m.leavingVertex = 0;
    if (index > 0 && static_cast<std::size_t>(index) == points.size() - 1) m.leavingVertex = 1;
    if (routing_ != nullptr) m.word = routing_->edgeAttributes({edge.mapId, edge.parcel, edge.edge, 0});
    // Without a provider there is no attribute word to read, so an edge counts as open and
    // snapping simply takes a near one.
    m.open = routing_ == nullptr || !rtgEdgeClosed(m.word);
  }
  return measured;
}

// Rates how well an edge serves a point of this type; higher is better. Take an edge drivable in
// direction 0 alone: at its first vertex it can be used to arrive but not to leave, so a
// destination gets 1, a departure 0 and a waypoint 1. A two-way edge gives a waypoint 2.
int profileRtgPoint::fitFor(const std::string& type, const MeasuredEdge& m) {
  // The router reaches a point at an edge's vertex for nothing only by the
  // edge's direction leaving that vertex (it enters the edge there), and
  // leaves it so only by the other (it has come along the edge to it);
  // between the vertices either direction reaches and leaves the point.
  auto drivable = [&m](std::uint32_t direction) {
    // The exclusive or swaps the two directions when the point is at the last vertex, since
    // direction 1 is the one leaving there.
    return m.leavingVertex < 0 ? rtgEdgeDrivable(m.word, 0) || rtgEdgeDrivable(m.word, 1)
                               : rtgEdgeDrivable(m.word, direction ^ static_cast<std::uint32_t>(m.leavingVertex));
  };
  const bool arrives = drivable(0);
  const bool leaves = drivable(1);
  if (type == "destination" || type == "home") return arrives ? 1 : 0;
  if (type == "departure") return leaves ? 1 : 0;
  if (type == "waypoint") return (arrives ? 1 : 0) + (leaves ? 1 : 0);
  return 0;
}

// Writes everything known about the chosen edge. The ids have to be stored before
// storeNearestEdge, which reads them back from the object to look up name and town.
void profileRtgPoint::storeSnap(usrObject& object, const nearestEdge& edge, TmPoint<int> snapped,
                                const std::vector<TmPoint<int>>& part1, const std::vector<TmPoint<int>>& part2) {
  object.attrOrCreate("nearest_edge_map_id").setUint(edge.mapId);
  object.attrOrCreate("nearest_edge_parcell_id").setUint(edge.parcel);
  object.attrOrCreate("nearest_edge_edge_id").setUint(edge.edge);
  object.attrOrCreate("nearest_edge_line_model_id").setUint(edge.lineModelId);
  object.attrOrCreate("edge_coordinates_part1").setCoordArray(part1);
  object.attrOrCreate("edge_coordinates_part2").setCoordArray(part2);
  object.attrOrCreate("ratio_part1_to_whole").setDouble(partRatio(part1, part2));
  object.attrOrCreate("position").setCoord(snapped);
  // The icon finds its position stored; the label is redrawn there.
  usrObject moved = argument("position", attribute::fromCoord(snapped));
  runInherited(object, "set_position", &moved);
  storeNearestEdge(object);
}

// Reduces the geometry of several map objects to one point. If any of them is a ring, or there are
// fewer than three points in all, the centroid is used; otherwise the middle vertex, so that the
// result lies on the line: of 5 points it is index 2. Ids that cannot be read are skipped.
TmPoint<int> profileRtgPoint::positionOfMapIds(const std::vector<magma::MpvIds>& ids) {
  const operationRef points = operCode(effector("EffectorFind"), "entity_points");
  std::vector<TmPoint<int>> all;
  bool closed = false;
  for (const magma::MpvIds& id : ids) {
    attribute found;
    if (!callEffectorWithObject(points, attribute::fromMpvId(id), found) || found.type() != 21) continue;
    const std::vector<TmPoint<int>>& entity = found.coordArray();
    if (entity.size() >= 3 && entity.front() == entity.back()) closed = true;
    all.insert(all.end(), entity.begin(), entity.end());
  }
  if (all.empty()) return kMissingPoint;
  if (all.size() >= 3 && !closed) return all[all.size() / 2];
  return geometry::VectorC(all).centroid();
}

// Goes by way of map ids: the database id is converted first and the result handed to
// positionOfMapIds. A missing effector or an empty conversion gives kMissingPoint, on which attach
// fails.
TmPoint<int> profileRtgPoint::positionOfDatabaseIds(const magma::DbsIds& id) {
  kanagom::effector* conversion = effector("effectorDataConversion");
  if (conversion == nullptr) return kMissingPoint;
  attribute found;
  if (!callEffectorWithObject(operCode(conversion, "dbs2mpv"), attribute::fromDbsArray({id}), found) ||
      found.type() != 27 || found.mpvArray().empty()) {
    return kMissingPoint;
  }
  return positionOfMapIds(found.mpvArray());
}

// Returns up to `count` edges, or none when the point is missing or the operation fails, so
// callers need not tell these cases apart.
std::vector<profileRtgPoint::nearestEdge> profileRtgPoint::findNearestEdges(TmPoint<int> point, std::uint32_t count,
                                                                           std::uint32_t radius) {
  if (point == kMissingPoint) return {};
  const operationRef find = operCode(effector("EffectorFind"), "find_nearest");
  const attribute category = attribute::fromUint(1);
  const attribute allSheets = attribute::fromUint(65535);
  const attribute where = attribute::fromCoord(point);
  const attribute most = attribute::fromUint(count);
  const attribute within = attribute::fromUint(radius);
  attribute found;
  if (!callOperation(find, {&category, &allSheets, &where, &most, &within}, found) || found.type() != 13) return {};
  const std::vector<std::uint32_t>& words = found.uintArray();
  std::vector<nearestEdge> edges;
  // An edge takes six words of the flat result. The bound drops an incomplete group at the end: 13
  // words give two edges and the last word is ignored.
  for (std::size_t at = 0; at + 6 <= words.size(); at += 6) {
    edges.push_back({1, static_cast<std::uint16_t>(words[at]), static_cast<std::uint16_t>(words[at + 1]),
                     static_cast<std::uint16_t>(words[at + 2]), static_cast<std::uint8_t>(words[at + 3]),
                     static_cast<std::uint8_t>(words[at + 4]), words[at + 5]});
  }
  return edges;
}

bool profileRtgPoint::storeNearestEdge(usrObject& object) {
  // Decides that a name already present is kept, whereas "town" is replaced on each successful
  // lookup. An unnamed road lends its number instead.
  const bool nameWasEmpty = attributeOrEmpty(object, "name").valueWstring(u"").empty();
  const MapEdgeKey key{static_cast<std::uint16_t>(uintOf(object, "nearest_edge_map_id", 0)),
                       static_cast<std::uint16_t>(uintOf(object, "nearest_edge_parcell_id", 0)),
                       static_cast<std::uint16_t>(uintOf(object, "nearest_edge_edge_id", 0)), 0};
  std::u16string name, number, roadClass, town;
  if (!edgeDescription(key, name, number, roadClass, town)) return false;
  object.attrOrCreate("town").setWstring(town);
  if (nameWasEmpty) {
    usrObject args = argument("name", attribute::fromWstringTyped(name.empty() ? number : name, 9));
    runInherited(object, "set_name", &args);
  }
  return true;
}

// Collects the texts of an edge, by the database info effector if there is one and otherwise by
// converting the edge to a database record and looking that up. Both ways end in two parallel
// arrays, identifiers and texts. The out parameters are written only where a matching identifier
// occurs, so the caller should pass them empty.
bool profileRtgPoint::edgeDescription(const MapEdgeKey& key, std::u16string& name, std::u16string& number,
                                      std::u16string& roadClass, std::u16string& town) {
  attribute extended;
  if (!callEffectorWithObject(operCode(effector("EffectorFind"), "entity_extend"),
                              attribute::fromMpvId({1, key.mapId, key.parcel, key.edge}), extended) ||
      extended.type() != 26) {
    return false;
  }
  attribute texts;
  attribute identifiers;
  if (kanagom::effector* info = effector("EffectorMpvDbInfo")) {
    if (!callEffectorWithObject(operCode(info, "mpv2info"), extended, texts) ||
        !callEffectorWithObject(operCode(info, "mpv2ids"), extended, identifiers)) {
      return false;
    }
  } else {
    attribute records;
    if (!callEffectorWithObject(operCode(effector("effectorDataConversion"), "mpv2dbs"),
                                attribute::fromMpvexArray({extended.valueMpvIdsEx()}), records) ||
        records.type() != 29 || records.dbsArray().empty()) {
      return false;
    }
    const magma::DbsIds record = records.dbsArray().front();
    kanagom::effector* lookup = effector("effectorObjLookup");
    attribute recordId;
    recordId.setDbsId(record);
    if (!callEffectorWithObject(operCode(lookup, "dbs2info"), recordId, texts) ||
        !callEffectorWithObject(operCode(lookup, "dbs2ids"), attribute::fromUint(record.category), identifiers)) {
      return false;
    }
  }
  if (texts.type() != 20 || identifiers.type() != 20 || texts.wstringArray().size() < 2) return false;
  const std::vector<std::u16string>& text = texts.wstringArray();
  // The class is in bits 11 to 14: a word of 0x2800 gives 5, "local road of high importance".
  // Without a provider 16 is used, which lies beyond the table just as 10 to 15 do, so the first
  // text serves instead.
  const std::uint32_t roadClassNumber = routing_ == nullptr ? 16 : (routing_->edgeAttributes(key) >> 11) & 0xF;
  roadClass = roadClassNumber < std::size(kRoadClasses) ? kRoadClasses[roadClassNumber] : text.front();
  std::u16string area;
  const std::vector<std::u16string>& ids = identifiers.wstringArray();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Guards against fewer texts than identifiers; the surplus identifiers get an empty value.
    const std::u16string value = i < text.size() ? text[i] : std::u16string();
    if (ids[i] == u"NAME") {
      name = value;
    } else if (ids[i] == u"area09_name") {
      town = value;
    } else if (ids[i] == u"area08_name") {
      area = value;
    } else if (ids[i] == u"STR_NUMBER") {
      number = value;
    }
  }
  // The wider area is a fallback and is applied after the loop because the identifiers may come in
  // any order.
  if (town.empty()) town = area;
  return true;
}

// Gives the points in the order in which the route item runs along the edge, so consecutive items
// can be joined; any direction other than 0 reverses the stored order. On failure `out` is left
// untouched.
bool profileRtgPoint::edgePoints(const RouteItem& item, std::vector<TmPoint<int>>& out) {
  attribute found;
  const magma::MpvIds edge{1, item.mapId, item.parcel, item.edge};
  if (!callEffectorWithObject(operCode(effector("EffectorFind"), "entity_points"), attribute::fromMpvId(edge), found) ||
      found.type() != 21) {
    return false;
  }
  out = found.coordArray();
  if (item.direction != 0) std::reverse(out.begin(), out.end());
  return true;
}

// Reads back what storeSnap saved. Unlike edgePoints it clears `out` when the part is absent, so
// no old points survive.
void profileRtgPoint::edgePart(const usrObject& object, bool first, std::vector<TmPoint<int>>& out) {
  const attribute part = attributeOrEmpty(object, first ? "edge_coordinates_part1" : "edge_coordinates_part2");
  out = part.type() == 21 ? part.coordArray() : std::vector<TmPoint<int>>();
}

// Any one of three conditions closes an edge: both bits 16 and 17 set, bit 20 set, or bit 24 set.
bool rtgEdgeClosed(std::uint32_t word) {
  return (word & 0x30000) == 0x30000 || (word & 0x100000) != 0 || (word & 0x1000000) != 0;
}

bool rtgEdgeDrivable(std::uint32_t word, std::uint32_t direction) {
  // Code 2 allows both directions, 0 and 1 allow the direction of the same number, and 3 counts as
  // closed. A word of 0x10000 is thus drivable in direction 1 but not in direction 0.
  const std::uint32_t code = (word >> 16) & 3;
  return !rtgEdgeClosed(word) && (code == 2 || code == direction);
}

std::uint32_t rtgEdgeForwardBit(std::uint32_t word) {
  // Codes 0 and 1 give 1, codes 2 and 3 give 0. On 0 directionDifference also considers the
  // heading back along the edge.
  const std::uint32_t oneWay = word & 0x30000;
  return oneWay == 0x10000 || oneWay == 0x20000 ? (word >> 16) & 1 : (~word >> 16) & 1;
}

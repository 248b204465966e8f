/*
 * Exercises profileRtgPoint, the profile that keeps routing points ordered within named sets and
 * snaps them to the nearest road edge. Points are built as plain objects, given the profile and
 * put into the fixture's engine, so attach runs against scripted effectors instead of a real map.
 * The finder fake decides which edges and vertices exist, the text and conversion fakes describe
 * them, and the routing fake gives each edge an attribute word. Tests change those scripts between
 * cases and then read the point's attributes and the recorded calls. Effectors registered by a
 * test have to be unregistered before they go out of scope, and points are deleted while the
 * profile still exists.
 */
#include "userobjects/rtg_point_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ios>
#include <sstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mapdata/DbsIds.h"
#include "mapdata/MpvData.h"
#include "model_meat.h"
#include "routing_core/ARouting.h"
#include "support/quiet_routing.h"
#include "support/test_support.h"
#include "userobjects/map_effectors.h"
#include "userobjects/attribute.h"
#include "userobjects/attribute_set.h"
#include "userobjects/object.h"
#include "userobjects/tube.h"
#include "userobjects/whole_simple.h"

namespace {

using kanagom::attribute;
using kanagom::usrObject;
using kanagom::usrObjectLoose;
using P = TmPoint<int>;
// A point as (type, order) of its set; order -1 for a point that is not a
// waypoint.
using Entry = std::pair<std::string, std::int64_t>;
using Entries = std::vector<Entry>;

// The order of a point that has not been numbered. Attach replaces it on a new waypoint by the
// next free number, while a departure keeps it; in route order an unnumbered waypoint sorts behind
// a numbered one.
constexpr std::uint32_t kUnset = profileRtgPoint::kUnnumbered;
const std::u16string kSet = u"S";
// Where the points of the order tests stand.
constexpr P kHere{5000, 7000};

// "EffectorFind" answering the models of the meat's categories and the
// points of the entities in `points` (by entity number); other entities
// fail.
class pointsFinder : public effectors::EffectorFind {
 public:
  // Keeps a reference to the meat, so the meat has to outlive the finder. dataMeaning reads its
  // model table on each call and therefore sees models added later.
  explicit pointsFinder(const uotest::modelMeat& meat) : meat_(meat) {}
  // An unknown category is still answered with true, with a meaning of 0, so a caller has to look
  // at the meaning and not at the return value alone.
  bool dataMeaning(std::uint32_t category, std::uint32_t& meaning) override {
    auto found = meat_.models.find(category);
    meaning = found == meat_.models.end() ? 0 : found->second;
    return true;
  }
  // Edges of entity number 40 or more have an extended id (model class 7).
  bool entityExtend(const magma::MpvIds& ids, magma::MpvIdsEx& extended) override {
    if (ids.entity < 40) return false;
    // The assignment through the base type copies the plain id part; modelClass belongs to the
    // extended part and has to be set separately. Other extended fields stay as the caller left
    // them.
    static_cast<magma::MpvIds&>(extended) = ids;
    extended.modelClass = 7;
    return true;
  }
  // Two failures can be scripted here. An entity missing from `points` returns false and leaves
  // `out` untouched, whereas an entity listed with an empty vector succeeds and gives no points.
  // Only the entity number is compared, so map and parcel numbers may differ freely between tests.
  bool entityPoints(const magma::MpvIds& ids, std::vector<P>& out) override {
    auto found = points.find(ids.entity);
    if (found == points.end()) return false;
    out = found->second;
    return true;
  }
  // Answers the scripted words in their given order and ignores place and radius, so the test
  // itself has to list edges nearest first. The count does matter: with edges 44 and 40 scripted,
  // a search for one gives just the six words of 44, and a search for five gives both.
  bool findNearest(std::uint32_t category, std::uint32_t sheet, P at, std::uint32_t count, std::uint32_t radius,
                   std::vector<std::uint32_t>& found) override {
    searches.push_back({category, sheet, count, radius});
    searchedAt.push_back(at);
    // The limit is in words, six for each edge asked for. A count of 5 allows 30 words; if 14 are
    // scripted, all 14 are handed out, including an incomplete last group.
    found.assign(nearest.begin(), nearest.begin() + std::min<std::size_t>(nearest.size(), count * 6));
    return !nearest.empty();
  }
  std::map<std::uint16_t, std::vector<P>> points;
  // The words "find_nearest" answers, at most `count` groups of six (fails
  // when empty), and the (category, sheet, count, radius) and the point of
  // each search.
  std::vector<std::uint32_t> nearest;
  std::vector<std::vector<std::uint32_t>> searches;
  std::vector<P> searchedAt;

 private:
  const uotest::modelMeat& meat_;
};

// "effectorDataConversion" whose "dbs2mpv" gives `elements` for any record.
class fakeConversion : public kanagom::effector {
 public:
  // The table is static so that it outlives the constructor, and the row of null pointers ends it.
  // A row's index is its operation code, which makes "dbs2mpv" code 0, the one code isValidOp
  // accepts.
  fakeConversion() {
    static const operation kTable[] = {{"dbs2mpv", "dbsids_array", "mpvids_array"}, {nullptr, nullptr, nullptr}};
    registerOperations(kTable, false);
  }
  std::string name() const override { return "effectorDataConversion"; }
  // Neither the code nor the arguments are looked at: the answer is whatever the test last stored
  // in `elements`. An empty vector is therefore a successful conversion that found nothing.
  bool run(std::int32_t, kanagom::cursorSlot&, const kanagom::argList&, const kanagom::resultList& results) override {
    results[0]->setMpvArray(elements);
    return true;
  }
  bool isValidOp(std::int32_t code, const kanagom::cursorSlot&) const override { return code == 0; }
  std::vector<magma::MpvIds> elements;
};

// A map or database text source answering `texts` and `identifiers` to
// every question (on the map path: those of `byEdge` for an edge listed
// there), or failing.
class fakeTexts : public kanagom::effector {
 public:
  // The name picks the operation table: "EffectorMpvDbInfo" gets the map operations, other names
  // get the database ones. In both tables row 0 asks for texts and row 1 for identifiers, and run
  // relies on that shared order.
  explicit fakeTexts(const char* name) : name_(name) {
    static const operation kInfo[] = {{"mpv2info", "mpvidsex", "wstring_array"},
                                      {"mpv2ids", "mpvidsex", "wstring_array"},
                                      {nullptr, nullptr, nullptr}};
    static const operation kLookup[] = {{"dbs2info", "dbsids", "wstring_array"},
                                        {"dbs2ids", "uint", "wstring_array"},
                                        {nullptr, nullptr, nullptr}};
    registerOperations(name_ == "EffectorMpvDbInfo" ? kInfo : kLookup, false);
  }
  std::string name() const override { return name_; }
  // Gives the general answer first and then overwrites it if the edge has an entry of its own. The
  // results are filled in even when `failing` is set, so a caller that ignored the return value
  // would pick up texts it should not use.
  bool run(std::int32_t code, kanagom::cursorSlot&, const kanagom::argList& args,
           const kanagom::resultList& results) override {
    calls.push_back(operations()[static_cast<std::size_t>(code)].name);
    results[0]->setWstringArray(code == 0 ? texts : identifiers);
    // The argument is read as an extended id only when its type says it is one. On the database
    // path the operations take a record or a number, and then `byEdge` plays no part.
    if (args[0]->type() == 26) {
      auto edge = byEdge.find(args[0]->valueMpvIdsEx().entity);
      if (edge != byEdge.end()) results[0]->setWstringArray(code == 0 ? edge->second.first : edge->second.second);
    }
    return !failing;
  }
  bool isValidOp(std::int32_t code, const kanagom::cursorSlot&) const override { return code == 0 || code == 1; }
  std::vector<std::u16string> texts;
  // Runs parallel to `texts`: the identifier at an index names the text at the same index. The
  // lists may differ in length, which one of the description cases uses on purpose.
  std::vector<std::u16string> identifiers;
  // Entity -> texts, identifiers.
  std::map<std::uint16_t, std::pair<std::vector<std::u16string>, std::vector<std::u16string>>> byEdge;
  std::vector<std::string> calls;
  bool failing = false;

 private:
  std::string name_;
};

// "effectorDataConversion" whose "mpv2dbs" gives one record.
class recordConversion : public kanagom::effector {
 public:
  // "mpv2dbs" has to be the second row because run answers code 1 only. "dbs2mpv" is listed and
  // counts as valid, but running it fails.
  recordConversion() {
    static const operation kTable[] = {{"dbs2mpv", "dbsids_array", "mpvids_array"},
                                       {"mpv2dbs", "mpvidsex_array", "dbsids_array"},
                                       {nullptr, nullptr, nullptr}};
    registerOperations(kTable, false);
  }
  std::string name() const override { return "effectorDataConversion"; }
  bool run(std::int32_t code, kanagom::cursorSlot&, const kanagom::argList&,
           const kanagom::resultList& results) override {
    if (code != 1) return false;
    results[0]->setDbsArray({magma::DbsIds{3, 4, 5}});
    return true;
  }
  bool isValidOp(std::int32_t code, const kanagom::cursorSlot&) const override { return code == 0 || code == 1; }
};

// A routing provider answering the word of `byEdge` for an edge listed
// there, `word` for every other edge.
class wordRouting : public testsupport::QuietRouting {
 public:
  // Looks at the edge number alone; the other parts of the key are ignored. An edge without an
  // entry gets `word`, which is 0 unless the test changes it.
  uint32_t edgeAttributes(const MapEdgeKey& key) override {
    auto found = byEdge.find(key.edge);
    return found == byEdge.end() ? word : found->second;
  }
  std::uint32_t word = 0;
  std::map<std::uint16_t, std::uint32_t> byEdge;
};

// Gives elements that differ only in their entity number, which is all the finder's point table
// looks at.
magma::MpvIds element(std::uint16_t entity) { return {1, 2, 3, entity}; }

// Fixture with a tube, its meat and the finder, which come from the modelTube base and so exist
// before the profile member takes the engine's address. The tests build points through put when
// attach should run and through made when they want a bare object.
class RtgPointProfileTest : public ::testing::Test, protected uotest::modelTube<pointsFinder> {
 protected:
  // An empty loose pattern matches every stored object. Deleting here, in the destructor body,
  // matters because the points refer to `profile`, a member that is destroyed as soon as the body
  // ends.
  ~RtgPointProfileTest() override { engine.deleteMatching(usrObjectLoose()); }

  // A routing point of `type` in `set`, positioned unless `positioned` is
  // false, given the profile (which runs attach) and put into the tube.
  usrObject put(const std::string& type, std::uint32_t order = kUnset, const std::u16string& set = kSet,
                bool positioned = true) {
    usrObject object = made(type, order, set, positioned);
    // The profile has to be set before the object is stored. After that the stored point holds
    // what attach made of it, such as a number for an unnumbered waypoint, and the returned object
    // shows the same attributes.
    object.setProf(&profile);
    EXPECT_TRUE(engine.put(object));
    // Attaching snaps, which clears the position when no edge is found.
    object.attrOrCreate("position").setCoord(positioned ? kHere : kMissingPoint);
    return object;
  }
  // Builds the point without a profile, so nothing is attached, snapped or stored. The order is
  // written for all types, although it carries meaning for waypoints alone.
  static usrObject made(const std::string& type, std::uint32_t order = kUnset, const std::u16string& set = kSet,
                        bool positioned = true) {
    usrObject object;
    object.attrOrCreate("name").setWstring(u"P");
    object.attrOrCreate("type") = profileRtgPoint::typeAttribute(type);
    object.attrOrCreate("rtg_points_set_name").setWstring(set);
    object.attrOrCreate("order").setUint(order);
    object.attrOrCreate("position").setCoord(positioned ? kHere : kMissingPoint);
    return object;
  }
  // Wraps one value as the argument object of an action. The attribute's name has to be the one
  // the action reads, since an argument object without it makes the setters throw.
  static usrObject argument(const std::string& name, const attribute& value) {
    usrObject args;
    args.attrOrCreate(name) = value;
    return args;
  }
  // Leaves the order out for types other than waypoint, where it may hold kUnset or an old number.
  // Without that, expected lists would have to spell out values that do not affect the route.
  static Entry entryOf(const usrObject& point) {
    const std::string type = point.attpByName("type").valueString("?");
    return {type, type == "waypoint" ? static_cast<std::int64_t>(point.attpByName("order").valueUint(0)) : -1};
  }
  static Entries entries(const std::vector<usrObject>& points) {
    Entries out;
    for (const usrObject& point : points) out.push_back(entryOf(point));
    return out;
  }
  // Passes false and nullptr to take the whole set: points without a position are included and no
  // type is filtered out.
  Entries sorted(const std::u16string& set = kSet) { return entries(profile.sortedByOrder(set, false, nullptr)); }
  std::size_t calls(const std::string& name) const { return meat.callsOf(name).size(); }

  profileRtgPoint profile{&engine};
};

// Checks that this profile adds its descriptors behind those of its base, so base indexes stay
// valid. The index of the first new attribute equals the base's attribute count, and the last of
// the 19 sits at attrCount() - 1; the eight actions follow the same rule.
TEST_F(RtgPointProfileTest, DescriptorsFollowTheIconAndTextProfile) {
  kanagom::tube bare;
  UserEntityIconAndTextProfile base(&bare, nullptr);
  ASSERT_EQ(profile.attrCount(), base.attrCount() + 19);
  ASSERT_EQ(profile.actCount(), base.actCount() + 8);
  EXPECT_EQ(profile.attrName(base.attrCount()), "source_dbs_data");
  EXPECT_EQ(profile.attrName(profile.attrCount() - 1), "passed");
  EXPECT_EQ(profile.attrValidValues(static_cast<std::uint32_t>(profile.attrIndex("type"))),
            (std::vector<std::string>{"departure", "waypoint", "destination", "home", "invalid"}));
  EXPECT_EQ(profile.actName(base.actCount()), "set_rtg_points_set_name");
  EXPECT_EQ(profile.actName(profile.actCount() - 1), "set_passed");
  usrObject point = put("departure");
  // The values are read with 0 as the fallback, so a missing attribute would show up as 0 and not
  // pass for the unset order or the unset direction.
  EXPECT_EQ(point.attpByName("order").valueUint(0), kUnset);
  EXPECT_EQ(point.attpByName("prefered_direction").valueInt(0), 2147483647);
  // The moves need the map; without it they are unavailable and the setters stay.
  profileRtgPoint mapless(&bare);
  usrObject plain = made("waypoint");
  for (const auto& [name, withMeat, without] :
       std::vector<std::tuple<const char*, bool, bool>>{{"move_rtg_point_forward", true, false},
                                                        {"set_order", true, true},
                                                        {"set_passed", true, true}}) {
    EXPECT_EQ(profile.isActionAvailable(plain, profile.actIndex(name)), withMeat) << name;
    EXPECT_EQ(mapless.isActionAvailable(plain, mapless.actIndex(name)), without) << name;
  }
  // Tries both ends of the index range. Valid actions run from 0 to actCount() - 1, so -1 and
  // actCount() itself are the nearest indexes outside it, and both have to be refused without
  // touching the object.
  EXPECT_FALSE(profile.applyAction(plain, -1, nullptr));
  EXPECT_FALSE(profile.applyAction(plain, static_cast<std::int32_t>(profile.actCount()), nullptr));
}

// Attaching a second departure or destination removes the one its set already holds, so the newest
// point wins. The replacement happens only if exactly one is there; a set that already holds two
// is left alone.
TEST_F(RtgPointProfileTest, AttachKeepsOneDepartureDestinationAndHomePerSet) {
  put("departure");
  usrObject second = put("departure");
  EXPECT_EQ(profile.pointsOfSet(kSet, false, "departure").size(), 1u);
  EXPECT_TRUE(profile.pointsOfSet(kSet, false, "departure")[0].isSameObject(second));
  EXPECT_TRUE(second.attpByName("hidden").valueBool(false)) << "hide ran after attach";
  EXPECT_EQ(second.attpByName("icon_file_path").valueWstring(u""), u"routing-start.png");

  // A set that (wrongly) holds two departures loses neither.
  usrObject elsewhere = put("departure", kUnset, u"T");
  usrObject toS = argument("rtg_points_set_name", attribute::fromWstringTyped(kSet, 9));
  // Renaming the set moves the point without the replacement that attach does, which is how S
  // comes to hold two departures. The next put then finds two, removes neither and makes three.
  ASSERT_TRUE(elsewhere.apply("set_rtg_points_set_name", &toS));
  put("departure");
  EXPECT_EQ(profile.pointsOfSet(kSet, false, "departure").size(), 3u);

  put("destination");
  put("destination");
  EXPECT_EQ(profile.pointsOfSet(kSet, false, "destination").size(), 1u);
}

// Numbers are given per set and only to waypoints that arrive with kUnset. After 0, 1 and 2 the
// next one becomes 3, an explicit 7 is kept as it is, and the first waypoint of T starts at 0.
TEST_F(RtgPointProfileTest, AttachNumbersNewWaypointsLast) {
  for (std::uint32_t order : {0u, 1u, 2u}) put("waypoint", order);
  EXPECT_EQ(put("waypoint").attpByName("order").valueUint(0), 3u);
  EXPECT_EQ(put("waypoint", 7).attpByName("order").valueUint(0), 7u);
  EXPECT_EQ(put("waypoint", kUnset, u"T").attpByName("order").valueUint(0), 0u) << "another set counts apart";
}

// A home point is moved to the set "__home" whatever set it was made for. The first put fills that
// set, the second is made for S, is moved over and replaces the first, which leaves one point
// there and none in S.
TEST_F(RtgPointProfileTest, HomeLandsInItsOwnSetWithALimitAndAFill) {
  put("home", kUnset, u"__home");
  usrObject home = put("home");
  EXPECT_EQ(home.attpByName("rtg_points_set_name").valueWstring(u""), u"__home");
  EXPECT_EQ(home.attpByName("max_zoom").valueInt(0), 4000);
  EXPECT_EQ(home.attpByName("icon_file_path").valueWstring(u""), u"routing-home.png");
  EXPECT_EQ(profile.pointsOfSet(u"__home", false, nullptr).size(), 1u) << "the old home was replaced";
  bool filled = false;
  // Searches all recorded parameter calls instead of expecting a position in the list, so other
  // parameters may be set before or after the fill. Argument 2 is the parameter's name and
  // argument 3 its value.
  for (const auto& c : meat.callsOf("set_model_param")) {
    if (c.args[2].valueString("") == "fill_color" && c.args[3].valueWstring(u"") == u"FFC0C0") filled = true;
  }
  EXPECT_TRUE(filled);
  // A home is visible right after attach, unlike a departure, which attach leaves hidden until
  // "show" is applied.
  EXPECT_FALSE(home.attpByName("hidden").valueBool(true));
}

// Attach can refuse a point for its type or because the position asked for by its "conversion"
// attribute cannot be derived. The two checks have an order that the last case of the table makes
// visible.
TEST_F(RtgPointProfileTest, AttachRefusesInvalidTypesAndUnderivedPositions) {
  usrObject invalid = made("invalid");
  invalid.setProf(&profile);
  // Attach is called directly so that its own answer can be seen. The block count has to be 0
  // afterwards: a refusal must not leave the map's redraw blocked.
  EXPECT_FALSE(profile.attach(invalid));
  EXPECT_EQ(meat.blocks, 0);
  // A conversion that gives no position refuses the point; one that gives
  // it sets the unsnapped coordinate, also of a point refused later.
  find.points[5] = {{10, 20}};
  fakeConversion conversion;
  engine.registerEffector(&conversion);
  struct Case {
    const char* conversion;
    const char* type;
    std::vector<magma::MpvIds> elements;
    bool attached;
  };
  // Entity 5 has a point and entity 6 has none, so an empty list and entity 6 both give no
  // position and are refused. The last case derives (10, 20) from entity 5 and is refused for its
  // type afterwards, yet keeps the coordinate, which shows that deriving comes before the type
  // check.
  for (const Case& c : std::vector<Case>{{"dbs2mpv", "departure", {}, false},
                                         {"dbs2mpv", "departure", {element(6)}, false},
                                         {"mpv2dbs", "departure", {element(6)}, false},
                                         {"dbs2mpv", "departure", {element(5)}, true},
                                         {"mpv2dbs", "invalid", {element(5)}, false}}) {
    usrObject converted = made(c.type);
    converted.setProf(&profile);
    // The same elements go into the conversion's answer and into the point's own source data.
    // Whichever of the two the "conversion" attribute selects, the expected position is the same.
    conversion.elements = c.elements;
    converted.attrOrCreate("source_mpv_data").setMpvArray(c.elements);
    converted.attrOrCreate("conversion") = c.conversion;
    EXPECT_EQ(profile.attach(converted), c.attached) << c.conversion << " " << c.elements.size();
    // Only the single element 5 leads to a coordinate. For the other cases the attribute is
    // expected to read as kMissingPoint, which is also the fallback, so an absent attribute and a
    // cleared one are treated alike.
    const bool derived = c.elements.size() == 1 && c.elements[0].entity == 5;
    const P expected = derived ? P{10, 20} : kMissingPoint;
    EXPECT_EQ(converted.attpByName("unsnapped_coordinate").valueCoord(kMissingPoint), expected);
  }
  engine.unregisterEffector(&conversion);
  // A profile without a tube has no engine to work with and has to refuse instead of dereferencing
  // null.
  profileRtgPoint unbound(nullptr);
  EXPECT_FALSE(unbound.attach(invalid));
}

// The points are put in a mixed order so that the sorted result cannot come from insertion order.
// The route runs departure, waypoints by number, destination, home; gaps in the numbers, here 0
// and 2, are allowed.
TEST_F(RtgPointProfileTest, RouteOrder) {
  put("destination");
  put("waypoint", 2);
  put("home");
  put("departure");
  put("waypoint", 0);
  EXPECT_EQ(sorted(), (Entries{{"departure", -1}, {"waypoint", 0}, {"waypoint", 2}, {"destination", -1}}));
  put("home", kUnset, kSet);  // lands in "__home"
  // A destination may share the set "__home" with the home point. It sorts first although it was
  // put last.
  put("destination", kUnset, u"__home");
  EXPECT_EQ(sorted(u"__home"), (Entries{{"destination", -1}, {"home", -1}}));

  struct Case {
    const char* a;
    std::uint32_t aOrder;
    const char* b;
    std::uint32_t bOrder;
    int expected;
  };
  // -1 means the first point comes earlier and 1 that the second does. Equal points do not compare
  // as 0: two departures give -1, while two waypoints numbered 3 and two destinations give 1. In
  // these cases 0 appears only when the first point is invalid; an invalid second point still gets
  // -1 against a waypoint.
  for (const Case& c : std::vector<Case>{{"departure", 0, "departure", 0, -1},
                                         {"departure", 0, "home", 0, -1},
                                         {"waypoint", 0, "departure", 0, 1},
                                         {"waypoint", 1, "waypoint", 2, -1},
                                         {"waypoint", 2, "waypoint", 1, 1},
                                         {"waypoint", 3, "waypoint", 3, 1},
                                         {"waypoint", kUnset, "waypoint", 0, 1},
                                         {"waypoint", 0, "destination", 0, -1},
                                         {"waypoint", 0, "invalid", 0, -1},
                                         {"destination", 0, "home", 0, -1},
                                         {"destination", 0, "destination", 0, 1},
                                         {"destination", 0, "waypoint", 0, 1},
                                         {"home", 0, "departure", 0, 1},
                                         {"invalid", 0, "departure", 0, 0}}) {
    EXPECT_EQ(profileRtgPoint::compareRouteOrder(made(c.a, c.aOrder), made(c.b, c.bOrder)), c.expected)
        << c.a << " " << c.aOrder << " vs " << c.b << " " << c.bOrder;
  }
}

// Filtering does not renumber. With waypoint 0 left out for want of a position, waypoint 1 keeps
// its number in the result. The position filter and the type filter are separate arguments, and
// nullptr as type means no type filter.
TEST_F(RtgPointProfileTest, OnlyPositionedPointsAndTypesFilterTheSet) {
  put("departure");
  put("waypoint", 0, kSet, false);
  put("waypoint", 1);
  EXPECT_EQ(entries(profile.sortedByOrder(kSet, true, nullptr)), (Entries{{"departure", -1}, {"waypoint", 1}}));
  EXPECT_EQ(entries(profile.pointsOfSet(kSet, false, "waypoint")), (Entries{{"waypoint", 0}, {"waypoint", 1}}));
  profileRtgPoint unbound(nullptr);
  EXPECT_TRUE(unbound.pointsOfSet(kSet, false, nullptr).empty());
}

// A move exchanges type and order between two neighbours and leaves the shape of the route as it
// was. The sorted list often looks the same before and after, so each case also names the type and
// order the moved point must end up with.
TEST_F(RtgPointProfileTest, MovesSwapTypesAndOrders) {
  struct Case {
    const char* name;
    const char* action;
    Entries before;
    // Index into `before` of the point moved.
    std::size_t moved;
    // Positioned flags of `before` (all when empty).
    std::vector<bool> positioned;
    Entries after;
    // The moved point's type and order afterwards.
    Entry movedAfter;
  };
  // Moving the waypoint of this route backward turns it into the departure and the old departure
  // into waypoint 0. Moving it forward exchanges it with the destination in the same way, and the
  // list reads as before in both cases.
  const Entries three = {{"departure", -1}, {"waypoint", 0}, {"destination", -1}};
  for (const Case& c : std::vector<Case>{
           {"backward past the departure", "move_rtg_point_backward", three, 1, {}, three, {"departure", -1}},
           {"forward past the destination", "move_rtg_point_forward", three, 1, {}, three, {"destination", -1}},
           {"backward between waypoints",
            "move_rtg_point_backward",
            {{"departure", -1}, {"waypoint", 0}, {"waypoint", 1}, {"waypoint", 2}},
            3,
            {},
            {{"departure", -1}, {"waypoint", 0}, {"waypoint", 1}, {"waypoint", 2}},
            {"waypoint", 1}},
           {"backward past an unpositioned point moves once more",
            "move_rtg_point_backward",
            {{"departure", -1}, {"waypoint", 0}, {"waypoint", 1}, {"waypoint", 2}},
            3,
            {true, true, false, true},
            {{"departure", -1}, {"waypoint", 0}, {"waypoint", 1}, {"waypoint", 2}},
            {"waypoint", 0}},
           {"first waypoint without departure becomes it",
            "move_rtg_point_backward",
            {{"waypoint", 0}, {"destination", -1}},
            0,
            {},
            {{"departure", -1}, {"destination", -1}},
            {"departure", -1}},
           {"the destination moves backward",
            "move_rtg_point_backward",
            three,
            2,
            {},
            three,
            {"waypoint", 0}},
       }) {
    SCOPED_TRACE(c.name);
    // Starts each case with an empty tube. Points left from the case before would be replaced or
    // counted by attach and change the route under test.
    engine.deleteMatching(usrObjectLoose());
    std::vector<usrObject> points;
    for (std::size_t i = 0; i < c.before.size(); ++i) {
      const auto& [type, order] = c.before[i];
      const bool positioned = c.positioned.empty() || c.positioned[i];
      // Waypoints come with their numbers, so attach does not number them; the -1 of other types
      // is turned back into kUnset. For the case with an unpositioned neighbour, waypoint 2 first
      // takes number 1 from the point without a position and then moves on to 0.
      points.push_back(put(type, order < 0 ? kUnset : static_cast<std::uint32_t>(order), kSet, positioned));
    }
    // Confirms the starting route before anything is moved. If attach had replaced or renumbered a
    // point, the checks after the move would say nothing about the move.
    ASSERT_EQ(sorted(), c.before);
    EXPECT_TRUE(points[c.moved].apply(c.action, nullptr));
    EXPECT_EQ(sorted(), c.after);
    // This is the check that tells a real move from one that did nothing, because `after` equals
    // `before` in several cases.
    EXPECT_EQ(entryOf(points[c.moved]), c.movedAfter);
    EXPECT_EQ(meat.blocks, 0);
    // No point may stay behind in the set "__temp" once the action has returned, and the redraw
    // blocks taken must have been released by then.
    EXPECT_TRUE(profile.pointsOfSet(u"__temp", false, nullptr).empty());
  }
}

// Covers points that cannot be placed in the list or have no neighbour on the side they should
// move to. A waypoint numbered 5 in a set with one other waypoint and a point that was never
// stored are refused in both directions. The departure has nothing before it, the destination
// nothing after it.
TEST_F(RtgPointProfileTest, MovesRefusePointsOutsideTheirList) {
  usrObject departure = put("departure");
  put("waypoint", 0);
  usrObject destination = put("destination");
  usrObject beyond = put("waypoint", 5);
  usrObject stray = made("waypoint", 1);  // never stored
  stray.setProf(&profile);
  usrObject alone = put("waypoint", 0, u"T");
  // Taken before the refused moves and compared after them, so a move that fails halfway and
  // leaves an exchanged type or number behind is noticed.
  const Entries before = sorted();
  for (usrObject* point : {&beyond, &stray}) {
    for (const char* action : {"move_rtg_point_backward", "move_rtg_point_forward"}) {
      EXPECT_FALSE(point->apply(action, nullptr)) << action;
    }
  }
  EXPECT_FALSE(departure.apply("move_rtg_point_backward", nullptr));
  EXPECT_FALSE(destination.apply("move_rtg_point_forward", nullptr));
  EXPECT_FALSE(alone.apply("move_rtg_point_forward", nullptr)) << "a set of one point";
  EXPECT_EQ(sorted(), before);
  EXPECT_EQ(meat.blocks, 0);
}

// Deleting closes the gap in the numbers: of 0, 1 and 2 the middle one goes, and 2 becomes 1. Set
// T holds a lone waypoint numbered 1, which keeps its number because only the deleted point's set
// is renumbered.
TEST_F(RtgPointProfileTest, DeletingAWaypointRenumbersItsSet) {
  put("waypoint", 0);
  const std::uint32_t id = put("waypoint", 1).attpByName("_id").valueUint(0);
  put("waypoint", 2);
  put("waypoint", 1, u"T");
  usrObjectLoose pattern;
  // The pattern carries nothing but the id, so it matches exactly one stored object, and
  // deleteMatching is expected to report 1.
  pattern.attrOrCreate("_id").setUint(id);
  EXPECT_EQ(engine.deleteMatching(pattern), 1);
  EXPECT_EQ(sorted(), (Entries{{"waypoint", 0}, {"waypoint", 1}}));
  EXPECT_EQ(sorted(u"T"), (Entries{{"waypoint", 1}}));
}

// Runs the setters through apply as a caller would. The answer of a setter and the stored value
// have to be read separately, since two of them keep the new value although they return false.
TEST_F(RtgPointProfileTest, Setters) {
  usrObject departure = put("departure");
  usrObject order = argument("order", attribute::fromUint(4));
  // Only waypoints take an order. On the departure the action is refused and the stored order
  // remains kUnset.
  EXPECT_FALSE(departure.apply("set_order", &order));
  EXPECT_EQ(departure.attpByName("order").valueUint(0), kUnset);

  usrObject waypoint = put("waypoint");
  EXPECT_TRUE(waypoint.apply("set_order", &order));
  EXPECT_EQ(waypoint.attpByName("order").valueUint(0), 4u);

  // Same type, icon right: no icon action reaches the map.
  const std::size_t before = meat.calls.size();
  usrObject same = argument("type", profileRtgPoint::typeAttribute("waypoint"));
  EXPECT_TRUE(waypoint.apply("set_type", &same));
  EXPECT_EQ(meat.calls.size(), before);

  usrObject destination = argument("type", profileRtgPoint::typeAttribute("destination"));
  EXPECT_TRUE(waypoint.apply("set_type", &destination));
  EXPECT_EQ(waypoint.attpByName("icon_file_path").valueWstring(u""), u"routing-end.png");

  usrObject invalid = argument("type", profileRtgPoint::typeAttribute("invalid"));
  // The refusal does not undo the change: the point has the type "invalid" afterwards. A caller
  // that wants the old type back has to set it again.
  EXPECT_FALSE(waypoint.apply("set_type", &invalid));
  EXPECT_EQ(waypoint.attpByName("type").valueString(""), "invalid");

  usrObject flag = argument("turn_back_disabled", attribute::fromBool(true));
  EXPECT_TRUE(departure.apply("set_turn_back_disabled", &flag));
  EXPECT_TRUE(departure.attpByName("turn_back_disabled").valueBool(false));
  usrObject passed = argument("passed", attribute::fromBool(true));
  EXPECT_TRUE(departure.apply("set_passed", &passed));
  EXPECT_TRUE(departure.attpByName("passed").valueBool(false));
  // The new coordinate is kept; the answer is the snap's, which needs the
  // conversion effector.
  usrObject coordinate = argument("unsnapped_coordinate", attribute::fromCoord({1, 2}));
  EXPECT_FALSE(departure.apply("set_unsnapped_coordinate", &coordinate));
  EXPECT_EQ(departure.attpByName("unsnapped_coordinate").valueCoord({}), (P{1, 2}));
  fakeConversion conversion;
  engine.registerEffector(&conversion);
  // Reuses the argument object with a different coordinate, so the following check cannot pass on
  // the value kept from the failed call. The finder has no edges here, and the action still
  // succeeds, because finding no road is not an error.
  coordinate.attrOrCreate("unsnapped_coordinate").setCoord({3, 4});
  EXPECT_TRUE(departure.apply("set_unsnapped_coordinate", &coordinate));
  EXPECT_EQ(departure.attpByName("unsnapped_coordinate").valueCoord({}), (P{3, 4}));
  engine.unregisterEffector(&conversion);

  usrObject empty = argument("other", attribute::fromUint(1));
  usrObject fresh = put("waypoint");
  // Separates two kinds of bad input: no argument object at all makes the action return false,
  // while an object that lacks the expected attribute makes it throw.
  for (const char* action : {"set_rtg_points_set_name", "set_type", "set_turn_back_disabled",
                             "set_unsnapped_coordinate", "set_order", "set_passed"}) {
    EXPECT_FALSE(fresh.apply(action, nullptr)) << action;
    EXPECT_ANY_THROW(fresh.apply(action, &empty)) << action;
  }
}

// A point without a position has no place on the map, so "show" fails and leaves it hidden, and
// "highlight" fails too.
TEST_F(RtgPointProfileTest, ShowAndHighlightNeedAPosition) {
  usrObject placed = put("departure");
  usrObject unplaced = put("destination", kUnset, kSet, false);
  EXPECT_TRUE(placed.apply("show", nullptr));
  EXPECT_FALSE(placed.attpByName("hidden").valueBool(true));
  EXPECT_FALSE(unplaced.apply("show", nullptr));
  EXPECT_TRUE(unplaced.attpByName("hidden").valueBool(false));
  EXPECT_FALSE(unplaced.apply("highlight", nullptr));
  // With a status of 0 even a placed point cannot be highlighted, so having a position is
  // necessary but not sufficient.
  placed.attrOrCreate("status").setInt(0);
  EXPECT_FALSE(placed.apply("highlight", nullptr));
}

TEST(RtgEdgeForwardBitTest, OneWayBits) {
  // The bit 0x20000 alone decides. It is clear in 0, 0x10000 and 0xFFFCFFFF, which give 1, and set
  // in 0x20000, 0x30000 and 0x3FFFF, which give 0. The low 16 bits and the bits above 17 have no
  // influence.
  for (const auto& [word, forward] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
           {0, 1}, {0x10000, 1}, {0x20000, 0}, {0x30000, 0}, {0x3FFFF, 0}, {0xFFFCFFFF, 1}}) {
    EXPECT_EQ(rtgEdgeForwardBit(word), forward) << std::hex << word;
  }
  // An edge is closed when both bits of 0x30000 are set, or when 0x100000 or 0x1000000 is. One bit
  // of the pair is not enough, and the two high bits of the last case do not close it.
  for (const auto& [word, closed] : std::vector<std::pair<std::uint32_t, bool>>{
           {0, false}, {0x10000, false}, {0x20000, false}, {0x30000, true}, {0x100000, true}, {0x1000000, true},
           {0x8000000 | 0x10000000, false}}) {
    EXPECT_EQ(rtgEdgeClosed(word), closed) << std::hex << word;
  }
}

// Derives one position from the points of map elements. A closed outline gives the mean of its
// points, an open line its middle point, and no points give kMissingPoint.
TEST_F(RtgPointProfileTest, PositionsOfMapElementsAndRecords) {
  find.points[1] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};  // closed
  find.points[2] = {{0, 0}, {10, 1}, {20, 2}, {30, 3}, {40, 4}};
  find.points[3] = {{0, 0}, {3, 4}};
  find.points[4] = {};
  struct Case {
    std::vector<magma::MpvIds> ids;
    P expected;
  };
  // Element 1 has five points including the repeated first, so x is 200 / 5 = 40 and y the same.
  // Element 3 has two points, whose middle (1.5, 2) is rounded to (2, 2). Element 9 is unreadable
  // and skipped. Elements 3 and 2 are joined into seven points, and the fourth of them is (10, 1);
  // averaging their separate positions would give something else.
  for (const Case& c : std::vector<Case>{{{element(1)}, {40, 40}},
                                         {{element(2)}, {20, 2}},
                                         {{element(3)}, {2, 2}},
                                         {{element(9), element(3)}, {2, 2}},
                                         {{element(3), element(2)}, {10, 1}},
                                         {{element(4)}, kMissingPoint},
                                         {{}, kMissingPoint}}) {
    EXPECT_EQ(profile.positionOfMapIds(c.ids), c.expected) << c.ids.size();
  }
  // Database ids have to be converted to map elements first. Without the conversion effector this
  // gives kMissingPoint; with it, element 2 is answered and its middle point (20, 2) comes out.
  EXPECT_EQ(profile.positionOfDatabaseIds(magma::DbsIds{4, 5, 6}), kMissingPoint) << "no conversion";
  fakeConversion conversion;
  conversion.elements = {element(2)};
  engine.registerEffector(&conversion);
  EXPECT_EQ(profile.positionOfDatabaseIds(magma::DbsIds{4, 5, 6}), (P{20, 2}));
  engine.unregisterEffector(&conversion);
}

// Follows an edge description through its two sources: the map's own texts, and the database
// record used when no map text effector is registered. Each text is found through the identifier
// at the same index, so the order of the identifiers may change from case to case.
TEST_F(RtgPointProfileTest, EdgeDescriptions) {
  fakeTexts info("EffectorMpvDbInfo");
  engine.registerEffector(&info);
  wordRouting routing;
  const std::vector<std::u16string> kTexts = {u"road", u"High St", u"A1", u"Camden", u"Bath"};
  struct Case {
    const char* name;
    std::vector<std::u16string> identifiers;
    std::vector<std::u16string> texts;
    bool withRouting;
    std::uint32_t word;
    // Name, number, class, town; the number starts as "?".
    std::vector<std::u16string> expected;
  };
  const std::vector<std::u16string> ids = {u"type", u"NAME", u"STR_NUMBER", u"area08_name"};
  // The road class comes from the routing word, shifted by 11 bits: 6 gives "local road", 0
  // "motorway" and 12 "road". "area09_name" is preferred to "area08_name" for the town. In the
  // last case the town identifiers sit at indexes 3 and 4 while there are only three texts, so the
  // town is empty, and the number keeps its "?" because no identifier names it.
  for (const Case& c : std::vector<Case>{
           {"class 6", ids, kTexts, true, 6u << 11, {u"High St", u"A1", u"local road", u"Camden"}},
           {"area09 wins", {u"type", u"NAME", u"STR_NUMBER", u"area08_name", u"area09_name"}, kTexts, true,
            0, {u"High St", u"A1", u"motorway", u"Bath"}},
           {"class 12", ids, kTexts, true, 12u << 11, {u"High St", u"A1", u"road", u"Camden"}},
           {"no provider", ids, kTexts, false, 0, {u"High St", u"A1", u"road", u"Camden"}},
           {"identifiers past the texts", {u"type", u"x", u"NAME", u"area09_name", u"area08_name"},
            {u"road", u"a", u"High St"}, false, 0, {u"High St", u"?", u"road", u""}},
       }) {
    SCOPED_TRACE(c.name);
    info.identifiers = c.identifiers;
    info.texts = c.texts;
    profile.setRouting(c.withRouting ? &routing : nullptr);
    routing.word = c.word;
    // The number starts as "?" so that an output left untouched can be told from one set to an
    // empty string. The variables are declared inside the loop, so nothing carries over from the
    // case before.
    std::u16string name, number = u"?", roadClass, town;
    ASSERT_TRUE(profile.edgeDescription({2, 3, 40, 0}, name, number, roadClass, town));
    EXPECT_EQ((std::vector<std::u16string>{name, number, roadClass, town}), c.expected);
  }
  profile.setRouting(nullptr);
  std::u16string name, number, roadClass, town;
  // 39 is the highest edge number without an extended id in the finder. The description needs that
  // id and fails before any texts are read.
  EXPECT_FALSE(profile.edgeDescription({2, 3, 39, 0}, name, number, roadClass, town)) << "no extended id";
  info.texts = {u"road"};
  EXPECT_FALSE(profile.edgeDescription({2, 3, 40, 0}, name, number, roadClass, town)) << "one text";
  info.texts = kTexts;
  // The fake still hands out its texts while failing, so the empty name below shows that a failed
  // answer is not used.
  info.failing = true;
  EXPECT_FALSE(profile.edgeDescription({2, 3, 40, 0}, name, number, roadClass, town));
  EXPECT_TRUE(name.empty());
  // Besides ending the registration before `info` is destroyed, this takes the map texts away,
  // which is what sends the next description to the database.
  engine.unregisterEffector(&info);

  // Without the map texts the description comes from the database record.
  fakeTexts lookup("effectorObjLookup");
  lookup.identifiers = ids;
  lookup.texts = kTexts;
  recordConversion conversion;
  engine.registerEffector(&lookup);
  engine.registerEffector(&conversion);
  // The edge is first converted to a record by "mpv2dbs", and the record is then looked up. The
  // texts have to be asked for before the identifiers, as the recorded calls below confirm. Name
  // and town come out the same as on the map path.
  EXPECT_TRUE(profile.edgeDescription({2, 3, 40, 0}, name, number, roadClass, town));
  EXPECT_EQ(name, u"High St");
  EXPECT_EQ(town, u"Camden");
  EXPECT_EQ(lookup.calls, (std::vector<std::string>{"dbs2info", "dbs2ids"}));
  engine.unregisterEffector(&lookup);
  engine.unregisterEffector(&conversion);
}

// Turns the flat list of words into edges of six words each: map, parcel, edge, line model, flags
// and distance. The category is not among the words; it is the 1 used for the search.
TEST_F(RtgPointProfileTest, NearestEdgesComeInGroupsOfSix) {
  // These are 14 words: two full groups and two left over, which are dropped. The flags word 0x1FF
  // is cut to its low eight bits and comes out as 0xFF.
  find.nearest = {2, 3, 40, 5, 0x1FF, 120, 2, 3, 41, 6, 0, 300, 9, 9};
  const auto edges = profile.findNearestEdges({10, 20}, 5, 10000);
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(find.searches, (std::vector<std::vector<std::uint32_t>>{{1, 65535, 5, 10000}}));
  EXPECT_EQ((std::vector<std::uint32_t>{edges[0].category, edges[0].mapId, edges[0].parcel, edges[0].edge,
                                        edges[0].lineModelId, edges[0].flags, edges[0].distance}),
            (std::vector<std::uint32_t>{1, 2, 3, 40, 5, 0xFF, 120}));
  EXPECT_EQ(edges[1].edge, 41);
  // The missing point is turned away before the finder is asked, so the number of searches stays
  // at one.
  EXPECT_TRUE(profile.findNearestEdges(kMissingPoint, 5, 10000).empty());
  EXPECT_EQ(find.searches.size(), 1u) << "no search for the missing point";
  find.nearest.clear();
  EXPECT_TRUE(profile.findNearestEdges({10, 20}, 5, 10000).empty());
}

// An empty name is filled from the edge: with the street name if there is one, otherwise with the
// road number. A name the user gave is kept, while the town is written in all three cases.
TEST_F(RtgPointProfileTest, StoringAnEdgeNamesAPointWithoutName) {
  fakeTexts info("EffectorMpvDbInfo");
  engine.registerEffector(&info);
  info.texts = {u"road", u"High St", u"A1", u"Camden"};
  struct Case {
    std::u16string name;
    std::vector<std::u16string> identifiers;
    std::u16string expectedName;
  };
  for (const Case& c : std::vector<Case>{{u"", {u"type", u"NAME", u"STR_NUMBER", u"area08_name"}, u"High St"},
                                         {u"", {u"type", u"x", u"STR_NUMBER", u"area08_name"}, u"A1"},
                                         {u"Mine", {u"type", u"NAME", u"STR_NUMBER", u"area08_name"}, u"Mine"}}) {
    info.identifiers = c.identifiers;
    usrObject point = put("departure");
    // Has to happen after put, because made names the point "P" and a name that is not empty would
    // hide the one taken from the edge. Edge 40 is the lowest number with an extended id.
    point.attrOrCreate("name").setWstring(c.name);
    point.attrOrCreate("nearest_edge_edge_id").setUint(40);
    ASSERT_TRUE(profile.storeNearestEdge(point));
    EXPECT_EQ(point.attpByName("name").valueWstring(u"?"), c.expectedName);
    EXPECT_EQ(point.attpByName("town").valueWstring(u"?"), u"Camden");
  }
  // No edge was stored in this point, so its edge number counts as 0, which has no extended id.
  // The store fails and the name stays empty.
  usrObject undescribed = put("departure");
  undescribed.attrOrCreate("name").setWstring(u"");
  EXPECT_FALSE(profile.storeNearestEdge(undescribed)) << "edge 0 has no extended id";
  EXPECT_EQ(undescribed.attpByName("name").valueWstring(u"?"), u"");
  engine.unregisterEffector(&info);
}

// A route item with direction 1 runs against the edge's stored points, so they are returned
// reversed; direction 0 returns them as stored.
TEST_F(RtgPointProfileTest, EdgePointsFollowTheItemsDirection) {
  find.points[7] = {{1, 1}, {2, 2}, {3, 3}};
  // The output starts with a foreign point to show that the result replaces it and is not
  // appended.
  std::vector<P> out = {{9, 9}};
  RouteItem item{2, 3, 7, 1, 0, 0};
  ASSERT_TRUE(profile.edgePoints(item, out));
  EXPECT_EQ(out, (std::vector<P>{{3, 3}, {2, 2}, {1, 1}}));
  item.direction = 0;
  ASSERT_TRUE(profile.edgePoints(item, out));
  EXPECT_EQ(out, (std::vector<P>{{1, 1}, {2, 2}, {3, 3}}));
  // A failed read leaves the output as it was, so a caller that ignores the answer would go on
  // with the points of the edge before.
  item.edge = 8;  // its points cannot be read
  EXPECT_FALSE(profile.edgePoints(item, out));
  EXPECT_EQ(out, (std::vector<P>{{1, 1}, {2, 2}, {3, 3}}));
}

// The flag selects the first part when true and the second when false. Part 1 was never stored, so
// asking for it empties the output instead of leaving the points of part 2 in it.
TEST_F(RtgPointProfileTest, EdgePartsAreCopies) {
  usrObject point = put("departure");
  point.attrOrCreate("edge_coordinates_part2").setCoordArray({{1, 2}, {3, 4}});
  std::vector<P> out = {{9, 9}};
  profileRtgPoint::edgePart(point, false, out);
  EXPECT_EQ(out, (std::vector<P>{{1, 2}, {3, 4}}));
  profileRtgPoint::edgePart(point, true, out);
  EXPECT_TRUE(out.empty());
}

// Snapping near London (51.39 N): edges are laid out in metres east and
// north of kLondon, converted with the scale of the "Flatten" plane there.
constexpr P kLondon{-460000, 185000000};
// The same value that attach gives a point without a preferred direction. A snap with it does not
// compare edge headings at all.
constexpr std::int32_t kNoDirection = 2147483647;

// Converts metres into ms of arc. 1000 m east becomes 51801 and 200 m north 6465. East takes more
// units than north for the same length because meridians lie closer together at this latitude;
// 32.3252 / 51.8006 is about 0.624, the cosine of 51.39 degrees. Rounding moves a vertex by at
// most half a unit.
P metresFrom(double east, double north) {
  return {kLondon.x + static_cast<int>(std::lround(east * 51.8006)),
          kLondon.y + static_cast<int>(std::lround(north * 32.3252))};
}

// The six words "find_nearest" gives for road edge {2, 3, entity}.
std::vector<std::uint32_t> edgeWords(std::uint16_t entity) { return {2, 3, entity, 5, 0, 100}; }

// Adds what a successful snap needs: a conversion effector, though it has no elements to give, and
// a text source that describes an edge. Routing is left for each test to set, since its presence
// changes how edges are chosen.
class RtgPointSnapTest : public RtgPointProfileTest {
 protected:
  RtgPointSnapTest() {
    engine.registerEffector(&conversion);
    engine.registerEffector(&info);
    info.texts = {u"road", u"High St", u"A1", u"Camden"};
    info.identifiers = {u"type", u"NAME", u"STR_NUMBER", u"area08_name"};
  }
  // The points have to be deleted here and not just in the base. The two effectors are members of
  // this class and are gone by the time the base destructor runs, so they must be out of the
  // engine before that, and the points before them.
  ~RtgPointSnapTest() override {
    engine.deleteMatching(usrObjectLoose());
    engine.unregisterEffector(&conversion);
    engine.unregisterEffector(&info);
  }
  // "find_nearest" answers these edges, nearest first.
  void candidates(const std::vector<std::uint16_t>& entities) {
    // Replaces the former list. The distance word is 100 for each edge, so choices made by
    // distance have to come from the edges' points and not from that word.
    find.nearest.clear();
    for (std::uint16_t entity : entities) {
      const std::vector<std::uint32_t> words = edgeWords(entity);
      find.nearest.insert(find.nearest.end(), words.begin(), words.end());
    }
  }
  // An unnamed departure at `at` with the preferred direction, without
  // profile (taking the profile attaches, which snaps).
  static usrObject pointAt(P at, std::int32_t direction = kNoDirection) {
    // The snap searches from the unsnapped coordinate, which is why `at` goes there and not into
    // the position. The name is emptied so that the edge found can supply one.
    usrObject object = made("departure");
    object.attrOrCreate("name").setWstring(u"");
    object.attrOrCreate("unsnapped_coordinate").setCoord(at);
    object.attrOrCreate("prefered_direction").setInt(direction);
    return object;
  }
  // Index 2 of a recorded search is its count, so the result shows how often and how far a snap
  // widened, for example 1 and then 5.
  std::vector<std::uint32_t> searchCounts() const {
    std::vector<std::uint32_t> counts;
    for (const auto& search : find.searches) counts.push_back(search[2]);
    return counts;
  }
  static std::vector<P> part(const usrObject& point, bool first) {
    std::vector<P> out;
    profileRtgPoint::edgePart(point, first, out);
    return out;
  }
  // Falls back to (0, 0) and not to kMissingPoint, so a missing attribute is not mistaken for a
  // position that was cleared.
  static P position(const usrObject& point) { return point.attpByName("position").valueCoord({0, 0}); }

  fakeConversion conversion;
  fakeTexts info{"EffectorMpvDbInfo"};
  wordRouting routing;
};

// The foot of the perpendicular from P on A0-A1 and the length ratio of two
// parts, computed on cs2cs's equidistant cylindrical plane true to scale at
// P's latitude on the finder's sphere.
// "foot LAT A0x A0y A1x A1y Px Py" -> the foot in ms of arc (x y);
// "ratio N x y ... x y" (N points of part 1, then part 2) -> L1 / (L1 + L2)
// of the integer segment lengths in ms of arc.
const char kSnapOracle[] = R"PY(
import math, subprocess, sys
def cs2cs(points, lat, inverse):
    geo = ["+proj=longlat", "+R=6380935.276"]
    plane = ["+proj=eqc", "+lat_ts=" + lat, "+R=6380935.276"]
    args = ["cs2cs", "-f", "%.9f"] + (plane + ["+to"] + geo if inverse else geo + ["+to"] + plane)
    text = "".join("%.9f %.9f\n" % p for p in points)
    out = subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout.split("\n")
    return [tuple(float(v) for v in l.split()[:2]) for l in out if l.strip()]
for words in (l.split() for l in sys.stdin.read().split("\n") if l.strip()):
    if words[0] == "foot":
        v = [int(w) for w in words[2:]]
        a0, a1, p = cs2cs([(v[i] / 3600000.0, v[i + 1] / 3600000.0) for i in (0, 2, 4)], words[1], False)
        dx, dy = a1[0] - a0[0], a1[1] - a0[1]
        t = ((p[0] - a0[0]) * dx + (p[1] - a0[1]) * dy) / (dx * dx + dy * dy)
        foot = cs2cs([(a0[0] + t * dx, a0[1] + t * dy)], words[1], True)[0]
        print("%.3f %.3f" % (foot[0] * 3600000.0, foot[1] * 3600000.0))
    else:
        n = int(words[1])
        v = [int(w) for w in words[2:]]
        pts = [(v[i], v[i + 1]) for i in range(0, len(v), 2)]
        def length(part):
            return sum(math.isqrt((b[0] - a[0]) ** 2 + (b[1] - a[1]) ** 2) for a, b in zip(part, part[1:]))
        l1, l2 = length(pts[:n]), length(pts[n:])
        print(repr(l1 / (l1 + l2)))
)PY";

// Snapping cuts the edge in two at the snapped place. Part 1 ends there and part 2 begins there,
// so that place is stored in both, and the ratio is the length of part 1 divided by the length of
// the whole edge.
TEST_F(RtgPointSnapTest, TheEdgeIsSplitAtTheSnappedPlace) {
  // A0, A1, A2 about 1 km apart, A1 200 m north of the other two.
  const P a0 = metresFrom(0, 0);
  const P a1 = metresFrom(1000, 200);
  const P a2 = metresFrom(2000, 0);
  find.points[41] = {a0, a1, a2};
  candidates({41});
  struct Case {
    const char* name;
    P at;
    std::vector<P> part1;
    std::vector<P> part2;
    double ratio;
  };
  // In all three cases the nearest place is a vertex. At the middle one the vertex is not doubled
  // inside a part. Beyond an end, the part on that side shrinks to the end vertex given twice, so
  // both parts have at least two points and the ratio is exactly 0 or 1.
  for (const Case& c : std::vector<Case>{
           {"north of the middle vertex", {a1.x, a1.y + 3000}, {a0, a1}, {a1, a2}, 0.5},
           {"before the first vertex", metresFrom(-100, -60), {a0, a0}, {a0, a1, a2}, 0.0},
           {"past the last vertex", metresFrom(2100, -60), {a0, a1, a2}, {a2, a2}, 1.0},
       }) {
    SCOPED_TRACE(c.name);
    usrObject point = pointAt(c.at);
    ASSERT_TRUE(profile.snapPoint(point));
    EXPECT_EQ(part(point, true), c.part1);
    EXPECT_EQ(part(point, false), c.part2);
    // The parts are not quite equal once rounded to ms of arc.
    EXPECT_NEAR(point.attpByName("ratio_part1_to_whole").valueDouble(-1), c.ratio, 1e-4);
    EXPECT_EQ(position(point), c.part2.front());
  }

  // A foot inside A0-A1, checked against cs2cs.
  const P at = metresFrom(386, 247);
  // The point lies 386 m east and 247 m north of A0. Its foot is at (386 * 1000 + 247 * 200) /
  // 1040000, or about 0.419 of A0-A1, some 419 m east and 84 m north. The two segments are about
  // equally long, so the ratio is near 0.21.
  usrObject point = pointAt(at);
  // A map id from an earlier edge, put there to show that the snap overwrites it with the
  // candidate's 2.
  point.attrOrCreate("nearest_edge_map_id").setUint(77);
  ASSERT_TRUE(profile.snapPoint(point));
  const std::vector<P> part1 = part(point, true);
  const std::vector<P> part2 = part(point, false);
  ASSERT_EQ(part1.size(), 2u);
  const P s = part1[1];
  EXPECT_EQ(part1, (std::vector<P>{a0, s}));
  EXPECT_EQ(part2, (std::vector<P>{s, a1, a2}));
  EXPECT_EQ(position(point), s);
  std::ostringstream input;
  // Writes two requests: the foot for the original point, and the ratio for the parts the snap
  // really produced. The "2" after "ratio" tells the script that the first two points form part 1;
  // s is listed twice because both parts contain it.
  input << "foot " << std::to_string(at.y / 3600000.0) << " " << a0.x << " " << a0.y << " " << a1.x << " " << a1.y
        << " " << at.x << " " << at.y << "\nratio 2";
  for (const P& p : {a0, s, s, a1, a2}) input << " " << p.x << " " << p.y;
  // Needs Python and the cs2cs program on the machine running the test. The answers arrive in the
  // order of the requests: the foot's x and y, then the ratio.
  std::istringstream oracle(testsupport::runPython(kSnapOracle, input.str() + "\n"));
  double footX = 0, footY = 0, ratio = -1;
  ASSERT_TRUE(oracle >> footX >> footY >> ratio);
  // Within a metre: about 51 ms of arc east-west and 32 north-south here.
  EXPECT_NEAR(s.x, footX, 51);
  EXPECT_NEAR(s.y, footY, 32);
  // Can be compared exactly, unlike the foot. The script sums integer segment lengths over the
  // same rounded points, so a different way of rounding the lengths would show up here.
  EXPECT_DOUBLE_EQ(point.attpByName("ratio_part1_to_whole").valueDouble(-1), ratio);
  // The candidate's words.
  EXPECT_EQ((std::vector<std::uint32_t>{point.attpByName("nearest_edge_map_id").valueUint(0),
                                        point.attpByName("nearest_edge_parcell_id").valueUint(0),
                                        point.attpByName("nearest_edge_edge_id").valueUint(0),
                                        point.attpByName("nearest_edge_line_model_id").valueUint(0)}),
            (std::vector<std::uint32_t>{2, 3, 41, 5}));
}

// The search asks for more edges pass by pass. Without a preferred direction, or without a routing
// provider, it begins with one edge; with both it begins with five and goes on to 25 and 125 while
// nothing is near enough.
TEST_F(RtgPointSnapTest, PassesWidenUntilAnEdgeIsTaken) {
  // Directions are degrees clockwise from north, so a heading of 50 degrees has an east part of
  // sin 50 and a north part of cos 50. Edge 43 is built from these, which puts it 40 degrees off
  // the preferred 90.
  const double s50 = std::sin(50 * M_PI / 180), c50 = std::cos(50 * M_PI / 180);
  find.points[40] = {metresFrom(20, -300), metresFrom(20, 300)};     // 20 m east, south to north
  find.points[41] = {metresFrom(-300, -40), metresFrom(300, -40)};   // 40 m south, west to east
  find.points[42] = {metresFrom(300, -40), metresFrom(-300, -40)};   // 40 m south, east to west
  find.points[43] = {metresFrom(20 - 300 * s50, -300 * c50), metresFrom(20 + 300 * s50, 300 * c50)};  // to 50 deg
  find.points[44] = {metresFrom(-500, 300), metresFrom(500, 300)};   // 300 m north
  find.points[45] = {};
  struct Case {
    const char* name;
    std::int32_t direction;
    bool withRouting;
    std::uint32_t word;
    std::vector<std::uint16_t> candidates;
    std::vector<std::uint32_t> counts;
    // The edge taken; 0 for none.
    std::uint16_t taken;
  };
  // Edge 40 is nearer but runs at a right angle to the preferred 90 degrees, so 41, which runs
  // east, is taken. Edge 42 runs west and counts only when the routing word lets its backward
  // direction in, as 0x20000 does. In the last case the first pass sees just the unreadable edge
  // 8, and the pass of five gets past 8 and 45 to reach 41.
  for (const Case& c : std::vector<Case>{
           {"no direction: a road 300 m away", kNoDirection, true, 0, {44, 40}, {1}, 44},
           {"direction, nothing within 49 m", 90, true, 0, {44}, {5, 25, 125}, 0},
           {"the farther edge runs the preferred way", 90, true, 0, {40, 41}, {5}, 41},
           {"the farther edge runs against it", 90, true, 0, {40, 42}, {5}, 40},
           {"40 degrees off is close enough", 90, true, 0, {43, 41}, {5}, 43},
           {"one-way against its points: backward counts", 90, true, 0x20000, {40, 42}, {5}, 42},
           {"one-way along its points: forward only", 90, true, 0x10000, {40, 42}, {5}, 40},
           {"no provider: the nearest", 90, false, 0, {40, 41}, {1}, 40},
           {"unreadable and empty edges are skipped", kNoDirection, true, 0, {8, 45, 41}, {1, 5}, 41},
       }) {
    SCOPED_TRACE(c.name);
    find.searches.clear();
    find.searchedAt.clear();
    candidates(c.candidates);
    routing.word = c.word;
    profile.setRouting(c.withRouting ? &routing : nullptr);
    usrObject point = pointAt(kLondon, c.direction);
    // A position from before the snap, so that the case without an edge shows it being cleared and
    // the other cases show it being replaced.
    point.attrOrCreate("position").setCoord({1, 1});
    EXPECT_TRUE(profile.snapPoint(point));
    EXPECT_EQ(searchCounts(), c.counts);
    EXPECT_EQ(find.searches.front(), (std::vector<std::uint32_t>{1, 65535, c.counts.front(), 10000}));
    EXPECT_EQ(find.searchedAt.front(), kLondon);
    // Finding no edge is a success that writes no edge attributes, so the attribute may be absent;
    // 0 stands for that, as in the table.
    EXPECT_EQ(point.hasAttribute("nearest_edge_edge_id") ? point.attpByName("nearest_edge_edge_id").valueUint(0) : 0,
              c.taken);
    if (c.taken == 0) {
      EXPECT_EQ(point.attpByName("position").valueCoord({0, 0}), kMissingPoint);
    } else {
      EXPECT_EQ(position(point), part(point, true).back());
    }
  }
  profile.setRouting(nullptr);
}

// A closed edge is taken only if no open one lies close behind it. The margin is bracketed by the
// cases: an open edge 20 m farther away wins, one 40 m farther does not. With a preferred
// direction, closed edges are passed over while an open one is near.
TEST_F(RtgPointSnapTest, ClosedEdgesGiveWayToOpenOnesWithinTheMargin) {
  find.points[40] = {metresFrom(20, -300), metresFrom(20, 300)};    // 20 m east, south to north
  find.points[41] = {metresFrom(-300, -40), metresFrom(300, -40)};  // 40 m south, west to east
  find.points[46] = {metresFrom(-300, -60), metresFrom(300, -60)};  // 60 m south, west to east
  find.points[44] = {metresFrom(-500, 300), metresFrom(500, 300)};  // 300 m north
  constexpr std::uint32_t kClosedBoth = 0x30000;
  constexpr std::uint32_t kClosedBit = 0x100000;
  struct Case {
    const char* name;
    std::int32_t direction;
    bool withRouting;
    std::map<std::uint16_t, std::uint32_t> words;
    std::vector<std::uint16_t> candidates;
    std::vector<std::uint32_t> counts;
    std::uint16_t taken;
  };
  // The first pass gives the closed edge 40 alone, so a pass of five follows to look for an open
  // one. The case with five copies of 40 fills that pass with closed edges, and edge 41, sixth in
  // the list, is seen only in the pass of 25. If both near edges are closed, the one in the
  // preferred direction, 41, is still chosen.
  for (const Case& c : std::vector<Case>{
           {"an open edge 20 m beyond a closed one", kNoDirection, true, {{40, kClosedBoth}}, {40, 41}, {1, 5}, 41},
           {"the closed bit closes too", kNoDirection, true, {{40, kClosedBit}}, {40, 41}, {1, 5}, 41},
           {"an open edge 40 m beyond: the closed one", kNoDirection, true, {{40, kClosedBoth}}, {40, 46}, {1, 5},
            40},
           {"only a far open edge: the closed one", kNoDirection, true, {{40, kClosedBoth}}, {40, 44}, {1, 5}, 40},
           {"every pass within the margin: widened to the open one", kNoDirection, true, {{40, kClosedBoth}},
            {40, 40, 40, 40, 40, 41}, {1, 5, 25}, 41},
           {"one-way is open", kNoDirection, true, {{40, 0x20000}}, {40, 41}, {1}, 40},
           {"the nearest is open", kNoDirection, true, {{41, kClosedBoth}}, {40, 41}, {1}, 40},
           {"direction: a closed edge the preferred way is passed over", 90, true, {{41, kClosedBoth}}, {40, 41},
            {5}, 40},
           {"direction: only closed edges near", 90, true, {{40, kClosedBoth}, {41, kClosedBoth}}, {40, 41}, {5},
            41},
           {"no provider: the nearest", kNoDirection, false, {{40, kClosedBoth}}, {40, 41}, {1}, 40},
       }) {
    SCOPED_TRACE(c.name);
    find.searches.clear();
    candidates(c.candidates);
    // Edges without an entry fall back to the word 0, which is open, so a case lists just the
    // edges that differ.
    routing.byEdge = c.words;
    profile.setRouting(c.withRouting ? &routing : nullptr);
    usrObject point = pointAt(kLondon, c.direction);
    EXPECT_TRUE(profile.snapPoint(point));
    EXPECT_EQ(searchCounts(), c.counts);
    EXPECT_EQ(point.attpByName("nearest_edge_edge_id").valueUint(0), c.taken);
    EXPECT_EQ(position(point), part(point, true).back());
  }
  routing.byEdge.clear();
  profile.setRouting(nullptr);
}

// When several edges touch the snapped place, distance cannot decide and the point's type does. A
// destination or home prefers an edge that can be driven away from the point, a departure one that
// leads to it, and a waypoint one usable both ways. If none suits, the first in the list stays.
TEST_F(RtgPointSnapTest, AtAJunctionTheEdgeThatSuitsTheTypeIsTaken) {
  // Three edges meet at the point: 50 leaves it northwards, 51 arrives from
  // the south, 52 leaves it eastwards; 60 runs 30 m west of it.
  find.points[50] = {kLondon, metresFrom(0, 300)};
  find.points[51] = {metresFrom(0, -300), kLondon};
  find.points[52] = {kLondon, metresFrom(300, 0)};
  find.points[60] = {metresFrom(-30, -300), metresFrom(-30, 300)};
  // None of the three words counts as closed in rtgEdgeClosed, so the choice between the edges
  // rests on direction alone.
  constexpr std::uint32_t kPointOrder = 0x00000;  // one-way in point order
  constexpr std::uint32_t kAgainst = 0x10000;     // one-way against it
  constexpr std::uint32_t kBoth = 0x20000;
  struct Case {
    const char* name;
    const char* type;
    bool withRouting;
    std::map<std::uint16_t, std::uint32_t> words;
    std::vector<std::uint16_t> candidates;
    std::vector<std::uint32_t> counts;
    std::uint16_t taken;
  };
  // Edge 50 starts at the point and 51 ends there. In point order, 50 leads away and suits the
  // destination, while 51 leads in and suits the departure. Against point order the roles swap, so
  // the departure takes 50. Edge 60 could be used both ways but is 30 m off and does not compete.
  // Seeing the rivals takes the pass of five; without a provider only the first edge is asked for.
  for (const Case& c : std::vector<Case>{
           {"destination: the one-way road away", "destination", true, {{50, kPointOrder}, {51, kPointOrder}},
            {51, 50}, {1, 5}, 50},
           {"home as a destination", "home", true, {{50, kPointOrder}, {51, kPointOrder}}, {51, 50}, {1, 5}, 50},
           {"departure: the one-way road in", "departure", true, {{50, kPointOrder}, {51, kPointOrder}}, {50, 51},
            {1, 5}, 51},
           {"departure: against its points", "departure", true, {{50, kAgainst}, {51, kAgainst}}, {51, 50},
            {1, 5}, 50},
           {"waypoint: the two-way road", "waypoint", true, {{50, kPointOrder}, {51, kPointOrder}, {52, kBoth}},
            {50, 51, 52}, {1, 5}, 52},
           {"waypoint: the first when none is both", "waypoint", true, {{50, kAgainst}, {51, kPointOrder}},
            {50, 51}, {1, 5}, 50},
           {"none suits: the first", "destination", true, {{50, kAgainst}, {51, kPointOrder}}, {50, 51}, {1, 5}, 50},
           {"a farther edge does not tie", "destination", true, {{51, kPointOrder}, {60, kBoth}}, {51, 60}, {1, 5},
            51},
           {"no provider: the first", "destination", false, {}, {51, 50}, {1}, 51},
       }) {
    SCOPED_TRACE(c.name);
    find.searches.clear();
    candidates(c.candidates);
    routing.byEdge = c.words;
    profile.setRouting(c.withRouting ? &routing : nullptr);
    usrObject point = pointAt(kLondon);
    // Replaces the departure type that pointAt gives. The point has no profile, so nothing is
    // attached or replaced by the change.
    point.attrOrCreate("type") = profileRtgPoint::typeAttribute(c.type);
    EXPECT_TRUE(profile.snapPoint(point));
    EXPECT_EQ(searchCounts(), c.counts);
    EXPECT_EQ(point.attpByName("nearest_edge_edge_id").valueUint(0), c.taken);
  }
  routing.byEdge.clear();
  profile.setRouting(nullptr);
}

TEST_F(RtgPointSnapTest, SnappingNeedsBothEffectorsAndClearsThePosition) {
  const P q = metresFrom(10, 10);
  // An edge whose points coincide has length 0, and a ratio computed by dividing by it would be
  // undefined. The expected value is 0; the 0.5 set below shows that it is really written.
  find.points[41] = {q, q, q};
  candidates({41});
  usrObject point = pointAt(kLondon);
  point.attrOrCreate("ratio_part1_to_whole").setDouble(0.5);
  ASSERT_TRUE(profile.snapPoint(point));
  EXPECT_EQ(position(point), q);
  EXPECT_EQ(point.attpByName("ratio_part1_to_whole").valueDouble(-1), 0.0) << "an edge of one place";

  // A later snap that finds nothing clears only the position.
  find.nearest.clear();
  // Edge, town and name keep the values of the earlier snap, so they do not prove that the point
  // is snapped now. The position is the attribute to check.
  ASSERT_TRUE(profile.snapPoint(point));
  EXPECT_EQ(point.attpByName("position").valueCoord({0, 0}), kMissingPoint);
  EXPECT_EQ(point.attpByName("nearest_edge_edge_id").valueUint(0), 41u);
  EXPECT_EQ(point.attpByName("town").valueWstring(u""), u"Camden");
  EXPECT_EQ(point.attpByName("name").valueWstring(u""), u"High St");

  candidates({41});
  engine.unregisterEffector(&conversion);
  // Restores a position so that its clearing can be seen again. Even a snap that fails for lack of
  // the conversion effector removes it, so a caller cannot rely on the old position after a false
  // answer.
  point.attrOrCreate("position").setCoord(q);
  EXPECT_FALSE(profile.snapPoint(point));
  EXPECT_EQ(point.attpByName("position").valueCoord({0, 0}), kMissingPoint);
  // Puts the effector back because the fixture's destructor unregisters it.
  engine.registerEffector(&conversion);
  profileRtgPoint unbound(nullptr);
  EXPECT_FALSE(unbound.snapPoint(point));
}

// The picture is added at the position the point has at that moment, so the snap has to come
// first. In the other order the picture would stand at the position given by made and not on the
// road.
TEST_F(RtgPointSnapTest, AttachSnapsBeforeTheEntitiesAreMade) {
  find.points[41] = {metresFrom(-300, -40), metresFrom(300, -40)};
  candidates({41});
  usrObject point = pointAt(kLondon);
  point.setProf(&profile);
  ASSERT_TRUE(engine.put(point));
  const P snapped = position(point);
  EXPECT_NE(snapped, kMissingPoint);
  // On the road, within the half metre the foot is rounded by.
  EXPECT_NEAR(snapped.y, metresFrom(0, -40).y, 17);
  const auto pictures = meat.callsOf("add_entity_pict");
  ASSERT_EQ(pictures.size(), 1u);
  // Compares the coordinate handed to the map with the stored position; exactly one picture was
  // added, so no earlier one was made at the unsnapped place.
  EXPECT_EQ(pictures[0].args[2].valueCoord({0, 0}), snapped);
  EXPECT_TRUE(point.attpByName("hidden").valueBool(false));
  EXPECT_EQ(point.attpByName("name").valueWstring(u""), u"High St");
}

// While edges are compared, one that is taken for the time being is already stored in the point.
// The first of them fills the empty name, and a better edge that follows replaces the edge data
// and the town but finds the name in use.
TEST_F(RtgPointSnapTest, TheFirstEdgeTakenNamesThePoint) {
  find.points[40] = {metresFrom(20, -300), metresFrom(20, 300)};
  find.points[41] = {metresFrom(-300, -40), metresFrom(300, -40)};
  const std::vector<std::u16string> named = {u"type", u"NAME", u"STR_NUMBER", u"area08_name"};
  const std::vector<std::u16string> unnamed = {u"type", u"x", u"y", u"area08_name"};
  // Edge 41 gets texts of its own, so name and town reveal which edge each of them came from.
  info.byEdge[41] = {{u"road", u"Low Rd", u"B2", u"Bath"}, named};
  profile.setRouting(&routing);
  struct Case {
    std::vector<std::u16string> firstIdentifiers;
    std::u16string name;
  };
  // In the first case edge 40 supplies "High St" and the name stays, although edge 41 wins. In the
  // second, edge 40 has neither a street name nor a number among its identifiers, the name is
  // still empty when 41 is stored, and "Low Rd" is used. The town is "Bath" both times.
  for (const Case& c : std::vector<Case>{{named, u"High St"}, {unnamed, u"Low Rd"}}) {
    info.byEdge[40] = {{u"road", u"High St", u"A1", u"Camden"}, c.firstIdentifiers};
    candidates({40, 41});
    // The preferred direction 90 is what makes the choice change: edge 40 is nearer but runs
    // north, and edge 41 runs east. Without a direction the nearer edge would be kept.
    usrObject point = pointAt(kLondon, 90);
    point.setProf(&profile);
    ASSERT_TRUE(engine.put(point));
    EXPECT_EQ(point.attpByName("nearest_edge_edge_id").valueUint(0), 41u) << "the later edge replaced the first";
    EXPECT_EQ(point.attpByName("name").valueWstring(u"?"), c.name);
    EXPECT_EQ(point.attpByName("town").valueWstring(u"?"), u"Bath");
  }
  profile.setRouting(nullptr);
}

}  // namespace

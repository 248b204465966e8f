#include "userobjects/rtg_point_profile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mapdata/DbsIds.h"
#include "mapdata/MpvData.h"
#include "model_meat.h"
#include "routing_core/ARouting.h"
#include "support/quiet_routing.h"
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

constexpr std::uint32_t kUnset = profileRtgPoint::kUnnumbered;
const std::u16string kSet = u"S";

// "EffectorFind" answering the models of the meat's categories and the
// points of the entities in `points` (by entity number); other entities
// fail.
class pointsFinder : public effectors::EffectorFind {
 public:
  explicit pointsFinder(const uotest::modelMeat& meat) : meat_(meat) {}
  bool dataMeaning(std::uint32_t category, std::uint32_t& meaning) override {
    auto found = meat_.models.find(category);
    meaning = found == meat_.models.end() ? 0 : found->second;
    return true;
  }
  // Edges of entity number 40 or more have an extended id (model class 7).
  bool entityExtend(const magma::MpvIds& ids, magma::MpvIdsEx& extended) override {
    if (ids.entity < 40) return false;
    static_cast<magma::MpvIds&>(extended) = ids;
    extended.modelClass = 7;
    return true;
  }
  bool entityPoints(const magma::MpvIds& ids, std::vector<P>& out) override {
    auto found = points.find(ids.entity);
    if (found == points.end()) return false;
    out = found->second;
    return true;
  }
  bool findNearest(std::uint32_t category, std::uint32_t sheet, P, std::uint32_t count, std::uint32_t radius,
                   std::vector<std::uint32_t>& found) override {
    searches.push_back({category, sheet, count, radius});
    found = nearest;
    return !nearest.empty();
  }
  std::map<std::uint16_t, std::vector<P>> points;
  // The words "find_nearest" answers (fails when empty) and the
  // (category, sheet, count, radius) of each search.
  std::vector<std::uint32_t> nearest;
  std::vector<std::vector<std::uint32_t>> searches;

 private:
  const uotest::modelMeat& meat_;
};

// "effectorDataConversion" whose "dbs2mpv" gives `elements` for any record.
class fakeConversion : public kanagom::effector {
 public:
  fakeConversion() {
    static const operation kTable[] = {{"dbs2mpv", "dbsids_array", "mpvids_array"}, {nullptr, nullptr, nullptr}};
    registerOperations(kTable, false);
  }
  std::string name() const override { return "effectorDataConversion"; }
  bool run(std::int32_t, kanagom::cursorSlot&, const kanagom::argList&, const kanagom::resultList& results) override {
    results[0]->setMpvArray(elements);
    return true;
  }
  bool isValidOp(std::int32_t code, const kanagom::cursorSlot&) const override { return code == 0; }
  std::vector<magma::MpvIds> elements;
};

// A map or database text source answering `texts` and `identifiers` to
// every question, or failing.
class fakeTexts : public kanagom::effector {
 public:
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
  bool run(std::int32_t code, kanagom::cursorSlot&, const kanagom::argList&,
           const kanagom::resultList& results) override {
    calls.push_back(operations()[static_cast<std::size_t>(code)].name);
    results[0]->setWstringArray(code == 0 ? texts : identifiers);
    return !failing;
  }
  bool isValidOp(std::int32_t code, const kanagom::cursorSlot&) const override { return code == 0 || code == 1; }
  std::vector<std::u16string> texts;
  std::vector<std::u16string> identifiers;
  std::vector<std::string> calls;
  bool failing = false;

 private:
  std::string name_;
};

// "effectorDataConversion" whose "mpv2dbs" gives one record.
class recordConversion : public kanagom::effector {
 public:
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

// A routing provider answering one attribute word for every edge.
class wordRouting : public testsupport::QuietRouting {
 public:
  uint32_t edgeAttributes(const MapEdgeKey&) override { return word; }
  std::uint32_t word = 0;
};

magma::MpvIds element(std::uint16_t entity) { return {1, 2, 3, entity}; }

class RtgPointProfileTest : public ::testing::Test, protected uotest::modelTube<pointsFinder> {
 protected:
  ~RtgPointProfileTest() override { engine.deleteMatching(usrObjectLoose()); }

  // A routing point of `type` in `set`, positioned unless `positioned` is
  // false, given the profile (which runs attach) and put into the tube.
  usrObject put(const std::string& type, std::uint32_t order = kUnset, const std::u16string& set = kSet,
                bool positioned = true) {
    usrObject object = made(type, order, set, positioned);
    object.setProf(&profile);
    EXPECT_TRUE(engine.put(object));
    return object;
  }
  static usrObject made(const std::string& type, std::uint32_t order = kUnset, const std::u16string& set = kSet,
                        bool positioned = true) {
    usrObject object;
    object.attrOrCreate("name").setWstring(u"P");
    object.attrOrCreate("type") = profileRtgPoint::typeAttribute(type);
    object.attrOrCreate("rtg_points_set_name").setWstring(set);
    object.attrOrCreate("order").setUint(order);
    object.attrOrCreate("position").setCoord(positioned ? P{5000, 7000} : kMissingPoint);
    return object;
  }
  static usrObject argument(const std::string& name, const attribute& value) {
    usrObject args;
    args.attrOrCreate(name) = value;
    return args;
  }
  static Entry entryOf(const usrObject& point) {
    const std::string type = point.attpByName("type").valueString("?");
    return {type, type == "waypoint" ? static_cast<std::int64_t>(point.attpByName("order").valueUint(0)) : -1};
  }
  static Entries entries(const std::vector<usrObject>& points) {
    Entries out;
    for (const usrObject& point : points) out.push_back(entryOf(point));
    return out;
  }
  Entries sorted(const std::u16string& set = kSet) { return entries(profile.sortedByOrder(set, false, nullptr)); }
  std::size_t calls(const std::string& name) const { return meat.callsOf(name).size(); }

  profileRtgPoint profile{&engine};
};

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
  EXPECT_FALSE(profile.applyAction(plain, -1, nullptr));
  EXPECT_FALSE(profile.applyAction(plain, static_cast<std::int32_t>(profile.actCount()), nullptr));
}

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
  ASSERT_TRUE(elsewhere.apply("set_rtg_points_set_name", &toS));
  put("departure");
  EXPECT_EQ(profile.pointsOfSet(kSet, false, "departure").size(), 3u);

  put("destination");
  put("destination");
  EXPECT_EQ(profile.pointsOfSet(kSet, false, "destination").size(), 1u);
}

TEST_F(RtgPointProfileTest, AttachNumbersNewWaypointsLast) {
  for (std::uint32_t order : {0u, 1u, 2u}) put("waypoint", order);
  EXPECT_EQ(put("waypoint").attpByName("order").valueUint(0), 3u);
  EXPECT_EQ(put("waypoint", 7).attpByName("order").valueUint(0), 7u);
  EXPECT_EQ(put("waypoint", kUnset, u"T").attpByName("order").valueUint(0), 0u) << "another set counts apart";
}

TEST_F(RtgPointProfileTest, HomeLandsInItsOwnSetWithALimitAndAFill) {
  put("home", kUnset, u"__home");
  usrObject home = put("home");
  EXPECT_EQ(home.attpByName("rtg_points_set_name").valueWstring(u""), u"__home");
  EXPECT_EQ(home.attpByName("max_zoom").valueInt(0), 4000);
  EXPECT_EQ(home.attpByName("icon_file_path").valueWstring(u""), u"routing-home.png");
  EXPECT_EQ(profile.pointsOfSet(u"__home", false, nullptr).size(), 1u) << "the old home was replaced";
  bool filled = false;
  for (const auto& c : meat.callsOf("set_model_param")) {
    if (c.args[2].valueString("") == "fill_color" && c.args[3].valueWstring(u"") == u"FFC0C0") filled = true;
  }
  EXPECT_TRUE(filled);
  EXPECT_FALSE(home.attpByName("hidden").valueBool(true));
}

TEST_F(RtgPointProfileTest, AttachRefusesInvalidTypesAndUnderivedPositions) {
  usrObject invalid = made("invalid");
  invalid.setProf(&profile);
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
  for (const Case& c : std::vector<Case>{{"dbs2mpv", "departure", {}, false},
                                         {"dbs2mpv", "departure", {element(6)}, false},
                                         {"mpv2dbs", "departure", {element(6)}, false},
                                         {"dbs2mpv", "departure", {element(5)}, true},
                                         {"mpv2dbs", "invalid", {element(5)}, false}}) {
    usrObject converted = made(c.type);
    converted.setProf(&profile);
    conversion.elements = c.elements;
    converted.attrOrCreate("source_mpv_data").setMpvArray(c.elements);
    converted.attrOrCreate("conversion") = c.conversion;
    EXPECT_EQ(profile.attach(converted), c.attached) << c.conversion << " " << c.elements.size();
    const bool derived = c.elements.size() == 1 && c.elements[0].entity == 5;
    const P expected = derived ? P{10, 20} : kMissingPoint;
    EXPECT_EQ(converted.attpByName("unsnapped_coordinate").valueCoord(kMissingPoint), expected);
  }
  engine.unregisterEffector(&conversion);
  profileRtgPoint unbound(nullptr);
  EXPECT_FALSE(unbound.attach(invalid));
}

TEST_F(RtgPointProfileTest, RouteOrder) {
  put("destination");
  put("waypoint", 2);
  put("home");
  put("departure");
  put("waypoint", 0);
  EXPECT_EQ(sorted(), (Entries{{"departure", -1}, {"waypoint", 0}, {"waypoint", 2}, {"destination", -1}}));
  put("home", kUnset, kSet);  // lands in "__home"
  put("destination", kUnset, u"__home");
  EXPECT_EQ(sorted(u"__home"), (Entries{{"destination", -1}, {"home", -1}}));

  struct Case {
    const char* a;
    std::uint32_t aOrder;
    const char* b;
    std::uint32_t bOrder;
    int expected;
  };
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

TEST_F(RtgPointProfileTest, OnlyPositionedPointsAndTypesFilterTheSet) {
  put("departure");
  put("waypoint", 0, kSet, false);
  put("waypoint", 1);
  EXPECT_EQ(entries(profile.sortedByOrder(kSet, true, nullptr)), (Entries{{"departure", -1}, {"waypoint", 1}}));
  EXPECT_EQ(entries(profile.pointsOfSet(kSet, false, "waypoint")), (Entries{{"waypoint", 0}, {"waypoint", 1}}));
  profileRtgPoint unbound(nullptr);
  EXPECT_TRUE(unbound.pointsOfSet(kSet, false, nullptr).empty());
}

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
    engine.deleteMatching(usrObjectLoose());
    std::vector<usrObject> points;
    for (std::size_t i = 0; i < c.before.size(); ++i) {
      const auto& [type, order] = c.before[i];
      const bool positioned = c.positioned.empty() || c.positioned[i];
      points.push_back(put(type, order < 0 ? kUnset : static_cast<std::uint32_t>(order), kSet, positioned));
    }
    ASSERT_EQ(sorted(), c.before);
    EXPECT_TRUE(points[c.moved].apply(c.action, nullptr));
    EXPECT_EQ(sorted(), c.after);
    EXPECT_EQ(entryOf(points[c.moved]), c.movedAfter);
    EXPECT_EQ(meat.blocks, 0);
    EXPECT_TRUE(profile.pointsOfSet(u"__temp", false, nullptr).empty());
  }
}

TEST_F(RtgPointProfileTest, MovesRefusePointsOutsideTheirList) {
  usrObject departure = put("departure");
  put("waypoint", 0);
  usrObject destination = put("destination");
  usrObject beyond = put("waypoint", 5);
  usrObject stray = made("waypoint", 1);  // never stored
  stray.setProf(&profile);
  usrObject alone = put("waypoint", 0, u"T");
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

TEST_F(RtgPointProfileTest, DeletingAWaypointRenumbersItsSet) {
  put("waypoint", 0);
  const std::uint32_t id = put("waypoint", 1).attpByName("_id").valueUint(0);
  put("waypoint", 2);
  put("waypoint", 1, u"T");
  usrObjectLoose pattern;
  pattern.attrOrCreate("_id").setUint(id);
  EXPECT_EQ(engine.deleteMatching(pattern), 1);
  EXPECT_EQ(sorted(), (Entries{{"waypoint", 0}, {"waypoint", 1}}));
  EXPECT_EQ(sorted(u"T"), (Entries{{"waypoint", 1}}));
}

TEST_F(RtgPointProfileTest, Setters) {
  usrObject departure = put("departure");
  usrObject order = argument("order", attribute::fromUint(4));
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
  EXPECT_FALSE(waypoint.apply("set_type", &invalid));
  EXPECT_EQ(waypoint.attpByName("type").valueString(""), "invalid");

  usrObject flag = argument("turn_back_disabled", attribute::fromBool(true));
  EXPECT_TRUE(departure.apply("set_turn_back_disabled", &flag));
  EXPECT_TRUE(departure.attpByName("turn_back_disabled").valueBool(false));
  usrObject passed = argument("passed", attribute::fromBool(true));
  EXPECT_TRUE(departure.apply("set_passed", &passed));
  EXPECT_TRUE(departure.attpByName("passed").valueBool(false));
  usrObject coordinate = argument("unsnapped_coordinate", attribute::fromCoord({1, 2}));
  EXPECT_TRUE(departure.apply("set_unsnapped_coordinate", &coordinate));
  EXPECT_EQ(departure.attpByName("unsnapped_coordinate").valueCoord({}), (P{1, 2}));

  usrObject empty = argument("other", attribute::fromUint(1));
  usrObject fresh = put("waypoint");
  for (const char* action : {"set_rtg_points_set_name", "set_type", "set_turn_back_disabled",
                             "set_unsnapped_coordinate", "set_order", "set_passed"}) {
    EXPECT_FALSE(fresh.apply(action, nullptr)) << action;
    EXPECT_ANY_THROW(fresh.apply(action, &empty)) << action;
  }
}

TEST_F(RtgPointProfileTest, ShowAndHighlightNeedAPosition) {
  usrObject placed = put("departure");
  usrObject unplaced = put("destination", kUnset, kSet, false);
  EXPECT_TRUE(placed.apply("show", nullptr));
  EXPECT_FALSE(placed.attpByName("hidden").valueBool(true));
  EXPECT_FALSE(unplaced.apply("show", nullptr));
  EXPECT_TRUE(unplaced.attpByName("hidden").valueBool(false));
  EXPECT_FALSE(unplaced.apply("highlight", nullptr));
  placed.attrOrCreate("status").setInt(0);
  EXPECT_FALSE(placed.apply("highlight", nullptr));
}

TEST(RtgEdgeForwardBitTest, OneWayBits) {
  for (const auto& [word, forward] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
           {0, 1}, {0x10000, 1}, {0x20000, 0}, {0x30000, 0}, {0x3FFFF, 0}, {0xFFFCFFFF, 1}}) {
    EXPECT_EQ(rtgEdgeForwardBit(word), forward) << std::hex << word;
  }
}

TEST_F(RtgPointProfileTest, PositionsOfMapElementsAndRecords) {
  find.points[1] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};  // closed
  find.points[2] = {{0, 0}, {10, 1}, {20, 2}, {30, 3}, {40, 4}};
  find.points[3] = {{0, 0}, {3, 4}};
  find.points[4] = {};
  struct Case {
    std::vector<magma::MpvIds> ids;
    P expected;
  };
  for (const Case& c : std::vector<Case>{{{element(1)}, {40, 40}},
                                         {{element(2)}, {20, 2}},
                                         {{element(3)}, {2, 2}},
                                         {{element(9), element(3)}, {2, 2}},
                                         {{element(3), element(2)}, {10, 1}},
                                         {{element(4)}, kMissingPoint},
                                         {{}, kMissingPoint}}) {
    EXPECT_EQ(profile.positionOfMapIds(c.ids), c.expected) << c.ids.size();
  }
  EXPECT_EQ(profile.positionOfDatabaseIds(magma::DbsIds{4, 5, 6}), kMissingPoint) << "no conversion";
  fakeConversion conversion;
  conversion.elements = {element(2)};
  engine.registerEffector(&conversion);
  EXPECT_EQ(profile.positionOfDatabaseIds(magma::DbsIds{4, 5, 6}), (P{20, 2}));
  engine.unregisterEffector(&conversion);
}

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
    std::u16string name, number = u"?", roadClass, town;
    ASSERT_TRUE(profile.edgeDescription({2, 3, 40, 0}, name, number, roadClass, town));
    EXPECT_EQ((std::vector<std::u16string>{name, number, roadClass, town}), c.expected);
  }
  profile.setRouting(nullptr);
  std::u16string name, number, roadClass, town;
  EXPECT_FALSE(profile.edgeDescription({2, 3, 39, 0}, name, number, roadClass, town)) << "no extended id";
  info.texts = {u"road"};
  EXPECT_FALSE(profile.edgeDescription({2, 3, 40, 0}, name, number, roadClass, town)) << "one text";
  info.texts = kTexts;
  info.failing = true;
  EXPECT_FALSE(profile.edgeDescription({2, 3, 40, 0}, name, number, roadClass, town));
  EXPECT_TRUE(name.empty());
  engine.unregisterEffector(&info);

  // Without the map texts the description comes from the database record.
  fakeTexts lookup("effectorObjLookup");
  lookup.identifiers = ids;
  lookup.texts = kTexts;
  recordConversion conversion;
  engine.registerEffector(&lookup);
  engine.registerEffector(&conversion);
  EXPECT_TRUE(profile.edgeDescription({2, 3, 40, 0}, name, number, roadClass, town));
  EXPECT_EQ(name, u"High St");
  EXPECT_EQ(town, u"Camden");
  EXPECT_EQ(lookup.calls, (std::vector<std::string>{"dbs2info", "dbs2ids"}));
  engine.unregisterEffector(&lookup);
  engine.unregisterEffector(&conversion);
}

TEST_F(RtgPointProfileTest, NearestEdgesComeInGroupsOfSix) {
  find.nearest = {2, 3, 40, 5, 0x1FF, 120, 2, 3, 41, 6, 0, 300, 9, 9};
  const auto edges = profile.findNearestEdges({10, 20}, 5, 10000);
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(find.searches, (std::vector<std::vector<std::uint32_t>>{{1, 65535, 5, 10000}}));
  EXPECT_EQ((std::vector<std::uint32_t>{edges[0].category, edges[0].mapId, edges[0].parcel, edges[0].edge,
                                        edges[0].lineModelId, edges[0].flags, edges[0].distance}),
            (std::vector<std::uint32_t>{1, 2, 3, 40, 5, 0xFF, 120}));
  EXPECT_EQ(edges[1].edge, 41);
  EXPECT_TRUE(profile.findNearestEdges(kMissingPoint, 5, 10000).empty());
  EXPECT_EQ(find.searches.size(), 1u) << "no search for the missing point";
  find.nearest.clear();
  EXPECT_TRUE(profile.findNearestEdges({10, 20}, 5, 10000).empty());
}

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
    point.attrOrCreate("name").setWstring(c.name);
    point.attrOrCreate("nearest_edge_edge_id").setUint(40);
    ASSERT_TRUE(profile.storeNearestEdge(point));
    EXPECT_EQ(point.attpByName("name").valueWstring(u"?"), c.expectedName);
    EXPECT_EQ(point.attpByName("town").valueWstring(u"?"), u"Camden");
  }
  usrObject undescribed = put("departure");
  undescribed.attrOrCreate("name").setWstring(u"");
  EXPECT_FALSE(profile.storeNearestEdge(undescribed)) << "edge 0 has no extended id";
  EXPECT_EQ(undescribed.attpByName("name").valueWstring(u"?"), u"");
  engine.unregisterEffector(&info);
}

TEST_F(RtgPointProfileTest, EdgePointsFollowTheItemsDirection) {
  find.points[7] = {{1, 1}, {2, 2}, {3, 3}};
  std::vector<P> out = {{9, 9}};
  RouteItem item{2, 3, 7, 1, 0, 0};
  ASSERT_TRUE(profile.edgePoints(item, out));
  EXPECT_EQ(out, (std::vector<P>{{3, 3}, {2, 2}, {1, 1}}));
  item.direction = 0;
  ASSERT_TRUE(profile.edgePoints(item, out));
  EXPECT_EQ(out, (std::vector<P>{{1, 1}, {2, 2}, {3, 3}}));
  item.edge = 8;  // its points cannot be read
  EXPECT_FALSE(profile.edgePoints(item, out));
  EXPECT_EQ(out, (std::vector<P>{{1, 1}, {2, 2}, {3, 3}}));
}

TEST_F(RtgPointProfileTest, EdgePartsAreCopies) {
  usrObject point = put("departure");
  point.attrOrCreate("edge_coordinates_part2").setCoordArray({{1, 2}, {3, 4}});
  std::vector<P> out = {{9, 9}};
  profileRtgPoint::edgePart(point, false, out);
  EXPECT_EQ(out, (std::vector<P>{{1, 2}, {3, 4}}));
  profileRtgPoint::edgePart(point, true, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace

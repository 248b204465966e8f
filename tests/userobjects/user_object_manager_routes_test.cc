// The manager's routing points, made as the screens make them, and its
// highlights, goto point and object lookups.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "manager_rig.h"
#include "mapdata/MpvData.h"
#include "userobjects/attribute.h"
#include "userobjects/highlights_profile.h"
#include "userobjects/map_effectors.h"
#include "userobjects/object.h"
#include "userobjects/rtg_point_profile.h"
#include "userobjects/tube.h"

namespace {

using kanagom::attribute;
using kanagom::usrObject;
using kanagom::usrObjectLoose;
using P = TmPoint<int>;
using usr::RoutingPointEntry;

// Every routing point shares this y, so distances along a route come down to differences in x.
constexpr std::int32_t kLatitude = 180000000;

// "EffectorFind" whose one nearest edge starts at the asked point.
class edgeAtPoint : public effectors::EffectorFind {
 public:
  bool dataMeaning(std::uint32_t, std::uint32_t& meaning) override {
    meaning = 0;
    return true;
  }
  // Only the MpvIds part of the result is assigned; whatever else the extended ids hold stays as
  // the caller passed it.
  bool entityExtend(const magma::MpvIds& ids, magma::MpvIdsEx& extended) override {
    static_cast<magma::MpvIds&>(extended) = ids;
    return true;
  }
  bool entityPoints(const magma::MpvIds&, std::vector<P>& points) override {
    // The edge is rebuilt from the last point given to findNearest, so that call has to come
    // first; before it the edge starts at (0, 0). A query at x 10 gives an edge from x 10 to x 110
    // on the same y.
    points = {asked_, {asked_.x + 100, asked_.y}};
    return true;
  }
  bool findNearest(std::uint32_t, std::uint32_t, P point, std::uint32_t, std::uint32_t,
                   std::vector<std::uint32_t>& found) override {
    asked_ = point;
    found = {7, 0, 1, 0, 0, 0};
    return true;
  }

 private:
  P asked_{0, 0};
};

// Runs a started manager with the stub effector and a routing point profile bound to the manager's
// tube. The tests store points through that profile, then read the results through the manager or
// through the handles they kept.
class ManagerRoutesTest : public ::testing::Test {
 protected:
  ManagerRoutesTest() {
    rig_.start();
    // The tube gets the address of a fixture member, so find_ has to stay alive as long as the
    // tube may use it. It is registered before any point is stored, since storing a point already
    // snaps it.
    m().tube().registerEffector(&find_);
    routing_ = std::make_unique<profileRtgPoint>(&m().tube());
  }
  ~ManagerRoutesTest() override {
    // The empty pattern matches all objects. They go while the manager still runs and routing_ is
    // still alive, because a routing point detached after the manager's end finds the effectors
    // gone and logs an error.
    m().tube().deleteMatching(usrObjectLoose());
    rig_.stop();
  }

  usr::AUserObjectManager& m() { return rig_.m(); }

  // A routing point of the set "S" as a screen makes it, at x on one
  // parallel; an unset order is numbered by the profile.
  usrObject point(const std::string& type, std::int32_t x, std::uint32_t order = profileRtgPoint::kUnnumbered,
                  const std::u16string& name = u"") {
    // An empty name falls back to the type text, so point("waypoint", 30) is called "waypoint".
    // The text is widened character by character, which suits the plain ASCII types used here.
    usrObject made = screenObject(name.empty() ? std::u16string(type.begin(), type.end()) : name);
    made.attrOrCreate("type") = profileRtgPoint::typeAttribute(type);
    made.attrOrCreate("rtg_points_set_name").setWstring(u"S");
    made.attrOrCreate("order").setUint(order);
    made.attrOrCreate("unsnapped_coordinate").setCoord({x, kLatitude});
    made.attrOrCreate("position").setCoord({x, kLatitude});
    made.setProf(routing_.get());
    // ASSERT_TRUE cannot be used in a function that returns a value, so a refused put is recorded
    // as a failure and the test goes on. The returned handle still sees later changes to the
    // stored object, such as the order number it is given.
    EXPECT_TRUE(m().tube().put(made));
    return made;
  }
  static usrObject screenObject(const std::u16string& name) {
    usrObject made;
    made.attrOrCreate("type_id") = attribute::fromString("Routing points");
    made.attrOrCreate("icon_visible") = attribute::fromBool(true);
    made.attrOrCreate("name").setWstring(name);
    return made;
  }
  // "<name>:<type>" per entry of the layer.
  std::string layer() {
    std::string text;
    for (const RoutingPointEntry& e : m().routingPointsLayer()) {
      // Names are narrowed character by character, so tests that compare this text need ASCII
      // names. A departure "A" reads "A:0", a destination ends in ":1" and a waypoint in ":2".
      text += (text.empty() ? "" : " ") + std::string(e.name.begin(), e.name.end()) + ":" + std::to_string(e.type);
    }
    return text;
  }
  static std::uint32_t orderOf(const usrObject& object) { return object.attpByName("order").valueUint(0); }
  static std::uint32_t idOf(const usrObject& object) { return object.attpByName("_id").valueUint(0); }

  uotest::ManagerRig rig_;
  edgeAtPoint find_;
  std::unique_ptr<profileRtgPoint> routing_;
};

TEST_F(ManagerRoutesTest, TheLayerListsPositionedPointsInRouteOrder) {
  // Stored as D, W1, A, W0, so the expected sequence cannot come from insertion order: the types
  // place the two ends and "order" places the waypoints between them.
  point("destination", 40, profileRtgPoint::kUnnumbered, u"D");
  point("waypoint", 30, 1, u"W1");
  point("departure", 0, profileRtgPoint::kUnnumbered, u"A");
  point("waypoint", 10, 0, u"W0");
  // A waypoint whose unsnapped coordinate is unset has no position: the
  // snap at attach clears the one it came with.
  usrObject lost = screenObject(u"L");
  lost.attrOrCreate("type") = profileRtgPoint::typeAttribute("waypoint");
  lost.attrOrCreate("rtg_points_set_name").setWstring(u"S");
  lost.attrOrCreate("unsnapped_coordinate").setCoord(kMissingPoint);
  lost.attrOrCreate("position").setCoord({25, kLatitude});
  lost.setProf(routing_.get());
  ASSERT_TRUE(m().tube().put(lost));
  EXPECT_EQ(layer(), "A:0 W0:2 W1:2 D:1");

  // Without "type" (or "order") a point comes last; "passed" present but
  // empty reads true.
  usrObject loose = screenObject(u"X");
  loose.attrOrCreate("position").setCoord({5, kLatitude});
  loose.attrOrCreate("passed");
  ASSERT_TRUE(m().tube().put(loose));
  const std::vector<RoutingPointEntry> entries = m().routingPointsLayer();
  // Five entries are A, W0, W1, D and X; L is left out for want of a position.
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries.back().id, idOf(loose));
  EXPECT_EQ(entries.back().type, RoutingPointEntry::kOther);
  EXPECT_TRUE(entries.back().passed);
  EXPECT_FALSE(entries.front().passed);
}

TEST_F(ManagerRoutesTest, ReversingSwapsTheEnds) {
  point("departure", 0, profileRtgPoint::kUnnumbered, u"A");
  point("waypoint", 10, profileRtgPoint::kUnnumbered, u"B");
  point("destination", 20, profileRtgPoint::kUnnumbered, u"C");
  m().reverseRoutingPoints();
  // The names stay with their objects while the end types change places: A turns from 0 to 1, C
  // from 1 to 0, and the waypoint B stays 2.
  EXPECT_EQ(layer(), "C:0 B:2 A:1");
}

TEST_F(ManagerRoutesTest, OptimisingTheWaypointOrder) {
  point("departure", 0);
  usrObject far = point("waypoint", 30);
  point("destination", 40);
  EXPECT_FALSE(m().optimizeWaypointOrder()) << "one waypoint";
  EXPECT_EQ(orderOf(far), 0u);

  // Stored second, this waypoint gets order 1 although it lies closer to the departure. The route
  // 0, 30, 10, 40 is 30 + 20 + 30 = 80 long; with the waypoints exchanged it is 40.
  usrObject near = point("waypoint", 10);
  ASSERT_EQ(orderOf(far), 0u);
  ASSERT_EQ(orderOf(near), 1u);
  EXPECT_TRUE(m().optimizeWaypointOrder());
  EXPECT_EQ(orderOf(near), 0u);
  EXPECT_EQ(orderOf(far), 1u);
}

TEST_F(ManagerRoutesTest, OptimisingNeedsADepartureAndADestination) {
  point("waypoint", 10);
  point("waypoint", 20);
  point("waypoint", 30);
  // Three waypoints are enough to reorder, so the refusal comes from the missing departure alone.
  point("destination", 40);
  EXPECT_FALSE(m().optimizeWaypointOrder());
}

TEST_F(ManagerRoutesTest, GotoPointAndHighlights) {
  const std::uint32_t group = m().showGotoPoint({1000, 2000}, u"X", true);
  std::vector<usrObject> gotos = m().tube().findMatching([] {
    usrObjectLoose pattern;
    pattern.attrOrCreate("icon_file_path") = attribute::fromWstringTyped(u"goto.png", 12);
    return pattern;
  }());
  ASSERT_EQ(gotos.size(), 1u);
  EXPECT_EQ(gotos[0].attpByName("font_size").valueUint(0), 24u);
  EXPECT_EQ(gotos[0].attpByName("name").valueWstring(u""), u"X");
  // The id returned by showGotoPoint belongs to a highlight object, not to the goto icon found
  // above.
  usrObject highlight = m().objectById(group);
  EXPECT_EQ(highlight.profileOf(), &m().highlightsProfile());

  // A highlight object is only zoomed to: its id comes back, no new group.
  const size_t objects = m().tube().findMatching(usrObjectLoose()).size();
  EXPECT_EQ(m().showHighlight(group), group);
  EXPECT_EQ(m().tube().findMatching(usrObjectLoose()).size(), objects);

  // Search results over the goto point's map entity.
  const std::vector<magma::MpvIds> ids = gotos[0].attpByName("map_ids_array").mpvArray();
  ASSERT_FALSE(ids.empty());
  const std::uint32_t results = m().showSearchResults(ids);
  EXPECT_NE(results, 0u);
  usrObject found = m().objectById(results);
  ASSERT_EQ(found.profileOf(), &m().highlightsProfile());
  const std::vector<std::uint16_t>& data = found.attpByName("highlight_data").ushortArray();
  // The length is asserted before data[2] is read as the category for the property lookup.
  ASSERT_GE(data.size(), 7u);
  EXPECT_EQ(rig_.setup.categoryProperty(data[2], 0, u"drawer_status"), u"blinking");

  // Removing: a highlight object by match, a user entity by id.
  EXPECT_EQ(m().removeObject(found), 1u);
  // An empty object matches nothing stored, so the count of removed objects is 0.
  EXPECT_EQ(m().removeObject(usrObject()), 0u);
}

TEST_F(ManagerRoutesTest, ObjectsAndPositions) {
  // An unknown id yields a new object with just "_id" and "_profile", under an id of its own
  // rather than the one asked for. It is not stored, so removing it counts 0.
  usrObject fresh = m().objectById(123456);
  EXPECT_EQ(fresh.attrCount(), 2u);
  // The fallback "?" differs from the expected text, which shows that "_profile" is present and
  // empty rather than missing.
  EXPECT_EQ(fresh.attpByName("_profile").valueString("?"), "");
  EXPECT_NE(fresh.attpByName("_id").valueUint(0), 123456u);
  EXPECT_EQ(m().removeObject(fresh), 0u);

  usrObject w = point("waypoint", 10);
  // Moving only the snapped coordinate to x 11 tells the two lookups apart. The change reaches
  // them by id, without another put.
  w.attrOrCreate("position").setCoord({11, kLatitude});
  EXPECT_EQ(m().unsnappedPosition(idOf(w)), (P{10, kLatitude}));
  EXPECT_EQ(m().snappedPosition(idOf(w)), (P{11, kLatitude}));
  // Each lookup falls back to the other coordinate when its own is unset: first the unsnapped one
  // gives 11, then, with 10 restored and "position" cleared, the snapped one gives 10.
  w.attrOrCreate("unsnapped_coordinate").setCoord(kMissingPoint);
  EXPECT_EQ(m().unsnappedPosition(idOf(w)), (P{11, kLatitude}));
  w.attrOrCreate("unsnapped_coordinate").setCoord({10, kLatitude});
  w.attrOrCreate("position").setCoord(kMissingPoint);
  EXPECT_EQ(m().snappedPosition(idOf(w)), (P{10, kLatitude}));
  EXPECT_EQ(m().entityPosition({}), kMissingPoint);
}

}  // namespace

// The junction maps of tools/fixtures/mkjunction.py as the program reads
// them: the atlas sheet and its vendor id, the road graph's attribute words,
// successors and turn lists, the navigation data and the arms' polylines.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "foundation/geometry/polyline.h"
#include "routing/NavigationData.h"
#include "routing/RoutingProvider.h"
#include "routing/junction_fixture.h"
#include "routing_core/PolylineBearing.h"
#include "support/test_support.h"

namespace {

using junction_fixture::JunctionMap;

// A motorway "s" from the south into J, going on north as "n"; a ramp "r"
// bending off to the right towards K; a roundabout R north of it with three
// exits, driven anticlockwise; a roundabout S of two exits, driven clockwise.
const char* kDescription = R"({"map": "britain_ta", "vendor": 2,
 "junctions": [
  {"name": "J", "arms": [
   {"name": "s", "bearing": 180, "length": 200, "class": 1, "oneway": "in", "allowed": ["n", "r"]},
   {"name": "n", "bearing": 0, "length": 200, "class": 1, "category": 5, "oneway": "out", "forbidden": ["s"]},
   {"name": "r", "legs": [[30, 20], [60, 100]], "to": "K", "class": 4, "link": true, "urban": true,
    "nav_flag": 0, "nav_class": 5}]},
  {"name": "K", "at": [100, 100]}],
 "roundabouts": [{"name": "R", "at": [0, 500], "radius": 20, "class": 5, "exits": [
   {"name": "a", "bearing": 180, "length": 50}, {"name": "b", "bearing": 90, "length": 50},
   {"name": "c", "bearing": 0, "length": 50, "oneway": "out"}]},
  {"name": "S", "at": [300, 500], "clockwise": true, "exits": [
   {"name": "d", "bearing": 180, "length": 40}, {"name": "e", "bearing": 270, "length": 40}]}]})";

// Attribute words by the road graph's bit table.
constexpr uint32_t kLink = 0x40000;
constexpr uint32_t kRoundabout = 0x80000;
constexpr uint32_t kUrban = 0x8000;
constexpr uint32_t kTurnLists = 0x80000000;
uint32_t word(uint32_t functionClass, uint32_t oneway, uint32_t more = 0) {
  return functionClass << 11 | oneway << 16 | more;
}

std::set<std::string> names(const JunctionMap& map, const std::vector<MapEdgeKey>& keys) {
  std::set<std::string> out;
  for (const MapEdgeKey& k : keys) {
    for (const auto& [name, e] : map.edges) {
      if (e.edge == k.edge && k.mapId == map.mapId) out.insert(name + (k.direction ? "-" : "+"));
    }
  }
  return out;
}

struct Loaded {
  testsupport::TempDir dir;
  JunctionMap map;
  routing::RoutingProvider provider;
  Loaded() {
    map = junction_fixture::makeJunctionMap(dir.file("atlas"), kDescription);
    EXPECT_TRUE(map.atlas && provider.open(*map.atlas));
  }
};

// One map for the whole suite: writing and loading it is the slow part.
class JunctionMapTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { loaded_ = new Loaded; }
  static void TearDownTestSuite() {
    delete loaded_;
    loaded_ = nullptr;
  }
  static Loaded* loaded_;
};
Loaded* JunctionMapTest::loaded_ = nullptr;

TEST_F(JunctionMapTest, SheetAndVendor) {
  Loaded& l = *loaded_;
  ASSERT_TRUE(l.map.atlas);
  EXPECT_EQ(l.map.mapId, 10);  // britain_ta in the data-set table
  EXPECT_EQ(l.map.atlas->sheetOf(u"britain_ta", AtlasSheet::kCountry).id, u"britain_ta");
  EXPECT_EQ(l.map.atlas->sheetCopy(u"britain_ta").vendorId, 2);
  EXPECT_EQ(l.map.edges.size(), 13u);
}

TEST_F(JunctionMapTest, GraphAndNavigationData) {
  Loaded& l = *loaded_;
  ASSERT_TRUE(l.map.atlas);
  routing::RoutingProvider& p = l.provider;
  auto key = [&l](const char* name, uint8_t direction = 0) { return l.map.key(name, direction); };
  struct Attr {
    const char* edge;
    uint32_t word;
    uint32_t metres;
  };
  const Attr attrs[] = {
      {"s", word(1, 1), 200},
      {"n", word(1, 0, 5 << 8), 200},
      {"r", word(4, 2, kLink | kUrban), 153},  // 20 m, 100 m, then about 33 m to K
      {"R.a", word(5, 0, kRoundabout), 31},    // a quarter of a 20 m circle
      {"R.c", word(5, 0, kRoundabout), 63},    // half of it, back to a
      {"c", word(3, 0), 50},
  };
  for (const Attr& a : attrs) {
    EXPECT_EQ(p.edgeAttributes(key(a.edge)) & ~kTurnLists, a.word) << a.edge;
    EXPECT_EQ(p.edgeLength(key(a.edge)), a.metres) << a.edge;
  }
  // Every edge at J takes part in turn lists; none elsewhere.
  EXPECT_NE(p.edgeAttributes(key("r")) & kTurnLists, 0u);
  EXPECT_EQ(p.edgeAttributes(key("b")) & kTurnLists, 0u);

  // Arriving at J from the south, and from the north.
  EXPECT_EQ(names(l.map, p.successors(key("s", 1))), (std::set<std::string>{"n+", "r+"}));
  EXPECT_TRUE(p.turnAllowed(key("s", 1), key("r")));
  EXPECT_FALSE(p.turnAllowed(key("n", 1), key("s")));
  EXPECT_FALSE(p.turnAllowed(key("s", 1), key("s")));  // one-way towards J
  // Anticlockwise round R: from a's node to b's, where b and the ring go on.
  EXPECT_EQ(names(l.map, p.successors(key("R.a"))), (std::set<std::string>{"R.b+", "b+"}));
  // Entering from a: the ring both ways, but only anticlockwise is open.
  EXPECT_EQ(names(l.map, p.successors(key("a", 1))), (std::set<std::string>{"R.a+", "R.c-"}));
  EXPECT_TRUE(p.turnAllowed(key("a", 1), key("R.a")));
  EXPECT_FALSE(p.turnAllowed(key("a", 1), key("R.c", 1)));

  EXPECT_EQ(names(l.map, p.successors(key("S.d"))), (std::set<std::string>{"S.e+", "e+"}));
  EXPECT_EQ(p.edgeLength(key("S.e")), 71u);  // three quarters of a 15 m circle

  NavigationData nav(*l.map.atlas, &p);
  EXPECT_EQ(nav.edgeFlag(key("r")), 0);
  EXPECT_EQ(nav.edgeClass(key("r"), p.edgeAttributes(key("r"))), 5);
  EXPECT_EQ(nav.edgeFlag(key("s")), 1);
  EXPECT_EQ(nav.edgeClass(key("s"), p.edgeAttributes(key("s"))), 1);  // from the function class
}

TEST_F(JunctionMapTest, PolylinesRunFromTheirJunction) {
  Loaded& l = *loaded_;
  ASSERT_TRUE(l.map.atlas);
  auto heading = [&l](const char* name, uint8_t direction, uint32_t metres) {
    std::vector<TmPoint<int>> points = l.map.polyline(l.map.key(name, direction));
    return rtg::polylineBearing(geometry::VectorC(points), 0, true, metres) * 180 / std::numbers::pi;
  };
  EXPECT_NEAR(std::fabs(heading("s", 0, 25)), 180, 1);
  EXPECT_NEAR(heading("n", 0, 25), 0, 1);
  EXPECT_NEAR(heading("r", 0, 0), 30, 2);
  EXPECT_NEAR(heading("b", 0, 25), 90, 1);
  EXPECT_NEAR(heading("s", 1, 25), 0, 1);  // travelled towards J
  // The ring runs anticlockwise: east from a's node at the circle's bottom.
  EXPECT_NEAR(heading("R.a", 0, 0), 90, 45);
  EXPECT_NEAR(heading("S.d", 0, 0), -90, 45);  // clockwise: west from the bottom
  const std::vector<TmPoint<int>> s = l.map.polyline(l.map.key("s", 1));
  const std::vector<TmPoint<int>> n = l.map.polyline(l.map.key("n"));
  EXPECT_EQ(s.back(), n.front());
  EXPECT_TRUE(l.map.polyline(MapEdgeKey{10, 0, 99, 0}).empty());
}

}  // namespace

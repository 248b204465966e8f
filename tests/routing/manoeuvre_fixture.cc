#include "routing/manoeuvre_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "routing/Route.h"

namespace manoeuvre_fixture {

namespace {

// Junctions far apart on one map (metres east of the origin; arms of class
// 3, two-way and 200 m unless said otherwise):
//   T  a plain crossing: t_s from the south, t_n, t_e, t_w.
//   M  a motorway (class 1, one-way) from the south going on north, its exit
//      ramp m_r (class 4, link) bearing off right at 30 degrees; L the same
//      with the ramp l_r off left at 330.
//   F  a motorway fork (class 1, one-way, navigation class 2): f_l at 345,
//      f_r at 15; G the same of two-way class 3 roads.
//   K  a motorway bending right (k_n at 35) past a straight one-way link k_r
//      of class 1.
//   C1 c_s from the south with c_w off left; north of it a 15 m piece c_k to
//      C2, a 40 m piece c_j of navigation flag 0 to C3, where c_e turns right
//      and c_n goes on.
//   J  j_s, j_a north and j_r east.
//   W  w_s, w_l at 350 and w_r at 10 of class 8.
//   Y  y_s, y_e east and y_w west of class 5; Z the same with z_w of class 2.
//   X  x_s, x_n; x_r12 east, x_r14 at 120 of class 5, x_rx at 110 only open
//      towards X, x_l west of class 2 and the loop x_lp from X back to X.
//   D  a dual carriageway crossed: d_s (one-way) from the south to D, d_m
//      (one-way, 20 m) on to DB, d_n north; the carriageways d_x1 (only open
//      towards D) and d_x2 (only open away from DB), of class 2, meet at DQ
//      west of them.
//   R1 a roundabout driven anticlockwise, exits ra (south, only open towards
//      the ring), rb (east), rc (north), rd (west); R2 one driven clockwise,
//      exits sg (south), sh (west), si (north); R3 one whose south road v_p
//      splits at N into the exit v_out (reaching the ring at 190) and the
//      entry v_in (at 170), both one-way, with exits v_e, v_n and v_w; R4
//      one whose entry xa (south, only open towards the ring) shares its
//      ring node with the side road x_side, exits xb (east) and xc (north).
const char* kJunctions = R"(
 "junctions": [
  {"name": "T", "at": [0, 0], "arms": [
   {"name": "t_s", "bearing": 180, "length": 200}, {"name": "t_n", "bearing": 0, "length": 200},
   {"name": "t_e", "bearing": 90, "length": 200}, {"name": "t_w", "bearing": 270, "length": 200}]},
  {"name": "M", "at": [3000, 0], "arms": [
   {"name": "m_s", "bearing": 180, "length": 200, "class": 1, "oneway": "in"},
   {"name": "m_n", "bearing": 0, "length": 200, "class": 1, "oneway": "out"},
   {"name": "m_r", "bearing": 30, "length": 150, "class": 4, "link": true, "oneway": "out"}]},
  {"name": "L", "at": [6000, 0], "arms": [
   {"name": "l_s", "bearing": 180, "length": 200, "class": 1, "oneway": "in"},
   {"name": "l_n", "bearing": 0, "length": 200, "class": 1, "oneway": "out"},
   {"name": "l_r", "bearing": 330, "length": 150, "class": 4, "link": true, "oneway": "out"}]},
  {"name": "F", "at": [9000, 0], "arms": [
   {"name": "f_s", "bearing": 180, "length": 200, "class": 1, "oneway": "in", "nav_class": 2},
   {"name": "f_l", "bearing": 345, "length": 200, "class": 1, "oneway": "out", "nav_class": 2},
   {"name": "f_r", "bearing": 15, "length": 200, "class": 1, "oneway": "out", "nav_class": 2}]},
  {"name": "G", "at": [12000, 0], "arms": [
   {"name": "g_s", "bearing": 180, "length": 200, "nav_class": 2},
   {"name": "g_l", "bearing": 345, "length": 200, "nav_class": 2},
   {"name": "g_r", "bearing": 15, "length": 200, "nav_class": 2}]},
  {"name": "K", "at": [15000, 0], "arms": [
   {"name": "k_s", "bearing": 180, "length": 200, "class": 1, "oneway": "in"},
   {"name": "k_n", "bearing": 35, "length": 200, "class": 1, "oneway": "out"},
   {"name": "k_r", "bearing": 0, "length": 150, "class": 1, "link": true, "oneway": "out"}]},
  {"name": "C2", "at": [18000, 15], "arms": [{"name": "c_j", "to": "C3", "nav_flag": 0}]},
  {"name": "C3", "at": [18000, 55], "arms": [
   {"name": "c_e", "bearing": 90, "length": 200}, {"name": "c_n", "bearing": 0, "length": 200}]},
  {"name": "C1", "at": [18000, 0], "arms": [
   {"name": "c_s", "bearing": 180, "length": 200}, {"name": "c_w", "bearing": 270, "length": 200},
   {"name": "c_k", "to": "C2"}]},
  {"name": "J", "at": [21000, 0], "arms": [
   {"name": "j_s", "bearing": 180, "length": 200}, {"name": "j_a", "bearing": 0, "length": 200},
   {"name": "j_r", "bearing": 90, "length": 200}]},
  {"name": "W", "at": [24000, 0], "arms": [
   {"name": "w_s", "bearing": 180, "length": 200}, {"name": "w_l", "bearing": 350, "length": 200},
   {"name": "w_r", "bearing": 10, "length": 200, "class": 8}]},
  {"name": "Y", "at": [27000, 0], "arms": [
   {"name": "y_s", "bearing": 180, "length": 200}, {"name": "y_e", "bearing": 90, "length": 200},
   {"name": "y_w", "bearing": 270, "length": 200, "class": 5}]},
  {"name": "Z", "at": [30000, 0], "arms": [
   {"name": "z_s", "bearing": 180, "length": 200}, {"name": "z_e", "bearing": 90, "length": 200},
   {"name": "z_w", "bearing": 270, "length": 200, "class": 2}]},
  {"name": "X", "at": [33000, 0], "arms": [
   {"name": "x_s", "bearing": 180, "length": 200}, {"name": "x_n", "bearing": 0, "length": 200},
   {"name": "x_r12", "bearing": 90, "length": 200}, {"name": "x_r14", "bearing": 120, "length": 200, "class": 5},
   {"name": "x_rx", "bearing": 110, "length": 200, "oneway": "in"},
   {"name": "x_l", "bearing": 270, "length": 200, "class": 2},
   {"name": "x_lp", "legs": [[225, 40], [315, 40]], "to": "X"}]},
  {"name": "DQ", "at": [35800, 10]},
  {"name": "DB", "at": [36000, 20], "arms": [
   {"name": "d_n", "bearing": 0, "length": 200}, {"name": "d_x2", "to": "DQ", "class": 2, "oneway": "out"}]},
  {"name": "D", "at": [36000, 0], "arms": [
   {"name": "d_s", "bearing": 180, "length": 200, "oneway": "in"}, {"name": "d_m", "to": "DB", "oneway": "out"},
   {"name": "d_x1", "to": "DQ", "class": 2, "oneway": "in"}]},
  {"name": "N", "at": [6000, 2940], "arms": [{"name": "v_p", "bearing": 180, "length": 200}]},
  {"name": "R4/xa", "at": [9000, 2980], "arms": [{"name": "x_side", "bearing": 250, "length": 100}]}],
 "roundabouts": [
  {"name": "R1", "at": [0, 3000], "radius": 20, "exits": [
   {"name": "ra", "bearing": 180, "length": 100, "oneway": "in"}, {"name": "rb", "bearing": 90, "length": 100},
   {"name": "rc", "bearing": 0, "length": 100}, {"name": "rd", "bearing": 270, "length": 100}]},
  {"name": "R2", "at": [3000, 3000], "clockwise": true, "exits": [
   {"name": "sg", "bearing": 180, "length": 100}, {"name": "sh", "bearing": 270, "length": 100},
   {"name": "si", "bearing": 0, "length": 100}]},
  {"name": "R3", "at": [6000, 3000], "radius": 20, "exits": [
   {"name": "v_out", "bearing": 190, "length": 1, "to": "N", "oneway": "out"}, {"name": "v_in", "bearing": 170, "length": 1, "to": "N", "oneway": "in"},
   {"name": "v_e", "bearing": 90, "length": 100}, {"name": "v_n", "bearing": 0, "length": 100},
   {"name": "v_w", "bearing": 270, "length": 100}]},
  {"name": "R4", "at": [9000, 3000], "radius": 20, "exits": [
   {"name": "xa", "bearing": 180, "length": 100, "oneway": "in"}, {"name": "xb", "bearing": 90, "length": 100},
   {"name": "xc", "bearing": 0, "length": 100}]}]})";

}  // namespace

std::vector<MapEdgeKey> CountingRouting::successors(const MapEdgeKey& key) {
  ++calls;
  return real_.successors(key);
}

bool CountingRouting::turnAllowed(const MapEdgeKey& from, const MapEdgeKey& to) {
  ++calls;
  return real_.turnAllowed(from, to);
}

uint32_t CountingRouting::edgeAttributes(const MapEdgeKey& key) {
  ++calls;
  return real_.edgeAttributes(key);
}

bool JunctionCore::edgePoints(const MapEdgeKey& key, geometry::Vector& out) {
  ++edgePointCalls;
  if (hidden.count(key.edge) != 0) return false;
  std::vector<TmPoint<int>> points = map_.polyline(key);
  if (points.empty()) return false;
  out.assign(geometry::Vector(points));
  return true;
}

Scene::Scene(const std::string& description, const std::string& name) {
  map = junction_fixture::makeJunctionMap(dir.file(name), description);
  EXPECT_TRUE(map.atlas && real.open(*map.atlas));
  if (!map.atlas) return;
  navigation = std::make_unique<NavigationData>(*map.atlas, &real);
  core = std::make_unique<JunctionCore>(map);
  core->providerOf = &provider;
  core->navigation = navigation.get();
}

void Scene::enter() { rtg::setCurrentCore(core.get()); }

MapEdgeKey Scene::key(const std::string& item) const {
  const bool towards = !item.empty() && item[0] == '-';
  std::string name = item.substr(towards ? 1 : 0);
  name = name.substr(0, name.find(':'));
  return map.key(name, towards ? 1 : 0);
}

uint32_t Scene::metres(const std::string& name) const {
  auto it = map.edges.find(name);
  EXPECT_NE(it, map.edges.end()) << name;
  return it == map.edges.end() ? 0 : it->second.metres;
}

std::unique_ptr<rtg::Route> Scene::route(const std::vector<std::vector<std::string>>& legs, uint32_t capacity) {
  enter();
  auto made = std::make_unique<rtg::Route>(*core, std::vector<kanagom::usrObject>{}, 1, 0, capacity);
  for (const std::vector<std::string>& names : legs) {
    auto items = std::make_unique<std::vector<RouteItem>>();
    for (const std::string& item : names) {
      const MapEdgeKey k = key(item);
      const size_t colon = item.find(':');
      const std::string name = item.substr(item[0] == '-' ? 1 : 0, colon - (item[0] == '-' ? 1 : 0));
      const uint32_t length = colon == std::string::npos ? metres(name) : std::atoi(item.c_str() + colon + 1);
      items->push_back(RouteItem{k.mapId, k.parcel, k.edge, k.direction, length, length * 100});
    }
    made->appendLeg(std::make_unique<rtg::Leg>(*made, made->legCount(), std::move(items)));
  }
  return made;
}

ManoeuvreRecord Scene::maneuver(rtg::Route& route, uint32_t leg, uint32_t item) {
  enter();
  RoutePointInfo* record = route.pointInfo(leg, item);
  if (record == nullptr || !record->ensureManeuver(route, leg, item)) return ManoeuvreRecord{};
  return record->maneuver;
}

Scene& scene(Country country) {
  static std::map<Country, std::unique_ptr<Scene>> scenes;
  std::unique_ptr<Scene>& s = scenes[country];
  if (!s) {
    const char* head = country == Country::kBritain          ? R"({"map": "britain_ta", "vendor": 0,)"
                       : country == Country::kGermanyVendor2 ? R"({"map": "germany_ta", "vendor": 2,)"
                                                             : R"({"map": "germany_ta", "vendor": 0,)";
    s = std::make_unique<Scene>(std::string(head) + kJunctions, "map" + std::to_string(static_cast<int>(country)));
  }
  s->enter();
  return *s;
}

}  // namespace manoeuvre_fixture

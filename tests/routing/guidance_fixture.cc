/*
 * Sets up guided drives on a small street grid with a real routing core and recorded speech. The
 * rig writes a grid atlas to a temporary folder, opens the core on it and puts the navigation core
 * on top, while the grid finder answers the nearest-edge searches from computed geometry. A test
 * then computes a route, turns a path into GPS fixes, feeds them to the navigation core and reads
 * back what was spoken. All of this relies on one edge numbering: the horizontal edges row by row,
 * then the vertical ones.
 */
#include "routing/guidance_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "foundation/settings/doc.h"
#include "foundation/text_conversion.h"
#include "mapdata/AtlasTree.h"
#include "routing/Route.h"
#include "routing/RtgCore.h"
#include "routing/atlas_fixture.h"
#include "routing/provider_fixture.h"
#include "userobjects/rtg_point_profile.h"

namespace guidance_fixture {

namespace {

constexpr double kEarthRadius = 6380935.276;
// Coordinates count 3600000 to the degree, so half a circle is 180 * 3600000 = 648000000.
constexpr double kMasPerRadian = 648000000 / std::numbers::pi;

// Metres in a plane around `origin`: east, north.
struct Plane {
  // The east scale uses the cosine at the origin's latitude for the whole plane, which holds only
  // for short distances such as those within the grid.
  explicit Plane(TmPoint<int> origin)
      : origin(origin), east(std::cos(origin.y / kMasPerRadian) * kEarthRadius / kMasPerRadian),
        north(kEarthRadius / kMasPerRadian) {}
  void metres(TmPoint<int> p, double& x, double& y) const {
    x = (p.x - origin.x) * east;
    y = (p.y - origin.y) * north;
  }
  TmPoint<int> origin;
  double east;
  double north;
};

// Metres from `p` to the segment a-b, all in the plane around p.
double segmentDistance(const Plane& plane, TmPoint<int> a, TmPoint<int> b) {
  // The point measured from is the plane's origin, so projecting it on the segment needs only a
  // and d = b - a. With a = (-30, 40) and b = (70, 40), t is 3000 / 10000 = 0.3, the nearest point
  // is (0, 40) and the distance 40 m. Clamping t keeps that point between the ends, and a segment
  // of no length is measured to a.
  double ax, ay, bx, by;
  plane.metres(a, ax, ay);
  plane.metres(b, bx, by);
  const double dx = bx - ax, dy = by - ay;
  const double squared = dx * dx + dy * dy;
  double t = squared == 0 ? 0 : -(ax * dx + ay * dy) / squared;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(ax + t * dx, ay + t * dy);
}

std::string wideToNarrow(const std::u16string& text) { return nolt::toNarrow(text); }

// Places fixes along a path of grid points with gridgen.py's layout: every
// `step` metres of great-circle distance from the first, linearly between
// the points, each with the bearing of its segment in whole degrees.
const char* const kDriveScript = R"PY(
import math, sys
lines = sys.stdin.read().split("\n")
tools, step = lines[0].split()
sys.path.insert(0, tools)
import gridgen
step = float(step)
step_lat = gridgen.SPACING_M / gridgen.EARTH_RADIUS_M * gridgen.MAS_PER_RADIAN
step_lon = step_lat / math.cos(gridgen.ORIGIN[1] / gridgen.MAS_PER_RADIAN)
def at(r, c):
    return [int(round(gridgen.ORIGIN[0] + c * step_lon)), int(round(gridgen.ORIGIN[1] + r * step_lat))]
path = [at(*map(float, l.split())) for l in lines[1:] if l.strip()]
travelled = 0.0
for a, b in zip(path, path[1:]):
    length = gridgen.distance_m(a, b)
    east = (b[0] - a[0]) * math.cos(a[1] / gridgen.MAS_PER_RADIAN)
    course = int(round(math.degrees(math.atan2(east, b[1] - a[1])))) % 360
    while travelled < length - 1e-9:
        f = travelled / length
        print(int(round(a[0] + f * (b[0] - a[0]))), int(round(a[1] + f * (b[1] - a[1]))), course)
        travelled += step
    travelled -= length
print(path[-1][0], path[-1][1], course)
)PY";

}  // namespace

// One row or column is 100 m, and fractions lie along the edges: (0, 0.5) is the middle of the
// first horizontal edge. The longitude step is fixed at latitude 50, so a column has the same
// longitude in each row. The drive script places its fixes with gridgen's own constants, so the
// origin and spacing here have to agree with those.
TmPoint<int> gridPoint(double row, double column) {
  const double stepLat = 100.0 / kEarthRadius * kMasPerRadian;
  const double stepLon = stepLat / std::cos(50 * 3600000 / kMasPerRadian);
  return {static_cast<int>(std::lround(10 * 3600000 + column * stepLon)),
          static_cast<int>(std::lround(50 * 3600000 + row * stepLat))};
}

std::vector<std::u16string> LineModelMeat::fillColours() const {
  std::vector<std::u16string> out;
  for (const call& c : calls) {
    if (c.name == "set_model_param" && c.args.at(2).valueString("") == "fill_color") {
      out.push_back(c.args.at(3).valueWstring(u""));
    }
  }
  return out;
}

GridFinder::GridFinder(int rows, int columns, const uotest::modelMeat& meat)
    : rows_(rows), columns_(columns), meat_(meat) {}

// A category without a model is answered with meaning 0, not refused.
bool GridFinder::dataMeaning(std::uint32_t category, std::uint32_t& meaning) {
  auto found = meat_.models.find(category);
  meaning = found == meat_.models.end() ? 0 : found->second;
  return true;
}

bool GridFinder::entityExtend(const magma::MpvIds&, magma::MpvIdsEx&) { return false; }

// The whole grid is one sheet with a single plot, and the entity is the edge number. Other ids are
// refused and leave the points untouched.
bool GridFinder::entityPoints(const magma::MpvIds& ids, std::vector<TmPoint<int>>& points) {
  if (ids.sheet != kMap || ids.plot != 0 || ids.entity >= edgeCount()) return false;
  points = polyline(ids.entity);
  return true;
}

bool GridFinder::findNearest(std::uint32_t, std::uint32_t, TmPoint<int> point, std::uint32_t count,
                             std::uint32_t distance, std::vector<std::uint32_t>& found) {
  // Counts each search, including those that find nothing.
  ++nearestCalls;
  found.clear();
  const Plane plane(point);
  std::vector<std::pair<double, uint32_t>> hits;
  for (uint32_t edge = 0; edge < edgeCount(); ++edge) {
    const std::vector<TmPoint<int>> line = polyline(edge);
    const double metres = segmentDistance(plane, line[0], line[1]);
    if (metres <= distance) hits.push_back({metres, edge});
  }
  // Pairs sort by distance and then by edge number, which makes ties repeatable. On a 3 x 3 grid
  // junction (1, 1) is 0 m from edges 2 and 3 among others, and edge 2 comes first.
  std::sort(hits.begin(), hits.end());
  for (size_t i = 0; i < std::min<size_t>(count, hits.size()); ++i) {
    // Each hit adds six values, beginning with the sheet, plot and entity that entityPoints
    // accepts and ending with the distance in whole metres. The limit above was applied before
    // this rounding.
    found.insert(found.end(), {kMap, 0, hits[i].second, 0, 0, static_cast<uint32_t>(std::lround(hits[i].first))});
  }
  return !found.empty();
}

// A row has columns - 1 horizontal edges but as many vertical ones as columns, hence the two
// divisors. With four columns, edge 4 is 4 / 3 = row 1, 4 % 3 = column 1, running to column 2.
std::vector<TmPoint<int>> GridFinder::polyline(uint32_t edge) const {
  if (edge < horizontal()) {
    const int row = static_cast<int>(edge) / (columns_ - 1);
    const int column = static_cast<int>(edge) % (columns_ - 1);
    return {gridPoint(row, column), gridPoint(row, column + 1)};
  }
  const int row = static_cast<int>(edge - horizontal()) / columns_;
  const int column = static_cast<int>(edge - horizontal()) % columns_;
  return {gridPoint(row, column), gridPoint(row + 1, column)};
}

// Gives the end reached in grid rows and columns, not coordinates. Direction 0 ends at the higher
// row or column, as polyline orders its points. With four columns, edge 4 ends at (1, 2) in
// direction 0 and at (1, 1) otherwise.
std::pair<double, double> GridFinder::itemEnd(uint32_t edge, uint8_t direction) const {
  if (edge < horizontal()) {
    const int row = static_cast<int>(edge) / (columns_ - 1);
    const int column = static_cast<int>(edge) % (columns_ - 1);
    return {row, direction == 0 ? column + 1 : column};
  }
  const int row = static_cast<int>(edge - horizontal()) / columns_;
  const int column = static_cast<int>(edge - horizontal()) % columns_;
  return {direction == 0 ? row + 1 : row, column};
}

// Each message is made of its own name and its parameters, so a test can tell from the text which
// message was chosen. The first entry becomes
// "standard_later,_,%DISTANCE_AND_UNIT,_,%MANOEUVRE_ID".
std::vector<voice_fixture::Message> spellingMessages() {
  const std::vector<std::pair<std::string, std::vector<std::string>>> table{
      {"standard", {"%DISTANCE_AND_UNIT", "%MANOEUVRE_ID"}},
      {"keep_where", {"%DISTANCE_AND_UNIT", "%ROAD_SIDE"}},
      {"sliproad", {"%DISTANCE_AND_UNIT"}},
      {"roundabout", {"%DISTANCE_AND_UNIT", "%EXIT_NUMBER"}},
  };
  std::vector<voice_fixture::Message> out;
  for (const auto& [name, parameters] : table) {
    for (const char* suffix : {"_later", "_now"}) {
      std::string file = name + suffix;
      for (const std::string& p : parameters) file += ",_," + p;
      out.push_back({name + suffix, {file}});
    }
  }
  for (const char* name : {"destination", "waypoint"}) {
    out.push_back({name, {std::string(name) + ",_,%DISTANCE_AND_UNIT,_,%WAYPOINT_NUMBER"}});
  }
  for (const char* name : {"destination_reached", "waypoint_reached", "waypoint_missed"}) {
    out.push_back({name, {std::string(name) + ",_,%WAYPOINT_NUMBER"}});
  }
  for (const char* name : {"turn_back", "manoeuvres_conjuction", "recalculating", "route_not_found",
                           "waiting_for_gps_signal", "opposite_direction", "gps_signal_lost", "gps_signal_acquired"}) {
    out.push_back({name, {name}});
  }
  return out;
}

GuidanceRig::GuidanceRig(int rows, int columns)
    : clock(platform::CalendarTime{2026, 12, 15, 10, 0, 0, 0, 2}), find(rows, columns, meat), rows_(rows),
      columns_(columns) {
  // These resets are static, so categories and styles set up by an earlier rig in the same process
  // do not carry over.
  UserEntityCoreProfile::resetCategories();
  UserEntityIconProfile::resetStyles();
  UserEntityTextProfile::resetStyles();
  // The effectors join the tube before the routing core is built on it, so they are in place for
  // whatever the core sends.
  tube.registerEffector(&whole);
  tube.registerEffector(&meat);
  tube.registerEffector(&find);
  tube.registerEffector(&conversion);

  const std::string folder = dir.file("grid");
  atlas_fixture::writeGridAtlas(folder, "--rows " + std::to_string(rows) + " --cols " + std::to_string(columns) +
                                            " --two-way --maps 1 --names germany_ta --routing-table");
  // The start-up selection runs before the routing core opens the provider.
  atlas = provider_fixture::loadAtlas(folder);
  core = std::make_unique<rtg::RtgCore>(tube, *atlas);
  settings = beacon::createDoc(1);
  core->init(true, 0, 0, *settings, nullptr);
  // A constructor cannot use gtest's ASSERT macros, so a failure is recorded here and the set-up
  // goes on.
  EXPECT_TRUE(core->opened());
  layer = std::make_unique<kanagom::HighlightsProfile>(&tube);
  // The core gets a plain pointer while the rig keeps ownership, so the layer has to outlive the
  // core.
  core->setHighlights(layer.get());
  units.selectSystem(nolt::UnitConvertor::kMetric);
  nav = std::make_unique<NavigationCore>(*core, sounds, units);

  testsupport::runCommand("mkdir -p " + testsupport::shellQuote(dir.file("voice")));
  // The voice files are only written here. A test can replace this document before it calls
  // loadVoice.
  writeVoiceDocument("<version>2</version><id>en</id><lang>en</lang>");
  testsupport::writeFile(dir.file("navigation.xml"),
                         voice_fixture::messagesDocument("en", {{"en", spellingMessages()}}));
}

GuidanceRig::~GuidanceRig() {
  // The route goes while the core and its profiles still live.
  nav.reset();
  // The core goes before the layer it points to, and leftover objects are deleted from the tube
  // while the finder and the other effectors below are still registered.
  core.reset();
  layer.reset();
  tube.deleteMatching(kanagom::usrObjectLoose());
  tube.unregisterEffector(&conversion);
  tube.unregisterEffector(&find);
  tube.unregisterEffector(&meat);
}

// The closing slash matters: spoken() strips exactly this prefix to get bare file names.
std::u16string GuidanceRig::voiceFolder() const { return nolt::toWide(dir.file("voice") + "/"); }
std::u16string GuidanceRig::messagesPath() const { return nolt::toWide(dir.file("navigation.xml")); }

void GuidanceRig::writeVoiceDocument(const std::string& body) {
  testsupport::writeFile(dir.file("voice/sounds.tm6"),
                         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<voice>" + body + "</voice>\n");
}

void GuidanceRig::loadVoice() { nav->loadVoiceTemplate(voiceFolder(), messagesPath()); }

kanagom::usrObject GuidanceRig::routingPoint(const std::string& type, TmPoint<int> at) {
  // The coordinate is passed latitude first, the reverse of the x, y order in TmPoint.
  return kanagom::usrObject::build(core->pointProfile(),
                                   {{"type", 7, {profileRtgPoint::typeEnumText(), type}},
                                    {"unsnapped_coordinate", 10, {int64_t{at.y}, int64_t{at.x}}},
                                    {"conversion", 8, {std::string()}},
                                    {"rtg_points_set_name", 9, {std::u16string(u"guidance")}}});
}

uint32_t GuidanceRig::computeRoute(const std::vector<TmPoint<int>>& stops) {
  std::vector<kanagom::usrObject> points;
  for (size_t i = 0; i < stops.size(); ++i) {
    // The type follows from the position: three stops become departure, waypoint and destination.
    // A single stop counts as a departure.
    const char* type = i == 0 ? "departure" : i + 1 == stops.size() ? "destination" : "waypoint";
    points.push_back(routingPoint(type, stops[i]));
  }
  return core->computeRoute(points, 0, 0, rtg::RtgCore::kNoHeading);
}

rtg::Route* GuidanceRig::routeById(uint32_t id) const { return core->routeById(id); }

// Seconds count from 10:00:00, so 3725 gives 11:02:05. The hour does not wrap, so values must stay
// below 50400 to remain within the day.
void GuidanceRig::setClock(int second) {
  const platform::CalendarTime time{2026, 12, 15, 10 + second / 3600, second / 60 % 60, second % 60, 0, 2};
  clock.clock().setLocalTime(time);
  clock.clock().setUtcTime(time);
}

GpsFixRecord GuidanceRig::fixAt(TmPoint<int> at, int second, int16_t course, int16_t speed) {
  // Building a fix also moves the rig's clock to the same second. Hand each fix on before building
  // the next, or the clock will already be ahead of it.
  setClock(second);
  GpsFixRecord fix = clearedGpsFix();
  fix.longitude = at.x;
  fix.latitude = at.y;
  fix.speed = speed;
  fix.course = course;
  fix.date = 2026u << 16 | 12u << 8 | 15u;
  const uint32_t hour = 10 + static_cast<uint32_t>(second) / 3600;
  // Hour, minute and second each take their own byte, as the date does for month and day: second
  // 75 is packed as 10, 1, 15.
  fix.time = hour << 16 | (static_cast<uint32_t>(second) / 60 % 60) << 8 | static_cast<uint32_t>(second) % 60;
  fix.satellites = 8;
  fix.fix = 1;
  return fix;
}

// Distance left over at a corner carries into the next segment. With a step of 30 on 100 m edges,
// fixes fall at 0, 30, 60 and 90 m, then 20 m into the next edge. The last waypoint is added at
// the end, so the final gap may be shorter. At least two waypoints are needed, as the course comes
// from a segment.
std::vector<DriveFix> GuidanceRig::drive(const std::vector<std::pair<double, double>>& waypoints, double step) {
  std::ostringstream input;
  input << AMBREL_SOURCE_DIR "/tools/fixtures " << step << "\n";
  for (const auto& [row, column] : waypoints) input << row << " " << column << "\n";
  std::istringstream output(testsupport::runPython(kDriveScript, input.str()));
  std::vector<DriveFix> fixes;
  DriveFix fix;
  int course;
  while (output >> fix.position.x >> fix.position.y >> course) {
    fix.course = static_cast<int16_t>(course);
    fixes.push_back(fix);
  }
  return fixes;
}

std::vector<std::pair<double, double>> GuidanceRig::routePath(
    const rtg::Route& route, std::pair<double, double> start,
    const std::vector<std::pair<double, double>>& legEnds) const {
  std::vector<std::pair<double, double>> path{start};
  for (uint32_t leg = 0; leg < route.legCount(); ++leg) {
    const std::vector<RouteItem>& items = route.leg(leg).items();
    // The last item of a leg is left out because the leg stops part of the way along it, at the
    // given leg end. A start of (0, 0.5), then edge 0 in direction 0 and a leg end of (0.5, 1)
    // give (0, 0.5), (0, 1), (0.5, 1).
    for (size_t i = 0; i + 1 < items.size(); ++i) path.push_back(find.itemEnd(items[i].edge, items[i].direction));
    // There must be one end for each leg; at() throws if one is lacking.
    path.push_back(legEnds.at(leg));
  }
  return path;
}

std::vector<std::pair<std::string, int>> GuidanceRig::spoken() const {
  const std::string folder = wideToNarrow(voiceFolder());
  std::vector<std::pair<std::string, int>> out;
  for (const voice_fixture::Job& job : sounds.jobs) {
    // A job's files are joined with "+" after the voice folder and ".wav" are removed. A job
    // without files stays in the list as an empty text, so a test can notice it.
    std::string text;
    for (const std::u16string& file : job.files) {
      std::string name = wideToNarrow(file);
      if (name.starts_with(folder)) name = name.substr(folder.size());
      if (name.ends_with(".wav")) name.resize(name.size() - 4);
      text += (text.empty() ? "" : "+") + name;
    }
    out.push_back({text, job.mode});
  }
  return out;
}

std::vector<std::string> GuidanceRig::spokenTexts() const {
  std::vector<std::string> out;
  for (const auto& [text, mode] : spoken()) out.push_back(text);
  return out;
}

}  // namespace guidance_fixture

// The routing provider side by side with Routino on one problem: the same
// 400 x 400 grid of two-way roads (about 100 m cells), corner to corner,
// shortest and quickest. Ours runs through the whole provider over an atlas;
// Routino in process through libroutino (database loaded once), and for
// reference as one routino-router run per query (process start and database
// load included). Then the route table of the sample atlas
// (routino_sample_table.h). Prints both engines' times and lengths; fails when the
// shortest lengths differ by more than 1 % (Routino keeps segment lengths in
// whole metres, truncated, on a 6378.137 km sphere: about 0.3 % under ours).
#include <routino.h>

#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "mapdata/AtlasTree.h"
#include "platform/text_codec.h"
#include "routing/RoutingProvider.h"
#include "routino_sample_table.h"

namespace {

constexpr int kRows = 400;
constexpr int kRuns = 3;  // timed runs after a warm-up; the best counts
constexpr uint32_t kParcelEdges = 60000;  // gridgen.py's parcel size
const std::string kRoutinoData = "/usr/share/routino/";

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool run(const std::string& command) {
  int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The first and the last node of an OSM file written by gridgen.py: the two
// corners, (latitude, longitude) in degrees.
bool corners(const std::string& osm, std::pair<double, double>& first, std::pair<double, double>& last) {
  std::ifstream in(osm);
  std::string line;
  int found = 0;
  while (std::getline(in, line)) {
    if (line.rfind("<node ", 0) != 0) continue;
    size_t lat = line.find("lat=\"");
    size_t lon = line.find("lon=\"");
    if (lat == std::string::npos || lon == std::string::npos) return false;
    std::pair<double, double> point{std::atof(line.c_str() + lat + 5), std::atof(line.c_str() + lon + 5)};
    if (found++ == 0) first = point;
    last = point;
  }
  return found > 1;
}

struct Result {
  double seconds = 1e9;
  double kilometres = -1;
};

// Ours: corner to corner through the provider; metres of the items added up.
Result ours(routing::RoutingProvider& provider, int32_t routeType) {
  const uint32_t lastEdge = uint32_t(kRows * (kRows - 1) - 1);  // the last row's last horizontal edge
  const MapEdgeKey from{20, 0, 0, 0};
  const MapEdgeKey to{20, uint16_t(lastEdge / kParcelEdges), uint16_t(lastEdge % kParcelEdges), 0};
  provider.setRouteType(routeType, 0);
  Result result;
  for (int i = 0; i <= kRuns; ++i) {
    Clock::time_point start = Clock::now();
    auto items = provider.computeRoute(from, 0.0, true, to, 1.0);
    double seconds = secondsSince(start);
    if (!items || items->empty()) return result;
    if (i > 0) result.seconds = std::min(result.seconds, seconds);
    uint64_t metres = 0;
    for (const RouteItem& item : *items) metres += item.length;
    result.kilometres = metres / 1000.0;
  }
  return result;
}

// Routino in process: two waypoints and the route per query.
Result inProcess(Routino_Database* database, Routino_Profile* profile, Routino_Translation* translation,
                 const std::pair<double, double>& a, const std::pair<double, double>& b, int option) {
  Result result;
  for (int i = 0; i <= kRuns; ++i) {
    Clock::time_point start = Clock::now();
    Routino_Waypoint* waypoints[2] = {Routino_FindWaypoint(database, profile, a.first, a.second),
                                      Routino_FindWaypoint(database, profile, b.first, b.second)};
    if (!waypoints[0] || !waypoints[1]) return result;
    // A list option keeps the route files out of the working folder.
    Routino_Output* route = Routino_CalculateRoute(database, profile, translation, waypoints, 2,
                                                   option | ROUTINO_ROUTE_LIST_TEXT_ALL, nullptr);
    double seconds = secondsSince(start);
    std::free(waypoints[0]);
    std::free(waypoints[1]);
    if (!route) return result;
    const Routino_Output* last = route;
    while (last->next) last = last->next;
    result.kilometres = last->dist;
    Routino_DeleteRoute(route);
    if (i > 0) result.seconds = std::min(result.seconds, seconds);
  }
  return result;
}

// One routino-router run: the "Total" distance of its last text line.
Result router(const std::string& folder, const std::pair<double, double>& a, const std::pair<double, double>& b,
              const char* kind) {
  char points[200];
  std::snprintf(points, sizeof points, " --lat1=%.7f --lon1=%.7f --lat2=%.7f --lon2=%.7f", a.first, a.second,
                b.first, b.second);
  std::string output = folder + "/router.txt";
  std::string command = "routino-router --dir=" + folder + " --prefix=grid --profiles=" + kRoutinoData +
                        "profiles.xml --translations=" + kRoutinoData + "translations.xml --profile=motorcar --" +
                        kind + points + " --output-text-all --output-stdout --quiet > " + output;
  Result result;
  Clock::time_point start = Clock::now();
  if (!run(command)) return result;
  result.seconds = secondsSince(start);
  std::ifstream in(output);
  std::string line, lastLine;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#') lastLine = line;
  }
  // Latitude, longitude, node, type, segment km, segment min, total km, ...
  std::istringstream fields(lastLine);
  std::string field;
  for (int i = 0; i < 7 && fields >> field; ++i) {
    if (i == 6) result.kilometres = std::atof(field.c_str());
  }
  return result;
}

void report(const char* engine, const char* kind, const Result& r) {
  std::printf("%-22s %-9s %10.3f s %10.3f km\n", engine, kind, r.seconds, r.kilometres);
}

}  // namespace

int main() {
  char pattern[] = "/tmp/ambrel-routino-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  struct Cleanup {
    std::string path;
    ~Cleanup() { std::filesystem::remove_all(path); }
  } cleanup{folder};
  const std::string fixtures = AMBREL_SOURCE_DIR "/tools/fixtures/";
  const std::string grid = " --rows " + std::to_string(kRows) + " --cols " + std::to_string(kRows) + " --two-way";
  const std::string osm = folder + "/grid.osm";
  if (!run("/usr/bin/python3 " + fixtures + "gridgen.py" + grid +
           " --no-access --min-class 1 --maps 1 --names germany_ta --routing-table > " + folder + "/grid.json") ||
      !run("/usr/bin/python3 " + fixtures + "mkgraph.py --atlas " + folder + "/grid.json " + folder + "/atlas") ||
      !run("/usr/bin/python3 " + fixtures + "gridgen.py" + grid + " --osm > " + osm) ||
      !run("planetsplitter --dir=" + folder + " --prefix=grid --tagging=" + kRoutinoData + "tagging.xml " + osm +
           " > " + folder + "/planetsplitter.log 2>&1")) {
    std::fprintf(stderr, "routino side by side: could not build the grid and the database\n");
    return 1;
  }
  std::pair<double, double> a, b;
  if (!corners(osm, a, b)) return 1;

  AtlasTree atlas(platform::utf8ToUtf16(folder + "/atlas/atlas.xml"));
  atlas.setSelectionById(u"allmaps", 1);
  atlas.selectAll(AtlasSheet::kOn);
  routing::RoutingProvider provider;
  if (!provider.open(atlas)) return 1;

  if (Routino_CheckAPIVersion() != ROUTINO_ERROR_NONE) return 1;
  Routino_Database* database = Routino_LoadDatabase(folder.c_str(), "grid");
  if (!database || Routino_ParseXMLProfiles((kRoutinoData + "profiles.xml").c_str()) != 0 ||
      Routino_ParseXMLTranslations((kRoutinoData + "translations.xml").c_str()) != 0) {
    std::fprintf(stderr, "routino side by side: Routino could not load its database or files\n");
    return 1;
  }
  Routino_Profile* profile = Routino_GetProfile("motorcar");
  Routino_Translation* translation = Routino_GetTranslation("en");
  if (!profile || !translation || Routino_ValidateProfile(database, profile) != ROUTINO_ERROR_NONE) return 1;

  std::printf("%d x %d grid, corner to corner (best of %d warm runs; routino-router: one run)\n", kRows, kRows, kRuns);
  Result shortest = ours(provider, 0);
  Result routinoShortest = inProcess(database, profile, translation, a, b, ROUTINO_ROUTE_SHORTEST);
  report("ambrel", "shortest", shortest);
  report("routino in process", "shortest", routinoShortest);
  report("routino-router", "shortest", router(folder, a, b, "shortest"));
  report("ambrel", "quickest", ours(provider, 1));
  report("routino in process", "quickest", inProcess(database, profile, translation, a, b, ROUTINO_ROUTE_QUICKEST));
  report("routino-router", "quickest", router(folder, a, b, "quickest"));
  std::printf("ambrel / routino in process, shortest: %.2fx\n", shortest.seconds / routinoShortest.seconds);

  Routino_UnloadDatabase(database);
  Routino_FreeXMLProfiles();
  Routino_FreeXMLTranslations();
  double difference = std::fabs(shortest.kilometres - routinoShortest.kilometres);
  if (shortest.kilometres <= 0 || routinoShortest.kilometres <= 0 || difference > 0.01 * shortest.kilometres) {
    std::printf("FAILED: the shortest lengths differ by more than 1 %%\n");
    return 1;
  }
  return runSampleTable(folder) ? 0 : 1;
}

// The routing provider side by side with Routino: grids of two-way roads
// (about 100 m cells; 100, 200, 400 and 1000 rows square, or the row counts
// given as arguments), corner to corner, shortest and quickest, and the
// route table of the sample atlas (routino_sample_table.h); Routino's
// profile is motorcar on the grids. Ours runs
// through the whole provider over an atlas from the two ends' edges;
// Routino in process through libroutino (database loaded once) from its two
// waypoints, found before the clock starts, so that both sides time the
// search alone. Each iteration times one route of each side in turn
// (side_by_side.h: CPU time, least and median, ratio Routino / ours).
// Fails when a route is missing or Routino's shortest length is not within
// 2 % under ours (Routino keeps segment lengths in whole metres, truncated,
// on a 6378.137 km sphere: up to 1 % under ours on 100 m cells).
#include <routino.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mapdata/AtlasTree.h"
#include "platform/text_codec.h"
#include "routing/RoutingProvider.h"
#include "routino_sample_table.h"
#include "side_by_side.h"

namespace {

constexpr int kIterations = 7;
constexpr uint32_t kParcelEdges = 60000;  // gridgen.py's parcel size
const std::string kRoutinoData = "/usr/share/routino/";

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

// One grid: our atlas and provider, Routino's database and the corners'
// waypoints, all in a scratch folder of its own.
class Grid {
 public:
  explicit Grid(int rows) : rows_(rows) {
    char pattern[] = "/tmp/ambrel-routino-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  ~Grid() {
    std::free(waypoints_[0]);
    std::free(waypoints_[1]);
    if (database_) Routino_UnloadDatabase(database_);
    std::filesystem::remove_all(folder_);
  }
  Grid(const Grid&) = delete;
  Grid& operator=(const Grid&) = delete;

  // Writes the grid's files and opens both sides; needs Routino's profiles.
  bool open() {
    const std::string fixtures = AMBREL_SOURCE_DIR "/tools/fixtures/";
    const std::string grid = " --rows " + std::to_string(rows_) + " --cols " + std::to_string(rows_) + " --two-way";
    const std::string osm = folder_ + "/grid.osm";
    if (!run("/usr/bin/python3 " + fixtures + "gridgen.py" + grid +
             " --no-access --min-class 1 --maps 1 --names germany_ta --routing-table > " + folder_ + "/grid.json") ||
        !run("/usr/bin/python3 " + fixtures + "mkgraph.py --atlas " + folder_ + "/grid.json " + folder_ + "/atlas") ||
        !run("/usr/bin/python3 " + fixtures + "gridgen.py" + grid + " --osm > " + osm) ||
        !run("planetsplitter --dir=" + folder_ + " --prefix=grid --tagging=" + kRoutinoData + "tagging.xml " + osm +
             " > " + folder_ + "/planetsplitter.log 2>&1")) {
      return false;
    }
    std::pair<double, double> a, b;
    if (!corners(osm, a, b)) return false;
    atlas_ = std::make_unique<AtlasTree>(platform::utf8ToUtf16(folder_ + "/atlas/atlas.xml"));
    atlas_->setSelectionById(u"allmaps", 1);
    atlas_->selectAll(AtlasSheet::kOn);
    if (!provider_.open(*atlas_)) return false;
    database_ = Routino_LoadDatabase(folder_.c_str(), "grid");
    profile_ = Routino_GetProfile("motorcar");
    translation_ = Routino_GetTranslation("en");
    if (!database_ || !profile_ || !translation_ ||
        Routino_ValidateProfile(database_, profile_) != ROUTINO_ERROR_NONE) {
      return false;
    }
    waypoints_[0] = Routino_FindWaypoint(database_, profile_, a.first, a.second);
    waypoints_[1] = Routino_FindWaypoint(database_, profile_, b.first, b.second);
    return waypoints_[0] && waypoints_[1];
  }

  // Kilometres of our route of the type (0 shortest, 1 quickest); -1
  // without one.
  double ours(int32_t routeType) {
    const uint32_t lastEdge = uint32_t(rows_ * (rows_ - 1) - 1);  // the last row's last horizontal edge
    const MapEdgeKey from{20, 0, 0, 0};
    const MapEdgeKey to{20, uint16_t(lastEdge / kParcelEdges), uint16_t(lastEdge % kParcelEdges), 0};
    provider_.setRouteType(routeType, 0);
    auto items = provider_.computeRoute(from, 0.0, true, to, 1.0);
    if (!items || items->empty()) return -1;
    uint64_t metres = 0;
    for (const RouteItem& item : *items) metres += item.length;
    return metres / 1000.0;
  }

  // Kilometres of Routino's route (ROUTINO_ROUTE_SHORTEST or _QUICKEST);
  // -1 without one.
  double routino(int option) {
    // A list option keeps the route files out of the working folder.
    Routino_Output* route = Routino_CalculateRoute(database_, profile_, translation_, waypoints_, 2,
                                                   option | ROUTINO_ROUTE_LIST_TEXT_ALL, nullptr);
    if (!route) return -1;
    const Routino_Output* last = route;
    while (last->next) last = last->next;
    double kilometres = last->dist;
    Routino_DeleteRoute(route);
    return kilometres;
  }

  int rows() const { return rows_; }

 private:
  int rows_;
  std::string folder_;
  std::unique_ptr<AtlasTree> atlas_;
  routing::RoutingProvider provider_;
  Routino_Database* database_ = nullptr;
  Routino_Profile* profile_ = nullptr;
  Routino_Translation* translation_ = nullptr;
  Routino_Waypoint* waypoints_[2] = {nullptr, nullptr};
};

void registerGrid(Grid& grid) {
  for (int type = 0; type < 2; ++type) {
    const int option = type == 0 ? ROUTINO_ROUTE_SHORTEST : ROUTINO_ROUTE_QUICKEST;
    const std::string name =
        "Grid/" + std::to_string(grid.rows()) + "x" + std::to_string(grid.rows()) + (type == 0 ? "/shortest" : "/quickest");
    benchmark::RegisterBenchmark(name.c_str(), [&grid, type, option](benchmark::State& state) {
      side_by_side::compare(
          state, [&] { return side_by_side::secondsOf([&] { grid.ours(type); }); },
          [&] { return side_by_side::secondsOf([&] { grid.routino(option); }); });
    })->Iterations(kIterations)->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::max(std::atoi(argv[i]), 2));
  if (sizes.empty()) sizes = {100, 200, 400, 1000};

  char pattern[] = "/tmp/ambrel-routino-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  const std::string profiles = writeProfiles(folder);
  if (Routino_CheckAPIVersion() != ROUTINO_ERROR_NONE || profiles.empty() ||
      Routino_ParseXMLProfiles(profiles.c_str()) != 0 ||
      Routino_ParseXMLTranslations((kRoutinoData + "translations.xml").c_str()) != 0) {
    std::fprintf(stderr, "routino side by side: Routino could not load its files\n");
    std::filesystem::remove_all(folder);
    return 1;
  }
  bool ok = true;
  {
    std::vector<std::unique_ptr<Grid>> grids;
    for (int rows : sizes) {
      auto grid = std::make_unique<Grid>(rows);
      if (!grid->open()) {
        std::fprintf(stderr, "routino side by side: could not build or open the %d-row grid\n", rows);
        ok = false;
        break;
      }
      double ours = grid->ours(0);
      double theirs = grid->routino(ROUTINO_ROUTE_SHORTEST);
      std::printf("%d x %d grid, shortest: ambrel %.3f km, routino %.3f km; quickest: ambrel %.3f km, routino %.3f km\n",
                  rows, rows, ours, theirs, grid->ours(1), grid->routino(ROUTINO_ROUTE_QUICKEST));
      if (ours <= 0 || theirs < 0.98 * ours || theirs > ours + 0.001) {
        std::printf("FAILED: Routino's shortest length is not within 2 %% under ours\n");
        ok = false;
        break;
      }
      registerGrid(*grid);
      grids.push_back(std::move(grid));
    }
    SampleTable table;
    if (ok) ok = table.open(folder);
    // One run for all: this library's second run would reuse a freed reporter.
    if (ok) benchmark::RunSpecifiedBenchmarks();
  }
  Routino_FreeXMLProfiles();
  Routino_FreeXMLTranslations();
  std::filesystem::remove_all(folder);
  benchmark::Shutdown();
  return ok ? 0 : 1;
}

// The routing provider side by side with Routino: grids of two-way roads
// (about 100 m cells; 100, 200, 400 and 1000 rows square, or the row counts
// given as arguments), corner to corner, shortest and quickest, and the
// route table of the sample atlas (routino_sample_table.h); Routino's
// profile is motorcar on the grids. Our grids' graph files hold stored
// junction lists (version 8), or the version given as --graph-version=N
// (4 to 8) before the row counts. Ours runs
// through the whole provider over an atlas from the two ends' edges;
// Routino in process through libroutino (database loaded once) from its two
// waypoints, found before the clock starts, so that both sides time the
// search alone. Each iteration times one route of each side in turn
// (side_by_side.h: CPU time, least and median, ratio Routino / ours).
// The "first" benchmarks time the first search of a fresh process, as a
// driver's first route after either program starts: each iteration runs
// one search of each side, each in a process started for it
// (routino_first_search.h), between two junctions of a pair not searched
// before (near opposite corners).
// Fails when a route is missing or Routino's shortest length is not within
// 2 % under ours (Routino keeps segment lengths in whole metres, truncated,
// on a 6378.137 km sphere: up to 1 % under ours on 100 m cells).
#include <routino.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "mapdata/AtlasTree.h"
#include "platform/text_codec.h"
#include "routing/RoutingProvider.h"
#include "routino_first_search.h"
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

// The junctions of an OSM file written by gridgen.py, in node order (row by
// row): (latitude, longitude) in degrees.
std::vector<std::pair<double, double>> junctions(const std::string& osm) {
  std::ifstream in(osm);
  std::vector<std::pair<double, double>> points;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("<node ", 0) != 0) continue;
    size_t lat = line.find("lat=\"");
    size_t lon = line.find("lon=\"");
    if (lat == std::string::npos || lon == std::string::npos) return {};
    points.emplace_back(std::atof(line.c_str() + lat + 5), std::atof(line.c_str() + lon + 5));
  }
  return points;
}

// A route between two junctions of a grid: rows and columns of each; both
// lie at the start of the horizontal edge to their right.
struct GridPair {
  int fromRow, fromColumn, toRow, toColumn;
};

// One grid: our atlas and provider, Routino's database and the waypoints of
// the corners and of the first-search pairs, all in a scratch folder of its
// own.
class Grid {
 public:
  // `profiles`: the profiles.xml that Routino's motorcar profile comes from.
  Grid(int rows, int graphVersion, std::string profiles)
      : rows_(rows), version_(graphVersion), profiles_(std::move(profiles)) {
    char pattern[] = "/tmp/ambrel-routino-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  ~Grid() {
    freeWaypoints(corners_);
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
    if (!run("/usr/bin/python3 " + fixtures + "gridgen.py" + grid + " --version " + std::to_string(version_) +
             " --no-access --min-class 1 --maps 1 --names germany_ta --routing-table > " + folder_ + "/grid.json") ||
        !run("/usr/bin/python3 " + fixtures + "mkgraph.py --atlas " + folder_ + "/grid.json " + folder_ + "/atlas") ||
        !run("/usr/bin/python3 " + fixtures + "gridgen.py" + grid + " --osm > " + osm) ||
        !run("planetsplitter --dir=" + folder_ + " --prefix=grid --tagging=" + kRoutinoData + "tagging.xml " + osm +
             " > " + folder_ + "/planetsplitter.log 2>&1")) {
      return false;
    }
    junctions_ = junctions(osm);
    if (junctions_.size() != size_t(rows_) * size_t(rows_)) return false;
    atlas_ = std::make_unique<AtlasTree>(platform::utf8ToUtf16(folder_ + "/atlas/atlas.xml"));
    atlas_->setSelectionById(u"allmaps", 1);
    atlas_->selectAll(AtlasSheet::kOn);
    provider_ = std::make_unique<routing::RoutingProvider>();
    if (!provider_->open(*atlas_)) return false;
    profile_ = Routino_GetProfile("motorcar");
    translation_ = Routino_GetTranslation("en");
    return profile_ && translation_ && loadRoutino({0, 0, rows_ - 1, rows_ - 2}, corners_);
  }

  // Kilometres of our route of the type (0 shortest, 1 quickest) from
  // corner to corner; -1 without one.
  double ours(int32_t routeType) { return ourKilometres(*provider_, routeType, {0, 0, rows_ - 1, rows_ - 2}); }

  // Kilometres of Routino's route (ROUTINO_ROUTE_SHORTEST or _QUICKEST)
  // from corner to corner; -1 without one.
  double routino(int option) { return routinoKilometres(option, corners_); }

  // Seconds of each side's first search between the pair in a fresh
  // process.
  double firstOurs(int32_t routeType, const GridPair& pair) {
    return first_search::ours({folder_ + "/atlas/atlas.xml", routeType, edgeAt(pair.fromRow, pair.fromColumn),
                               edgeAt(pair.toRow, pair.toColumn), 0.0, 0.0});
  }
  double firstRoutino(int option, const GridPair& pair) {
    const auto& a = junctions_[size_t(pair.fromRow) * rows_ + pair.fromColumn];
    const auto& b = junctions_[size_t(pair.toRow) * rows_ + pair.toColumn];
    return first_search::routino({folder_, "grid", profiles_, "motorcar", option, a.first, a.second, b.first,
                                  b.second});
  }

  // `count` pairs, each from near the first corner to near the opposite one,
  // the same for every run.
  std::vector<GridPair> firstPairs(int count) const {
    std::mt19937 rng{uint32_t(rows_)};
    std::uniform_int_distribution<int> margin(0, std::max(rows_ / 10, 1) - 1);
    std::vector<GridPair> pairs;
    for (int i = 0; i < count; ++i) {
      pairs.push_back({margin(rng), margin(rng), rows_ - 1 - margin(rng), rows_ - 2 - margin(rng)});
    }
    return pairs;
  }

  int rows() const { return rows_; }

 private:
  double ourKilometres(routing::RoutingProvider& provider, int32_t routeType, const GridPair& pair) {
    provider.setRouteType(routeType, 0);
    auto items = provider.computeRoute(edgeAt(pair.fromRow, pair.fromColumn), 0.0, true,
                                       edgeAt(pair.toRow, pair.toColumn), 0.0);
    if (!items || items->empty()) return -1;
    uint64_t metres = 0;
    for (const RouteItem& item : *items) metres += item.length;
    return metres / 1000.0;
  }

  // The horizontal edge that leaves the junction to the right.
  MapEdgeKey edgeAt(int row, int column) const {
    const uint32_t edge = uint32_t(row * (rows_ - 1) + column);
    return MapEdgeKey{20, uint16_t(edge / kParcelEdges), uint16_t(edge % kParcelEdges), 0};
  }

  double routinoKilometres(int option, Routino_Waypoint** waypoints) {
    // A list option keeps the route files out of the working folder.
    Routino_Output* route = Routino_CalculateRoute(database_, profile_, translation_, waypoints, 2,
                                                   option | ROUTINO_ROUTE_LIST_TEXT_ALL, nullptr);
    if (!route) return -1;
    const Routino_Output* last = route;
    while (last->next) last = last->next;
    double kilometres = last->dist;
    Routino_DeleteRoute(route);
    return kilometres;
  }

  // Loads Routino's database and finds the pair's waypoints.
  bool loadRoutino(const GridPair& pair, Routino_Waypoint** waypoints) {
    database_ = Routino_LoadDatabase(folder_.c_str(), "grid");
    if (!database_ || Routino_ValidateProfile(database_, profile_) != ROUTINO_ERROR_NONE) return false;
    const auto& a = junctions_[size_t(pair.fromRow) * rows_ + pair.fromColumn];
    const auto& b = junctions_[size_t(pair.toRow) * rows_ + pair.toColumn];
    waypoints[0] = Routino_FindWaypoint(database_, profile_, a.first, a.second);
    waypoints[1] = Routino_FindWaypoint(database_, profile_, b.first, b.second);
    return waypoints[0] && waypoints[1];
  }

  static void freeWaypoints(Routino_Waypoint** waypoints) {
    std::free(waypoints[0]);
    std::free(waypoints[1]);
    waypoints[0] = waypoints[1] = nullptr;
  }

  int rows_;
  int version_;  // of our graph file
  std::string profiles_;
  std::string folder_;
  std::vector<std::pair<double, double>> junctions_;
  std::unique_ptr<AtlasTree> atlas_;
  std::unique_ptr<routing::RoutingProvider> provider_;
  Routino_Database* database_ = nullptr;
  Routino_Profile* profile_ = nullptr;
  Routino_Translation* translation_ = nullptr;
  Routino_Waypoint* corners_[2] = {nullptr, nullptr};
};

void registerGrid(Grid& grid) {
  for (int type = 0; type < 2; ++type) {
    const int option = type == 0 ? ROUTINO_ROUTE_SHORTEST : ROUTINO_ROUTE_QUICKEST;
    const std::string size = "Grid/" + std::to_string(grid.rows()) + "x" + std::to_string(grid.rows());
    const std::string kind = type == 0 ? "/shortest" : "/quickest";
    benchmark::RegisterBenchmark((size + kind).c_str(), [&grid, type, option](benchmark::State& state) {
      side_by_side::compare(
          state, [&] { return side_by_side::secondsOf([&] { grid.ours(type); }); },
          [&] { return side_by_side::secondsOf([&] { grid.routino(option); }); });
    })->Iterations(kIterations)->Unit(benchmark::kMillisecond);
  }
  for (int type = 0; type < 2; ++type) {
    const int option = type == 0 ? ROUTINO_ROUTE_SHORTEST : ROUTINO_ROUTE_QUICKEST;
    const std::string name = "Grid/" + std::to_string(grid.rows()) + "x" + std::to_string(grid.rows()) +
                             (type == 0 ? "/first/shortest" : "/first/quickest");
    benchmark::RegisterBenchmark(name.c_str(), [&grid, type, option](benchmark::State& state) {
      const std::vector<GridPair> pairs = grid.firstPairs(kIterations);
      size_t next = 0, nextPeer = 0;
      side_by_side::compare(
          state, [&] { return grid.firstOurs(type, pairs[next++ % pairs.size()]); },
          [&] { return grid.firstRoutino(option, pairs[nextPeer++ % pairs.size()]); });
    })->Iterations(kIterations)->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int child = first_search::runChild(argc, argv);
  if (child >= 0) return child;
  benchmark::Initialize(&argc, argv);
  std::vector<int> sizes;
  int graphVersion = 8;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--graph-version=", 16) == 0) {
      graphVersion = std::atoi(argv[i] + 16);
    } else {
      sizes.push_back(std::max(std::atoi(argv[i]), 2));
    }
  }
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
      auto grid = std::make_unique<Grid>(rows, graphVersion, profiles);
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

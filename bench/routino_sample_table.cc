// The route table of the sample atlas: ten pairs of places, ends at the
// junction nearest each place, shortest and quickest, through the whole
// routing provider and through libroutino in process (its database from
// planetsplitter --prune-none over the same extract, so every OSM node stays
// a node). Routino's waypoints are found before the clock starts: both sides
// time the search alone. The "first" benchmarks time each pair as the first
// search of a fresh process on each side (routino_first_search.h), the
// table gone through a few times so that the medians are of more than its
// ten searches.
#include "routino_sample_table.h"

#include <routino.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "routino_first_search.h"
#include "side_by_side.h"

namespace {

constexpr int kIterations = 7;   // timed passes over the table, each side in turn
constexpr int kFirstRounds = 5;  // first searches of each pair, each on a graph opened for it
const std::string kRoutinoData = "/usr/share/routino/";
constexpr double kSpheres = 6378137.0 / 6380935.276;  // Routino's earth over ours

// Prints per pair: name, start key, start fraction, end key, end fraction,
// and the end nodes' latitude and longitude as the extract writes them.
constexpr char kPairs[] = R"PY(
import bz2, json, re, sys
sample, osm = sys.argv[1], sys.argv[2]
places = [("Vaduz", 6252), ("Schaan", 17628), ("Balzers", 8577), ("Triesen", 14253), ("Eschen", 23501),
          ("Ruggell", 2679), ("Malbun", 35587), ("Planken", 175), ("Schellenberg", 31818), ("Nendeln", 22707),
          ("Schaanwald", 23452)]
pairs = [("Vaduz", "Schaan"), ("Schaan", "Vaduz"), ("Vaduz", "Balzers"), ("Triesen", "Eschen"),
         ("Balzers", "Ruggell"), ("Vaduz", "Malbun"), ("Ruggell", "Malbun"), ("Schaan", "Planken"),
         ("Eschen", "Schellenberg"), ("Nendeln", "Schaanwald")]
node_of = dict(places)
roads = sorted((e for e in json.load(open(sample + "/manifest.json"))["entities"] if e["category"] == 1),
               key=lambda e: (e["plot"], e["entity"]))
attrs = [e["attr"] for e in json.load(open(sample + "/graph.json"))["edges"]]
def end(node):
    for i, e in enumerate(roads):
        usable = attrs[i] >> 16 & 3 != 3 and attrs[i] >> 11 & 15 != 7
        if usable and node in (e["osm"]["first_node"], e["osm"]["last_node"]):
            return "%d:%d" % (e["plot"], e["entity"]), 0 if e["osm"]["first_node"] == node else 1
coords = {}
for line in bz2.open(osm, "rt", encoding="utf-8"):
    m = re.search(r'<node id="(\d+)"[^>]* lat="([^"]+)" lon="([^"]+)"', line)
    if m and int(m.group(1)) in node_of.values():
        coords[int(m.group(1))] = m.group(2) + " " + m.group(3)
for a, b in pairs:
    (ka, fa), (kb, fb) = end(node_of[a]), end(node_of[b])
    print(a + "-" + b, ka, fa, kb, fb, coords[node_of[a]], coords[node_of[b]])
)PY";

// profiles.xml with a copy of the motorcar profile, named kNeutralName,
// that has every highway preference at 100 and every property at 50.
constexpr char kNeutralName[] = "neutral-motorcar";
constexpr char kProfilesFile[] = "/neutral-profiles.xml";  // in the scratch folder
constexpr char kNeutralProfile[] = R"PY(
import re, sys
text = open(sys.argv[1]).read()
start = text.index('<profile name="motorcar"')
stop = text.index('</profile>', start) + len('</profile>')
body = re.sub(r'(<preference highway="[a-z]+" +percent=")\d+', r'\g<1>100', text[start:stop])
body = re.sub(r'(<property type="[a-z]+" +percent=")\d+', r'\g<1>50', body)
body = body.replace('name="motorcar"', 'name="neutral-motorcar"', 1)
open(sys.argv[2], "w").write(text[:stop] + "\n  " + body + text[stop:])
)PY";

}  // namespace

struct SampleTable::Pair {
  std::string name;
  MapEdgeKey from, to;
  double fromFraction = 0, toFraction = 0;
  double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
  Routino_Waypoint* waypoints[2] = {nullptr, nullptr};  // found once, freed by the table
};

namespace {

using Pair = SampleTable::Pair;

// Runs the script (written to `path`) with the arguments; its output.
bool python(const std::string& path, const char* script, const std::string& args, std::string& output) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "w"), std::fclose);
  if (!file || std::fputs(script, file.get()) < 0) return false;
  file.reset();
  std::string command = "/usr/bin/python3 " + path + " " + args;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return false;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) output.append(buffer, n);
  return pclose(pipe.release()) == 0;
}

MapEdgeKey key(const std::string& plotEntity) {
  unsigned plot = 0, entity = 0;
  std::sscanf(plotEntity.c_str(), "%u:%u", &plot, &entity);
  return MapEdgeKey{78, uint16_t(plot), uint16_t(entity), 0};
}

std::vector<Pair> readPairs(const std::string& text) {
  std::vector<Pair> pairs;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    Pair p;
    std::string from, to;
    if (fields >> p.name >> from >> p.fromFraction >> to >> p.toFraction >> p.lat1 >> p.lon1 >> p.lat2 >> p.lon2) {
      p.from = key(from);
      p.to = key(to);
      pairs.push_back(p);
    }
  }
  return pairs;
}

// Metres of our route: the items' whole metres added up; -1 without a route.
long ourMetres(routing::RoutingProvider& provider, const Pair& p) {
  auto items = provider.computeRoute(p.from, p.fromFraction, true, p.to, p.toFraction);
  if (!items || items->empty()) return -1;
  long metres = 0;
  for (const RouteItem& item : *items) metres += item.length;
  return metres;
}

// Routino's length in metres between the pair's waypoints; -1 without a
// route.
double routinoMetres(Routino_Database* database, Routino_Profile* profile, Routino_Translation* translation,
                     Pair& p, int option) {
  if (!p.waypoints[0] || !p.waypoints[1]) return -1;
  Routino_Output* route = Routino_CalculateRoute(database, profile, translation, p.waypoints, 2,
                                                 option | ROUTINO_ROUTE_LIST_TEXT_ALL, nullptr);
  if (!route) return -1;
  const Routino_Output* last = route;
  while (last->next) last = last->next;
  double metres = 1000.0 * last->dist;
  Routino_DeleteRoute(route);
  return metres;
}

}  // namespace

std::string writeProfiles(const std::string& folder) {
  std::string ignored;
  const std::string profiles = folder + kProfilesFile;
  if (!python(folder + "/neutral.py", kNeutralProfile, kRoutinoData + "profiles.xml " + profiles, ignored)) return "";
  return profiles;
}

SampleTable::SampleTable() = default;

SampleTable::~SampleTable() {
  for (Pair& p : pairs_) {
    std::free(p.waypoints[0]);
    std::free(p.waypoints[1]);
  }
  if (database_) Routino_UnloadDatabase(database_);
}

bool SampleTable::open(const std::string& folder) {
  const std::string sample = AMBREL_SAMPLE_DIR;
  const std::string osm = AMBREL_SAMPLE_OSM;
  std::string text;
  if (!python(folder + "/pairs.py", kPairs, sample + " " + osm, text) ||
      std::system(("planetsplitter --dir=" + folder + " --prefix=li --prune-none --tagging=" + kRoutinoData +
                   "tagging.xml " + osm + " > " + folder + "/li.log 2>&1").c_str()) != 0) {
    std::fprintf(stderr, "sample table: could not read the sample atlas or build Routino's database\n");
    return false;
  }
  pairs_ = readPairs(text);
  folder_ = folder;
  atlas_ = std::make_unique<AtlasTree>(platform::utf8ToUtf16(sample + "/atlas.xml"));
  atlas_->setSelectionById(u"allmaps", 1);
  atlas_->selectAll(AtlasSheet::kOn);
  provider_ = std::make_unique<routing::RoutingProvider>();
  database_ = Routino_LoadDatabase(folder.c_str(), "li");
  profile_ = Routino_GetProfile(kNeutralName);
  translation_ = Routino_GetTranslation("en");
  if (pairs_.size() != 10 || !provider_->open(*atlas_) || !database_ || !profile_ || !translation_ ||
      Routino_ValidateProfile(database_, profile_) != ROUTINO_ERROR_NONE) {
    std::fprintf(stderr, "sample table: the atlas or Routino's database and files did not load\n");
    return false;
  }
  for (Pair& p : pairs_) {
    p.waypoints[0] = Routino_FindWaypoint(database_, profile_, p.lat1, p.lon1);
    p.waypoints[1] = Routino_FindWaypoint(database_, profile_, p.lat2, p.lon2);
  }

  std::printf("\nLiechtenstein, %zu pairs\n", pairs_.size());
  std::printf("%-22s %10s %10s %10s\n", "pair", "ambrel m", "routino m", "quickest");
  bool ok = true;
  for (Pair& p : pairs_) {
    provider_->setRouteType(0, 0);
    long ours = ourMetres(*provider_, p);
    double theirs = routinoMetres(database_, profile_, translation_, p, ROUTINO_ROUTE_SHORTEST);
    provider_->setRouteType(1, 0);
    long quickest = ourMetres(*provider_, p);
    std::printf("%-22s %10ld %10.0f %10ld\n", p.name.c_str(), ours, theirs, quickest);
    // Routino keeps segments in whole metres, truncated, on a smaller sphere:
    // 1-2 % under ours on this table (the tests hold the exact bound).
    if (ours < 0 || quickest < 0 || theirs < 0.97 * ours * kSpheres || theirs > ours + 10) ok = false;
  }
  if (!ok) {
    std::printf("FAILED: a route is missing or a Routino length is outside the bound\n");
    return false;
  }
  // Each iteration: one pass over the table by each side.
  for (int type = 0; type < 2; ++type) {
    const int option = type == 0 ? ROUTINO_ROUTE_SHORTEST : ROUTINO_ROUTE_QUICKEST;
    benchmark::RegisterBenchmark(type == 0 ? "Liechtenstein/shortest" : "Liechtenstein/quickest",
                                 [this, type, option](benchmark::State& state) {
                                   side_by_side::compare(state, [&] { return ourPass(type); },
                                                         [&] { return routinoPass(option); });
                                 })
        ->Iterations(kIterations)
        ->Unit(benchmark::kMillisecond);
  }
  for (int type = 0; type < 2; ++type) {
    const int option = type == 0 ? ROUTINO_ROUTE_SHORTEST : ROUTINO_ROUTE_QUICKEST;
    benchmark::RegisterBenchmark(type == 0 ? "Liechtenstein/first/shortest" : "Liechtenstein/first/quickest",
                                 [this, type, option](benchmark::State& state) {
                                   size_t next = 0, nextPeer = 0;
                                   side_by_side::compare(
                                       state, [&] { return firstOurs(type, pairs_[next++ % pairs_.size()]); },
                                       [&] { return firstRoutino(option, pairs_[nextPeer++ % pairs_.size()]); });
                                 })
        ->Iterations(int64_t(kFirstRounds * pairs_.size()))
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}

double SampleTable::firstOurs(int32_t routeType, const Pair& pair) {
  return first_search::ours({AMBREL_SAMPLE_DIR "/atlas.xml", routeType, pair.from, pair.to, pair.fromFraction,
                             pair.toFraction});
}

double SampleTable::firstRoutino(int option, const Pair& pair) {
  return first_search::routino({folder_, "li", folder_ + kProfilesFile, kNeutralName, option, pair.lat1,
                                pair.lon1, pair.lat2, pair.lon2});
}

double SampleTable::ourPass(int32_t routeType) {
  provider_->setRouteType(routeType, 0);
  return side_by_side::secondsOf([&] {
    for (const Pair& p : pairs_) ourMetres(*provider_, p);
  });
}

double SampleTable::routinoPass(int option) {
  return side_by_side::secondsOf([&] {
    for (Pair& p : pairs_) routinoMetres(database_, profile_, translation_, p, option);
  });
}

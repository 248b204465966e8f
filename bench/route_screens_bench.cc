// The route screens against their budgets: the itinerary's update for one
// fix on the 2,000-item road route with a 10-row page, the car one item
// further each call (budget 0.3 ms, a share of the per-fix step's 2 ms).
// No junction of the road is a manoeuvre, so every update walks the items
// up to the destination: the worst case. Saving a named set of 50 points
// into a routing-points document of 500 sets (budget 30 ms), beside
// libxml2 reading and writing the same document (ours within 2 x).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/support/services_key.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "foundation/unit_convertor.h"
#include "road_rig.h"
#include "routing/SnappedRoutePosition.h"
#include "screens/ItineraryGui.h"
#include "screens/NamedSets.h"

namespace {

// No road is avoided.
class NoAvoidedRoads : public korvane::ItineraryGui::AItineraryRouteTools {
 public:
  void handle(platform::WindowHandle) override {}
  bool isAvoided(const RoadElementId&) override { return false; }
  void avoid(const std::u16string&, const RoadElementId&) override {}
};

void BM_ItineraryUpdatePerFix(benchmark::State& state) {
  benchsupport::RoadRig rig;
  const uint32_t id = rig.computeRoute();
  if (id == 0) {
    state.SkipWithError("no route of 2,000 items");
    return;
  }
  rtg::Route& route = *rig.core->routeById(id);
  korvane::TranslatorRC translator{nullptr};
  nolt::UnitConvertor units;
  units.selectSystem(nolt::UnitConvertor::kMetric);
  korvane::ResourceContainer context;
  context.servicesForTests(kServicesTestKey).translator = &translator;
  context.servicesForTests(kServicesTestKey).unitConvertor = &units;
  NoAvoidedRoads tools;
  korvane::ItineraryGui itinerary(context, *rig.core, id, 170, tools);
  itinerary.setPageSize(10);
  uint32_t item = 0;
  for (auto _ : state) {
    navigation::SnappedRoutePosition car(&route, 0, item, 0);
    itinerary.update(id, 0, item, &car);
    benchmark::DoNotOptimize(itinerary.shownRows().data());
    if (++item == benchsupport::kRoadItems - 10) item = 0;
  }
}
BENCHMARK(BM_ItineraryUpdatePerFix)->Unit(benchmark::kMicrosecond);

constexpr int kSets = 500;
constexpr int kPointsPerSet = 5;
constexpr int kSavedPoints = 50;

// A routing-points document of 500 sets of five points, with a default set.
class SetsDocument {
 public:
  SetsDocument() : path_(std::filesystem::temp_directory_path() / "ambrel_route_screens_bench.xml") {
    std::ofstream out(path_);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<routing_points>\n";
    const auto point = [&](const char* element, int n) {
      out << "  <" << element << "><lat>" << 169700000 + n << "</lat><lon>" << 34250000 + n << "</lon></" << element
          << ">\n";
    };
    for (int s = 0; s < kSets; ++s) {
      out << " <set>\n  <name>Set " << s << "</name>\n";
      point("departure", s);
      for (int w = 1; w + 1 < kPointsPerSet; ++w) point("waypoint", s + w);
      point("destination", s + kPointsPerSet);
      out << " </set>\n";
    }
    out << " <default_set><departure><lat>1</lat><lon>2</lon></departure></default_set>\n</routing_points>\n";
  }
  ~SetsDocument() { std::filesystem::remove(path_); }

  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

std::vector<korvane::NamedSetPoint> savedPoints() {
  std::vector<korvane::NamedSetPoint> points;
  for (int n = 0; n < kSavedPoints; ++n) {
    const char16_t* element = n == 0 ? u"departure" : n + 1 == kSavedPoints ? u"destination" : u"waypoint";
    points.push_back({element, TmPoint<int>{34250000 + 100 * n, 169700000 + 100 * n}});
  }
  return points;
}

// Seconds of one save of the set "Saved" (replacing the previous one).
double oursOnce(const std::string& path, const std::vector<korvane::NamedSetPoint>& points) {
  const auto start = std::chrono::steady_clock::now();
  korvane::writeNamedSet(platform::utf8ToUtf16(path), u"Saved", points, [] { return true; });
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds of libxml2 reading the document and writing it back.
double libxml2Once(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
  if (doc == nullptr) std::abort();
  xmlSaveFormatFileEnc(path.c_str(), doc, "UTF-8", 1);
  xmlFreeDoc(doc);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SaveNamedSet(benchmark::State& state) {
  SetsDocument document;
  const std::vector<korvane::NamedSetPoint> points = savedPoints();
  for (auto _ : state) state.SetIterationTime(oursOnce(document.path(), points));
}
BENCHMARK(BM_SaveNamedSet)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Libxml2ReadWriteSets(benchmark::State& state) {
  SetsDocument document;
  for (auto _ : state) state.SetIterationTime(libxml2Once(document.path()));
}
BENCHMARK(BM_Libxml2ReadWriteSets)->UseManualTime()->Unit(benchmark::kMillisecond);

// libxml2 / ours over alternating passes on the same document (> 0.5:
// ours within 2 x).
void BM_RatioSaveNamedSet(benchmark::State& state) {
  SetsDocument document;
  const std::vector<korvane::NamedSetPoint> points = savedPoints();
  double ours = 0;
  double peer = 0;
  for (auto _ : state) {
    ours += oursOnce(document.path(), points);
    peer += libxml2Once(document.path());
  }
  state.counters["libxml2_over_ours"] = ours > 0 ? peer / ours : 0;
}
BENCHMARK(BM_RatioSaveNamedSet)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

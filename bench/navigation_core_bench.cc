// The guidance loop on route: NavigationCore::onGpsData for a vehicle driving
// a 2,000-item route at 90 km/h, one fix per second (goal: at most 1 ms per
// fix). The route runs along row 0 of a gridgen.py grid of 2 x 2,001
// junctions 100 m apart (no access-only roads, so that the straight way is
// the route), computed by the routing core; the voice is loaded, so the
// announcer's phrases are composed and queued (into a sound service that
// counts them). No junction of the route is a manoeuvre, so the next one
// is the destination and every fix walks the records up to it: the worst
// case for the locked window.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "../tests/userobjects/model_meat.h"
#include "counting_sounds.h"
#include "foundation/settings/doc.h"
#include "foundation/unit_convertor.h"
#include "gps_core/GpsFixRecord.h"
#include "mapdata/AtlasTree.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "routing/NavigationCore.h"
#include "routing/Route.h"
#include "routing/RtgCore.h"
#include "userobjects/attribute.h"
#include "userobjects/highlights_profile.h"
#include "userobjects/map_effectors.h"
#include "userobjects/object.h"
#include "userobjects/rtg_point_profile.h"
#include "userobjects/tube.h"
#include "userobjects/whole_simple.h"

namespace {

constexpr int kColumns = 2001;  // junctions of the road
constexpr uint32_t kItems = 2000;
constexpr int kSpeed = 90;  // km/h: 25 m a fix

// Junction `column` (fractional) of the road as gridgen.py places it.
TmPoint<int> roadPoint(double column) {
  const double masPerRadian = 648000000 / std::numbers::pi;
  const double stepLat = 100.0 / 6380935.276 * masPerRadian;
  const double stepLon = stepLat / std::cos(50 * 3600000 / masPerRadian);
  return {static_cast<int>(std::lround(10 * 3600000 + column * stepLon)), 50 * 3600000};
}

// Edge e of row 0 runs from junction e to junction e + 1; the nearest edges
// are found on row 0 from the longitude alone (the route keeps to it).
class RoadFinder : public effectors::EffectorFind {
 public:
  bool dataMeaning(std::uint32_t, std::uint32_t& meaning) override {
    meaning = 0;
    return true;
  }
  bool entityExtend(const magma::MpvIds&, magma::MpvIdsEx&) override { return false; }
  bool entityPoints(const magma::MpvIds& ids, std::vector<TmPoint<int>>& points) override {
    if (ids.entity >= kColumns - 1) return false;
    points = {roadPoint(ids.entity), roadPoint(ids.entity + 1)};
    return true;
  }
  bool findNearest(std::uint32_t, std::uint32_t, TmPoint<int> point, std::uint32_t count, std::uint32_t,
                   std::vector<std::uint32_t>& found) override {
    found.clear();
    const double step = roadPoint(1).x - roadPoint(0).x;
    const int edge = std::clamp(static_cast<int>((point.x - roadPoint(0).x) / step), 0, kColumns - 2);
    for (int e = edge; e < kColumns - 1 && found.size() < 6 * count; ++e) {
      found.insert(found.end(), {20, 0, static_cast<uint32_t>(e), 0, 0, 0});
    }
    return !found.empty();
  }
};

// The route line profile reads its models through "model_param"; the calls
// are not kept across iterations.
class LineMeat : public uotest::lineModelMeat {
 public:
  bool run(std::int32_t code, kanagom::cursorSlot& cursor, const kanagom::argList& args,
           const kanagom::resultList& results) override {
    const bool done = lineModelMeat::run(code, cursor, args, results);
    calls.clear();
    return done;
  }
};

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The road's atlas, the routing core on it and a guidance core with a voice.
class Rig {
 public:
  Rig() : clock_(platform::CalendarTime{2026, 12, 15, 10, 0, 0, 0, 2}) {
    platform::setClockSource(&clock_);
    char folder[] = "/tmp/ambrel_navigation_core_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    folder_ = folder;
    const std::string base = folder_ + "/road";
    const std::string command = "/usr/bin/python3 " AMBREL_SOURCE_DIR "/tools/fixtures/gridgen.py --rows 2 --cols " +
                                std::to_string(kColumns) + " --two-way --no-access --maps 1 --names germany_ta --routing-table > " +
                                base + ".json && /usr/bin/python3 " AMBREL_SOURCE_DIR "/tools/fixtures/mkgraph.py --atlas " +
                                base + ".json " + base;
    if (std::system(command.c_str()) != 0) std::abort();
    atlas_ = std::make_unique<AtlasTree>(platform::utf8ToUtf16(base + "/atlas.xml"));
    atlas_->setSelectionById(u"allmaps", 1);
    atlas_->selectAll(AtlasSheet::kOn);
    tube_.registerEffector(&whole_);
    tube_.registerEffector(&meat_);
    tube_.registerEffector(&find_);
    tube_.registerEffector(&conversion_);
    core_ = std::make_unique<rtg::RtgCore>(tube_, *atlas_);
    settings_ = beacon::createDoc(1);
    core_->init(true, 0, 0, *settings_, nullptr);
    layer_ = std::make_unique<kanagom::HighlightsProfile>(&tube_);
    core_->setHighlights(layer_.get());
    units_.selectSystem(nolt::UnitConvertor::kMetric);
    nav = std::make_unique<NavigationCore>(*core_, sounds, units_);

    std::filesystem::create_directory(folder_ + "/voice");
    writeText(folder_ + "/voice/sounds.tm6",
              "<?xml version=\"1.0\"?>\n<voice><version>2</version><id>en</id><lang>en</lang></voice>\n");
    std::string messages = "<?xml version=\"1.0\"?>\n<navigation><default_language>en</default_language>"
                           "<manoeuvres_set><languages>en</languages>";
    for (const char* name : {"standard_later", "standard_now", "keep_where_later", "keep_where_now", "sliproad_later",
                             "sliproad_now", "roundabout_later", "roundabout_now", "destination", "waypoint",
                             "destination_reached", "waypoint_reached"}) {
      messages += std::string("<manoeuvre><type>") + name + "</type><file>" + name +
                  ",_,%DISTANCE_AND_UNIT</file></manoeuvre>";
    }
    messages += "</manoeuvres_set></navigation>\n";
    writeText(folder_ + "/navigation.xml", messages);
    nav->loadVoiceTemplate(platform::utf8ToUtf16(folder_ + "/voice/"),
                           platform::utf8ToUtf16(folder_ + "/navigation.xml"));
  }
  ~Rig() {
    nav.reset();
    core_.reset();
    layer_.reset();
    tube_.deleteMatching(kanagom::usrObjectLoose());
    platform::setClockSource(nullptr);
    std::filesystem::remove_all(folder_);
  }

  kanagom::usrObject point(const char* type, double column) {
    const TmPoint<int> at = roadPoint(column);
    return kanagom::usrObject::build(core_->pointProfile(),
                                     {{"type", 7, {profileRtgPoint::typeEnumText(), std::string(type)}},
                                      {"unsnapped_coordinate", 10, {int64_t{at.y}, int64_t{at.x}}},
                                      {"conversion", 8, {std::string()}},
                                      {"rtg_points_set_name", 9, {std::u16string(u"bench")}}});
  }
  // Follows a new route from the middle of the first edge to the middle of
  // the last: 2,000 items. False when it cannot.
  bool start() {
    const uint32_t id = core_->computeRoute({point("departure", 0.5), point("destination", kItems - 0.5)}, 0, 0,
                                            rtg::RtgCore::kNoHeading);
    rtg::Route* route = core_->routeById(id);
    return route != nullptr && route->legCount() == 1 && route->leg(0).itemCount() == kItems &&
           nav->startWithRoute(id, 170);
  }
  // The fix `second` seconds into the drive, the clock set to it.
  GpsFixRecord fixAt(uint32_t second) {
    const uint32_t seconds = 10 * 3600 + second;
    platform::CalendarTime time{2026, 12, 15, int(seconds / 3600 % 24), int(seconds / 60 % 60), int(seconds % 60), 0, 2};
    clock_.setLocalTime(time);
    clock_.setUtcTime(time);
    GpsFixRecord fix = clearedGpsFix();
    const TmPoint<int> at = roadPoint(0.5 + second * kSpeed / 3.6 / 100);
    fix.longitude = at.x;
    fix.latitude = at.y + 40;  // about 1 m off the road's axis
    fix.speed = kSpeed;
    fix.course = 90;
    fix.date = 2026u << 16 | 12u << 8 | 15u;
    fix.time = (seconds / 3600 % 24) << 16 | (seconds / 60 % 60) << 8 | seconds % 60;
    fix.satellites = 8;
    fix.fix = 1;
    return fix;
  }

  benchsupport::CountingSounds sounds;
  std::unique_ptr<NavigationCore> nav;

 private:
  platform::ManualClock clock_;
  std::string folder_;
  kanagom::tube tube_;
  kanagom::wholeSimple whole_;
  LineMeat meat_;
  RoadFinder find_;
  uotest::idleConversion conversion_;
  std::unique_ptr<AtlasTree> atlas_;
  std::unique_ptr<beacon::Doc> settings_;
  std::unique_ptr<rtg::RtgCore> core_;
  std::unique_ptr<kanagom::HighlightsProfile> layer_;
  nolt::UnitConvertor units_;
};

void BM_OnGpsDataOnRoute(benchmark::State& state) {
  Rig rig;
  if (!rig.start()) {
    state.SkipWithError("no route of 2,000 items");
    return;
  }
  // The drive ends 200 m before the destination and starts again.
  const uint32_t lastSecond = static_cast<uint32_t>((kItems - 3) * 100 * 3.6 / kSpeed);
  uint32_t second = 0;
  uint64_t offRoute = 0;
  for (auto _ : state) {
    if (rig.nav->onGpsData(rig.fixAt(second)) != NavigationCore::kProcessed) ++offRoute;
    if (++second == lastSecond) {
      state.PauseTiming();
      if (!rig.start()) state.SkipWithError("no second route");
      second = 0;
      state.ResumeTiming();
    }
  }
  state.counters["not_processed"] = static_cast<double>(offRoute);
  state.counters["files_queued"] = static_cast<double>(rig.sounds.files);
}
BENCHMARK(BM_OnGpsDataOnRoute)->Unit(benchmark::kMicrosecond);

}  // namespace

// The manoeuvre announcer: one update per GPS fix while driving a 2,000-item
// route at 50 km/h, one fix a second (goal: at most 100 µs per fix). The
// route has four legs, a manoeuvre at the end of every third item and a
// roundabout at every 30th; the voice composes real file names and the
// sound service drops the jobs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "counting_sounds.h"
#include "foundation/unit_convertor.h"
#include "gps_core/GpsFixRecord.h"
#include "mapdata/AtlasTree.h"
#include "routing/ManoeuvreAnnouncer.h"
#include "routing/ManoeuvreRecord.h"
#include "routing/NavigationCore.h"
#include "routing/Route.h"
#include "routing/RoutePointInfo.h"
#include "routing/RoutePosition.h"
#include "routing/RtgCore.h"
#include "routing/SnappedRoutePosition.h"
#include "routing/Troubadour.h"
#include "scratch_folder.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"
#include "userobjects/rtg_point_profile.h"
#include "userobjects/tube.h"
#include "userobjects/whole_simple.h"

namespace {

// Builds an announcer with all it depends on from small generated files, then times it fix by fix.
// Rig writes the files, loads the same templates into the navigation core and the Troubadour, and
// lays out the route item by item without a route search. The benchmark loop passes the announcer
// the current position, then moves it on by one second of travel. Setup runs before the timed
// loop; the advance and the restart at the route's end are timed with the update.
constexpr uint32_t kLegs = 4;
constexpr uint32_t kItemsPerLeg = 500;

// Narrows the path one UTF-16 unit at a time, so it suits ASCII paths only. A file that cannot be
// opened ends the process.
void write(const std::u16string& path, const std::string& text) {
  std::ofstream out(std::string(path.begin(), path.end()), std::ios::binary);
  out << text;
  if (!out) std::abort();
}

// Templates as a voice has them: a few files per message.
std::string messagesDocument() {
  const char* messages[][2] = {
      {"standard_later", "<file>after</file><file>%DISTANCE_AND_UNIT</file><file>turn_,%MANOEUVRE_ID</file>"},
      {"standard_now", "<file>now</file><file>turn_,%MANOEUVRE_ID</file>"},
      {"roundabout_later", "<file>after</file><file>%DISTANCE_AND_UNIT</file><file>exit_,%EXIT_NUMBER</file>"},
      {"roundabout_now", "<file>now</file><file>exit_,%EXIT_NUMBER</file>"},
      {"manoeuvres_conjuction", "<file>then</file>"},
      {"waypoint", "<file>waypoint_,%WAYPOINT_NUMBER</file><file>in</file><file>%DISTANCE_AND_UNIT</file>"},
      {"destination", "<file>destination</file><file>in</file><file>%DISTANCE_AND_UNIT</file>"},
      {"waypoint_reached", "<file>waypoint_reached_,%WAYPOINT_NUMBER</file>"},
      {"destination_reached", "<file>destination_reached</file>"},
  };
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<navigation><default_language>en</default_language>"
                    "<manoeuvres_set><languages>en</languages>";
  for (const auto& message : messages) {
    xml += std::string("<manoeuvre><type>") + message[0] + "</type>" + message[1] + "</manoeuvre>";
  }
  return xml + "</manoeuvres_set></navigation>\n";
}

// Declaration order matters: the scratch folder is destroyed after everything that loaded files
// from it, and sounds must exist before troubadour, whose initializer takes it.
struct Rig {
  benchsupport::ScratchFolder scratch;
  kanagom::tube tube;
  kanagom::wholeSimple whole;
  std::unique_ptr<AtlasTree> atlas;
  std::unique_ptr<rtg::RtgCore> rtgCore;
  nolt::UnitConvertor units;
  // Separate from sounds, so that jobs from the core stay out of the jobs/fix counter.
  benchsupport::CountingSounds coreSounds;
  std::unique_ptr<NavigationCore> core;
  benchsupport::CountingSounds sounds;
  Troubadour troubadour{sounds};
  std::unique_ptr<ManoeuvreAnnouncer> announcer;
  std::unique_ptr<rtg::Route> route;

  Rig() {
    tube.registerEffector(&whole);
    const std::u16string folder = scratch.wide();
    write(folder + u"atlas.xml", "<atlas/>\n");
    atlas = std::make_unique<AtlasTree>(folder + u"atlas.xml");
    rtgCore = std::make_unique<rtg::RtgCore>(tube, *atlas);
    units.selectSystem(nolt::UnitConvertor::kMetric);
    core = std::make_unique<NavigationCore>(*rtgCore, coreSounds, units);
    write(folder + u"sounds.tm6",
          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<voice><version>2</version><id>en</id></voice>\n");
    write(folder + u"navigation.xml", messagesDocument());
    core->loadVoiceTemplate(folder, folder + u"navigation.xml");
    troubadour.setVoiceFolder(folder);
    if (!troubadour.load(u"en", folder + u"navigation.xml")) std::abort();

    std::vector<kanagom::usrObject> points;
    // One point per leg end: legs 0 to 2 end at a waypoint, leg 3 at the destination.
    for (uint32_t leg = 0; leg < kLegs; ++leg) {
      kanagom::usrObject point;
      point.attrOrCreate("type") = profileRtgPoint::typeAttribute(leg + 1 < kLegs ? "waypoint" : "destination");
      points.push_back(point);
    }
    if (!core->setRoutePoints(points, 0, 0, -1, true)) std::abort();

    // Items of 40 to 250 m (about 290 km in all).
    route = std::make_unique<rtg::Route>(*rtgCore, std::vector<kanagom::usrObject>{}, 0, 0, 0xFFFFFFFF);
    uint32_t n = 0;
    for (uint32_t leg = 0; leg < kLegs; ++leg) {
      auto items = std::make_unique<std::vector<RouteItem>>();
      for (uint32_t i = 0; i < kItemsPerLeg; ++i, ++n) {
        // 37 and 211 share no factor, so 211 consecutive items take each length from 40 to 250
        // once, in scattered order: n = 0, 1, 6 give 40, 77, 51.
        uint32_t length = 40 + (n * 37) % 211;
        items->push_back(RouteItem{20, 0, static_cast<uint16_t>(n), 0, length, length * 100});
      }
      route->appendLeg(std::make_unique<rtg::Leg>(*route, leg, std::move(items)));
    }
    n = 0;
    for (uint32_t leg = 0; leg < kLegs; ++leg) {
      for (uint32_t i = 0; i < kItemsPerLeg; ++i, ++n) {
        ManoeuvreRecord record{1, 0, 0, 0};
        // Must be tested first, because an n with n % 30 == 29 also has n % 3 == 2: n = 29 gives
        // {5, 2, 60, 255}, while n = 5 gives {2, 6, 0, 170}.
        if (n % 30 == 29) {
          record = {5, 1 + n % 4, 60, 255};
        } else if (n % 3 == 2) {
          record = {2, 1 + n % 7, 0, n % 2 == 0 ? 255u : 170u};
        }
        route->pointInfo(leg, i)->setManeuver(record);
      }
    }
    // The last item, n = 1999, matches neither case above (1999 % 3 is 1), so this replaces its
    // default record.
    route->pointInfo(kLegs - 1, kItemsPerLeg - 1)->setManeuver({6, 0, 0, 255});
    announcer = std::make_unique<ManoeuvreAnnouncer>(*core, troubadour, units);
    announcer->reset(ManoeuvreAnnouncer::kDefaultThreshold);
  }
  // Member order alone would destroy the route before the announcer that was updated with
  // positions on it. The core goes next, while the RtgCore, sounds and units it was built on still
  // exist.
  ~Rig() {
    announcer.reset();
    route.reset();
    core.reset();
  }
};

void BM_AnnouncerUpdate(benchmark::State& state) {
  Rig rig;
  GpsFixRecord fix = clearedGpsFix();
  fix.speed = 50;
  rtg::RoutePosition position(rig.route.get(), 0, 0, 0);
  uint64_t second = 0;
  uint64_t fixes = 0;
  for (auto _ : state) {
    rig.announcer->update(
        navigation::SnappedRoutePosition(rig.route.get(), position.leg(), position.item(), position.offset()), fix);
    ++fixes;
    // 50 km/h is 125/9 m/s.
    ++second;
    // Subtracting two truncated totals keeps rounding from adding up: the first step is 13 m, the
    // next eight are 14 m, exactly 125 m in nine seconds.
    uint32_t step = static_cast<uint32_t>(second * 125 / 9 - (second - 1) * 125 / 9);
    rtg::RoutePosition next = position.advancedBy(step);
    // A step is 13 or 14, never 0, so an unchanged position cannot come from an empty step.
    if (next == position) {  // the route's end: drive it again
      rig.announcer->reset(ManoeuvreAnnouncer::kDefaultThreshold);
      next = rtg::RoutePosition(rig.route.get(), 0, 0, 0);
    }
    position = next;
  }
  state.counters["jobs/fix"] = static_cast<double>(rig.sounds.jobs) / static_cast<double>(fixes);
  state.counters["fixes"] = static_cast<double>(fixes);
}
BENCHMARK(BM_AnnouncerUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

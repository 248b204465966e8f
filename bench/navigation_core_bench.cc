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
#include "road_rig.h"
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

using benchsupport::kRoadItems;
using benchsupport::roadPoint;

constexpr int kSpeed = 90;  // km/h: 25 m a fix

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The road's routing core and a guidance core with a voice.
class Rig : public benchsupport::RoadRig {
 public:
  Rig() : clock_(platform::CalendarTime{2026, 12, 15, 10, 0, 0, 0, 2}) {
    platform::setClockSource(&clock_);
    units_.selectSystem(nolt::UnitConvertor::kMetric);
    nav = std::make_unique<NavigationCore>(*core, sounds, units_);

    std::filesystem::create_directory(folder() + "/voice");
    writeText(folder() + "/voice/sounds.tm6",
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
    writeText(folder() + "/navigation.xml", messages);
    nav->loadVoiceTemplate(platform::utf8ToUtf16(folder() + "/voice/"),
                           platform::utf8ToUtf16(folder() + "/navigation.xml"));
  }
  ~Rig() override {
    nav.reset();
    platform::setClockSource(nullptr);
  }

  // Follows a new route of 2,000 items. False when it cannot.
  bool start() {
    const uint32_t id = computeRoute();
    return id != 0 && nav->startWithRoute(id, 170);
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
  nolt::UnitConvertor units_;
};

void BM_OnGpsDataOnRoute(benchmark::State& state) {
  Rig rig;
  if (!rig.start()) {
    state.SkipWithError("no route of 2,000 items");
    return;
  }
  // The drive ends 200 m before the destination and starts again.
  const uint32_t lastSecond = static_cast<uint32_t>((kRoadItems - 3) * 100 * 3.6 / kSpeed);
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

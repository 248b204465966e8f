// The odometer's share of a live fix: BM_OdometerStep (one counted step of
// onData: the merge, the distance and the counters) should stay within 3 x
// of BM_DistanceMas, the great-circle distance alone on the same points, so
// that the merge and the counters stay small beside it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "../tests/screens/gps_tmc_double.h"
#include "../tests/support/services_key.h"
#include "app/ResourceContainer.h"
#include "foundation/sphere_distance.h"
#include "foundation/user_folders.h"
#include "mapdata/AtlasTree.h"
#include "platform/text_codec.h"
#include "scratch_folder.h"
#include "screens/OdometerGui.h"

namespace {

void writeText(const std::u16string& path, const std::string& text) {
  std::ofstream(platform::utf16ToUtf8(path), std::ios::binary) << text;
}

// Two fixes on the equator 0.01 degree apart, counted in turn.
GpsFixRecord equatorFix(int32_t longitude) {
  GpsFixRecord fix = clearedGpsFix();
  fix.longitude = longitude;
  fix.latitude = 0;
  fix.fix = 1;
  return fix;
}

void BM_OdometerStep(benchmark::State& state) {
  benchsupport::ScratchFolder folder;
  const std::u16string base = folder.wide();
  setenv("XDG_CONFIG_HOME", platform::utf16ToUtf8(base).c_str(), 1);
  std::u16string user;
  settingsFilePair(base + u"odometer.xml", user);
  writeText(base + u"atlas.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<document><atlas/><app><odometer>" +
                                     platform::utf16ToUtf8(base) + "odometer.xml</odometer></app></document>\n");
  writeText(user,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<odometer><distance><private>0</private>"
            "<business>0</business><total>0</total></distance><counter>private</counter></odometer>\n");
  AtlasTree atlas(base + u"atlas.xml");
  korvane::ResourceContainer context;
  context.servicesForTests(kServicesTestKey).atlas = &atlas;
  korvane::GpsDouble gps;
  korvane::OdometerGui odometer(gps, context);
  const GpsFixRecord fixes[2] = {equatorFix(0), equatorFix(36000)};
  size_t next = 0;
  for (auto _ : state) {
    gps.listener->onGpsData(&fixes[next]);
    next ^= 1;
  }
  benchmark::DoNotOptimize(odometer.totalDistance());
  context.servicesForTests(kServicesTestKey).atlas = nullptr;
}
BENCHMARK(BM_OdometerStep);

void BM_DistanceMas(benchmark::State& state) {
  const TmPoint<int> points[2] = {{0, 0}, {36000, 0}};
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(nolt::distanceMas(points[next], points[next ^ 1]));
    next ^= 1;
  }
}
BENCHMARK(BM_DistanceMas);

}  // namespace

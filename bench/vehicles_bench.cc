// The vehicles tree and history on their hot paths: finding the last of
// 1,000 vehicles spread over 20 groups, writing points to the track log,
// and the last position over a full day of logged points and a newest day
// file of a full day of records.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/doc.h"
#include "foundation/text_conversion.h"
#include "tracking/PropertyDefinition.h"
#include "tracking/Vehicle.h"
#include "tracking/VehiclesGroup.h"
#include "tracking/VehiclesManager.h"
#include "tracking_core/VhlFile.h"

namespace {

constexpr int kGroups = 20;
constexpr int kVehicles = 1000;
constexpr uint32_t kDaySeconds = 86400;
constexpr uint32_t kDay = 2024u << 16 | 5 << 8 | 6;

// A fresh folder under /tmp, removed with its content at the end of the
// benchmark that made it.
struct BenchFolder {
  BenchFolder() : path(makeFolder()) {}
  ~BenchFolder() { std::filesystem::remove_all(path); }
  static std::string makeFolder();
  std::string path;
};

std::string BenchFolder::makeFolder() {
  char folder[] = "/tmp/ambrel-vehicles-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) std::abort();
  return folder;
}

// A manager over an empty vehicles document in `folder`.
std::unique_ptr<vehicles::VehiclesManager> makeManager(const std::string& folder) {
  std::string path = folder + "/veh.xml";
  FILE* file = std::fopen(path.c_str(), "w");
  std::fputs("<?xml version=\"1.0\"?>\n<vehicles><max_vehicle_id>0</max_vehicle_id></vehicles>\n", file);
  std::fclose(file);
  return std::make_unique<vehicles::VehiclesManager>(nolt::toWide(path), nolt::toWide(folder + "/user.xml"),
                                                     nolt::toWide(folder + "/vhl"));
}

GpsTrackPoint pointAt(uint32_t second, int state1) {
  GpsTrackPoint point;
  point.fix.longitude = 1000 + static_cast<int32_t>(second);
  point.fix.latitude = 2000;
  point.fix.date = kDay;
  point.fix.time = (second / 3600) << 16 | (second / 60 % 60) << 8 | second % 60;
  point.status = withTrackPointState(GpsTrackPoint::kDefaultStatus, 1, state1);
  return point;
}

void BM_FindLastOfThousandVehicles(benchmark::State& state) {
  BenchFolder folder;
  auto manager = makeManager(folder.path);
  vehicles::PropertyDefinitions& definitions = manager->propertyDefinitions();
  for (int g = 0; g < kGroups; ++g) {
    auto group = std::make_unique<vehicles::VehiclesGroup>(manager.get(), u"G" + nolt::toWide(std::to_string(g)),
                                                           manager->document(), manager->folder());
    for (int v = 0; v < kVehicles / kGroups; ++v) {
      int id = g * (kVehicles / kGroups) + v + 1;
      group->appendChild(manager->createVehicle(group.get(), u"V", manager->document(), manager->folder(),
                                                definitions, id));
    }
    manager->appendChild(std::move(group));
  }
  for (auto _ : state) {
    vehicles::Vehicle* vehicle = manager->findVehicle(vehicles::vehicleIdEquals, kVehicles);
    vehicle->giveBack();
    benchmark::DoNotOptimize(vehicle);
  }
}
BENCHMARK(BM_FindLastOfThousandVehicles)->Unit(benchmark::kMicrosecond);

// One vehicle under the manager, with its history folder's day file of a
// full day of records when `dayRecords` is set.
vehicles::Vehicle* addVehicle(vehicles::VehiclesManager& manager, bool dayRecords) {
  if (dayRecords) {
    std::vector<GpsTrackPoint> points;
    for (uint32_t second = 0; second < kDaySeconds; ++second) points.push_back(pointAt(second, 1));
    vhl::VhlFile file;
    if (!file.open(vehicles::Vehicle::historyFolder(manager.folder(), 1), kDay, false, true) ||
        !file.appendRecords(points.data(), static_cast<uint32_t>(points.size()))) {
      std::abort();
    }
  }
  auto vehicle = manager.createVehicle(&manager, u"Truck", manager.document(), manager.folder(),
                                       manager.propertyDefinitions(), 1);
  vehicles::Vehicle* added = vehicle.get();
  manager.appendChild(std::move(vehicle));
  added->refreshHistoryDays();
  return added;
}

void BM_LogTrackPoint(benchmark::State& state) {
  BenchFolder folder;
  auto manager = makeManager(folder.path);
  vehicles::Vehicle* vehicle = addVehicle(*manager, false);
  uint32_t second = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vehicle->logTrackPoint(pointAt(second, 2)));
    second = (second + 1) % kDaySeconds;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogTrackPoint);

void BM_LastPositionOverAFullDay(benchmark::State& state) {
  BenchFolder folder;
  auto manager = makeManager(folder.path);
  vehicles::Vehicle* vehicle = addVehicle(*manager, true);
  std::vector<GpsTrackPoint> logged;
  for (uint32_t second = 0; second < kDaySeconds; ++second) logged.push_back(pointAt(second, 2));
  if (!vehicle->logTrackPoints(logged)) std::abort();
  for (auto _ : state) benchmark::DoNotOptimize(vehicle->lastPosition(true));
}
BENCHMARK(BM_LastPositionOverAFullDay)->Unit(benchmark::kMillisecond);

}  // namespace

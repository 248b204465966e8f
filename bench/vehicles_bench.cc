// The vehicles tree and history on their hot paths: finding the last of
// 1,000 vehicles spread over 20 groups, writing points to the track log,
// the last position over a full day of logged points and a newest day file
// of a full day of records, and the manager's document: loading 1,500
// vehicles (4 properties, 3 tasks, 2 geofences each), saving 1,000 of
// them after 500 were removed, and loading one vehicle 15,000 and 30,000
// groups deep.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gps/linux_win32/Device.h"
#include "foundation/settings/doc.h"
#include "foundation/text_conversion.h"
#include "tracking/ATrackingHardware.h"
#include "tracking/PropertyDefinition.h"
#include "tracking/TrackingHardwareNoltSettings.h"
#include "tracking/Vehicle.h"
#include "tracking/VehiclesGroup.h"
#include "tracking/VehiclesManager.h"
#include "tracking_core/VhlFile.h"

namespace {

// kVehicles must divide evenly by kGroups: 1000 / 20 gives 50 vehicles a group, and only then does
// the last id equal kVehicles, which the search benchmark looks for.
constexpr int kGroups = 20;
constexpr int kVehicles = 1000;
constexpr uint32_t kDaySeconds = 86400;
// The high half holds 2024, the next byte 5 and the low byte 6, which gives 0x07E80506. The shifts
// bind tighter than the "|", so no brackets are needed.
constexpr uint32_t kDay = 2024u << 16 | 5 << 8 | 6;

// A fresh folder under /tmp, removed with its content at the end of the
// benchmark that made it.
struct BenchFolder {
  // Declare the folder before whatever works inside it: locals are destroyed in reverse order, so
  // the manager is gone before its files are deleted. Don't copy a BenchFolder, because each copy
  // would delete the same path.
  BenchFolder() : path(makeFolder()) {}
  ~BenchFolder() { std::filesystem::remove_all(path); }
  static std::string makeFolder();
  std::string path;
};

std::string BenchFolder::makeFolder() {
  // mkdtemp writes the final name over the six X's, so this has to be a writable array and not a
  // pointer to a literal.
  char folder[] = "/tmp/ambrel-vehicles-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) std::abort();
  return folder;
}

// A manager over an empty vehicles document in `folder`.
std::unique_ptr<vehicles::VehiclesManager> makeManager(const std::string& folder) {
  std::string path = folder + "/veh.xml";
  FILE* file = std::fopen(path.c_str(), "w");
  std::fputs("<?xml version=\"1.0\"?>\n<vehicles><max_vehicle_id>0</max_vehicle_id></vehicles>\n", file);
  // Closing flushes the buffered text, so the document is complete on disk before the manager is
  // given its path.
  std::fclose(file);
  return std::make_unique<vehicles::VehiclesManager>(nolt::toWide(path), nolt::toWide(folder + "/user.xml"),
                                                     nolt::toWide(folder + "/vhl"));
}

// The longitude grows by one per second, so no two points of a day share a position. state1 tells
// the sources apart: day file records carry 1, logged points 2.
GpsTrackPoint pointAt(uint32_t second, int state1) {
  GpsTrackPoint point;
  point.fix.longitude = 1000 + static_cast<int32_t>(second);
  point.fix.latitude = 2000;
  point.fix.date = kDay;
  // Hours, minutes and seconds take a byte each, from high to low. Second 3661 becomes 1, 1, 1, or
  // 0x010101.
  point.fix.time = (second / 3600) << 16 | (second / 60 % 60) << 8 | second % 60;
  point.status = withTrackPointState(GpsTrackPoint::kDefaultStatus, 1, state1);
  return point;
}

void BM_FindLastOfThousandVehicles(benchmark::State& state) {
  BenchFolder folder;
  auto manager = makeManager(folder.path);
  vehicles::PropertyDefinitions& definitions = manager->propertyDefinitions();
  for (int g = 0; g < kGroups; ++g) {
    char name[16];
    std::snprintf(name, sizeof name, "G%d", g);
    auto group = std::make_unique<vehicles::VehiclesGroup>(manager.get(), nolt::toWide(name),
                                                           manager->document(), manager->folder());
    for (int v = 0; v < kVehicles / kGroups; ++v) {
      // Ids run from 1 without gaps across the groups: g = 19 and v = 49 give 19 * 50 + 49 + 1 =
      // 1000.
      int id = g * (kVehicles / kGroups) + v + 1;
      group->appendChild(manager->createVehicle(group.get(), u"V", manager->document(), manager->folder(),
                                                definitions, id));
    }
    // The group is handed over only after it is filled, since the move leaves `group` empty.
    manager->appendChild(std::move(group));
  }
  for (auto _ : state) {
    vehicles::Vehicle* vehicle = manager->findVehicle(vehicles::vehicleIdEquals, kVehicles);
    // Each successful findVehicle is paired with one giveBack. The pointer stays usable here
    // because the vehicle remains in the manager's tree.
    vehicle->giveBack();
    benchmark::DoNotOptimize(vehicle);
  }
}
BENCHMARK(BM_FindLastOfThousandVehicles)->Unit(benchmark::kMicrosecond);

// One vehicle under the manager, with its history folder's day file of a
// full day of records when `dayRecords` is set.
vehicles::Vehicle* addVehicle(vehicles::VehiclesManager& manager, bool dayRecords) {
  // The day file is written in its own block, so the VhlFile is destroyed before the vehicle is
  // created. The id 1 in the history folder must match the id given to createVehicle, or the
  // records would belong to another vehicle.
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
  // The plain pointer is taken before the move empties `vehicle`. The manager owns the vehicle
  // from then on, so the returned pointer must not outlive it.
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
    // After second 86399 the count returns to 0, which keeps the time field valid and the date at
    // kDay however many passes are run.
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
  // The logged points cover the same day and seconds as the day file, so both sources hold 86,400
  // points when the timing starts.
  for (uint32_t second = 0; second < kDaySeconds; ++second) logged.push_back(pointAt(second, 2));
  if (!vehicle->logTrackPoints(logged)) std::abort();
  for (auto _ : state) benchmark::DoNotOptimize(vehicle->lastPosition(true));
}
BENCHMARK(BM_LastPositionOverAFullDay)->Unit(benchmark::kMillisecond);

// A hardware named "ZQB" with unit settings, two property definitions and
// the action "locate".
class BenchHardware : public thd::ATrackingHardware {
 public:
  // The name "locate" must equal the action_id of the tasks in writeFleetDocument. In the same way
  // "ZQB" and "__UNIT_ID" are the hardware and property names which that document uses.
  BenchHardware() { publishAction(thd::TrackingHardwareActionDefinition("locate", u"Locate", {1, 0, 0}, {0, 0, 0})); }
  std::u16string hardwareName() const override { return u"ZQB"; }
  std::unique_ptr<thd::ATrackingHardwareSettings> createSettings() const override {
    return std::make_unique<thd_nolt::TrackingHardwareNoltSettings>();
  }
  std::vector<PropertyDefinition> propertyDefinitions() const override {
    return {PropertyDefinition{u"__UNIT_ID", u"Unit", u"ZQB", 1, "", u""},
            PropertyDefinition{u"__PHONE_NUMBER", u"Phone", u"ZQB", 1, "", u""}};
  }
  std::vector<bool> runAction(thd::TrackingHardwareAction&, device::ADevice&,
                              const std::vector<vehicles::Vehicle*>& vehicles) override {
    // One false per vehicle keeps the result as long as the input, and no action is carried out.
    return std::vector<bool>(vehicles.size(), false);
  }
};

constexpr int kDocumentVehicles = 1500;
constexpr int kRemoved = 500;

// The default document of kDocumentVehicles vehicles in 10 groups.
void writeFleetDocument(const std::string& path) {
  // The 1500 is spelled out here and must be changed together with kDocumentVehicles, so that the
  // highest id in the document agrees with it.
  std::string text = "<?xml version=\"1.0\"?>\n<vehicles><max_vehicle_id>1500</max_vehicle_id>";
  std::string task =
      "<scheduler_task><enabled>1</enabled><visible>1</visible><communication_device>1</communication_device>"
      "<type>2</type><time>100</time><days_restrictions>127</days_restrictions>"
      "<hours_restrictions>16777215</hours_restrictions><action_id>locate</action_id>"
      "<last_scheduled_time>0</last_scheduled_time><scheduled_count>0</scheduled_count></scheduler_task>";
  for (int id = 1; id <= kDocumentVehicles; ++id) {
    std::string number = std::to_string(id);
    // The name carries the group path, and id % 10 spreads the vehicles evenly: id 1500 becomes
    // "/G0/V1500", and each of the ten groups gets 150.
    text += "<vehicle><id>" + number + "</id><name>/G" + std::to_string(id % 10) + "/V" + number +
            "</name><hardware>ZQB</hardware><property><id>__UNIT_ID</id><value>1-2-3-" + number +
            "</value></property>" + task + task + task +
            "<geofence><name>A</name><coordinates>1,2;3,4;5,6</coordinates><enabled>1</enabled>"
            "<warning_off>0</warning_off></geofence><geofence><name>B</name><coordinates>7,8</coordinates>"
            "<enabled>0</enabled><warning_off>1</warning_off></geofence></vehicle>";
  }
  text += "</vehicles>\n";
  FILE* file = std::fopen(path.c_str(), "w");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// The list points at the hardware member, so hardware is declared first and a Fleet must stay
// where it was built. The folder exists by the time the constructor body writes the document into
// it.
struct Fleet {
  Fleet() { writeFleetDocument(defaultPath()); }
  std::string defaultPath() const { return folder.path + "/default.xml"; }
  std::unique_ptr<vehicles::VehiclesManager> open() {
    return std::make_unique<vehicles::VehiclesManager>(nolt::toWide(defaultPath()),
                                                       nolt::toWide(folder.path + "/user/veh.xml"),
                                                       nolt::toWide(folder.path + "/vhl"));
  }
  BenchFolder folder;
  BenchHardware hardware;
  vehicles::HardwareList list{&hardware};
};

void BM_LoadAndInitialiseFleet(benchmark::State& state) {
  Fleet fleet;
  for (auto _ : state) {
    auto manager = fleet.open();
    if (!manager->initialise(fleet.list)) std::abort();
    state.PauseTiming();
    manager.reset();
    // The user folder is deleted after the manager is gone, so the next pass again starts from the
    // default document with no user document beside it. Building the manager is timed here as well
    // as initialise.
    std::filesystem::remove_all(fleet.folder.path + "/user");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadAndInitialiseFleet)->Unit(benchmark::kMillisecond);

void BM_SaveFleetDocument(benchmark::State& state) {
  Fleet fleet;
  for (auto _ : state) {
    state.PauseTiming();
    auto manager = fleet.open();
    if (!manager->initialise(fleet.list)) std::abort();
    // Ids 1 to 500 take 50 vehicles out of each group and leave 100 in each, 1000 in all. giveBack
    // comes while the vehicle is still in the tree.
    for (int id = 1; id <= kRemoved; ++id) {
      vehicles::Vehicle* vehicle = manager->findVehicle(vehicles::vehicleIdEquals, id);
      vehicle->giveBack();
      manager->removeChild(vehicle);
    }
    state.ResumeTiming();
    // Only the save is timed; loading and removing are done again in every pass with the timer
    // paused.
    if (!manager->saveDocument()) std::abort();
    state.PauseTiming();
    manager.reset();
    std::filesystem::remove_all(fleet.folder.path + "/user");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SaveFleetDocument)->Unit(benchmark::kMillisecond);

// One vehicle whose full name has state.range(0) "/": as many nested groups
// less one. Loading must stay linear in the name's length.
void BM_InitialiseOneDeepVehicle(benchmark::State& state) {
  BenchFolder folder;
  std::string name = "/";
  // The loop starts at 1 because the name already begins with a "/". A range of 3 gives
  // "/a/a/Deep": three slashes, two nested groups.
  for (int64_t level = 1; level < state.range(0); ++level) name += "a/";
  name += "Deep";
  std::string path = folder.path + "/default.xml";
  FILE* file = std::fopen(path.c_str(), "w");
  std::fputs(("<?xml version=\"1.0\"?>\n<vehicles><max_vehicle_id>1</max_vehicle_id><vehicle><id>1</id><name>" +
              name + "</name></vehicle></vehicles>\n").c_str(),
             file);
  std::fclose(file);
  BenchHardware hardware;
  vehicles::HardwareList list{&hardware};
  for (auto _ : state) {
    state.PauseTiming();
    auto manager = std::make_unique<vehicles::VehiclesManager>(
        nolt::toWide(path), nolt::toWide(folder.path + "/user/veh.xml"), nolt::toWide(folder.path + "/vhl"));
    state.ResumeTiming();
    if (!manager->initialise(list)) std::abort();
    state.PauseTiming();
    manager.reset();
    std::filesystem::remove_all(folder.path + "/user");
    state.ResumeTiming();
  }
}
// The second depth is twice the first, so with linear loading its time should roughly double; a
// fourfold time would point to quadratic work.
BENCHMARK(BM_InitialiseOneDeepVehicle)->Arg(15000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace

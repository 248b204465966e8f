// The tracking client over a real loopback line on the real clock, with
// zqbsim.py playing the tracking server: the connection sequence, a locate
// reported by the 500 ms tick, tracking started twice, a stop while the
// thread waits for the server or connects to a silent one, each failure's
// cause at the end of its request, the tracked vehicle's use, and where
// history folders are made.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/registry_settings.h"
#include "foundation/settings/doc.h"
#include "gps/scoped_registry.h"
#include "platform/window.h"
#include "support/child_process.h"
#include "support/failing_writes.h"
#include "support/test_support.h"
#include "tracking/Tracking.h"
#include "tracking/Vehicle.h"
#include "tracking/VehiclesManager.h"
#include "tracking/scoped_variable.h"
#include "tracking/zqb_rig.h"
#include "tracking/zqb_simulator.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::hexOf;
using testsupport::zqbScenario;
using testsupport::zqbStep;

constexpr int kClientLineWait = 5000;
// Registry major 1, minor 2, no patch: the TCP prefix 01 02 ff.
const std::string kRegistry = "[SOFTWARE\\Brastovel\\Set\\glenmoor_7]\nmajor_ver=1\nminor_ver=2\n";
const std::string kPrefix = "0102ff";
const std::string kTruckAddress = "0c59093241423132";
const std::string kTruck =
    "<vehicle><id>1</id><name>/Truck</name><hardware>ZQB</hardware>"
    "<property><id>__UNIT_ID</id><value>12-345-67890-AB12</value></property></vehicle>";

// A loopback port nothing listens on (bound, then released).
int closedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// Dispatches the test thread's messages (the client's tick) until `done`
// or `milliseconds` passed; true when done.
bool pumpUntil(const std::function<bool()>& done, int milliseconds) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    platform::Message message;
    while (platform::peekMessage(message)) platform::dispatchMessage(message);
    std::this_thread::yield();
  }
  return true;
}

class TrackingClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    record_ = new std::string(testsupport::runCommand(testsupport::pythonCommand(
                                  AMBREL_SOURCE_DIR "/tools/fixtures/zqbframe.py") +
                              " record '2024-05-06 12:34:56' 169723628 34251561 0 0x3F").output);
    while (!record_->empty() && record_->back() == '\n') record_->pop_back();
  }
  static void TearDownTestSuite() { delete record_; }

  void SetUp() override {
    testsupport::writeFile(dir_.file("registry.ini"), kRegistry);
    registry_.use(dir_.file("registry.ini"));
    oldIdentifier_ = RegistrySettings::instance().identifier;
    RegistrySettings::instance().identifier = u"glenmoor_7";
    std::filesystem::create_directories(userFolder());
  }
  void TearDown() override {
    client_.reset();
    if (simulator_ != nullptr) simulator_->kill();
    RegistrySettings::instance().identifier = oldIdentifier_;
  }

  std::string userFolder() const { return dir_.file("config/Ambrel/1.2"); }

  // The client over settings naming `port` (with `tracking` in place of the
  // whole "TRACKING" element when given) and a default vehicles document
  // holding `vehicles`.
  void makeClient(int port, const std::string& vehicles = kTruck, const std::string& tracking = "") {
    std::string keys = tracking;
    if (keys.empty()) {
      keys = "<TRACKING><server_ip_name>127.0.0.1</server_ip_name><server_port>" + std::to_string(port) +
             "</server_port><server_user_name>fleet</server_user_name>"
             "<server_password>155,7,65,92</server_password></TRACKING>";
    }
    testsupport::writeFile(dir_.file("settings.xml"), "<?xml version=\"1.0\"?>\n<settings>" + keys + "</settings>\n");
    settings_.open(testsupport::wide(dir_.file("settings.xml")));
    testsupport::writeFile(dir_.file("vehicles.xml"),
                           "<?xml version=\"1.0\"?>\n<vehicles><max_vehicle_id>4</max_vehicle_id>" + vehicles +
                               "</vehicles>\n");
    client_ = tracking::createTracking(settings_, testsupport::wide(userFolder() + "/vehicles.xml"),
                                       testsupport::wide(dir_.file("vehicles.xml")));
  }

  // Starts zqbsim.py on `steps` for `seconds` at most; its port.
  int startServer(const std::vector<std::string>& steps, int seconds = 10) {
    simulator_ = std::make_unique<testsupport::ChildProcess>();
    testsupport::writeFile(dir_.file("scenario.json"), zqbScenario(steps));
    EXPECT_TRUE(simulator_->spawn({"/usr/bin/python3", AMBREL_SOURCE_DIR "/tools/fixtures/zqbsim.py", "--tcp",
                                   dir_.file("scenario.json"), "--seconds", std::to_string(seconds)}));
    std::string first;
    EXPECT_TRUE(simulator_->readLine(first, kClientLineWait));
    EXPECT_EQ(first.rfind("PORT ", 0), 0u) << first;
    return first.size() > 5 ? std::stoi(first.substr(5)) : 0;
  }

  // The frames the server logged until `count` came (or it ended).
  std::vector<std::string> framesLogged() { return testsupport::zqbFramesLogged(*simulator_, kClientLineWait); }

  // The connection sequence up to the notices, as the server answers it.
  static std::vector<std::string> connectionSteps() {
    return {zqbStep(1, "J1", {hexOf("ver_2.1.0")}), zqbStep(100, "J1"), zqbStep(101, "J1"),
            zqbStep(104, "J1", {hexOf("ver_9.4.0")}), zqbStep(102, "J1", {"0000000000"})};
  }

  int32_t useCountOf(int32_t id) {
    vehicles::Vehicle* vehicle = client_->manager().findVehicle(vehicles::vehicleIdEquals, id);
    int32_t count = vehicle->useCount() - 1;
    vehicle->giveBack();
    return count;
  }

  static std::string* record_;
  testsupport::TempDir dir_;
  testsupport::ScopedVariable config_{"XDG_CONFIG_HOME", dir_.file("config").c_str()};
  gpstest::ScopedRegistry registry_;
  std::u16string oldIdentifier_;
  beacon::Doc settings_;
  std::unique_ptr<testsupport::ChildProcess> simulator_;
  std::unique_ptr<tracking::Tracking> client_;
};

std::string* TrackingClientTest::record_ = nullptr;

struct Reported {
  std::vector<GpsTrackPoint> points;
  std::vector<uint32_t> sequences;
};

TEST_F(TrackingClientTest, LocatesOnceAndTheTickEndsTheLocate) {
  ASSERT_EQ(*record_, "18050600b0f00a1dc6ec020aa329003f");
  std::vector<std::string> steps = connectionSteps();
  steps.push_back(zqbStep(5, "J", {*record_}));
  steps.push_back(zqbStep(6, "J1"));
  makeClient(startServer(steps));
  Reported reported;
  client_->setPositionCallback(&reported, [](const GpsTrackPoint& point, uint32_t sequence, void* data) {
    static_cast<Reported*>(data)->points.push_back(point);
    static_cast<Reported*>(data)->sequences.push_back(sequence);
  });

  ASSERT_EQ(client_->startTracking(false, 1), tracking::kTrackingStarted);
  EXPECT_TRUE(client_->isTracking());
  EXPECT_EQ(client_->trackedVehicle(), 1);
  EXPECT_EQ(useCountOf(1), 1);
  EXPECT_FALSE(client_->removeVehicle(1)) << "the tracked vehicle is in use";
  ASSERT_TRUE(pumpUntil([&] { return !client_->isTracking(); }, 10000));
  ASSERT_EQ(reported.points.size(), 1u);
  EXPECT_EQ(reported.points[0].fix.latitude, 169723628);
  EXPECT_EQ(reported.points[0].fix.longitude, 34251561);
  EXPECT_EQ(reported.sequences[0], 0u);

  const std::string login = kPrefix + hexOf("fleet") + "0a" + "9b07415c";
  EXPECT_EQ(framesLogged(), (std::vector<std::string>{"1:" + kPrefix + kTruckAddress, "100:" + login,
                                                      "101:" + kPrefix + kTruckAddress,
                                                      "104:" + kPrefix + kTruckAddress, "102:" + kPrefix + "00000000",
                                                      "5:" + kPrefix + kTruckAddress, "6:"}));
  EXPECT_EQ(useCountOf(1), 0);
  EXPECT_EQ(client_->trackedVehicle(), 0);
  EXPECT_TRUE(client_->removeVehicle(1));
}

TEST_F(TrackingClientTest, TrackingTwiceKeepsTheThreadAndAStopEndsTheWaitForTheServer) {
  std::vector<std::string> steps = connectionSteps();
  steps.push_back(zqbStep(5, "J1"));  // acknowledged, never answered
  makeClient(startServer(steps));

  ASSERT_EQ(client_->startTracking(true, 1), tracking::kTrackingStarted);
  ASSERT_EQ(client_->startTracking(true, 1), tracking::kTrackingStarted);
  EXPECT_EQ(useCountOf(1), 1);
  std::vector<std::string> frames;
  std::string line;
  while (frames.size() < 6 && simulator_->readLine(line, kClientLineWait)) frames.push_back(line);
  ASSERT_EQ(frames.size(), 6u) << "one connection, then the locate";
  EXPECT_NE(frames.back().find("\"command\": 5"), std::string::npos) << frames.back();

  const Clock::time_point start = Clock::now();
  client_->stopTracking();
  // A third of the 30 s the worker would otherwise wait for the reply.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  EXPECT_FALSE(client_->isTracking());
  EXPECT_EQ(useCountOf(1), 0);
  EXPECT_TRUE(client_->removeVehicle(1));
}

TEST_F(TrackingClientTest, EveryFailureEndsTheRequestWithItsCause) {
  struct Case {
    const char* what;
    std::vector<std::string> steps;  // none: no server
    bool repeat;
    int32_t id;
    std::string tracking;
    std::string vehicles;
    int answer;  // of startTracking
    int ended;   // the end callback's cause (when started)
  };
  const std::string noHost =
      "<TRACKING><server_port>1</server_port><server_user_name>fleet</server_user_name>"
      "<server_password>1,2</server_password></TRACKING>";
  const std::string noUnitId = "<vehicle><id>1</id><name>/Truck</name><hardware>ZQB</hardware></vehicle>";
  const std::string version = hexOf("ver_2.1.0");
  std::vector<std::string> emptyLocate = connectionSteps();
  emptyLocate.push_back(zqbStep(5, "J", {""}));
  emptyLocate.push_back(zqbStep(6, "J1"));
  // A track ends after three rounds in a row answered without a position,
  // 5 s apart, rather than showing an old position as current.
  std::vector<std::string> neverAPosition = connectionSteps();
  for (int round = 0; round < 3; ++round) {
    neverAPosition.push_back(zqbStep(5, "J", {""}));
    neverAPosition.push_back(zqbStep(6, "J1"));
  }
  std::vector<std::string> closedWhileTracking = connectionSteps();
  closedWhileTracking.push_back(zqbStep(5, "J", {*record_}));  // then the server closes the line
  const Case cases[] = {
      {"nothing listens", {}, false, 1, "", kTruck, tracking::kTrackingStarted, tracking::kServerUnreachable},
      {"login refused", {zqbStep(1, "J1", {version}), zqbStep(100, "JCE")}, false, 1, "", kTruck,
       tracking::kTrackingStarted, tracking::kLoginRefused},
      {"registration refused", {zqbStep(1, "J1", {version}), zqbStep(100, "J1"), zqbStep(101, "JCF")}, false, 1, "",
       kTruck, tracking::kTrackingStarted, tracking::kConnectionFailed},
      {"unit unknown to the server",
       {zqbStep(1, "J1", {version}), zqbStep(100, "J1"), zqbStep(101, "J1"), zqbStep(104, "J1", {hexOf("none")})},
       false, 1, "", kTruck, tracking::kTrackingStarted, tracking::kUnitUnknown},
      {"empty locate reply", emptyLocate, false, 1, "", kTruck, tracking::kTrackingStarted, tracking::kNoPosition},
      {"line closed while tracking", closedWhileTracking, true, 1, "", kTruck, tracking::kTrackingStarted,
       tracking::kLineClosed},
      {"three rounds without a position", neverAPosition, true, 1, "", kTruck, tracking::kTrackingStarted,
       tracking::kNoPosition},
      {"unknown vehicle", {}, false, 99, "", kTruck, tracking::kUnknownVehicle, -1},
      {"no server address", {}, false, 1, noHost, kTruck, tracking::kSettingsMissing, -1},
      {"no unit id", {}, false, 1, "", noUnitId, tracking::kInvalidUnitId, -1},
  };
  for (const Case& c : cases) {
    // The vehicles as the case has them, not as the last case saved them.
    std::filesystem::remove(userFolder() + "/vehicles.xml");
    // The server outlives the rounds a case takes (5 s apart).
    makeClient(c.steps.empty() ? closedPort() : startServer(c.steps, 30), c.vehicles, c.tracking);
    int ended = -1;
    client_->setEndCallback(&ended, [](int cause, void* data) { *static_cast<int*>(data) = cause; });
    ASSERT_EQ(client_->startTracking(c.repeat, c.id), c.answer) << c.what;
    if (c.answer == tracking::kTrackingStarted) {
      EXPECT_TRUE(client_->isTracking()) << c.what;
      EXPECT_TRUE(pumpUntil([&] { return ended != -1; }, 40000)) << c.what;
    }
    EXPECT_EQ(ended, c.ended) << c.what;
    EXPECT_FALSE(client_->isTracking()) << c.what;
    EXPECT_EQ(client_->requestPhase(), tracking::RequestPhase::kNone) << c.what;
    EXPECT_EQ(useCountOf(1), 0) << c.what;
    client_.reset();
    if (simulator_ != nullptr) simulator_->kill();
    simulator_.reset();
  }
}

TEST_F(TrackingClientTest, AStopEndsTheConnectOfAServerThatNeverAnswers) {
  // Expects a command never sent, so it acknowledges nothing: the connect
  // waits up to 15 s for the first acknowledgement, on the worker.
  makeClient(startServer({zqbStep(99, "J1")}));
  ASSERT_EQ(client_->startTracking(true, 1), tracking::kTrackingStarted);
  std::string line;
  ASSERT_TRUE(simulator_->readLine(line, kClientLineWait)) << "the version asked";
  EXPECT_EQ(client_->requestPhase(), tracking::RequestPhase::kConnecting);
  const Clock::time_point start = Clock::now();
  client_->stopTracking();
  // A third of the 15 s the connect would otherwise wait.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(client_->isTracking());
  EXPECT_EQ(useCountOf(1), 0);
}

TEST_F(TrackingClientTest, EditsVehiclesAndMakesHistoryFoldersInThePerUserFolder) {
  const std::string elsewhere = dir_.file("elsewhere");
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directories(userFolder() + "/vhlVEH00005");
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere);
  makeClient(0, kTruck + "<vehicle><id>2</id><name>/Unused</name></vehicle>");

  const int32_t added = client_->addVehicle();
  EXPECT_EQ(added, 6) << "id 5 has a history folder already";
  EXPECT_EQ(client_->vehicleName(added), u"");
  client_->renameVehicle(added, u"Van");
  EXPECT_FALSE(client_->setVehicleUnitId(added, u"bad"));
  EXPECT_FALSE(client_->setVehicleUnitId(added, u"7-8-9"));
  EXPECT_TRUE(client_->setVehicleUnitId(added, u"7-8-9-BUS1"));
  EXPECT_EQ(client_->vehicleUnitId(added), u"7-8-9-BUS1");
  EXPECT_EQ(client_->vehicleIds(true), (std::vector<int32_t>{1, 2, added}));
  EXPECT_EQ(client_->vehicleIds(false), (std::vector<int32_t>{1, added}));
  EXPECT_EQ(client_->vehicleName(added), u"Van");
  EXPECT_EQ(client_->manager().folder(), testsupport::wide(userFolder() + "/vhl"));
  // Every change is in the file at once, without waiting for the end of
  // the run: the added vehicle with its name and unit id, then its removal.
  const std::string saved = userFolder() + "/vehicles.xml";
  EXPECT_NE(testsupport::readFile(saved).find("7-8-9-BUS1"), std::string::npos);
  EXPECT_NE(testsupport::readFile(saved).find("<name>/Van</name>"), std::string::npos);
  EXPECT_TRUE(client_->removeVehicle(added));
  EXPECT_EQ(testsupport::readFile(saved).find("<name>/Van</name>"), std::string::npos);
  EXPECT_NE(testsupport::readFile(saved).find("<name>/Truck</name>"), std::string::npos);
  client_.reset();
  std::filesystem::current_path(previous);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

// On a full disk each change (add, removal, rename, unit id) is told with
// the system's reason and undone, so that the vehicles the client holds are
// those of the file.
TEST_F(TrackingClientTest, ChangesThatCannotBeSavedAreUndone) {
  makeClient(0);
  const int32_t kept = client_->addVehicle();
  client_->renameVehicle(kept, u"Van");
  ASSERT_TRUE(client_->setVehicleUnitId(kept, u"7-8-9-BUS1"));
  EXPECT_EQ(client_->saveFailure(), u"");
  const std::string saved = userFolder() + "/vehicles.xml";
  const std::string before = testsupport::readFile(saved);
  const std::u16string full = u"No space left on device";
  {
    testsupport::FailingWrites failing;
    EXPECT_EQ(client_->addVehicle(), 0);
    EXPECT_EQ(client_->saveFailure(), full);
    EXPECT_EQ(client_->vehicleIds(true), (std::vector<int32_t>{1, kept}));
    // A removal comes back whole, at its place.
    EXPECT_TRUE(client_->removeVehicle(kept));
    EXPECT_EQ(client_->saveFailure(), full);
    EXPECT_EQ(client_->vehicleIds(true), (std::vector<int32_t>{1, kept}));
    EXPECT_EQ(client_->vehicleUnitId(kept), u"7-8-9-BUS1");
    client_->renameVehicle(kept, u"Bus");
    EXPECT_EQ(client_->saveFailure(), full);
    EXPECT_EQ(client_->vehicleName(kept), u"Van");
    EXPECT_FALSE(client_->setVehicleUnitId(kept, u"1-2-3-CAR9"));
    EXPECT_EQ(client_->saveFailure(), full);
    EXPECT_EQ(client_->vehicleUnitId(kept), u"7-8-9-BUS1");
    // A unit id of the wrong form is no save failure.
    EXPECT_FALSE(client_->setVehicleUnitId(kept, u"bad"));
    EXPECT_EQ(client_->saveFailure(), u"");
  }
  EXPECT_EQ(testsupport::readFile(saved), before);
  // The next change that saves writes what the client holds.
  client_->renameVehicle(kept, u"Van2");
  EXPECT_EQ(client_->saveFailure(), u"");
  client_.reset();
  makeClient(0);
  EXPECT_EQ(client_->vehicleIds(true), (std::vector<int32_t>{1, kept}));
  EXPECT_EQ(client_->vehicleName(kept), u"Van2");
  EXPECT_EQ(client_->vehicleUnitId(kept), u"7-8-9-BUS1");
}

}  // namespace

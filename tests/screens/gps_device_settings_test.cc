// The receiver connection screen over a recording controller: the search's
// trial order, the mode table, a search without ports, a search that finds
// data on the second port (with "/TMC/mode" "none" meanwhile), the manual
// path over the system's ports (pseudo-terminals named COM3 and COM12 in a
// registry file of the test's own), and closing, which restores the port,
// speed and TMC mode and the controller's own listeners.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/ListViewPage.h"
#include "app/SettingReader.h"
#include "platform/text_codec.h"
#include "app/screen_fixture.h"
#include "screens/GpsDeviceSettings.h"
#include "screens/gps_tmc_double.h"
#include "support/test_support.h"

namespace {

using korvane::GpsDeviceSettings;

// Serial ports COM3 and COM12: pseudo-terminals named in a registry file
// that the process reads while the ports exist.
class SystemPorts {
 public:
  // Writes one line per port, mapping its name to the path of the terminal's slave side. The
  // stream is closed, and its text surely in the file, only when the constructor ends, so nothing
  // should read the ports before then.
  SystemPorts() {
    std::ofstream registry(dir_.file("registry.ini"));
    registry << "[HARDWARE\\DEVICEMAP\\SERIALCOMM]\n";
    for (const char* name : {"COM3", "COM12"}) {
      // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test
      // process.
      const int master = posix_openpt(O_RDWR | O_NOCTTY);
      // The slave side can be opened only after grantpt and unlockpt have both succeeded on the
      // master.
      if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) ADD_FAILURE() << "no pseudo-terminal";
      masters_.push_back(master);
      registry << name << "=" << ptsname(master) << "\n";
    }
    setenv("AMBREL_REGISTRY_FILE", dir_.file("registry.ini").c_str(), 1);
  }
  // The variable is cleared first, while dir_ still exists, because members are destroyed after
  // this body. Closing a master also ends its terminal, so screens that use the ports have to be
  // gone by now.
  ~SystemPorts() {
    unsetenv("AMBREL_REGISTRY_FILE");
    for (int master : masters_) close(master);
  }
  // A copy would close the same descriptors a second time.
  SystemPorts(const SystemPorts&) = delete;
  SystemPorts& operator=(const SystemPorts&) = delete;

 private:
  testsupport::TempDir dir_;
  std::vector<int> masters_;
};

// Does nothing when fired. The tests use only the addresses of such objects, to see whose listener
// is installed.
struct ControllerEvent : gpstmc::AGpsTmc::AGpsEvent {
  void onEvent() override {}
};

// Keeps the listeners installed and counts connections; logs connections
// and rebuilds of the sources with the TMC mode they would read.
struct ListenedGps : korvane::GpsDouble {
  // Each call is logged twice: connections holds just the on/off values, while steps shows where
  // the call falls among the restarts.
  int connect(bool on) override {
    connections.push_back(on);
    steps.push_back(on ? "connect" : "disconnect");
    return on ? 1 : 0;
  }
  // The mode is read at the moment of the call, so the entry proves what was stored when the
  // sources were rebuilt, not what is stored at the end. tmcMode must be set beforehand, since
  // calling an empty std::function throws.
  void restart() override { steps.push_back("restart " + platform::utf16ToUtf8(tmcMode())); }
  // Installs the new listener and returns the previous one, so a caller can keep it and put it
  // back later. setCantConnectListener works the same way.
  gpstmc::AGpsTmc::AGpsEvent* setTimeoutListener(gpstmc::AGpsTmc::AGpsEvent* l) override {
    std::swap(l, timeout);
    return l;
  }
  gpstmc::AGpsTmc::AGpsEvent* setCantConnectListener(gpstmc::AGpsTmc::AGpsEvent* l) override {
    std::swap(l, cantConnect);
    return l;
  }

  ControllerEvent ownTimeout, ownCantConnect;
  // The controller starts with its own listeners installed; a pointer equal to ownTimeout or
  // ownCantConnect after the dialog therefore shows that the screen has put them back.
  gpstmc::AGpsTmc::AGpsEvent* timeout = &ownTimeout;
  gpstmc::AGpsTmc::AGpsEvent* cantConnect = &ownCantConnect;
  std::vector<bool> connections;
  std::vector<std::string> steps;
  std::function<std::u16string()> tmcMode;
};

// Port 2 is not among the ports the searches below are given, so reading "2" afterwards means the
// value was restored and not left over from a trial.
constexpr const char* kSettings =
    "<settings><GPS><mode>manual</mode><serial><port>2</port><speed>9600</speed></serial></GPS>"
    "<TMC><mode>file</mode></TMC></settings>";

class GpsDeviceSettingsTest : public apptest::ScreenTest {
 protected:
  // The fallback "missing" tells an absent key from one that is present but empty.
  std::u16string setting(std::u16string_view key) { return korvane::readSettingOr(context_, key, u"missing"); }
  static std::u16string status(GpsDeviceSettings& screen) {
    return platform::windowText(platform::getDlgItem(screen.page(1).window(), 1078));
  }
  // Back, Next and Close belong to the host window, not to a page, so they are looked up there.
  static bool enabled(GpsDeviceSettings& screen, int button) {
    return platform::isWindowEnabled(platform::getDlgItem(screen.hostWindow(), button));
  }
  // Page 0 with the automatic row chosen, then Next.
  void startSearch(GpsDeviceSettings& screen) {
    // Only queues the step: nothing is searched until the test calls doModal. Key "3" is the
    // number that gpsModeNumber gives for "auto".
    then([&] {
      static_cast<korvane::ListViewPage&>(screen.page(0)).selectKey("3");
      tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kNextButton));
    });
  }
  std::u16string trying(std::u16string_view candidate) {
    return context_.translator()->translateId(403) + u" " + std::u16string(candidate) + u"...";
  }

  void SetUp() override {
    ScreenTest::SetUp();
    // The hook reads the setting afresh on each call, so restart logs the current mode and not the
    // one at set-up time.
    gps_.tmcMode = [this] { return setting(u"/TMC/mode"); };
  }

  ListenedGps gps_;
};

TEST(GpsDeviceSettingsTables, CandidatesTryEveryPortAtOneSpeedBeforeTheNext) {
  using C = GpsDeviceSettings::Candidate;
  // The ports vary fastest: two ports at five speeds give ten candidates, with both ports at 4800
  // before either at 9600.
  EXPECT_EQ(GpsDeviceSettings::searchCandidates({u"COM1", u"COM3"}),
            (std::vector<C>{{u"COM1", u"4800"},  {u"COM3", u"4800"},  {u"COM1", u"9600"},  {u"COM3", u"9600"},
                            {u"COM1", u"14400"}, {u"COM3", u"14400"}, {u"COM1", u"19200"}, {u"COM3", u"19200"},
                            {u"COM1", u"38400"}, {u"COM3", u"38400"}}));
  // Speeds alone make no candidate, so an empty port list gives an empty result.
  EXPECT_TRUE(GpsDeviceSettings::searchCandidates({}).empty());
}

// A name outside the table, including the empty one, gives 6, the same number as "manual".
TEST(GpsDeviceSettingsTables, ModeNamesReadThroughTheTable) {
  const std::pair<std::u16string, int> cases[] = {
      {u"serial", 0}, {u"bluetooth", 1}, {u"manual", 6}, {u"auto", 3}, {u"unknown", 6}, {u"", 6}};
  for (const auto& [name, number] : cases) EXPECT_EQ(GpsDeviceSettings::gpsModeNumber(name), number);
}

TEST_F(GpsDeviceSettingsTest, SerialModePreselectsNoRow) {
  // "serial" has number 0 and leaves the selection empty; "odd" is unknown and so selects row "6".
  const std::pair<const char*, std::string> cases[] = {{"serial", ""}, {"auto", "3"}, {"odd", "6"}};
  for (const auto& [mode, key] : cases) {
    // The settings are written before the screen is built, and each case gets a new screen.
    writeSettings(std::string("<settings><GPS><mode>") + mode + "</mode></GPS></settings>");
    GpsDeviceSettings screen(gps_, context_);
    then([&] {
      EXPECT_EQ(static_cast<korvane::ListViewPage&>(screen.page(0)).selectedKey(), key) << mode;
      platform::endDialog(screen.hostWindow(), 0);
    });
    screen.doModal(owner_);
  }
}

// With no candidates the search has already ended when the next step runs: Back is open again,
// Next stays closed. Choosing the automatic row has stored "auto" all the same.
TEST_F(GpsDeviceSettingsTest, ASearchWithoutPortsFindsNothingAtOnce) {
  writeSettings(kSettings);
  GpsDeviceSettings screen(gps_, context_);
  // Replaces the port list for the search, so it has to be called before the dialog runs.
  screen.setPortsForSearch({});
  startSearch(screen);
  then([&] {
    EXPECT_EQ(screen.currentPage(), 1u);
    EXPECT_EQ(screen.searchState(), GpsDeviceSettings::kNothingFound);
    EXPECT_EQ(status(screen), u"No GPS Found");
    EXPECT_TRUE(enabled(screen, korvane::kBackButton));
    EXPECT_FALSE(enabled(screen, korvane::kNextButton));
    EXPECT_EQ(setting(u"/GPS/mode"), u"auto");
    tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kCloseButton));
  });
  EXPECT_EQ(screen.doModal(owner_), 0);
  // Closing leaves the TMC mode, port and speed as kSettings had them.
  EXPECT_EQ(setting(u"/TMC/mode"), u"file");
  EXPECT_EQ(setting(u"/GPS/serial/port"), u"2");
  EXPECT_EQ(setting(u"/GPS/serial/speed"), u"9600");
  EXPECT_EQ(gps_.timeout, &gps_.ownTimeout);
  EXPECT_EQ(gps_.cantConnect, &gps_.ownCantConnect);
}

TEST_F(GpsDeviceSettingsTest, SearchKeepsThePortThatDeliversAndNextStoresManual) {
  writeSettings(kSettings);
  GpsDeviceSettings screen(gps_, context_);
  screen.setPortsForSearch({u"COM1", u"COM3"});
  startSearch(screen);
  then([&] {
    EXPECT_EQ(status(screen), trying(u"COM1, 4800"));
    EXPECT_EQ(setting(u"/TMC/mode"), u"none");
    EXPECT_EQ(setting(u"/GPS/serial/port"), u"1");
    EXPECT_FALSE(enabled(screen, korvane::kNextButton));
    // Fires whatever listener is installed, which during the search is the screen's. It moves to
    // the next candidate within the call, from COM1 to COM3 at 4800, so the status can be checked
    // at once.
    gps_.cantConnect->onEvent();
    EXPECT_EQ(status(screen), trying(u"COM3, 4800"));
    EXPECT_EQ(setting(u"/GPS/serial/port"), u"3");
    EXPECT_EQ(setting(u"/GPS/serial/speed"), u"4800");
    ASSERT_NE(gps_.listener, nullptr);
    // Only the fields set below carry data; control 1073 shows "n/a" because its value stays
    // cleared.
    GpsFixRecord fix = clearedGpsFix();
    fix.fix = 1;
    fix.satellites = 8;
    fix.course = 90;
    gps_.listener->onGpsData(&fix);
    EXPECT_EQ(status(screen), context_.translator()->translateId(404));
    EXPECT_EQ(platform::windowText(platform::getDlgItem(screen.page(1).window(), 1069)), u"yes");
    EXPECT_EQ(platform::windowText(platform::getDlgItem(screen.page(1).window(), 1071)), u"8");
    EXPECT_EQ(platform::windowText(platform::getDlgItem(screen.page(1).window(), 1077)), u"90");
    EXPECT_EQ(platform::windowText(platform::getDlgItem(screen.page(1).window(), 1073)), u"n/a");
    EXPECT_TRUE(enabled(screen, korvane::kNextButton));
    tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kNextButton));
  });
  EXPECT_EQ(screen.doModal(owner_), 0);
  // Next replaces "auto" with "manual" and keeps the port and speed that delivered, whereas the
  // TMC mode goes back to "file".
  EXPECT_EQ(setting(u"/GPS/mode"), u"manual");
  EXPECT_EQ(setting(u"/GPS/serial/port"), u"3");
  EXPECT_EQ(setting(u"/GPS/serial/speed"), u"4800");
  EXPECT_EQ(setting(u"/TMC/mode"), u"file");
  EXPECT_EQ(gps_.listener, nullptr);
  EXPECT_EQ(gps_.timeout, &gps_.ownTimeout);
  EXPECT_FALSE(gps_.connections.back());
  // The sources are rebuilt without TMC before the first port is tried, so
  // a TMC receiver of its own frees its port, and with it again at the end.
  EXPECT_EQ(gps_.steps, (std::vector<std::string>{"disconnect", "restart none", "disconnect", "connect", "disconnect",
                                                  "connect", "disconnect", "restart file"}));
}

// The dialog is ended directly, without Close or Next. After doModal the mode is still "none"; it
// returns to "file" when the screen is destroyed at the end of the inner scope.
TEST_F(GpsDeviceSettingsTest, TheScreenGoingAwayMidSearchRestoresTheTmcMode) {
  writeSettings(kSettings);
  {
    GpsDeviceSettings screen(gps_, context_);
    screen.setPortsForSearch({u"COM1"});
    startSearch(screen);
    then([&] { platform::endDialog(screen.hostWindow(), 0); });
    screen.doModal(owner_);
    EXPECT_EQ(setting(u"/TMC/mode"), u"none");
  }
  EXPECT_EQ(setting(u"/TMC/mode"), u"file");
  EXPECT_EQ(gps_.steps.back(), "restart file");
  EXPECT_EQ(gps_.cantConnect, &gps_.ownCantConnect);
}

// Search and close both change settings, but only keys that exist: with an empty document all four
// still read as missing.
TEST_F(GpsDeviceSettingsTest, MissingKeysAreNeverCreated) {
  writeSettings("<settings/>");
  GpsDeviceSettings screen(gps_, context_);
  screen.setPortsForSearch({u"COM1"});
  startSearch(screen);
  then([&] { tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kCloseButton)); });
  screen.doModal(owner_);
  for (std::u16string_view key : {u"/GPS/mode", u"/GPS/serial/port", u"/GPS/serial/speed", u"/TMC/mode"}) {
    EXPECT_EQ(setting(key), u"missing");
  }
}

TEST_F(GpsDeviceSettingsTest, ManualPathStoresThePortNumberAndSpeedAndTestsThem) {
  // Declared before the screen, so the ports exist when it lists them and are destroyed after it.
  SystemPorts system;
  writeSettings("<settings><GPS><mode>auto</mode><serial><port>3</port><speed>9600</speed></serial></GPS></settings>");
  GpsDeviceSettings screen(gps_, context_);
  // The return type is spelled out because a lambda would otherwise deduce a value and try to copy
  // the page.
  auto listPage = [&](size_t index) -> korvane::ListViewPage& {
    return static_cast<korvane::ListViewPage&>(screen.page(index));
  };
  auto text = [&](int control) { return platform::windowText(platform::getDlgItem(screen.page(1).window(), control)); };
  auto next = [&] { tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kNextButton)); };
  then([&] {
    listPage(0).selectKey("6");
    next();
  });
  then([&] {
    EXPECT_EQ(screen.currentPage(), 2u);
    EXPECT_EQ(setting(u"/GPS/mode"), u"manual");
    std::vector<std::string> ports;
    for (const korvane::ListViewRow& row : listPage(2).list().rows()) ports.push_back(row.key);
    // COM3 comes before COM12; sorting the names as plain text would put them the other way round.
    EXPECT_EQ(ports, (std::vector<std::string>{"COM3", "COM12"}));
    EXPECT_EQ(listPage(2).selectedKey(), "COM3");
    EXPECT_EQ(listPage(3).selectedKey(), "9600");
    EXPECT_TRUE(enabled(screen, korvane::kBackButton));
    EXPECT_TRUE(enabled(screen, korvane::kNextButton));
    listPage(2).selectKey("COM12");
    next();
  });
  then([&] {
    EXPECT_EQ(screen.currentPage(), 3u);
    // Only the number is stored: row "COM12" becomes "12", just as the stored "3" preselected
    // COM3.
    EXPECT_EQ(setting(u"/GPS/serial/port"), u"12");
    EXPECT_EQ(listPage(3).list().rows().size(), 11u);
    listPage(3).selectKey("4800");
    next();
  });
  then([&] {
    EXPECT_EQ(screen.currentPage(), 1u);
    EXPECT_EQ(setting(u"/GPS/serial/speed"), u"4800");
    // The connection is dropped before it is opened with the newly stored port and speed.
    EXPECT_EQ(gps_.connections, (std::vector<bool>{false, true}));
    EXPECT_EQ(status(screen), context_.translator()->translateId(349));
    EXPECT_EQ(text(1069), u"no");
    for (int control : {1071, 1073, 1074, 1075, 1076, 1077}) EXPECT_EQ(text(control), u"n/a") << control;
    EXPECT_TRUE(enabled(screen, korvane::kNextButton));
    // The status follows the latest event: timeout, then failure to connect, then data without a
    // fix each replace the text before it.
    gps_.timeout->onEvent();
    EXPECT_EQ(status(screen), context_.translator()->translateId(351));
    gps_.cantConnect->onEvent();
    EXPECT_EQ(status(screen), context_.translator()->translateId(352));
    ASSERT_NE(gps_.listener, nullptr);
    GpsFixRecord fix = clearedGpsFix();
    // A record without a fix still updates the fields, so the satellite count shows 3.
    fix.fix = 0;
    fix.satellites = 3;
    gps_.listener->onGpsData(&fix);
    EXPECT_EQ(status(screen), context_.translator()->translateId(350));
    EXPECT_EQ(text(1071), u"3");
    tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kBackButton));
  });
  then([&] {
    // Back stops the test: the controller has its own listeners again.
    EXPECT_EQ(screen.currentPage(), 3u);
    EXPECT_EQ(gps_.listener, nullptr);
    EXPECT_EQ(gps_.timeout, &gps_.ownTimeout);
    EXPECT_EQ(gps_.cantConnect, &gps_.ownCantConnect);
    EXPECT_FALSE(gps_.connections.back());
    tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kCloseButton));
  });
  EXPECT_EQ(screen.doModal(owner_), 0);
  EXPECT_TRUE(backend_.steps.empty());
  // Port 12 and speed 4800 had been stored on the way, yet Close brings back 3 and 9600. The mode
  // is not brought back: it was "auto" and remains "manual".
  EXPECT_EQ(setting(u"/GPS/serial/port"), u"3");
  EXPECT_EQ(setting(u"/GPS/serial/speed"), u"9600");
  EXPECT_EQ(setting(u"/GPS/mode"), u"manual");
}

}  // namespace

/*
 * Connects a GPS receiver through trial connections of the shared controller, either over a queue
 * of port and speed pairs or with one pair picked by hand. Each trial stores its pair in the
 * settings and reconnects, and the controller's events come back through listeners that the screen
 * installs for that time. Data fills the status page; in a search, a time-out or failed connection
 * moves on to the next pair. The order matters when leaving: the trial is disconnected and the
 * controller's listeners are put back before the TMC mode is restored, since that restarts the
 * sources.
 */
#include "screens/GpsDeviceSettings.h"

#include <new>

#include "app/ListViewPage.h"
#include "app/ResourceContainer.h"
#include "app/SettingReader.h"
#include "app/StaticPage.h"
#include "app/TranslatorRC.h"
#include "foundation/coordinate_text.h"
#include "foundation/decimal_reading.h"
#include "foundation/number_text.h"
#include "foundation/settings/rw_operator.h"
#include "foundation/tuple.h"
#include "foundation/unit_convertor.h"
#include "gps/linux_win32/COMDevice.h"
#include "platform/text_codec.h"
#include "screens/AGpsTmcGui.h"

namespace korvane {
namespace {

// The values are the positions at which createPages adds the pages, so both must change together.
enum Page : size_t { kModePage = 0, kStatusPage = 1, kPortPage = 2, kSpeedPage = 3 };

// The entry with the null name ends the table.
constexpr nolt::Tuple kGpsModes[] = {
    {u"manual", 6}, {u"serial", 0}, {u"bluetooth", 1}, {u"manual", 6}, {u"auto", 3}, {nullptr, 0},
};
constexpr int kAutomatic = 3;
constexpr int kManual = 6;

// The port is stored as its bare number, while the port list and the candidates use names such as
// "COM3". kPortPrefix is added or cut off wherever the two meet.
constexpr std::u16string_view kGpsModeKey = u"/GPS/mode";
constexpr std::u16string_view kPortKey = u"/GPS/serial/port";
constexpr std::u16string_view kSpeedKey = u"/GPS/serial/speed";
constexpr std::u16string_view kTmcModeKey = u"/TMC/mode";
constexpr std::u16string_view kPortPrefix = u"COM";

constexpr const char16_t* kSearchSpeeds[] = {u"4800", u"9600", u"14400", u"19200", u"38400"};
constexpr const char* kSpeeds[] = {"2400",  "4800",  "9600",   "14400",  "19200", "38400",
                                   "56000", "57600", "115200", "128000", "256000"};

// Status page controls.
constexpr int kFixValid = 1069;
constexpr int kSatellites = 1071;
constexpr int kLatitude = 1073;
constexpr int kLongitude = 1074;
constexpr int kAltitude = 1075;
constexpr int kSpeed = 1076;
constexpr int kCourse = 1077;
constexpr int kStatus = 1078;
constexpr std::u16string_view kNotAvailable = u"n/a";
constexpr int kFixCoordinateStyle = 1;
constexpr int kFixLatitudeHemisphere = 2;
constexpr int kFixLongitudeHemisphere = 1;

}  // namespace

GpsDeviceSettings::GpsDeviceSettings(AGpsTmcGui& gps, ResourceContainer& context)
    : Wizard(context, kThreeButtonHost), gps_(gps) {}

GpsDeviceSettings::~GpsDeviceSettings() {
  // Closing the program while a test or search runs must not leave
  // "/TMC/mode" at "none" nor the controller without its listeners.
  stopTest();
  restoreTmcMode();
}

std::vector<GpsDeviceSettings::Candidate> GpsDeviceSettings::searchCandidates(
    const std::vector<std::u16string>& ports) {
  std::vector<Candidate> candidates;
  // Speed is the outer loop: COM1 and COM3 give COM1 at 4800, COM3 at 4800, COM1 at 9600 and so
  // on, ten candidates in all.
  for (const char16_t* speed : kSearchSpeeds) {
    for (const std::u16string& port : ports) candidates.push_back({port, speed});
  }
  return candidates;
}

int GpsDeviceSettings::gpsModeNumber(std::u16string_view name) { return nolt::Tuple::fieldIndex(kGpsModes, name); }

void GpsDeviceSettings::createPages() {
  // Read before any trial overwrites the keys, because onOk writes these two values back.
  startSpeed_ = setting(kSpeedKey, u"4800");
  startPort_ = setting(kPortKey, u"1");
  mode_ = gpsModeNumber(setting(kGpsModeKey, u"manual"));

  auto modes = std::make_unique<ListViewPage>(context(), false);
  modes_ = modes.get();
  addPage(std::move(modes));
  modes_->setTitleById(378);
  // The row keys are the mode numbers as text, which onNext reads back as a number.
  modes_->addRow(context().translator()->translateId(400), "3", u"", 0, 0, {});
  modes_->addRow(context().translator()->translateId(402), "6", u"", 0, 0, {});
  modes_->selectKey(std::to_string(mode_));
  modes_->setRowActivatedEvent(&rowActivatedEvent_);

  auto status = std::make_unique<StaticPage>(context(), 151, 0);
  status_ = status.get();
  addPage(std::move(status));
  status_->setTitleById(149);

  auto ports = std::make_unique<ListViewPage>(context(), false);
  ports_ = ports.get();
  addPage(std::move(ports));
  ports_->setTitleById(147);
  device::COMDevice device;
  for (const std::u16string& port : device.listPorts()) ports_->addRow(port, platform::utf16ToUtf8(port), u"", 0, 0, {});
  ports_->setRowActivatedEvent(&rowActivatedEvent_);

  auto speeds = std::make_unique<ListViewPage>(context(), false);
  speeds_ = speeds.get();
  addPage(std::move(speeds));
  speeds_->setTitleById(148);
  for (const char* speed : kSpeeds) speeds_->addRow(platform::utf8ToUtf16(speed), speed, u"", 0, 0, {});
  speeds_->setRowActivatedEvent(&rowActivatedEvent_);

  // Only the mode page starts visible; goTo later hides one page and shows another.
  for (size_t page = 1; page < pageCount(); ++page) showPage(page, false);
  showPage(kModePage, true);
  setCurrentPage(kModePage);
  enableButton1008(true);
  enableButton1007(false);
}

void GpsDeviceSettings::rowActivated(platform::WindowHandle, const std::string& key) {
  if (!key.empty()) onNext(hostWindow());
}

void GpsDeviceSettings::onNext(platform::WindowHandle host) {
  switch (currentPage()) {
    case kModePage: {
      const std::optional<int> mode = nolt::readDecimal<int>(modes_->selectedKey(), {.cRuntime = true});
      // A selected key that does not read as a number, such as an empty one, leaves the driver on
      // this page.
      if (!mode) return;
      mode_ = *mode;
      if (mode_ == kAutomatic) {
        update(kGpsModeKey, u"auto");
        goTo(kStatusPage);
        startSearch();
      } else {
        update(kGpsModeKey, u"manual");
        // The stored number gets its prefix back to match the row keys: "1" selects "COM1".
        ports_->selectKey(platform::utf16ToUtf8(std::u16string(kPortPrefix) + setting(kPortKey, u"1")));
        speeds_->selectKey(platform::utf16ToUtf8(setting(kSpeedKey, u"4800")));
        goTo(kPortPage);
      }
      return;
    }
    case kStatusPage:
      // The port and speed of the last trial stay in the settings. "manual" replaces the "auto"
      // that the mode page wrote for a search.
      stopTest();
      restoreTmcMode();
      update(kGpsModeKey, u"manual");
      platform::endDialog(host, 0);
      return;
    case kPortPage: {
      const std::u16string port = platform::utf8ToUtf16(ports_->selectedKey());
      // Needs at least one character after the prefix; "COM7" is stored as "7".
      if (port.size() <= kPortPrefix.size()) return;
      update(kPortKey, port.substr(kPortPrefix.size()));
      goTo(kSpeedPage);
      return;
    }
    case kSpeedPage: {
      const std::string speed = speeds_->selectedKey();
      if (speed.empty()) return;
      update(kSpeedKey, platform::utf8ToUtf16(speed));
      // The page is shown before the test starts, and the speed is already stored, so the
      // connection is made with the pair just chosen.
      goTo(kStatusPage);
      startTest();
      return;
    }
  }
}

void GpsDeviceSettings::onBack(platform::WindowHandle) {
  switch (currentPage()) {
    case kStatusPage:
      stopTest();
      restoreTmcMode();
      // Back follows the way the driver came: a manual test was reached through the speed page, a
      // search straight from the mode page.
      goTo(mode_ == 2 || mode_ == kManual ? kSpeedPage : kModePage);
      return;
    case kPortPage:
      goTo(kModePage);
      return;
    case kSpeedPage:
      goTo(kPortPage);
      return;
  }
}

void GpsDeviceSettings::onOk(platform::WindowHandle host) {
  stopTest();
  // The old port and speed go back before restoreTmcMode, whose restart rebuilds the sources from
  // the settings.
  update(kPortKey, startPort_);
  update(kSpeedKey, startSpeed_);
  restoreTmcMode();
  platform::endDialog(host, 0);
}

void GpsDeviceSettings::goTo(size_t page) {
  showPage(currentPage(), false);
  showPage(page, true);
  setCurrentPage(page);
  enableButton1007(page != kModePage);
  // On the status page Next stays off during a search and after a fruitless one. A manual test
  // leaves the state idle, so there Next is available at once.
  enableButton1008(page != kStatusPage || (state_ != kSearching && state_ != kNothingFound));
}

void GpsDeviceSettings::startTest() {
  resetStatus();
  // The old connection is closed before the listeners are exchanged, and the new one is opened
  // only when they are in place, so its first event reaches this screen.
  gps_.connect(false);
  gps_.addGpsListener(&gpsDataEvent_);
  // Installing a listener returns the one it replaces, kept here for releaseListeners.
  keptTimeout_ = gps_.setTimeoutListener(&timeOutEvent_);
  keptCantConnect_ = gps_.setCantConnectListener(&cantConnectEvent_);
  listening_ = true;
  gps_.connect(true);
}

void GpsDeviceSettings::startSearch() {
  resetStatus();
  // A TMC receiver of its own holds its port until its source is rebuilt
  // from the settings: the search must be free to try that port too, so
  // the ports are listed once it has let go.
  gps_.connect(false);
  // Saved before the key is overwritten. A missing key gives an empty text, which restoreTmcMode
  // takes as nothing to restore.
  savedTmcMode_ = setting(kTmcModeKey, u"");
  update(kTmcModeKey, u"none");
  gps_.restart();
  const std::vector<Candidate> all = searchCandidates(searchPorts_ ? *searchPorts_ : device::COMDevice().listPorts());
  candidates_.assign(all.begin(), all.end());
  gps_.addGpsListener(&autoGpsDataEvent_);
  keptTimeout_ = gps_.setTimeoutListener(&autoTimeOutEvent_);
  keptCantConnect_ = gps_.setCantConnectListener(&autoCantConnectEvent_);
  listening_ = true;
  state_ = kSearching;
  // goTo enabled Next because the state was still idle then; onData enables it again once data
  // arrives.
  enableButton1008(false);
  tryNextCandidate();
}

// Takes one candidate from the queue per call. It is also the reaction to a time-out and to a
// failed connection, so the events drive the search and there is no loop.
void GpsDeviceSettings::tryNextCandidate() {
  if (candidates_.empty()) {
    // Next stays disabled, and the search's listeners remain installed until stopTest.
    state_ = kNothingFound;
    setStatus(u"No GPS Found");
    return;
  }
  // A copy, because pop_front destroys the queue's element while its texts are still needed below.
  const Candidate candidate = candidates_.front();
  candidates_.pop_front();
  setStatus(context().translator()->translateId(403) + u" " + candidate.port + u", " + candidate.speed + u"...");
  platform::Message message;
  while (platform::peekMessage(message)) platform::dispatchMessage(message);
  update(kPortKey, candidate.port.substr(kPortPrefix.size()));
  update(kSpeedKey, candidate.speed);
  // Closes the previous candidate's connection so that the next one opens with the pair just
  // stored.
  gps_.connect(false);
  gps_.connect(true);
}

void GpsDeviceSettings::stopTest() {
  // The state is reset even when no listeners are installed, since goTo uses it to decide on Next.
  state_ = kIdle;
  if (!listening_) return;
  // Disconnects while the screen still listens, so the controller's own listeners are not back in
  // place until the trial connection has been told to close.
  gps_.connect(false);
  releaseListeners();
}

// May run only while listening_ is set: otherwise the kept pointers are null or stale and would
// replace the controller's listeners. Both data listeners are removed because it is not recorded
// which of them the trial added.
void GpsDeviceSettings::releaseListeners() {
  gps_.setTimeoutListener(keptTimeout_);
  gps_.setCantConnectListener(keptCantConnect_);
  gps_.removeGpsListener(&gpsDataEvent_, false);
  gps_.removeGpsListener(&autoGpsDataEvent_, false);
  listening_ = false;
}

void GpsDeviceSettings::restoreTmcMode() {
  if (savedTmcMode_.empty()) return;
  update(kTmcModeKey, savedTmcMode_);
  // The cleared text marks the mode as restored, so a later call, such as the destructor's, does
  // not restart the sources again.
  savedTmcMode_.clear();
  // The TMC receiver takes its port again.
  gps_.restart();
}

void GpsDeviceSettings::DataEvent::onGpsData(const GpsFixRecord* fix) {
  // An event without a fix record is ignored and does not count as received data.
  if (fix != nullptr) screen_.onData(*fix, search_);
}

void GpsDeviceSettings::onData(const GpsFixRecord& fix, bool search) {
  // In a search any record counts as success, even one without a position: its arrival is enough
  // to accept the port and speed.
  showFix(fix);
  if (!search) {
    setStatusId(350);
    return;
  }
  setStatusId(404);
  state_ = kDataReceived;
  enableButton1008(true);
}

// Clears what an earlier trial left, so old values are not taken for data from the new connection.
void GpsDeviceSettings::resetStatus() {
  setText(kFixValid, u"no");
  for (int control : {kSatellites, kLatitude, kLongitude, kAltitude, kSpeed, kCourse}) setText(control, kNotAvailable);
  setStatusId(349);
}

void GpsDeviceSettings::showFix(const GpsFixRecord& fix) {
  setText(kFixValid, fix.fix == 1 ? u"yes" : u"no");
  setText(kSatellites, fix.satellites == GpsFixRecord::kNoSatellites ? std::u16string(kNotAvailable)
                                                                      : nolt::formatInt64(fix.satellites));
  // One test covers both coordinates, so they are shown or marked as not available together.
  const bool position = gpsFixHasPosition(fix);
  setText(kLatitude, position ? nolt::formatCoordinateMas(fix.latitude, kFixCoordinateStyle, kFixLatitudeHemisphere)
                              : std::u16string(kNotAvailable));
  setText(kLongitude, position ? nolt::formatCoordinateMas(fix.longitude, kFixCoordinateStyle, kFixLongitudeHemisphere)
                               : std::u16string(kNotAvailable));
  // Both texts keep "n/a" when the fix lacks the value or there is no unit convertor to format it.
  std::u16string altitude(kNotAvailable), speed(kNotAvailable);
  if (context().unitConvertor() != nullptr) {
    if (fix.altitude != GpsFixRecord::kNoAltitude) {
      context().unitConvertor()->format(fix.altitude, nolt::UnitConvertor::kHeight, altitude, 4, 0);
    }
    if (fix.speed != GpsFixRecord::kNoSpeed) {
      context().unitConvertor()->format(fix.speed, nolt::UnitConvertor::kSpeed, speed, 3, 0);
    }
  }
  setText(kAltitude, altitude);
  setText(kSpeed, speed);
  setText(kCourse, fix.course == GpsFixRecord::kNoCourse ? std::u16string(kNotAvailable) : nolt::formatInt64(fix.course));
}

void GpsDeviceSettings::setStatus(std::u16string_view text) { setText(kStatus, text); }
void GpsDeviceSettings::setStatusId(uint32_t id) { setStatus(context().translator()->translateId(id)); }

void GpsDeviceSettings::setText(int control, std::u16string_view text) {
  // The controls belong to the status page's window, so createPages must have run first.
  platform::setWindowText(platform::getDlgItem(status_->window(), control), text);
}

void GpsDeviceSettings::update(std::u16string_view key, std::u16string_view value) {
  // Without a settings document nothing is written and the caller simply goes on.
  if (context().settingsDocument() == nullptr) return;
  beacon::RWOperator(*context().settingsDocument(), u"/").updateString(key, value, std::nothrow);
}

std::u16string GpsDeviceSettings::setting(std::u16string_view key, std::u16string_view defaultText) {
  return readSettingOr(context(), key, defaultText);
}

}  // namespace korvane

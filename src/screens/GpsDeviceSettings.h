// The receiver connection: the driver either lets the screen search every
// serial port at 4800, 9600, 14400, 19200 and 38400 bit/s (all ports at one
// speed before the next) until NMEA data arrives, or picks a port and a
// speed by hand and watches a live test. A trial writes "/GPS/serial/port"
// and "/GPS/serial/speed" and reconnects the controller; the screen only
// updates keys that exist. While searching "/TMC/mode" reads "none" so that
// no TMC source holds a port. Closing restores the port, speed and TMC mode
// in force before; Next on the status page keeps the found port and stores
// "/GPS/mode" "manual". A running test or search is stopped before the
// status page is left or the screen goes, by whatever way, so the
// controller gets its own listeners back and is left disconnected.
//
// Pages: 0 the mode (automatic "3" or manual "6"), 1 the status page, 2 the
// ports, 3 the speeds. Built on the stack and run modally. GUI thread.
#ifndef AMBREL_SCREENS_GPS_DEVICE_SETTINGS_H_
#define AMBREL_SCREENS_GPS_DEVICE_SETTINGS_H_

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ScreenEvents.h"
#include "app/Wizard.h"
#include "gps/AGpsTmc.h"
#include "gps_core/GpsFixRecord.h"

namespace korvane {

class AGpsTmcGui;
class ListViewPage;
class StaticPage;

class GpsDeviceSettings : public Wizard {
 public:
  // A port name ("COM" and its number) and a speed, both as text.
  struct Candidate {
    std::u16string port;
    std::u16string speed;
    friend bool operator==(const Candidate&, const Candidate&) = default;
  };
  enum SearchState { kIdle = 0, kDataReceived = 1, kNothingFound = 2, kSearching = 3 };

  GpsDeviceSettings(AGpsTmcGui& gps, ResourceContainer& context);
  ~GpsDeviceSettings() override;

  // The trial order of an automatic search over `ports`: every port at each
  // speed in turn.
  static std::vector<Candidate> searchCandidates(const std::vector<std::u16string>& ports);
  // "/GPS/mode" as its number; a text outside the table reads as 6.
  static int gpsModeNumber(std::u16string_view name);

  void createPages() override;
  void onNext(platform::WindowHandle host) override;
  void onBack(platform::WindowHandle host) override;
  void onOk(platform::WindowHandle host) override;

  SearchState searchState() const { return state_; }
  // The ports the search has still to try.
  const std::deque<Candidate>& candidates() const { return candidates_; }
  // Runs the search over `ports` (the system's serial ports by default).
  void setPortsForSearch(std::vector<std::u16string> ports) { searchPorts_ = std::move(ports); }

 private:
  // A plain controller event (time-out, cannot connect) calling one
  // reaction of the screen.
  class ReactionEvent final : public gpstmc::AGpsTmc::AGpsEvent {
   public:
    ReactionEvent(GpsDeviceSettings& screen, void (GpsDeviceSettings::*reaction)())
        : screen_(screen), reaction_(reaction) {}
    void onEvent() override { (screen_.*reaction_)(); }

   private:
    GpsDeviceSettings& screen_;
    void (GpsDeviceSettings::*reaction_)();
  };
  // A fix of a manual test (status 350) or of the search (status 404).
  class DataEvent final : public gpstmc::AGpsTmc::AGpsDataEvent {
   public:
    DataEvent(GpsDeviceSettings& screen, bool search) : screen_(screen), search_(search) {}
    void onGpsData(const GpsFixRecord* fix) override;
    void onStateChanged(const int*) override {}

   private:
    GpsDeviceSettings& screen_;
    bool search_;
  };
  void onTestTimeout() { setStatusId(351); }
  void onTestCantConnect() { setStatusId(352); }
  void onData(const GpsFixRecord& fix, bool search);
  void rowActivated(platform::WindowHandle, const std::string& key);

  void startTest();
  // Disconnects, sets "/TMC/mode" "none" and rebuilds the sources, so that
  // no TMC receiver holds a port, then tries the first candidate.
  void startSearch();
  void stopTest();
  void tryNextCandidate();
  // Puts the controller's own listeners back and forgets the screen's.
  void releaseListeners();
  // Puts back the "/TMC/mode" the search saved and rebuilds the sources
  // with it; nothing when none is saved.
  void restoreTmcMode();
  void resetStatus();
  void showFix(const GpsFixRecord& fix);
  void setStatus(std::u16string_view text);
  void setStatusId(uint32_t id);
  void setText(int control, std::u16string_view text);
  void goTo(size_t page);
  // Writes `key` only where it exists.
  void update(std::u16string_view key, std::u16string_view value);
  std::u16string setting(std::u16string_view key, std::u16string_view defaultText);

  AGpsTmcGui& gps_;
  ListViewPage* modes_ = nullptr;   // owned by the screen
  StaticPage* status_ = nullptr;    // owned by the screen
  ListViewPage* ports_ = nullptr;   // owned by the screen
  ListViewPage* speeds_ = nullptr;  // owned by the screen
  BoundDataEvent<GpsDeviceSettings> rowActivatedEvent_{*this, &GpsDeviceSettings::rowActivated};
  DataEvent gpsDataEvent_{*this, false};
  ReactionEvent timeOutEvent_{*this, &GpsDeviceSettings::onTestTimeout};
  ReactionEvent cantConnectEvent_{*this, &GpsDeviceSettings::onTestCantConnect};
  DataEvent autoGpsDataEvent_{*this, true};
  ReactionEvent autoTimeOutEvent_{*this, &GpsDeviceSettings::tryNextCandidate};
  ReactionEvent autoCantConnectEvent_{*this, &GpsDeviceSettings::tryNextCandidate};
  // The controller's listeners while the screen's are installed.
  bool listening_ = false;
  gpstmc::AGpsTmc::AGpsEvent* keptTimeout_ = nullptr;
  gpstmc::AGpsTmc::AGpsEvent* keptCantConnect_ = nullptr;
  std::u16string startPort_;
  std::u16string startSpeed_;
  // "/TMC/mode" before a search; empty when none is saved.
  std::u16string savedTmcMode_;
  std::deque<Candidate> candidates_;
  std::optional<std::vector<std::u16string>> searchPorts_;
  int mode_ = 6;
  SearchState state_ = kIdle;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_GPS_DEVICE_SETTINGS_H_

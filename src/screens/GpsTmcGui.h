// korvane::GpsTmcGui, the screen-side owner of the GPS/TMC hub and the
// odometer: it connects and disconnects the receiver, replays and records
// NMEA logs, draws the car (tour 43) and keeps it in view, shows the GPS
// status strip, sets the system clock once per request, tells the driver
// when the receiver fails, falls silent or a replay ends, keeps the
// "/GPS/gpspositioncentered", "/GPS/rotatemap" and "/GPS/acceleratereplay"
// settings and hands the hub's listeners, enhancement, message board and
// tuner to the rest of the program. Built once during start-up after the
// map screen, deleted at exit; GUI thread only.
#ifndef AMBREL_SCREENS_GPS_TMC_GUI_H_
#define AMBREL_SCREENS_GPS_TMC_GUI_H_

#include <memory>
#include <string>
#include <string_view>

#include "gps/ATmcMessageBoard.h"
#include "gps/FinderEntityReader.h"
#include "app/Aurora.h"
#include "gps_core/GpsFixRecord.h"
#include "screens/AGpsTmcGui.h"

namespace korvane {

class OdometerGui;
class ResourceContainer;
class TranslatorRC;

// The map view's tour that draws the car.
constexpr int32_t kCarTour = 43;

class GpsTmcGui : public AGpsTmcGui {
 public:
  // Creates the hub over the context's settings, atlas, user-object entity
  // reader, database and search configuration, and reads the switches.
  explicit GpsTmcGui(ResourceContainer& context);
  ~GpsTmcGui() override;
  GpsTmcGui(const GpsTmcGui&) = delete;
  GpsTmcGui& operator=(const GpsTmcGui&) = delete;

  int connect(bool on) override;
  void replay(bool on, platform::WindowHandle owner) override;
  void setRecording(bool on) override;
  int gpsState() override;
  bool isRecording() override;
  void addGpsListener(gpstmc::AGpsTmc::AGpsDataEvent* listener) override;
  void removeGpsListener(gpstmc::AGpsTmc::AGpsDataEvent* listener, bool wait) override;
  bool addTmcListener(rdstmc::ATmcMessageBoard::AMessageEvent* listener) override;
  bool removeTmcListener(rdstmc::ATmcMessageBoard::AMessageEvent* listener) override;
  void toggleRotateMap() override;
  bool isRotateMap() override { return rotate_; }
  bool toggleCentred() override;
  bool isCentred() override { return centred_; }
  void setDataEnhancement(gpstmc::AGpsTmc::AGpsDataEnhancement* enhancement) override;
  gpstmc::AGpsTmc::AGpsEvent* setTimeoutListener(gpstmc::AGpsTmc::AGpsEvent* listener) override;
  gpstmc::AGpsTmc::AGpsEvent* setCantConnectListener(gpstmc::AGpsTmc::AGpsEvent* listener) override;
  // The status strip and the centre-GPS button, shown only while the GPS
  // is on and the application does not navigate.
  void showGpsStatus() override;
  void hideGpsStatus() override;
  void restart() override;
  // The traffic messages; without a TMC source a message "TMC" / "N/A".
  void showTmcDialog(platform::WindowHandle owner) override;
  rdstmc::ATmcDivertorBoardCbk* tmcMessageBoard() override;
  // The traffic messages received; null without a TMC source.
  rdstmc::ATmcMessageBoard* messageBoard();
  // The GPS settings menu.
  void showGpsSettings(platform::WindowHandle owner) override;
  // The TMC settings menu.
  void showTmcSettings(platform::WindowHandle owner) override;
  int tunerFrequency() override;
  void setTunerFrequency(int frequency) override;
  void tuneUp() override;
  void tuneDown() override;
  void autoTune(bool on) override;
  void setStationListener(gpstmc::ComSource::AFrqChangedEvent* listener) override;
  std::u16string rdsStation(bool& flag) override;
  void setGpsButton(AdvancedButton* button) override { gpsButton_ = button; }
  void setTimeSync(bool on) override { timeSync_ = on; }

  OdometerGui& odometer() { return *odometer_; }
  // Writes the two switches ("yes"/"no") and the replay factor, creating
  // missing keys, then the odometer's document.
  void save();
  // One fix as the hub hands it to the controller's own two listeners:
  // merged into the controller's copy, the status strip redrawn from that
  // copy and the car moved to it, then the map refreshed.
  void onGpsData(const GpsFixRecord& fix) {
    dataEvent_.onGpsData(&fix);
    presentEvent_.onGpsData(&fix);
  }
  // The merged fix's position (x longitude, y latitude); both
  // GpsFixRecord::kNoCoordinate while no fix has given one.
  TmPoint<int> gpsPosition() const {
    return {dataEvent_.fix().longitude, dataEvent_.fix().latitude};
  }
  // Redraws the status strip from the controller's merged fix.
  void drawStatus();
  // Moves the car and the view to the fix and sets the clock when asked;
  // the map is refreshed once every listener has drawn (PresentEvent).
  void applyFix(const GpsFixRecord& fix);
  // Hides the car and forgets its positions.
  void clearCarSymbol();
  // {"state", "centred", "rotate", "recording", "replayFactor",
  // "stripVisible", "angle", "fix", "clockSets"}.
  std::string dumpJson();
  // The test driver's "gps-replay PATH [FACTOR]"; "" when started, else
  // the error.
  std::string replayCommand(std::string_view arguments);

 private:
  // Merges every fix into the controller's copy and applies it.
  class DataEvent : public gpstmc::AGpsTmc::AGpsDataEvent {
   public:
    explicit DataEvent(GpsTmcGui& owner) : owner_(owner) {}
    void onGpsData(const GpsFixRecord* fix) override;
    // A new state starts from a fix with every field absent.
    void onStateChanged(const int*) override { fix_ = clearedGpsFix(); }
    const GpsFixRecord& fix() const { return fix_; }

   private:
    GpsTmcGui& owner_;
    GpsFixRecord fix_ = clearedGpsFix();
  };

  // The hub's last listener: refreshes the map and presents the frame once
  // every other listener (the navigation screen's panel among them) has
  // drawn for the fix, so that the screen shows one fix throughout.
  class PresentEvent : public gpstmc::AGpsTmc::AGpsDataEvent {
   public:
    explicit PresentEvent(GpsTmcGui& owner) : owner_(owner) {}
    void onGpsData(const GpsFixRecord*) override;
    void onStateChanged(const int*) override {}

   private:
    GpsTmcGui& owner_;
  };

  // The board's English event texts through the translator.
  class TmcTranslatorCbk : public rdstmc::ATmcMessageBoard::TranslatorCbk {
   public:
    explicit TmcTranslatorCbk(const TranslatorRC& translator) : translator_(translator) {}
    std::u16string translate(const std::u16string& text) override;

   private:
    const TranslatorRC& translator_;
  };

  // The hub's plain events; each calls one reaction of the controller.
  class ConnectionFailedEvent : public gpstmc::AGpsTmc::AGpsEvent {
   public:
    explicit ConnectionFailedEvent(GpsTmcGui& owner) : owner_(owner) {}
    void onEvent() override { owner_.onConnectionFailed(); }

   private:
    GpsTmcGui& owner_;
  };
  class DataTimeoutEvent : public gpstmc::AGpsTmc::AGpsEvent {
   public:
    explicit DataTimeoutEvent(GpsTmcGui& owner) : owner_(owner) {}
    void onEvent() override { owner_.onDataTimeout(); }

   private:
    GpsTmcGui& owner_;
  };
  class DataReplayedEvent : public gpstmc::AGpsTmc::AGpsEvent {
   public:
    explicit DataReplayedEvent(GpsTmcGui& owner) : owner_(owner) {}
    void onEvent() override { owner_.onDataReplayed(); }

   private:
    GpsTmcGui& owner_;
  };
  class RecordingFailedEvent : public gpstmc::AGpsTmc::AGpsEvent {
   public:
    explicit RecordingFailedEvent(GpsTmcGui& owner) : owner_(owner) {}
    void onEvent() override { owner_.onRecordingFailed(); }

   private:
    GpsTmcGui& owner_;
  };

  void onConnectionFailed();
  void onDataTimeout();

 public:
  // Opens the silent receiver again while navigating (the retry timer's
  // action).
  void retryReceiver();
  // Data came: a reopening under way has succeeded (logged once).
  void endReceiverRetry();

 private:
  // Milliseconds from a time-out (or a failed reopening) to the next
  // opening of the receiver while navigating.
  static constexpr uint32_t kReceiverRetryDelay = 2000;
  bool isNavigating() const;
  void scheduleReceiverRetry();
  void destroyRetryWindow();
  void onDataReplayed();
  // The hub stopped a recording it could not write: the driver is told why.
  void onRecordingFailed();
  // A message dialog of the kind (0 error, 1 question, 2 information) over
  // the main window; the answer.
  int showMessage(int kind, std::u16string_view title, uint32_t messageId, platform::WindowHandle owner);
  void createCarTour();
  void createStatusStrip();
  void setClockFrom(const GpsFixRecord& fix);
  // The replay factor the driver picks; false when cancelled.
  bool chooseReplaySpeed(platform::WindowHandle owner);
  void startReplay(const std::u16string& path);
  Sprite& statusStrip() const;

  DataEvent dataEvent_{*this};
  PresentEvent presentEvent_{*this};
  ConnectionFailedEvent connectionFailedEvent_{*this};
  DataTimeoutEvent dataTimeoutEvent_{*this};
  DataReplayedEvent dataReplayedEvent_{*this};
  RecordingFailedEvent recordingFailedEvent_{*this};
  ResourceContainer& context_;
  TmcTranslatorCbk translatorCbk_;
  rdstmc::FinderEntityReader entityReader_;
  std::unique_ptr<gpstmc::AGpsTmc> hub_;
  std::unique_ptr<OdometerGui> odometer_;
  // The hidden window whose timer reopens the receiver; made at the first
  // retry.
  platform::WindowHandle retryWindow_ = platform::kNoWindow;
  // A reopening after a time-out is under way.
  bool retrying_ = false;
  // The driver asked for the live receiver (not a replay, not off).
  bool liveWanted_ = false;
  Aurora::SpritePosition statusStrip_;
  bool centred_ = false;
  bool rotate_ = false;
  bool timeSync_ = false;
  // "/GPS/acceleratereplay": 0 when the setting is missing until a factor
  // is chosen; the hub is never handed 0.
  uint32_t replaySpeed_ = 1;
  AdvancedButton* gpsButton_ = nullptr;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_GPS_TMC_GUI_H_

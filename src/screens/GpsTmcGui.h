// korvane::GpsTmcGui, the screen-side owner of the GPS/TMC hub: it connects
// and disconnects the receiver, keeps the GPS centring and map-rotation
// switches ("/GPS/gpspositioncentered", "/GPS/rotatemap") and hands the
// hub's listeners, enhancement, message board and tuner to the rest of the
// program. Each merged fix refreshes the map. Built once during start-up
// after the map screen, deleted at exit; GUI thread only.
#ifndef AMBREL_SCREENS_GPS_TMC_GUI_H_
#define AMBREL_SCREENS_GPS_TMC_GUI_H_

#include <memory>
#include <string>
#include <string_view>

#include "gps/ATmcMessageBoard.h"
#include "gps/FinderEntityReader.h"
#include "gps_core/GpsFixRecord.h"
#include "screens/AGpsTmcGui.h"

namespace korvane {

class ResourceContainer;
class TranslatorRC;

class GpsTmcGui : public AGpsTmcGui {
 public:
  // Creates the hub over the context's settings, atlas, user-object entity
  // reader, database and search configuration, and reads the switches.
  explicit GpsTmcGui(ResourceContainer& context);
  ~GpsTmcGui() override;
  GpsTmcGui(const GpsTmcGui&) = delete;
  GpsTmcGui& operator=(const GpsTmcGui&) = delete;

  int connect(bool on) override;
  void replay(bool, platform::WindowHandle) override {}
  void setRecording(bool) override {}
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
  // The status strip is not drawn yet: both only show or hide the
  // centre-GPS button.
  void showGpsStatus() override;
  void hideGpsStatus() override;
  void restart() override;
  void showTmcDialog(platform::WindowHandle) override {}
  rdstmc::ATmcDivertorBoardCbk* tmcMessageBoard() override;
  void showGpsSettings(platform::WindowHandle) override {}
  void showTmcSettings(platform::WindowHandle) override {}
  int tunerFrequency() override;
  void setTunerFrequency(int frequency) override;
  void tuneUp() override;
  void tuneDown() override;
  void autoTune(bool on) override;
  void setStationListener(gpstmc::ComSource::AFrqChangedEvent* listener) override;
  std::u16string rdsStation(bool& flag) override;
  void setGpsButton(AdvancedButton* button) override { gpsButton_ = button; }
  void setTimeSync(bool on) override { timeSync_ = on; }

  // Writes the two switches ("yes"/"no"), creating missing keys.
  void save();
  // {"state", "centred", "rotate"}.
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

   private:
    GpsTmcGui& owner_;
    GpsFixRecord fix_ = clearedGpsFix();
  };

  // The board's English event texts through the translator.
  class TmcTranslatorCbk : public rdstmc::ATmcMessageBoard::TranslatorCbk {
   public:
    explicit TmcTranslatorCbk(const TranslatorRC& translator) : translator_(translator) {}
    std::u16string translate(const std::u16string& text) override;

   private:
    const TranslatorRC& translator_;
  };

  void applyFix(const GpsFixRecord& fix);

  DataEvent dataEvent_{*this};
  ResourceContainer& context_;
  TmcTranslatorCbk translatorCbk_;
  rdstmc::FinderEntityReader entityReader_;
  std::unique_ptr<gpstmc::AGpsTmc> hub_;
  bool centred_ = false;
  bool rotate_ = false;
  bool timeSync_ = false;
  AdvancedButton* gpsButton_ = nullptr;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_GPS_TMC_GUI_H_

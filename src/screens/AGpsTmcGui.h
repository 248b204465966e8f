// The GPS/TMC controller as the rest of the program reaches it: connecting
// and replaying, NMEA recording, the hub's listeners, the car's centring and
// map rotation, the status strip, the TMC message board and the tuner.
// States: 0 off, 1 receiving, 2 replaying. GUI thread only.
#ifndef AMBREL_SCREENS_A_GPS_TMC_GUI_H_
#define AMBREL_SCREENS_A_GPS_TMC_GUI_H_

#include <string>

#include "gps/AGpsTmc.h"
#include "gps/ATmcMessageBoard.h"
#include "platform/window.h"

namespace rdstmc {
class ATmcDivertorBoardCbk;
}

namespace korvane {

class AdvancedButton;

class AGpsTmcGui {
 public:
  virtual ~AGpsTmcGui() = default;

  // On: the current state when the GPS is not off, else connects and
  // answers the new state. Off: stops the GPS (answers 0).
  virtual int connect(bool on) = 0;
  virtual void replay(bool on, platform::WindowHandle owner) = 0;
  virtual void setRecording(bool on) = 0;
  virtual int gpsState() = 0;
  virtual bool isRecording() = 0;
  virtual void addGpsListener(gpstmc::AGpsTmc::AGpsDataEvent* listener) = 0;
  // With `wait`, returns only when no dispatch to the listener runs.
  virtual void removeGpsListener(gpstmc::AGpsTmc::AGpsDataEvent* listener, bool wait) = 0;
  // False, adding nothing, without a TMC source.
  virtual bool addTmcListener(rdstmc::ATmcMessageBoard::AMessageEvent* listener) = 0;
  virtual bool removeTmcListener(rdstmc::ATmcMessageBoard::AMessageEvent* listener) = 0;
  // Turning rotation off turns the map back north up.
  virtual void toggleRotateMap() = 0;
  virtual bool isRotateMap() = 0;
  // Answers the new value.
  virtual bool toggleCentred() = 0;
  virtual bool isCentred() = 0;
  // Null removes the enhancement.
  virtual void setDataEnhancement(gpstmc::AGpsTmc::AGpsDataEnhancement* enhancement) = 0;
  // Each answers the listener it replaces.
  virtual gpstmc::AGpsTmc::AGpsEvent* setTimeoutListener(gpstmc::AGpsTmc::AGpsEvent* listener) = 0;
  virtual gpstmc::AGpsTmc::AGpsEvent* setCantConnectListener(gpstmc::AGpsTmc::AGpsEvent* listener) = 0;
  virtual void showGpsStatus() = 0;
  virtual void hideGpsStatus() = 0;
  // The sources rebuilt from the settings.
  virtual void restart() = 0;
  virtual void showTmcDialog(platform::WindowHandle owner) = 0;
  // The divertor side of the message board; null without one.
  virtual rdstmc::ATmcDivertorBoardCbk* tmcMessageBoard() = 0;
  virtual void showGpsSettings(platform::WindowHandle owner) = 0;
  virtual void showTmcSettings(platform::WindowHandle owner) = 0;
  // The tuner (tenths of MHz); they act only in the tuner's TMC modes.
  virtual int tunerFrequency() = 0;
  virtual void setTunerFrequency(int frequency) = 0;
  virtual void tuneUp() = 0;
  virtual void tuneDown() = 0;
  virtual void autoTune(bool on) = 0;
  virtual void setStationListener(gpstmc::ComSource::AFrqChangedEvent* listener) = 0;
  virtual std::u16string rdsStation(bool& flag) = 0;
  // The centre-GPS button shown with the status strip; null for none.
  virtual void setGpsButton(AdvancedButton* button) = 0;
  // The system clock is set from the next suitable live fix.
  virtual void setTimeSync(bool on) = 0;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_A_GPS_TMC_GUI_H_

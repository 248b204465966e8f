// A GPS/TMC controller double for the odometer's checks and benchmark: it
// answers a fixed state and keeps the one GPS listener added.
#ifndef AMBREL_TESTS_SCREENS_GPS_TMC_DOUBLE_H_
#define AMBREL_TESTS_SCREENS_GPS_TMC_DOUBLE_H_

#include <string>

#include "screens/AGpsTmcGui.h"

namespace korvane {

// The double answers through two public fields. A check sets state, which connect() and gpsState()
// both return, and takes listener to hand GPS data to the code under test itself. The other
// overrides ignore their arguments and do nothing, or return false, 0, a null pointer or an empty
// text.
class GpsDouble : public AGpsTmcGui {
 public:
  // Returns the planted state whatever the flag, so connecting never changes what gpsState()
  // answers afterwards.
  int connect(bool) override { return state; }
  void replay(bool, platform::WindowHandle) override {}
  void setRecording(bool) override {}
  int gpsState() override { return state; }
  bool isRecording() override { return false; }
  // Stores the bare pointer without owning it; a second listener replaces the first.
  void addGpsListener(gpstmc::AGpsTmc::AGpsDataEvent* added) override { listener = added; }
  // Clears the slot without comparing the argument: after adding a and then b, removing a also
  // drops b.
  void removeGpsListener(gpstmc::AGpsTmc::AGpsDataEvent*, bool) override { listener = nullptr; }
  bool addTmcListener(rdstmc::ATmcMessageBoard::AMessageEvent*) override { return false; }
  bool removeTmcListener(rdstmc::ATmcMessageBoard::AMessageEvent*) override { return false; }
  void toggleRotateMap() override {}
  bool isRotateMap() override { return false; }
  bool toggleCentred() override { return false; }
  bool isCentred() override { return false; }
  void setDataEnhancement(gpstmc::AGpsTmc::AGpsDataEnhancement*) override {}
  gpstmc::AGpsTmc::AGpsEvent* setTimeoutListener(gpstmc::AGpsTmc::AGpsEvent*) override { return nullptr; }
  gpstmc::AGpsTmc::AGpsEvent* setCantConnectListener(gpstmc::AGpsTmc::AGpsEvent*) override { return nullptr; }
  void showGpsStatus() override {}
  void hideGpsStatus() override {}
  void restart() override {}
  void showTmcDialog(platform::WindowHandle) override {}
  rdstmc::ATmcDivertorBoardCbk* tmcMessageBoard() override { return nullptr; }
  void showGpsSettings(platform::WindowHandle) override {}
  void showTmcSettings(platform::WindowHandle) override {}
  int tunerFrequency() override { return 0; }
  void setTunerFrequency(int) override {}
  void tuneUp() override {}
  void tuneDown() override {}
  void autoTune(bool) override {}
  void setStationListener(gpstmc::ComSource::AFrqChangedEvent*) override {}
  // Leaves the bool reference as it was, so the caller's own initial value stands.
  std::u16string rdsStation(bool&) override { return u""; }
  void setGpsButton(AdvancedButton*) override {}
  void setTimeSync(bool) override {}

  int state = 1;
  // Null before the first add and after a removal, so test it before calling through it.
  gpstmc::AGpsTmc::AGpsDataEvent* listener = nullptr;
};

}  // namespace korvane

#endif  // AMBREL_TESTS_SCREENS_GPS_TMC_DOUBLE_H_

// The source for combined receivers driven through the receiver library
// (platform/gps_tmc_library.h). The library owns the port and reports to the
// source's hidden window; everything runs on the GUI thread when its
// messages arrive: tuner set-up once hardware is found, RDS groups (logged
// to the TMC group log when configured), and raw NMEA, delivered at most
// once a second. The hub forwards its tuner operations here. There is no
// data timeout.
#ifndef AMBREL_GPS_GNS_COM_SOURCE_H_
#define AMBREL_GPS_GNS_COM_SOURCE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "gps/ComSource.h"
#include "gps/NmeaDecoder.h"
#include "gps_core/GpsFixRecord.h"

namespace gpstmc {

class TmcGroupLogWriter;

class GnsComSource : public ComSource {
 public:
  // The library's messages to the source window.
  static constexpr uint32_t kMsgStation = 0x9001;     // lParam: 100 kHz units
  static constexpr uint32_t kMsgNoHardware = 0x9002;
  static constexpr uint32_t kMsgHardware = 0x9009;
  static constexpr uint32_t kMsgIgnoredFirst = 0x9010;
  static constexpr uint32_t kMsgIgnoredLast = 0x9012;
  static constexpr uint32_t kMsgGroup = 0x9018;       // wParam A | B << 16, lParam C | D << 16
  static constexpr uint32_t kMsgNmeaReady = 0x9034;

  static constexpr uint32_t kInitFlags = 0x131000;
  static constexpr int kDefaultBaudRate = 38400;
  static constexpr uint32_t kDeliveryInterval = 1000;  // ms

  // Tuner commands.
  static constexpr int kTunerStop = 0;
  static constexpr int kTunerSet = 1;
  static constexpr int kTunerUp = 64;
  static constexpr int kTunerDown = 65;
  static constexpr int kTunerSearch = 79;

  // In TMC modes 2 and 6 with a path, creates the group log there (a
  // failure is a warning).
  explicit GnsComSource(const SourceSettings& settings);
  // Closes the log; never calls the library (the hub stops the source first).
  ~GnsComSource() override;

  // Initialises the library on the source window; logs the outcome.
  void start() override;
  // Stops the library.
  void stop() override;
  intptr_t windowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                      intptr_t lParam) override;

  // Tuner operations; frequencies in 100 kHz units.
  // The tuned frequency, 0 when the library cannot tell.
  int tunerFrequency();
  // Stops the tuner's action, then tunes when 875 <= frequency <= 1080.
  void setTunerFrequency(int frequency);
  void tuneUp();
  void tuneDown();
  // Starts the automatic station search, or stops the tuner's action.
  void autoTune(bool on);
  // The station name (empty when the library cannot tell); the flag is
  // always set to false.
  std::u16string rdsStation(bool& flag);
  // Not owned; null: none.
  void setFrequencyListener(AFrqChangedEvent* listener) { frequencyListener_ = listener; }

  // The baud rate handed to the library: a listed rate, else 38400.
  static int libraryBaudRate(int speed);

 private:
  void configureTuner();
  void onGroupMessage(uintptr_t wParam, intptr_t lParam);
  void readNmea();

  protocol::NmeaDecoder nmeaDecoder_;
  uint32_t lastPostTick_ = 0;
  GpsFixRecord pending_;
  std::unique_ptr<TmcGroupLogWriter> log_;
  AFrqChangedEvent* frequencyListener_ = nullptr;
};

}  // namespace gpstmc

#endif  // AMBREL_GPS_GNS_COM_SOURCE_H_

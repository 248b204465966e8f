// gpstmc::AGpsTmc: the GPS/TMC hub as the rest of the program drives it:
// the GPS off, live or replaying a recorded NMEA file; listeners of the
// merged fixes; NMEA recording; the source that carries TMC and the message
// board it feeds; tuner control for the receiver-library modes. GUI thread.
#ifndef AMBREL_GPS_A_GPS_TMC_H_
#define AMBREL_GPS_A_GPS_TMC_H_

#include <string>

#include "gps/ComSource.h"

struct GpsFixRecord;

namespace rdstmc {
class ARdsTmcSource;
class TmcMessageBoard;
}  // namespace rdstmc

namespace gpstmc {

class AGpsTmc {
 public:
  // Hears the merged fixes and the hub's state.
  class AGpsDataEvent {
   public:
    // `fix` is valid during the call.
    virtual void onGpsData(const GpsFixRecord* fix) = 0;
    virtual void onStateChanged(const int* state) = 0;

   protected:
    ~AGpsDataEvent() = default;
  };

  class AGpsEvent {
   public:
    virtual void onEvent() = 0;

   protected:
    ~AGpsEvent() = default;
  };

  // Corrects the current fix (the snap to the route): answers `out`, filled
  // in, or `in` as it is.
  class AGpsDataEnhancement {
   public:
    virtual const GpsFixRecord* enhance(GpsFixRecord* out, const GpsFixRecord* in) = 0;

   protected:
    ~AGpsDataEnhancement() = default;
  };

  static constexpr int kOff = 0;
  static constexpr int kLive = 1;
  static constexpr int kReplay = 2;

  virtual ~AGpsTmc() = default;
  // 0 off, 1 live reception, 2 replay of the NMEA file at `path`.
  virtual void setMode(int mode, const std::u16string& path) = 0;
  virtual int state() = 0;
  // Records every incoming fix as NMEA into a new file at `path`, or at the
  // next free name when that is taken (see NmeaWriter); an empty path stops.
  // Throws nolt::exception when the file cannot be created (the recording
  // is then off).
  virtual void setNmeaLog(const std::u16string& path) = 0;
  virtual bool isNmeaLogging() = 0;
  // A recording whose fix cannot be written (a full disk) stops by itself,
  // keeping the fixes written before: the listener hears of it, and
  // nmeaLogFailure() words the system's reason until the next recording.
  // Answers the previous listener.
  virtual AGpsEvent* setRecordingFailedListener(AGpsEvent* listener) = 0;
  virtual std::u16string nmeaLogFailure() = 0;
  // Listeners (not owned) in registration order; one may be registered
  // more than once.
  virtual void addGpsListener(AGpsDataEvent* listener) = 0;
  // Removes one registration. With `wait`, a call from another thread
  // returns only once no dispatch is running.
  virtual void removeGpsListener(AGpsDataEvent* listener, bool wait) = 0;
  // Each answers the previous listener. The timeout listener hears of
  // 20 s without a fix, and of a replayed file that gave none; the
  // replayed listener of the end of a replay that gave fixes.
  virtual AGpsEvent* setTimeoutListener(AGpsEvent* listener) = 0;
  virtual AGpsEvent* setReplayedListener(AGpsEvent* listener) = 0;
  virtual AGpsEvent* setCantConnectListener(AGpsEvent* listener) = 0;
  virtual void setDataEnhancement(AGpsDataEnhancement* enhancement) = 0;
  virtual void setReplaySpeed(int factor) = 0;
  virtual rdstmc::ARdsTmcSource* tmcSource() = 0;
  // Rebuilds the sources from the settings; the state stays.
  virtual void restart() = 0;
  virtual rdstmc::TmcMessageBoard* messageBoard() = 0;
  // Tuner control (frequencies in 100 kHz units), in the receiver-library
  // TMC modes only.
  virtual int tunerFrequency() = 0;
  virtual void setTunerFrequency(int frequency) = 0;
  virtual void tuneUp() = 0;
  virtual void tuneDown() = 0;
  virtual void autoTune(bool on) = 0;
  virtual void setFrequencyListener(ComSource::AFrqChangedEvent* listener) = 0;
  virtual std::u16string rdsStation(bool& flag) = 0;
  virtual int tmcMode() = 0;
};

}  // namespace gpstmc

#endif  // AMBREL_GPS_A_GPS_TMC_H_

// gpstmc::GpsTmc: the GPS/TMC hub. From the settings it builds the GPS
// source and, when TMC has a receiver of its own, the TMC source; the
// source that carries TMC feeds the message board from construction on.
// Live fixes reach the hub through its sink once setMode(1) has set it;
// each is merged into the current fix, corrected by the enhancement when
// one is set, handed to the listeners in registration order, and the
// incoming fix is recorded as NMEA and kept for the track autosave.
// GUI thread; the listener list also takes removals from other threads.
#ifndef AMBREL_GPS_GPS_TMC_H_
#define AMBREL_GPS_GPS_TMC_H_

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/synchronization/mutex.h"
#include "gps/AGpsTmc.h"
#include "gps/ATmcMessageBoard.h"
#include "gps/GpsSourceFactory.h"
#include "gps/GpsTmcSettings.h"
#include "gps_core/GpsFixRecord.h"
#include "tracking_core/GpsTrackPoint.h"

class AtlasTree;
class NmeaWriter;

namespace beacon {
class Doc;
}  // namespace beacon

namespace tie {
class base;
}  // namespace tie

namespace tie_deps {
class DbsConfig;
}  // namespace tie_deps

namespace vhl {
class VhlFile;
}  // namespace vhl

namespace rdstmc {
class ATmcEntityReader;
}  // namespace rdstmc

namespace gpstmc {

class GnsComSource;

class GpsTmc : public AGpsTmc {
 public:
  // The hub's sink on the GPS source.
  class DataSourceGpsEvent : public ComSource::AGpsEvent {
   public:
    explicit DataSourceGpsEvent(GpsTmc& hub) : hub_(hub) {}
    void onGpsData(const GpsFixRecord* fix) override;
    void onCantConnect() override;
    void onTimeout() override;

   private:
    GpsTmc& hub_;
  };

  // Reads the settings of `doc` (not owned; it must outlive the hub),
  // builds the sources through `factory` and starts the one that carries
  // TMC, attached to `board`.
  GpsTmc(const beacon::Doc& doc, std::unique_ptr<AGpsSourceFactory> factory,
         std::unique_ptr<rdstmc::TmcMessageBoard> board);
  ~GpsTmc() override;

  void setMode(int mode, const std::u16string& path) override;
  int state() override { return state_; }
  void setNmeaLog(const std::u16string& path) override;
  bool isNmeaLogging() override { return nmeaWriter_ != nullptr; }
  AGpsEvent* setRecordingFailedListener(AGpsEvent* listener) override;
  std::u16string nmeaLogFailure() override { return nmeaLogFailure_; }
  void addGpsListener(AGpsDataEvent* listener) override;
  void removeGpsListener(AGpsDataEvent* listener, bool wait) override;
  AGpsEvent* setTimeoutListener(AGpsEvent* listener) override;
  AGpsEvent* setReplayedListener(AGpsEvent* listener) override;
  AGpsEvent* setCantConnectListener(AGpsEvent* listener) override;
  void setDataEnhancement(AGpsDataEnhancement* enhancement) override { enhancement_ = enhancement; }
  void setReplaySpeed(int factor) override { replaySpeed_ = factor; }
  rdstmc::ARdsTmcSource* tmcSource() override;
  void restart() override;
  rdstmc::TmcMessageBoard* messageBoard() override { return board_.get(); }
  int tunerFrequency() override;
  void setTunerFrequency(int frequency) override;
  void tuneUp() override;
  void tuneDown() override;
  void autoTune(bool on) override;
  void setFrequencyListener(ComSource::AFrqChangedEvent* listener) override;
  std::u16string rdsStation(bool& flag) override;
  int tmcMode() override;

  // Merges `fix` into the current fix and hands the result to the
  // listeners; records the incoming fix.
  void dispatch(const GpsFixRecord& fix);
  // For tests: the registrations now listed.
  size_t listenerCount();
  ComSource* gpsSource() { return gpsSource_.get(); }

 private:
  void readSettings();
  void connectSources(bool tmcToo);
  void startTmcCarrier();
  void stopGpsSource();
  void deleteSources();
  void notifyState();
  // Calls `call` on every listener in order; removals during the loop
  // keep its place.
  template <typename Call>
  void forEachListener(Call call);
  void addAutosavePoint(const GpsFixRecord& fix);
  void flushAutosave();
  void startReplay(const std::u16string& path);
  void stopReplay();
  // At the end of the file: stops the replay and tells the replayed
  // listener, or, when no sentence gave a fix, logs it and tells the
  // timeout listener.
  void endReplay();
  // One recorded fix: the next sentence with the sentences after it of the
  // same time (or of none) merged, dispatched after the recorded gap to the
  // previous fix (divided by the speed factor N, at most 6 s). The factor
  // only shortens the gaps, so a log of one sentence a fix replays every
  // fix.
  void replayStep();
  // The receiver-library source that carries TMC in modes 2 and 6.
  GnsComSource* tunerSource();

  int state_ = kOff;
  GpsFixRecord currentFix_;
  const beacon::Doc& doc_;
  std::unique_ptr<AGpsSourceFactory> factory_;
  int replaySpeed_ = 0;
  std::unique_ptr<ComSource> gpsSource_;
  std::unique_ptr<rdstmc::ARdsTmcSource> tmcSource_;
  GpsTmcSettings settings_;
  std::unique_ptr<NmeaWriter> nmeaWriter_;
  std::u16string nmeaLogFailure_;
  class ReplayDataTool;
  std::unique_ptr<ReplayDataTool> replay_;
  std::unique_ptr<rdstmc::TmcMessageBoard> board_;
  DataSourceGpsEvent sink_{*this};

  // Guards the listener list, the running loops' positions and the
  // dispatching thread.
  synchronization::Mutex listenerLock_;
  std::vector<AGpsDataEvent*> listeners_;
  // The index just called by each running loop, innermost last; the
  // dispatch is running while it is not empty.
  std::vector<long> loopPositions_;
  std::thread::id dispatchingThread_;

  AGpsEvent* timeoutListener_ = nullptr;
  AGpsEvent* replayedListener_ = nullptr;
  AGpsEvent* cantConnectListener_ = nullptr;
  AGpsEvent* recordingFailedListener_ = nullptr;
  AGpsDataEnhancement* enhancement_ = nullptr;

  std::unique_ptr<vhl::VhlFile> historyFile_;
  std::vector<GpsTrackPoint> autosaveBuffer_;
  std::u16string autosaveDirectory_;
};

// The program's hub: the message board over the atlas's "tmc_path" and the
// other arguments (none owned), the real sources.
std::unique_ptr<AGpsTmc> createGpsTmc(const beacon::Doc& doc, const AtlasTree& atlas,
                                      rdstmc::ATmcEntityReader& entities, tie::base& base,
                                      tie_deps::DbsConfig& config, rdstmc::ATmcMessageBoard::TranslatorCbk& translator);

}  // namespace gpstmc

#endif  // AMBREL_GPS_GPS_TMC_H_

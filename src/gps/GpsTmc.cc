/*
 * Connects the receiver sources, or the replay of a recorded file, to the program's GPS listeners.
 * Fixes from both meet in dispatch, which merges them into currentFix_, tells the listeners, and
 * then passes the fix to the NMEA recording and the autosave buffer. setMode switches between off,
 * live and replay, and state_ holds the current one. TMC takes another way: the source that
 * carries it is attached to the message board and can run while the GPS is off.
 */
#include "gps/GpsTmc.h"

#include <optional>

#include "foundation/exception.h"
#include "foundation/logger.h"
#include "foundation/site_log.h"
#include "foundation/utility/timer.h"
#include "gps/GnsComSource.h"
#include "gps/NmeaDecoder.h"
#include "gps/NmeaWriter.h"
#include "gps/ProtocolsDecoder.h"
#include "gps/linux_win32/FileDevice.h"
#include "gps/TmcMessageBoard.h"
#include "mapdata/AtlasTree.h"
#include "tracking_core/VhlFile.h"

namespace gpstmc {

namespace {

constexpr size_t kAutosaveBatch = 100;
constexpr int kOwnGps = 2;
constexpr uint32_t kFirstReplayStepMs = 150;
constexpr uint32_t kLongestReplayWaitMs = 6000;

// The time is packed as hour, minute and second bytes: 0x0C1E0F is 12:30:15 and gives 45015.
uint32_t secondsOfDay(uint32_t packedTime) {
  return (packedTime >> 16) * 3600 + ((packedTime >> 8) & 0xFF) * 60 + (packedTime & 0xFF);
}

}  // namespace

// The replay of a recorded NMEA file: one step per tick of its timer.
class GpsTmc::ReplayDataTool : public utility::ATickEvent {
 public:
  explicit ReplayDataTool(GpsTmc& hub) : hub_(hub), decoders_(nullptr), nmea_(true) {}
  ~ReplayDataTool() override { timer_.stop(); }

  // False when the file cannot be opened (logged by the device).
  bool start(const std::u16string& path) {
    path_ = path;
    if (!file_.open(device::FileSettings{path})) return false;
    // The decoders are built without a device and get the file only once it is open.
    decoders_.setDevice(&file_);
    decoders_.addDecoder(&nmea_);
    timer_.setTickEvent(this);
    timer_.start(kFirstReplayStepMs);
    return true;
  }
  // The tool may be deleted inside the tick (end of file, a listener
  // switching the GPS off): nothing of it is touched after the step.
  void tick() override {
    if (hub_.state_ == kReplay) hub_.replayStep();
  }
  // The fix of the next sentence (the one held back first), or null at the
  // end of the file. Other sentences and lines, however many, are read
  // past.
  const GpsFixRecord* next() {
    if (held_) {
      // Copied to current_ because the caller gets a pointer and held_ is emptied at once.
      current_ = *held_;
      held_.reset();
      return &current_;
    }
    std::optional<protocol::DecodeResults> results = decoders_.decode();
    for (; results; results = decoders_.decodeReady()) {
      auto fix = static_cast<const GpsFixRecord*>((*results)[nmea_.protocolName()]);
      if (fix != nullptr) {
        decodedAny_ = true;
        return fix;
      }
    }
    return nullptr;
  }
  // The next call of next() answers `fix` again.
  void holdBack(const GpsFixRecord& fix) { held_ = fix; }
  // True once a sentence gave a fix.
  bool decodedAny() const { return decodedAny_; }
  const std::u16string& path() const { return path_; }
  // Stopping the timer makes each tick a single shot: the next one comes only after wait has set
  // its delay.
  void prepareStep() {
    nmea_.setAllSentences(false);
    timer_.stop();
  }
  void wait(uint32_t milliseconds) { timer_.start(milliseconds); }

 private:
  GpsTmc& hub_;
  utility::Timer timer_;
  device::FileDevice file_;
  protocol::ProtocolsDecoder decoders_;
  protocol::NmeaDecoder nmea_;
  std::u16string path_;
  bool decodedAny_ = false;
  std::optional<GpsFixRecord> held_;
  GpsFixRecord current_ = clearedGpsFix();
};

void GpsTmc::DataSourceGpsEvent::onGpsData(const GpsFixRecord* fix) {
  if (fix != nullptr) hub_.dispatch(*fix);
}

void GpsTmc::DataSourceGpsEvent::onCantConnect() {
  hub_.state_ = kOff;
  if (hub_.cantConnectListener_ != nullptr) hub_.cantConnectListener_->onEvent();
}

void GpsTmc::DataSourceGpsEvent::onTimeout() {
  if (hub_.gpsSource_) {
    // The source is stopped but not deleted, because this event is raised from inside its own
    // window procedure.
    if (hub_.gpsSource_->settings().tmcMode == SourceSettings::kTmcNone) hub_.gpsSource_->stop();
    hub_.gpsSource_->setGpsEventSink(nullptr);
  }
  hub_.state_ = kOff;
  if (hub_.timeoutListener_ != nullptr) hub_.timeoutListener_->onEvent();
}

GpsTmc::GpsTmc(const beacon::Doc& doc, std::unique_ptr<AGpsSourceFactory> factory,
               std::unique_ptr<rdstmc::TmcMessageBoard> board)
    : currentFix_(clearedGpsFix()), doc_(doc), factory_(std::move(factory)), board_(std::move(board)) {
  connectSources(true);
  // Only the TMC carrier starts here; fixes are not delivered until setMode(kLive) sets the sink.
  startTmcCarrier();
}

GpsTmc::~GpsTmc() {
  // The sources go first, so that no further point arrives during the last flush, and the flush
  // comes before the reset because it writes through historyFile_.
  deleteSources();
  flushAutosave();
  historyFile_.reset();
  replay_.reset();
}

void GpsTmc::deleteSources() {
  // Stopped explicitly because a destructor need not do it: that of GnsComSource does not call the
  // library.
  if (gpsSource_) gpsSource_->stop();
  gpsSource_.reset();
  if (tmcSource_) tmcSource_->stop();
  tmcSource_.reset();
}

void GpsTmc::readSettings() {
  settings_ = readGpsTmcSettings(doc_);
  replaySpeed_ = settings_.replaySpeed;
  if (settings_.autosave) {
    // Flushed before historyFile_ is replaced, so that points collected under the former settings
    // go to the former file.
    flushAutosave();
    historyFile_ = std::make_unique<vhl::VhlFile>();
    autosaveBuffer_.clear();
    autosaveBuffer_.reserve(kAutosaveBatch);
    autosaveDirectory_ = settings_.autosaveDirectory;
  }
}

// With tmcToo false a separate TMC source is left as it is, so going live does not interrupt it.
// The board is attached last, because tmcSource can choose the carrier only when the sources
// exist.
void GpsTmc::connectSources(bool tmcToo) {
  readSettings();
  gpsSource_ = factory_->makeGpsSource(settings_.gps);
  if (settings_.tmc && tmcToo) tmcSource_ = factory_->makeTmcSource(*settings_.tmc);
  if (rdstmc::ARdsTmcSource* carrier = tmcSource()) board_->attachSource(carrier);
}

void GpsTmc::startTmcCarrier() {
  if (rdstmc::ARdsTmcSource* carrier = tmcSource()) carrier->start();
}

rdstmc::ARdsTmcSource* GpsTmc::tmcSource() {
  // A separate TMC source takes precedence over TMC carried by the GPS source.
  if (tmcSource_) return tmcSource_.get();
  if (gpsSource_ && gpsSource_->settings().tmcMode != SourceSettings::kTmcNone) return gpsSource_.get();
  return nullptr;
}

int GpsTmc::tmcMode() { return settings_.tmc ? settings_.tmc->tmcMode : settings_.gps.tmcMode; }

// Rebuilds both sources from freshly read settings and brings back what ran before. In live mode,
// starting the GPS source also covers TMC that it carries itself; in the other modes only the
// carrier is started. A running replay is not touched.
void GpsTmc::restart() {
  const int remembered = state_;
  if (gpsSource_) gpsSource_->stop();
  gpsSource_.reset();
  if (tmcSource_) tmcSource_->stop();
  tmcSource_.reset();
  connectSources(true);
  if (remembered == kLive) {
    // The sink is set before the start, so that no early event of the source is missed.
    gpsSource_->setGpsEventSink(&sink_);
    gpsSource_->start();
    if (tmcSource_) tmcSource_->start();
  } else {
    startTmcCarrier();
  }
}

void GpsTmc::stopGpsSource() {
  // A source that also carries TMC keeps running for the traffic messages and loses only its fix
  // sink.
  if (gpsSource_->settings().tmcMode == SourceSettings::kTmcNone) gpsSource_->stop();
  gpsSource_->setGpsEventSink(nullptr);
}

// Asking for live or replay while it already runs returns without a notification, whereas kOff
// notifies even when nothing was running. A replay that fails to start is notified too, with
// state_ at kOff.
void GpsTmc::setMode(int mode, const std::u16string& path) {
  if (mode == kOff) {
    if (state_ == kLive) {
      stopGpsSource();
      state_ = kOff;
    } else if (state_ == kReplay) {
      stopReplay();
    }
  } else if (mode == kLive) {
    if (state_ == kLive) return;
    // A running replay ends before the live reception starts.
    if (state_ == kReplay) stopReplay();
    // The source is rebuilt and not resumed, so changed settings take effect at each switch to
    // live.
    gpsSource_->stop();
    gpsSource_.reset();
    connectSources(false);
    gpsSource_->setGpsEventSink(&sink_);
    gpsSource_->start();
    state_ = kLive;
  } else if (mode == kReplay) {
    if (state_ == kReplay) return;
    // The live reception ends before the replay starts.
    if (state_ == kLive) {
      stopGpsSource();
      state_ = kOff;
    }
    startReplay(path);
  }
  notifyState();
}

void GpsTmc::startReplay(const std::u16string& path) {
  try {
    replay_ = std::make_unique<ReplayDataTool>(*this);
    if (!replay_->start(path)) {
      logError(Logger::instance(), false, u"can't connect to a file '%ls'", path.c_str());
      replay_.reset();
      return;
    }
    // Set only after the tool has started, since its ticks do nothing unless state_ is kReplay.
    state_ = kReplay;
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("std::exception& e", e.what());
    logError(Logger::instance(), false, u"can't start '%ls' replay", path.c_str());
    replay_.reset();
  }
}

void GpsTmc::stopReplay() {
  replay_.reset();
  state_ = kOff;
  gpsFixClear(currentFix_);
}

void GpsTmc::endReplay() {
  // The flag and the path are copied first because stopReplay deletes the tool. It also sets
  // state_ to kOff before a listener is called, so a listener can start another replay without
  // being turned away by setMode.
  const bool decodedNone = !replay_->decodedAny();
  const std::u16string path = replay_->path();
  stopReplay();
  if (!decodedNone) {
    if (replayedListener_ != nullptr) replayedListener_->onEvent();
    return;
  }
  // Not a journey that ended but a file without positions: the driver hears
  // that no data came, as from a silent receiver.
  logError(Logger::instance(), false, u"NMEA replay: no GGA, RMC or VTG sentence in '%ls'", path.c_str());
  if (timeoutListener_ != nullptr) timeoutListener_->onEvent();
}

// Plays one instant of the recording. Sentences are merged into one fix until one comes with a
// different time; that one is held back for the next step. Sentences without a time join the step
// in progress. The step is dispatched, and the timer then waits for as long as lay between the
// previous time and this one.
void GpsTmc::replayStep() {
  ReplayDataTool* tool = replay_.get();
  try {
    tool->prepareStep();
    // Read before dispatch, which merges the new time into currentFix_.
    const uint32_t previous = currentFix_.time;
    const GpsFixRecord* first = tool->next();
    if (first == nullptr) {
      endReplay();
      return;
    }
    // Copied because the decoder's result is valid only until the next call.
    GpsFixRecord step = *first;
    while (const GpsFixRecord* more = tool->next()) {
      if (more->time != GpsFixRecord::kNoTime && step.time != GpsFixRecord::kNoTime && more->time != step.time) {
        tool->holdBack(*more);
        break;
      }
      gpsFixMerge(step, *more);
    }
    uint32_t delay = 0;
    // From 12:00:00 to 12:00:02 at speed 4 the wait is 2000 / 4 = 500 ms; a gap of a minute at
    // speed 1 is cut to 6000 ms. The delay stays 0 when a time is missing, as at the first step,
    // or when it runs backwards, as past midnight.
    if (step.time != GpsFixRecord::kNoTime && previous != GpsFixRecord::kNoTime && step.time >= previous) {
      delay = (secondsOfDay(step.time) - secondsOfDay(previous)) * 1000;
      if (replaySpeed_ > 0) delay /= static_cast<uint32_t>(replaySpeed_);
    }
    if (delay > kLongestReplayWaitMs) delay = kLongestReplayWaitMs;
    dispatch(step);
    // A listener may have ended the replay.
    if (replay_.get() == tool) tool->wait(delay);
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("std::exception& e", e.what());
    logError(Logger::instance(), false, u"can't read gps data from file");
    stopReplay();
  }
}

void GpsTmc::notifyState() {
  const int* state = &state_;
  forEachListener([state](AGpsDataEvent* listener) { listener->onStateChanged(state); });
  // Cleared after the loop, so that values from the mode just left are not merged into the first
  // fixes of the new one.
  gpsFixClear(currentFix_);
}

// Calls the listeners without holding listenerLock_, so a listener may add or remove listeners or
// set off a nested loop. Each running loop keeps its index in loopPositions_, where
// removeGpsListener corrects it: if the loop is at 2 and entry 1 is removed, the index becomes 1
// and the next step reaches the entry that moved to 2. The size is read afresh at each step, so a
// listener added meanwhile is still called.
template <typename Call>
void GpsTmc::forEachListener(Call call) {
  size_t loop;
  {
    synchronization::MutexHold hold(listenerLock_);
    if (loopPositions_.empty()) dispatchingThread_ = std::this_thread::get_id();
    loop = loopPositions_.size();
    // Starts at -1 because the index is raised before it is used. A nested loop puts its index
    // behind this one and removes it before the outer loop goes on.
    loopPositions_.push_back(-1);
  }
  for (;;) {
    AGpsDataEvent* listener;
    {
      synchronization::MutexHold hold(listenerLock_);
      long next = ++loopPositions_[loop];
      if (next >= static_cast<long>(listeners_.size())) break;
      listener = listeners_[next];
    }
    call(listener);
  }
  synchronization::MutexHold hold(listenerLock_);
  loopPositions_.pop_back();
}

void GpsTmc::dispatch(const GpsFixRecord& fix) {
  // Listeners get the merged state, possibly enhanced, while the recording and the autosave get
  // the fix as it came in.
  gpsFixMerge(currentFix_, fix);
  GpsFixRecord work = clearedGpsFix();
  const GpsFixRecord* chosen = enhancement_ != nullptr ? enhancement_->enhance(&work, &currentFix_) : &currentFix_;
  // A listener may switch the mode and so clear currentFix_, to which chosen can point; the copy
  // gives the remaining listeners the same data.
  const GpsFixRecord copy = *chosen;
  forEachListener([&copy](AGpsDataEvent* listener) { listener->onGpsData(&copy); });
  if (nmeaWriter_ && !nmeaWriter_->writeFix(NmeaWriter::buildSentences(fix))) {
    // The reason and the path are taken from the writer before it is deleted. The listener is told
    // last, when it can already begin a new recording.
    nmeaLogFailure_ = nmeaWriter_->failure();
    logError(Logger::instance(), false, u"Recording '%ls' stopped: %ls.", nmeaWriter_->path().c_str(),
             nmeaLogFailure_.c_str());
    nmeaWriter_.reset();
    if (recordingFailedListener_ != nullptr) recordingFailedListener_->onEvent();
  }
  addAutosavePoint(fix);
}

void GpsTmc::addGpsListener(AGpsDataEvent* listener) {
  synchronization::MutexHold hold(listenerLock_);
  listeners_.push_back(listener);
}

// With wait set, a caller on another thread returns only after it has seen no loop running, so no
// call to the listener is still in progress. The dispatching thread returns at once, and the
// listener may then still be in its call.
void GpsTmc::removeGpsListener(AGpsDataEvent* listener, bool wait) {
  bool dispatching;
  bool ownThread;
  {
    synchronization::MutexHold hold(listenerLock_);
    // A listener that was added twice loses only its first entry.
    for (size_t i = 0; i < listeners_.size(); ++i) {
      if (listeners_[i] != listener) continue;
      listeners_.erase(listeners_.begin() + static_cast<long>(i));
      // Running loops that passed the removed entry step back with it.
      for (long& position : loopPositions_) {
        if (static_cast<long>(i) <= position) --position;
      }
      break;
    }
    dispatching = !loopPositions_.empty();
    ownThread = dispatchingThread_ == std::this_thread::get_id();
  }
  // The dispatching thread itself would wait for ever.
  if (!wait || !dispatching || ownThread) return;
  for (;;) {
    {
      // The lock is released between checks because the running loop needs it to advance and to
      // finish.
      synchronization::MutexHold hold(listenerLock_);
      if (loopPositions_.empty()) return;
    }
    std::this_thread::yield();
  }
}

size_t GpsTmc::listenerCount() {
  synchronization::MutexHold hold(listenerLock_);
  return listeners_.size();
}

AGpsTmc::AGpsEvent* GpsTmc::setTimeoutListener(AGpsEvent* listener) {
  // After the swap the parameter holds the former listener, so the caller can put it back later.
  // The next three setters work alike.
  std::swap(timeoutListener_, listener);
  return listener;
}

AGpsTmc::AGpsEvent* GpsTmc::setReplayedListener(AGpsEvent* listener) {
  std::swap(replayedListener_, listener);
  return listener;
}

AGpsTmc::AGpsEvent* GpsTmc::setCantConnectListener(AGpsEvent* listener) {
  std::swap(cantConnectListener_, listener);
  return listener;
}

AGpsTmc::AGpsEvent* GpsTmc::setRecordingFailedListener(AGpsEvent* listener) {
  std::swap(recordingFailedListener_, listener);
  return listener;
}

void GpsTmc::setNmeaLog(const std::u16string& path) {
  // The former recording ends before a new one is opened, and an empty path does no more than
  // that.
  nmeaWriter_.reset();
  nmeaLogFailure_.clear();
  if (path.empty()) return;
  // A file that cannot be created leaves the recording off.
  nmeaWriter_ = std::make_unique<NmeaWriter>(path);
  // The writer may have chosen another name, so its own path is compared and logged.
  if (nmeaWriter_->path() != path) {
    logInfo(Logger::instance(), u"Recording '%ls' exists; recording to '%ls'.", path.c_str(),
            nmeaWriter_->path().c_str());
  }
}

void GpsTmc::addAutosavePoint(const GpsFixRecord& fix) {
  // Replayed fixes are left out, so that playing a recording does not add to the saved history.
  if (!historyFile_ || state_ == kReplay) return;
  if (fix.date == GpsFixRecord::kNoDate || fix.time == GpsFixRecord::kNoTime) return;
  if (fix.longitude == GpsFixRecord::kNoCoordinate && fix.latitude == GpsFixRecord::kNoCoordinate) return;
  autosaveBuffer_.push_back(gpsTrackPointMake(fix, kOwnGps));
  // A smaller rest stays in memory until the settings are read again with autosave on or the hub
  // is destroyed.
  if (autosaveBuffer_.size() >= kAutosaveBatch) flushAutosave();
}

void GpsTmc::flushAutosave() {
  if (!historyFile_ || autosaveBuffer_.empty()) return;
  // An empty prefix marks a file that is not open yet. Opening waits for the first flush because
  // it needs the date of the first buffered point. If it fails, historyFile_ is dropped and saving
  // stays off until readSettings makes a new one.
  if (historyFile_->prefix().empty() &&
      !historyFile_->open(autosaveDirectory_, autosaveBuffer_.front().fix.date, true, true)) {
    historyFile_.reset();
    return;
  }
  historyFile_->appendRecords(autosaveBuffer_.data(), static_cast<uint32_t>(autosaveBuffer_.size()));
  autosaveBuffer_.clear();
}

GnsComSource* GpsTmc::tunerSource() {
  if (!isLibraryTmcMode(tmcMode())) return nullptr;
  // The cast gives null when the factory built another kind of source. The tuner operations below
  // take null as no tuner: they do nothing, or answer 0 or an empty name.
  return dynamic_cast<GnsComSource*>(tmcSource());
}

int GpsTmc::tunerFrequency() {
  GnsComSource* tuner = tunerSource();
  return tuner != nullptr ? tuner->tunerFrequency() : 0;
}

void GpsTmc::setTunerFrequency(int frequency) {
  if (GnsComSource* tuner = tunerSource()) tuner->setTunerFrequency(frequency);
}

void GpsTmc::tuneUp() {
  if (GnsComSource* tuner = tunerSource()) tuner->tuneUp();
}

void GpsTmc::tuneDown() {
  if (GnsComSource* tuner = tunerSource()) tuner->tuneDown();
}

void GpsTmc::autoTune(bool on) {
  if (GnsComSource* tuner = tunerSource()) tuner->autoTune(on);
}

void GpsTmc::setFrequencyListener(ComSource::AFrqChangedEvent* listener) {
  // The source itself keeps the listener, so it has to be set again once the source has been
  // rebuilt.
  if (GnsComSource* tuner = tunerSource()) tuner->setFrequencyListener(listener);
}

std::u16string GpsTmc::rdsStation(bool& flag) {
  flag = false;
  GnsComSource* tuner = tunerSource();
  return tuner != nullptr ? tuner->rdsStation(flag) : std::u16string();
}

std::unique_ptr<AGpsTmc> createGpsTmc(const beacon::Doc& doc, const AtlasTree& atlas,
                                      rdstmc::ATmcEntityReader& entities, tie::base& base,
                                      tie_deps::DbsConfig& config,
                                      rdstmc::ATmcMessageBoard::TranslatorCbk& translator) {
  auto board = std::make_unique<rdstmc::TmcMessageBoard>(atlas, atlas.appSetting(u"tmc_path"), entities, base, config,
                                                         translator);
  // The hub's constructor attaches and starts the TMC carrier, so the board has to be complete
  // before this call.
  return std::make_unique<GpsTmc>(doc, std::make_unique<RealSourceFactory>(), std::move(board));
}

}  // namespace gpstmc

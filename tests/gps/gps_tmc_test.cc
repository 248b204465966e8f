// The GPS/TMC hub over a factory of recording fake sources: the sources its
// settings ask for, the modes, the dispatch of merged fixes to listeners
// that change the list while it runs, NMEA recording and the track
// autosave.
#include "gps/GpsTmc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/settings/doc.h"
#include "gps/GnsComSource.h"
#include "gps/NmeaWriter.h"
#include "gps/TmcLocationDb.h"
#include "gps/TmcMessageBoard.h"
#include "platform/clock.h"
#include "platform/gps_tmc_library.h"
#include "support/failing_writes.h"
#include "support/recording_tuner.h"
#include "platform/text_codec.h"
#include "source_support.h"
#include "support/test_support.h"

namespace {

using gpstmc::AGpsTmc;

// Serves as GPS source and as TMC source alike: the factory below returns it from both calls. It
// does no input or output of its own, so a test drives the hub by calling the stored `sink` by
// hand.
class FakeSource : public gpstmc::ComSource {
 public:
  // The vector is held by reference and must outlive the source, because the destructor writes to
  // it again.
  FakeSource(const SourceSettings& settings, std::vector<FakeSource*>& made) : ComSource(settings), made_(made) {
    made_.push_back(this);
  }
  // Erasing by pointer leaves the living sources in order of creation. After a rebuild `made_[0]`
  // is therefore the new source, provided the hub has destroyed the old one.
  ~FakeSource() override { std::erase(made_, this); }
  void start() override { running = true; }
  void stop() override { running = false; }
  void setGpsEventSink(AGpsEvent* s) override {
    // The base class keeps its own copy out of the test's reach; this one lets a test see whether
    // a sink is set and fire `onTimeout` or `onCantConnect` through it.
    sink = s;
    ComSource::setGpsEventSink(s);
  }
  intptr_t windowProc(platform::WindowHandle, uint32_t, uintptr_t, intptr_t) override { return 0; }
  bool running = false;
  AGpsEvent* sink = nullptr;

 private:
  std::vector<FakeSource*>& made_;
};

// Every source it makes stays listed in `made` while alive.
class RecordingFactory : public gpstmc::AGpsSourceFactory {
 public:
  explicit RecordingFactory(std::vector<FakeSource*>& made) : made_(made) {}
  std::unique_ptr<gpstmc::ComSource> makeGpsSource(const SourceSettings& s) override {
    return std::make_unique<FakeSource>(s, made_);
  }
  std::unique_ptr<rdstmc::ARdsTmcSource> makeTmcSource(const SourceSettings& s) override {
    return std::make_unique<FakeSource>(s, made_);
  }

 private:
  std::vector<FakeSource*>& made_;
};

// Returns each text unchanged, so the message texts a test expects are the untranslated ones.
class PassThroughTranslator : public rdstmc::ATmcMessageBoard::TranslatorCbk {
 public:
  std::u16string translate(const std::u16string& text) override { return text; }
};

// `second` counts from 12:00:00 on 10 March 2024. Date and time are packed as year, month, day and
// hour, minute, second, the last two in a byte each: second 99 is 1 min 39 s, so the time is 12 <<
// 16 | 1 << 8 | 39 = 786727.
GpsFixRecord fixAt(uint32_t second, int32_t longitude = 1000) {
  GpsFixRecord fix = clearedGpsFix();
  fix.longitude = longitude;
  fix.latitude = 2000;
  fix.date = (2024u << 16) | (3 << 8) | 10;
  fix.time = (12u << 16) | ((second / 60) << 8) | (second % 60);
  fix.fix = 1;
  return fix;
}

// Calls `action` (if any) on each fix, then records it under its name.
class Listener : public AGpsTmc::AGpsDataEvent {
 public:
  Listener(std::string name, std::vector<std::string>& heard) : name_(std::move(name)), heard_(heard) {}
  void onGpsData(const GpsFixRecord* fix) override {
    // The record is copied before `action` runs, since the action may call back into the hub and
    // the pointer is the hub's.
    last = *fix;
    // The name is noted after the action returns. Whatever the action makes other listeners note
    // therefore comes first: a mode change made here gives "A0", "B0", "C0" and then "A".
    if (action) action();
    heard_.push_back(name_);
  }
  // A state change is noted as the name with the state's number, such as "A1", which keeps it
  // apart from a fix, noted as the bare name.
  void onStateChanged(const int* state) override { heard_.push_back(name_ + std::to_string(*state)); }
  std::function<void()> action;
  GpsFixRecord last = clearedGpsFix();

 private:
  std::string name_;
  std::vector<std::string>& heard_;
};

// Counts the calls of a single event, such as a timeout, a failed connection or the end of a
// replay.
class Counter : public AGpsTmc::AGpsEvent {
 public:
  void onEvent() override { ++count; }
  int count = 0;
};

// Holds what a hub borrows: the settings document, the translator and the list of living sources.
// The hubs are locals of the test bodies, so they are gone before these members are, and the
// sources can still take themselves off `made_`.
class GpsTmcTest : public ::testing::Test {
 protected:
  // A hub over the settings `gps` and `tmc` (element contents).
  std::unique_ptr<gpstmc::GpsTmc> hub(const std::string& gps, const std::string& tmc = "") {
    // Each call overwrites the same file and replaces `doc_`. The hub is built on a reference to
    // that document, so an earlier hub has to be destroyed before this is called again.
    std::string path = dir_.file("settings.xml");
    // An empty `tmc` leaves the TMC element out altogether, which is how the tests get a hub
    // without TMC.
    testsupport::writeFile(path, "<?xml version=\"1.0\"?><settings><GPS>" + gps + "</GPS>" + (tmc.empty() ? "" : "<TMC>" + tmc + "</TMC>") +
                                     "</settings>");
    doc_ = beacon::createDoc(1);
    EXPECT_TRUE(doc_->open(platform::utf8ToUtf16(path)));
    auto board = std::make_unique<rdstmc::TmcMessageBoard>(std::make_unique<rdstmc::TmcProcessor>(
        std::make_unique<rdstmc::TmcLocationDb>(platform::utf8ToUtf16(dir_.path() + "/")), nullptr, nullptr,
        identity_));
    return std::make_unique<gpstmc::GpsTmc>(*doc_, std::make_unique<RecordingFactory>(made_), std::move(board));
  }

  testsupport::TempDir dir_;
  std::unique_ptr<beacon::Doc> doc_;
  PassThroughTranslator identity_;
  std::vector<FakeSource*> made_;
};

TEST_F(GpsTmcTest, SourcesFollowTheSettings) {
  // Each expected source reads port, speed, TMC mode, frequency, path and GPS flag. The GPS source
  // comes first, as {1, 4800, ...} when the settings name no port; a second entry stands for a TMC
  // receiver or replay file apart from the GPS.
  struct Case {
    const char* what;
    std::string tmc;
    std::vector<SourceSettings> sources;  // window left out
    int tmcMode;
    bool tmcIsGps;
  } cases[] = {
      {"no TMC", "", {{1, 4800, 0, 0, u"", 1}}, 0, false},
      {"on the GPS port",
       "<mode>gsat</mode><device><use_gps>yes</use_gps></device><frequency>101700</frequency>"
       "<record_path>r.tmc</record_path>",
       {{1, 4800, 3, 101700, u"r.tmc", 1}}, 3, true},
      {"a receiver of its own", "<mode>gsat</mode><device><use_gps>no</use_gps></device>",
       {{1, 4800, 0, 0, u"", 1}, {1, 38400, 3, 0, u"", 0}}, 3, false},
      {"case matters", "<mode>GSAT</mode>", {{1, 4800, 0, 0, u"", 1}}, 0, false},
      {"file replay", "<mode>file</mode>", {{1, 4800, 0, 0, u"", 1}, {0, 0, 5, 0, u"my.tmc", 0}}, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The hub dies at the end of each round and takes its sources off `made_`, so the size checked
    // next counts this round's sources alone.
    auto h = hub("", c.tmc);
    ASSERT_EQ(made_.size(), c.sources.size());
    for (size_t i = 0; i < made_.size(); ++i) {
      const SourceSettings& s = made_[i]->settings();
      const SourceSettings& e = c.sources[i];
      // Comparing tuples covers the six fields in one check, and leaves the window out of it.
      EXPECT_EQ(std::tie(s.port, s.speed, s.tmcMode, s.frequency, s.path, s.gps),
                std::tie(e.port, e.speed, e.tmcMode, e.frequency, e.path, e.gps))
          << i;
      EXPECT_EQ(made_[i]->sink, nullptr) << "no GPS sink before setMode(1)";
    }
    EXPECT_EQ(h->tmcMode(), c.tmcMode);
    rdstmc::ARdsTmcSource* carrier = h->tmcSource();
    EXPECT_EQ(carrier == nullptr, c.tmcMode == 0);
    if (carrier != nullptr) {
      // With `use_gps` the carrier is the very object that delivers the GPS, not a second source
      // on the same port.
      EXPECT_EQ(carrier == made_[0], c.tmcIsGps);
      EXPECT_NE(carrier->tmcListener(), nullptr) << "the board listens";
      // The downcast holds because the factory makes nothing but `FakeSource`.
      EXPECT_TRUE(static_cast<FakeSource*>(carrier)->running);
    }
    // The GPS is never started by construction, unless it carries TMC.
    EXPECT_EQ(made_[0]->running, c.tmcIsGps);
  }
}

// Uses a GPS source that also carries TMC, the case in which a mode change or a timeout has to
// look after both uses of one object.
TEST_F(GpsTmcTest, ModesRebuildTheGpsSourceAndTellTheListeners) {
  auto h = hub("<serial><port>3</port></serial>", "<mode>gsat</mode><device><use_gps>yes</use_gps></device>");
  std::vector<std::string> heard;
  Listener a("A", heard), b("B", heard);
  h->addGpsListener(&a);
  h->addGpsListener(&b);
  // Kept for its address alone: `setMode` destroys this source, so it must not be dereferenced
  // afterwards.
  FakeSource* first = made_[0];
  h->setMode(1, u"");
  ASSERT_EQ(made_.size(), 1u);
  EXPECT_NE(made_[0], first) << "rebuilt";
  EXPECT_TRUE(made_[0]->running);
  EXPECT_NE(made_[0]->sink, nullptr);
  EXPECT_EQ(made_[0]->settings().port, 3);
  EXPECT_EQ(h->tmcSource(), made_[0]);
  EXPECT_NE(made_[0]->tmcListener(), nullptr) << "the rebuilt source feeds the board";
  EXPECT_EQ(heard, (std::vector<std::string>{"A1", "B1"}));
  h->setMode(1, u"");
  EXPECT_EQ(heard.size(), 2u) << "a second setMode(1) tells nobody";

  // A timeout leaves the TMC carrier running without a sink.
  Counter timeouts, cantConnect;
  EXPECT_EQ(h->setTimeoutListener(&timeouts), nullptr);
  h->setCantConnectListener(&cantConnect);
  // Delivers a fix first, so the timeout that follows hits a connection that was already working.
  h->dispatch(fixAt(1));
  made_[0]->sink->onTimeout();
  EXPECT_EQ(h->state(), 0);
  EXPECT_TRUE(made_[0]->running);
  EXPECT_EQ(made_[0]->sink, nullptr);
  EXPECT_EQ(timeouts.count, 1);

  // Drops what the fix and the timeout made the listeners note, leaving the next check with the
  // answer to `setMode(0)` alone.
  heard.clear();
  h->setMode(0, u"");
  EXPECT_EQ(heard, (std::vector<std::string>{"A0", "B0"})) << "state 0 still tells";
  // The timeout took the sink away, so mode 1 has to be set again before `sink` can be called on
  // the next line.
  h->setMode(1, u"");
  made_[0]->sink->onCantConnect();
  EXPECT_EQ(h->state(), 0);
  EXPECT_EQ(cantConnect.count, 1);

  h->setMode(1, u"");
  h->restart();
  EXPECT_EQ(h->state(), 1);
  // The source is looked up in `made_` again rather than through an older pointer, as the hub may
  // have replaced it.
  EXPECT_NE(made_[0]->sink, nullptr);
  EXPECT_TRUE(made_[0]->running);
}

// The second record carries a speed and nothing else. The listener must still see the longitude
// 5000 of the first one beside the speed 42, so the hub merges each record into what it already
// knows.
TEST_F(GpsTmcTest, ListenersGetTheMergedFixOrTheEnhancedOne) {
  auto h = hub("");
  std::vector<std::string> heard;
  Listener a("A", heard);
  h->addGpsListener(&a);
  h->setMode(1, u"");
  h->dispatch(fixAt(1, 5000));
  GpsFixRecord speedOnly = clearedGpsFix();
  speedOnly.speed = 42;
  h->dispatch(speedOnly);
  EXPECT_EQ(a.last.longitude, 5000);
  EXPECT_EQ(a.last.speed, 42);

  class Snap : public AGpsTmc::AGpsDataEnhancement {
   public:
    // The record to hand on is the one returned. Copying `in` first keeps the fields the
    // enhancement does not touch; here just the longitude changes, from 5000 to 7.
    const GpsFixRecord* enhance(GpsFixRecord* out, const GpsFixRecord* in) override {
      *out = *in;
      out->longitude = 7;
      return out;
    }
  } snap;
  h->setDataEnhancement(&snap);
  h->dispatch(speedOnly);
  EXPECT_EQ(a.last.longitude, 7);
}

// Fixes what a change of the list means for the fix being dispatched: a listener added now still
// gets it, one removed before its turn does not, and nobody else is skipped or served twice.
TEST_F(GpsTmcTest, ListenersChangingTheListDuringADispatch) {
  struct Case {
    const char* what;
    // The parameters are the hub and the listeners A, B, C and D; D is not registered at the
    // start. Passing true to `removeGpsListener` from inside the dispatch must return as well: a
    // removal that waited there for its own dispatch would never end.
    std::function<void(gpstmc::GpsTmc&, Listener&, Listener&, Listener&, Listener&)> inA;
    std::vector<std::string> heard;
  } cases[] = {
      {"A adds D", [](auto& h, auto&, auto&, auto&, auto& d) { h.addGpsListener(&d); }, {"A", "B", "C", "D"}},
      {"A removes itself", [](auto& h, auto& a, auto&, auto&, auto&) { h.removeGpsListener(&a, true); },
       {"A", "B", "C"}},
      {"A removes C", [](auto& h, auto&, auto&, auto& c, auto&) { h.removeGpsListener(&c, false); }, {"A", "B"}},
      {"A switches off", [](auto& h, auto&, auto&, auto&, auto&) { h.setMode(0, u""); },
       {"A0", "B0", "C0", "A", "B", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto h = hub("");
    std::vector<std::string> heard;
    Listener a("A", heard), b("B", heard), cc("C", heard), d("D", heard);
    for (Listener* l : {&a, &b, &cc}) h->addGpsListener(l);
    h->setMode(1, u"");
    // Forgets the "A1", "B1" and "C1" that `setMode(1)` caused.
    heard.clear();
    // When A removes itself its own name is still heard, because `Listener` notes it after the
    // action. When A switches the hub off, the three state messages come in the middle of the
    // dispatch and B and C still get the fix.
    a.action = [&] { c.inA(*h, a, b, cc, d); };
    h->dispatch(fixAt(1));
    EXPECT_EQ(heard, c.heard);
  }

  // B removes A (before it): C still gets the fix.
  auto h = hub("");
  std::vector<std::string> heard;
  Listener a("A", heard), b("B", heard), c("C", heard);
  for (Listener* l : {&a, &b, &c}) h->addGpsListener(l);
  b.action = [&] { h->removeGpsListener(&a, false); };
  // Removing A moves B and C one place forward while B is being served; a walk by plain index
  // would then step over C. The hub was never given a mode here, so fixes reach listeners in state
  // 0 too.
  h->dispatch(fixAt(1));
  EXPECT_EQ(heard, (std::vector<std::string>{"A", "B", "C"}));

  // Of a listener added twice one registration goes.
  h->addGpsListener(&c);
  b.action = nullptr;
  h->removeGpsListener(&c, false);
  heard.clear();
  h->dispatch(fixAt(2));
  EXPECT_EQ(heard, (std::vector<std::string>{"B", "C"}));
}

// A removal from another thread has to give its caller a guarantee: once it returns, the dispatch
// under way is over, and the listener may be destroyed.
TEST_F(GpsTmcTest, AnotherThreadsRemovalWaitsForTheDispatch) {
  auto h = hub("");
  std::vector<std::string> heard;
  Listener a("A", heard), b("B", heard);
  h->addGpsListener(&a);
  h->addGpsListener(&b);
  std::thread remover;
  // Written by the removing thread and read by the dispatching one, hence atomic. `heard` needs no
  // such care, as the listeners run on the dispatching thread.
  std::atomic<bool> returned{false};
  a.action = [&] {
    // Started from within A's callback so the removal is certain to fall into a running dispatch.
    // The thread object lives outside the lambda, because it can be joined only after the dispatch
    // has ended.
    remover = std::thread([&] {
      h->removeGpsListener(&b, true);
      returned = true;
    });
    while (h->listenerCount() != 1) std::this_thread::yield();
    EXPECT_FALSE(returned.load()) << "the removal waits while A runs";
  };
  h->dispatch(fixAt(1));
  // Joining inside the action would deadlock: the removal waits for the dispatch, and the dispatch
  // for the action.
  remover.join();
  EXPECT_TRUE(returned.load());
  EXPECT_EQ(heard, std::vector<std::string>{"A"});
}

// The second fix has no position. Its line in the file is built from that record alone, which
// shows that the log gets the fixes as they arrive and not the merged ones the listeners see.
TEST_F(GpsTmcTest, NmeaRecordingHoldsTheIncomingFixes) {
  auto h = hub("");
  h->setNmeaLog(platform::utf8ToUtf16(dir_.file("log.nmea")));
  EXPECT_TRUE(h->isNmeaLogging());
  GpsFixRecord speedOnly = clearedGpsFix();
  speedOnly.speed = 42;
  speedOnly.time = 12u << 16;
  h->dispatch(fixAt(1));
  h->dispatch(speedOnly);
  h->setNmeaLog(u"");
  EXPECT_FALSE(h->isNmeaLogging());
  EXPECT_EQ(testsupport::readFile(dir_.file("log.nmea")),
            NmeaWriter::buildSentences(fixAt(1)) + NmeaWriter::buildSentences(speedOnly));

  // The folder does not exist, so the file cannot be created. The caller gets an exception, and
  // the hub is left not recording.
  EXPECT_ANY_THROW(h->setNmeaLog(platform::utf8ToUtf16(dir_.file("missing/log.nmea"))));
  EXPECT_FALSE(h->isNmeaLogging());
}

// Each fix is in the file once it is dispatched; a fix that cannot be
// written stops the recording, keeping the fixes before it, and the
// listener hears of it.
TEST_F(GpsTmcTest, ARecordingThatCannotBeWrittenStopsAndKeepsItsFixes) {
  auto h = hub("");
  struct Heard : gpstmc::AGpsTmc::AGpsEvent {
    void onEvent() override { ++count; }
    int count = 0;
  } heard;
  h->setRecordingFailedListener(&heard);
  const std::string path = dir_.file("log.nmea");
  h->setNmeaLog(platform::utf8ToUtf16(path));
  std::string written;
  for (int i = 1; i <= 3; ++i) {
    h->dispatch(fixAt(i));
    written += NmeaWriter::buildSentences(fixAt(i));
    // Read while the recording is still open, so a fix held back in a buffer would show up as
    // missing.
    EXPECT_EQ(testsupport::readFile(path), written) << "fix " << i;
  }
  {
    // Writes fail for as long as this object lives; the block limits that to the fourth fix.
    testsupport::FailingWrites full;
    h->dispatch(fixAt(4));
  }
  EXPECT_FALSE(h->isNmeaLogging());
  EXPECT_EQ(heard.count, 1);
  EXPECT_EQ(h->nmeaLogFailure(), u"No space left on device");
  // Writing works again by now, yet the fix must not be added: a stopped recording stays stopped
  // until a new name is set.
  h->dispatch(fixAt(5));
  EXPECT_EQ(testsupport::readFile(path), written);
  // Starting another recording clears the failure text of the last one.
  h->setNmeaLog(platform::utf8ToUtf16(dir_.file("next.nmea")));
  EXPECT_EQ(h->nmeaLogFailure(), u"");
  h->setNmeaLog(u"");
  // `heard` was declared after the hub and is destroyed before it, so the hub must let go of the
  // pointer first.
  h->setRecordingFailedListener(nullptr);
}

// A recording never replaces a file: a taken name gets the first free
// suffix before its extension, whatever took it.
TEST_F(GpsTmcTest, ARecordingUnderATakenNameGetsASuffix) {
  auto h = hub("");
  testsupport::writeFile(dir_.file("gps.nmea"), "first");
  // A directory takes up a name just as a file does, so the first free suffix for "gps.nmea" is 3.
  std::filesystem::create_directory(dir_.file("gps-2.nmea"));
  std::filesystem::create_directory(dir_.file("x.y"));
  testsupport::writeFile(dir_.file("x.y/gps"), "no extension");
  // The cases build on each other. The first writes gps-3.nmea, which pushes the second, asking
  // for the same name, to gps-4.nmea. In "x.y/gps" the dot belongs to the folder, so the suffix
  // goes to the end of the name and not before ".y".
  const struct {
    const char* asked;
    const char* written;
  } cases[] = {{"gps.nmea", "gps-3.nmea"}, {"gps.nmea", "gps-4.nmea"}, {"x.y/gps", "x.y/gps-2"},
               {"new.nmea", "new.nmea"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    h->setNmeaLog(platform::utf8ToUtf16(dir_.file(c.asked)));
    h->dispatch(fixAt(1));
    h->setNmeaLog(u"");
    EXPECT_EQ(testsupport::readFile(dir_.file(c.written)), NmeaWriter::buildSentences(fixAt(1)));
  }
  EXPECT_EQ(testsupport::readFile(dir_.file("gps.nmea")), "first");
  EXPECT_EQ(testsupport::readFile(dir_.file("x.y/gps")), "no extension");
}

TEST_F(GpsTmcTest, TheAutosaveWritesEveryHundredPointsAndAtTheEnd) {
  std::string tracks = dir_.file("tracks");
  // The file is named after the date of the fixes, 10 March 2024, not after the day the test runs.
  std::string day = tracks + "/20240310.vhl";
  {
    auto h = hub("<autosave>yes</autosave><autosave_dir>" + tracks + "</autosave_dir>");
    h->setMode(1, u"");
    // Leaves 99 points waiting. The undated fix that follows is the hundredth dispatch but no
    // point, as it has no day to be filed under, so there is still no file.
    for (uint32_t s = 0; s < 99; ++s) h->dispatch(fixAt(s));
    GpsFixRecord noDate = fixAt(200);
    noDate.date = GpsFixRecord::kNoDate;
    h->dispatch(noDate);
    EXPECT_FALSE(std::filesystem::exists(day));
    h->dispatch(fixAt(99));
    ASSERT_TRUE(std::filesystem::exists(day));
    // The file has 79 bytes ahead of the records and 25 for each point: 79 + 2500 = 2579, which
    // leaves no room for the undated fix.
    EXPECT_EQ(std::filesystem::file_size(day), 79u + 25 * 100);
    // The records as the format's struct reader sees them: the own GPS's
    // group byte 0xAA (170).
    testsupport::CommandResult read = testsupport::runCommand(
        "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_SOURCE_DIR "/tests/tracking_core/vhl_oracle.py") +
        " read " + testsupport::shellQuote(day));
    ASSERT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.output.substr(0, read.output.find('\n')), "version 2.0 pairs 14 written True first 79 size 2579");
    // The first and the last point written: date 2024 << 16 | 3 << 8 | 10 = 132645642, with time
    // 786432 for 12:00:00 and 786727 for 12:01:39.
    EXPECT_NE(read.output.find("\n1000 2000 32767 -1 32767 132645642 786432 255 1 170\n"), std::string::npos);
    EXPECT_NE(read.output.find("\n1000 2000 32767 -1 32767 132645642 786727 255 1 170\n"), std::string::npos);
    // Point 101 starts a new batch and waits in memory until the hub is destroyed at the end of
    // this block.
    h->dispatch(fixAt(100));
  }
  EXPECT_EQ(std::filesystem::file_size(day), 79u + 25 * 101) << "destruction flushes";

  // A plain file where the folder should be switches the autosave off.
  testsupport::writeFile(dir_.file("plain"), "x");
  auto h = hub("<autosave>yes</autosave><autosave_dir>" + dir_.file("plain") + "</autosave_dir>");
  // A hundred points reach the moment of writing. Nothing is checked afterwards; the test passes
  // if neither the failed write nor the fix after it throws.
  for (uint32_t s = 0; s < 100; ++s) h->dispatch(fixAt(s));
  h->dispatch(fixAt(100));
}

// A GPGGA log of the given seconds after 12:00:00.
std::string ggaLog(const std::vector<int>& seconds) {
  std::string bodies;
  for (int s : seconds) {
    char body[96];
    std::snprintf(body, sizeof body, " GPGGA,1200%02d.00,5130.0000,N,00007.0000,W,1,08,0.9,35.0,M,47.0,M,,", s);
    bodies += body;
  }
  testsupport::CommandResult r = testsupport::runCommand(
      "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/mknmea.py") + " sentence" +
      bodies);
  EXPECT_EQ(r.exitCode, 0);
  return r.output;
}

// Notes the tick of every fix it gets.
class TickListener : public AGpsTmc::AGpsDataEvent {
 public:
  void onGpsData(const GpsFixRecord*) override { ticks.push_back(platform::tickCount()); }
  void onStateChanged(const int*) override {}
  std::vector<uint32_t> ticks;
};

// Runs the hub on a clock that the test moves by hand, so the ticks at which replayed fixes arrive
// can be compared exactly and no test has to sleep.
class GpsTmcReplayTest : public GpsTmcTest {
 protected:
  void runFor(uint32_t milliseconds) { testsupport::runFor(clock_.clock(), milliseconds); }

  // What the listeners heard while a hub replayed `log` from the file
  // `name` for `milliseconds`, and the hub's state then.
  struct Replayed {
    size_t fixes = 0;
    // A log played to its end counts under `replayed`, one that gave no position under `timeout`;
    // a run is expected to report one or the other.
    int replayed = 0;
    int timeout = 0;
    int state = 0;
  };
  Replayed replay(const std::string& name, const std::string& log, uint32_t milliseconds) {
    testsupport::writeFile(dir_.file(name), log);
    auto h = hub("");
    TickListener listener;
    Counter replayed;
    Counter timeout;
    h->addGpsListener(&listener);
    h->setReplayedListener(&replayed);
    h->setTimeoutListener(&timeout);
    h->setMode(2, platform::utf8ToUtf16(dir_.file(name)));
    runFor(milliseconds);
    // These values are read before the locals are destroyed, so the state is that of a living hub.
    return {listener.ticks.size(), replayed.count, timeout.count, h->state()};
  }

  testsupport::ScopedManualClock clock_;
};

// The expected ticks show each pause following the gap before the fix just delivered. The first
// two fixes are 10 ms apart. In the first case the fix of second 15 comes 1000 ms after that of
// second 5, and the 10 s gap appears one fix later, shortened to 6000 ms: 5160 to 11160.
TEST_F(GpsTmcReplayTest, StepsFollowTheRecordedTimes) {
  struct Case {
    const char* what;
    std::vector<int> seconds;
    int factor;
    std::vector<uint32_t> ticks;
  } cases[] = {
      {"factor 0, a 10 s gap", {0, 1, 2, 3, 4, 5, 15, 16}, 0, {150, 160, 1160, 2160, 3160, 4160, 5160, 11160}},
      // Every fix is a step of its own; the factor halves the gaps.
      {"factor 2", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 2, {150, 160, 660, 1160, 1660, 2160, 2660, 3160, 3660}},
      // Sentences of one time are one fix.
      {"two sentences a time", {0, 0, 1, 1, 2, 2, 3}, 1, {150, 160, 1160, 2160}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::writeFile(dir_.file("log.nmea"), ggaLog(c.seconds));
    auto h = hub("");
    TickListener listener;
    Counter replayed;
    h->addGpsListener(&listener);
    h->setReplayedListener(&replayed);
    h->setReplaySpeed(c.factor);
    // Set back before the replay starts, since the clock runs on from case to case and the
    // expected ticks count from 0.
    clock_.clock().setTick(0);
    h->setMode(2, platform::utf8ToUtf16(dir_.file("log.nmea")));
    EXPECT_EQ(h->state(), 2);
    // Longer than the slowest case, whose last fix is due at 11160, so the hub has time to notice
    // the end and return to state 0 by itself.
    runFor(14000);
    EXPECT_EQ(listener.ticks, c.ticks);
    EXPECT_EQ(replayed.count, 1);
    EXPECT_EQ(h->state(), 0);
  }
}

// A file that cannot be opened is reported through the log and the state, not by an exception as
// with `setNmeaLog`.
TEST_F(GpsTmcReplayTest, AMissingFileIsLogged) {
  gpstest::LogCapture log;
  auto h = hub("");
  h->setMode(2, platform::utf8ToUtf16(dir_.file("none.nmea")));
  EXPECT_EQ(h->state(), 0);
  EXPECT_TRUE(log.has("ERR can't connect to a file '" + dir_.file("none.nmea") + "'"));
}

// Receivers' other sentences and lines, about `bytes` long, each with its
// checksum.
std::string otherSentences(size_t bytes) {
  std::string bodies;
  for (size_t n = 0; bodies.size() < bytes; ++n) {
    bodies += n % 3 == 0   ? " GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00"
              : n % 3 == 1 ? " GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"
                           : " PMTK001,314,3";
  }
  testsupport::CommandResult r = testsupport::runCommand(
      "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/mknmea.py") + " sentence" +
      bodies);
  EXPECT_EQ(r.exitCode, 0);
  return r.output;
}

std::string lfOnly(std::string text) {
  std::erase(text, '\r');
  return text;
}

// Some 3000 bytes without a position stand before the first fix. The replay has to read on past
// them and must not take them for silence, hence no timeout.
TEST_F(GpsTmcReplayTest, LogsWithLfEndsAndOtherSentencesReplayWhole) {
  const std::string epochs = ggaLog({0, 1, 2, 3, 4, 5});
  const std::string cases[] = {lfOnly(epochs), otherSentences(3000) + epochs, lfOnly(otherSentences(3000) + epochs)};
  for (const std::string& log : cases) {
    Replayed r = replay("log.nmea", log, 8000);
    EXPECT_EQ(r.fixes, 6u) << log.substr(0, 40);
    EXPECT_EQ(r.replayed, 1);
    EXPECT_EQ(r.timeout, 0);
  }
}

TEST_F(GpsTmcReplayTest, ALogWithoutPositionsIsNoJourney) {
  for (const std::string& log : {std::string(), otherSentences(2000)}) {
    gpstest::LogCapture capture;
    Replayed r = replay("empty.nmea", log, 1000);
    EXPECT_EQ(r.fixes, 0u);
    EXPECT_EQ(r.replayed, 0);
    EXPECT_EQ(r.timeout, 1);
    EXPECT_EQ(r.state, 0);
    EXPECT_TRUE(capture.has("ERR NMEA replay: no GGA, RMC or VTG sentence in '" + dir_.file("empty.nmea") + "'"));
  }
}

// Runs the same calls on a source behind the tuner library and on one without it, and compares the
// commands the library receives.
TEST_F(GpsTmcTest, TunerControlInTheLibraryModesOnly) {
  testsupport::RecordingTuner library;
  platform::setGpsTmcLibrary(&library);
  for (const char* mode : {"gns", "navilock", "gsat"}) {
    SCOPED_TRACE(mode);
    // Cleared here and again after construction, so that the commands compared are those of the
    // four calls alone.
    library.commands.clear();
    std::string path = dir_.file("settings.xml");
    testsupport::writeFile(path, std::string("<?xml version=\"1.0\"?><settings><GPS/><TMC><mode>") + mode +
                                     "</mode><device><use_gps>yes</use_gps></device></TMC></settings>");
    doc_ = beacon::createDoc(1);
    ASSERT_TRUE(doc_->open(platform::utf8ToUtf16(path)));
    auto board = std::make_unique<rdstmc::TmcMessageBoard>(std::make_unique<rdstmc::TmcProcessor>(
        std::make_unique<rdstmc::TmcLocationDb>(platform::utf8ToUtf16(dir_.path() + "/")), nullptr, nullptr,
        identity_));
    // Uses the real factory instead of `hub`, because the type of source each mode creates is part
    // of the check.
    gpstmc::GpsTmc h(*doc_, std::make_unique<gpstmc::RealSourceFactory>(), std::move(board));
    bool viaLibrary = std::string(mode) != "gsat";
    EXPECT_EQ(dynamic_cast<gpstmc::GnsComSource*>(h.tmcSource()) != nullptr, viaLibrary);
    library.commands.clear();
    h.setTunerFrequency(1017);
    h.setTunerFrequency(1081);
    h.tuneUp();
    h.autoTune(false);
    // Starts as true, so that finding false at the end proves `rdsStation` wrote to it in both
    // branches.
    bool flag = true;
    if (viaLibrary) {
      // No pair carries 1081 and the frequency still reads 1017 afterwards, so the second
      // `setTunerFrequency` call is refused without an error.
      EXPECT_EQ(library.commands, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1017}, {0, 0}, {0, 0}, {64, 0}, {0, 0}}));
      EXPECT_EQ(h.tunerFrequency(), 1017);
      EXPECT_EQ(h.rdsStation(flag), u"RADIO 1");
    } else {
      EXPECT_TRUE(library.commands.empty());
      EXPECT_EQ(h.tunerFrequency(), 0);
      EXPECT_EQ(h.rdsStation(flag), u"");
    }
    EXPECT_FALSE(flag);
  }
  // The platform holds a plain pointer to the local `library`, which is about to go out of scope.
  platform::setGpsTmcLibrary(nullptr);
}

// No mode is ever set here: a TMC file is replayed as soon as the hub is constructed. The two
// groups starting with 8405 each come twice in a row, and together must give one message, not
// several.
TEST_F(GpsTmcReplayTest, ATmcFileFeedsTheBoardFromTheStart) {
  std::string groups = dir_.file("replay.tmc");
  testsupport::CommandResult made = testsupport::runCommand(
      "printf '3410 0267 CD46 9602\n8405 C852 2550 9602\n8405 C852 2550 9602\n8405 48F4 0000 9602\n"
      "8405 48F4 0000 9602\n' | /usr/bin/python3 " AMBREL_SOURCE_DIR "/tools/fixtures/mktmc.py " +
      testsupport::shellQuote(groups));
  ASSERT_EQ(made.exitCode, 0);
  testsupport::writeFile(dir_.file("settings.xml"), "<?xml version=\"1.0\"?><settings><GPS/><TMC><mode>file</mode>"
                                                    "<replay_path>" + groups + "</replay_path></TMC></settings>");
  doc_ = beacon::createDoc(1);
  ASSERT_TRUE(doc_->open(platform::utf8ToUtf16(dir_.file("settings.xml"))));
  auto board = std::make_unique<rdstmc::TmcMessageBoard>(std::make_unique<rdstmc::TmcProcessor>(
      std::make_unique<rdstmc::TmcLocationDb>(platform::utf8ToUtf16(dir_.path() + "/")), nullptr, nullptr,
      identity_));
  gpstmc::GpsTmc h(*doc_, std::make_unique<gpstmc::RealSourceFactory>(), std::move(board));
  runFor(1000);
  std::vector<TmcMessageRecord> listed = h.messageBoard()->currentMessages();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].text, u"roadworks. Heavy traffic has to be expected");
}

TEST_F(GpsTmcReplayTest, ReplayedFixesAreNotSaved) {
  std::string tracks = dir_.file("tracks");
  // These sentences are RMC because RMC carries a date. Fixes from a GGA log have none and would
  // not be saved in any case, so such a log would prove nothing.
  testsupport::CommandResult log = testsupport::runCommand(
      "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/mknmea.py") +
      " sentence GPRMC,120000,A,5130.0000,N,00007.0000,W,1.0,90.0,100324,, GPRMC,120001,A,5130.0000,N,00007.0000,W,"
      "1.0,90.0,100324,,");
  ASSERT_EQ(log.exitCode, 0);
  testsupport::writeFile(dir_.file("log.nmea"), log.output);
  {
    auto h = hub("<autosave>yes</autosave><autosave_dir>" + tracks + "</autosave_dir>");
    TickListener listener;
    h->addGpsListener(&listener);
    h->setMode(2, platform::utf8ToUtf16(dir_.file("log.nmea")));
    runFor(3000);
    // Both fixes did reach the listeners, so the missing folder below is not due to a replay that
    // never ran.
    EXPECT_EQ(listener.ticks.size(), 2u);
    EXPECT_EQ(h->state(), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(tracks)) << "destruction flushed nothing";
}

}  // namespace

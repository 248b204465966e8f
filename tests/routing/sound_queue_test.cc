// The sound queue over a recording wave player: the order in which queued
// jobs play for each queueing mode, what stopping and disabling cut short,
// the pause between jobs and the wait at destruction. The fake clock makes
// the worker's pauses instant; the recording player holds chosen files
// until the test (or a stop) ends them.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/text_conversion.h"
#include "platform/clock.h"
#include "routing/APlayer.h"
#include "routing/SoundsPlayer.h"
#include "support/test_support.h"

namespace {

using std::chrono_literals::operator""s;

// What the recording player saw, shared with the test.
struct PlayLog {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> played;  // every playFile, in order
  std::vector<uint32_t> ticks;      // the clock at each start
  std::set<std::string> held;       // files that play until released or stopped
  std::set<std::string> refused;    // files playFile answers false for
  std::string playing;              // the held file now playing
  bool ended = false;               // ends the held file now playing
  int stops = 0;

  // Waits (real time) until `file` has started; false after 5 s.
  bool waitStarted(const std::string& file) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, 5s, [&] {
      return std::find(played.begin(), played.end(), file) != played.end();
    });
  }
  bool waitHolding(const std::string& file) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, 5s, [&] { return playing == file; });
  }
  // Ends the held file now playing, as the file's end would.
  void release() {
    std::lock_guard<std::mutex> lock(mutex);
    if (!playing.empty()) ended = true;
    changed.notify_all();
  }
  std::vector<std::string> snapshot() {
    std::lock_guard<std::mutex> lock(mutex);
    return played;
  }
};

class RecordingPlayer : public sound::APlayer {
 public:
  explicit RecordingPlayer(PlayLog& log) : log_(log) {}

  uint8_t getVolume() override { return 0; }
  void setVolume(uint8_t) override {}
  bool isPlaying() override { return false; }

  bool playFile(const std::u16string& path) override {
    std::unique_lock<std::mutex> lock(log_.mutex);
    std::string file = nolt::toNarrow(path);
    log_.played.push_back(file);
    log_.ticks.push_back(platform::tickCount());
    log_.changed.notify_all();
    if (log_.refused.count(file) != 0) return false;
    if (log_.held.count(file) != 0) {
      log_.playing = file;
      log_.ended = false;
      log_.changed.notify_all();
      log_.changed.wait(lock, [&] { return log_.ended; });
      log_.playing.clear();
      log_.changed.notify_all();
    }
    return true;
  }

  void stop() override {
    std::lock_guard<std::mutex> lock(log_.mutex);
    ++log_.stops;
    if (!log_.playing.empty()) log_.ended = true;
    log_.changed.notify_all();
  }

 private:
  PlayLog& log_;
};

std::vector<std::u16string> files(const std::vector<std::string>& names) {
  std::vector<std::u16string> out;
  for (const std::string& name : names) out.push_back(nolt::toWide(name));
  return out;
}

class SoundQueueTest : public ::testing::Test {
 protected:
  SoundQueueTest() : player_(std::make_unique<sound::SoundsPlayer>(std::make_unique<RecordingPlayer>(log_))) {}

  // Starts the job [h, ...rest] and waits until h plays and holds.
  void startHeldJob(const std::string& name, const std::vector<std::string>& rest) {
    log_.held.insert("h");
    std::vector<std::string> job{"h"};
    job.insert(job.end(), rest.begin(), rest.end());
    player_->play(name, files(job), sound::kQueueLast);
    ASSERT_TRUE(log_.waitHolding("h"));
  }
  // Queues the job "end" last and waits until it plays: everything queued
  // before it has played by then.
  std::vector<std::string> drain() {
    player_->playFile("end", u"end", sound::kQueueLast);
    EXPECT_TRUE(log_.waitStarted("end"));
    return log_.snapshot();
  }

  testsupport::ScopedManualClock clock_;
  PlayLog log_;
  std::unique_ptr<sound::SoundsPlayer> player_;
};

struct QueuedJob {
  std::string name;
  std::vector<std::string> files;
  int mode;
};

struct OrderCase {
  const char* title;
  std::vector<std::string> currentRest;  // the current job's files after the held "h"
  std::vector<QueuedJob> queued;         // queued in order while "h" plays
  std::vector<std::string> expected;     // everything played, "end" last
  int stops;
};

TEST_F(SoundQueueTest, ModesPlaceJobsAndCutShortWhatPlays) {
  const OrderCase cases[] = {
      {"priority after priority, before ordinary", {},
       {{"a", {"A"}, 1}, {"b", {"B"}, 0}, {"n", {"N"}, 1}}, {"h", "A", "N", "B", "end"}, 0},
      {"priority behind priority only", {},
       {{"p", {"P1"}, 1}, {"p", {"P2"}, 1}, {"n", {"N"}, 1}}, {"h", "P1", "P2", "N", "end"}, 0},
      {"interrupt stops the file, the job goes on", {"c2"},
       {{"q", {"Q"}, 0}, {"n", {"N"}, 2}}, {"h", "c2", "N", "Q", "end"}, 1},
      {"replace drops its name and the current job", {"c2"},
       {{"navigation", {"nav1"}, 0}, {"scout", {"S"}, 0}, {"navigation", {"nav2"}, 0},
        {"navigation", {"N"}, 3}},
       {"h", "N", "S", "end"}, 1},
      {"other modes queue last", {},
       {{"a", {"A"}, 1}, {"b", {"B"}, 7}, {"c", {"C"}, -1}}, {"h", "A", "B", "C", "end"}, 0},
      {"an empty path ends its job", {}, {{"j", {"f1", "", "f2"}, 0}}, {"h", "f1", "end"}, 0},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.title);
    {
      std::lock_guard<std::mutex> lock(log_.mutex);
      log_.played.clear();
      log_.stops = 0;
    }
    startHeldJob("current", c.currentRest);
    for (const QueuedJob& job : c.queued) player_->play(job.name, files(job.files), job.mode);
    log_.release();
    EXPECT_EQ(drain(), c.expected);
    EXPECT_EQ(log_.stops, c.stops);
  }
}

TEST_F(SoundQueueTest, JobsArePausedApartAndRefusedFilesPassedOver) {
  log_.refused.insert("bad");
  player_->play("one", files({"a1", "bad", "a2"}), sound::kQueueLast);
  player_->play("two", files({"b1"}), sound::kQueueLast);
  ASSERT_TRUE(log_.waitStarted("b1"));
  std::lock_guard<std::mutex> lock(log_.mutex);
  ASSERT_EQ(log_.played, (std::vector<std::string>{"a1", "bad", "a2", "b1"}));
  EXPECT_EQ(log_.ticks[1], log_.ticks[0]);
  EXPECT_EQ(log_.ticks[2], log_.ticks[0]);
  EXPECT_GE(log_.ticks[3] - log_.ticks[2], 1000u);
}

TEST_F(SoundQueueTest, DisableEmptiesTheQueueUntilEnabled) {
  startHeldJob("current", {"c2"});
  player_->play("q", files({"Q"}), sound::kQueueLast);
  player_->disable();
  EXPECT_EQ(log_.stops, 1);
  player_->play("x", files({"X"}), sound::kQueueLast);
  player_->playFile("x", u"X", sound::kQueueReplace);
  player_->enable();
  EXPECT_EQ(drain(), (std::vector<std::string>{"h", "c2", "end"}));
  EXPECT_EQ(log_.stops, 1);
}

TEST_F(SoundQueueTest, DestructionWaitsForTheJobAndThePause) {
  startHeldJob("current", {"c2"});
  player_->play("later", files({"L"}), sound::kQueueLast);
  std::atomic<bool> destroyed{false};
  std::thread destroyer([&] {
    player_.reset();
    destroyed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(destroyed);
  log_.release();
  destroyer.join();
  EXPECT_EQ(log_.played, (std::vector<std::string>{"h", "c2"}));
  EXPECT_GE(platform::tickCount() - log_.ticks.back(), 1000u);
}

}  // namespace

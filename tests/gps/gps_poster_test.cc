/*
 * Checks how the poster thins a stream of fixes into window messages and reports silence. Each
 * feed is one pass of a reader, with a fix or with null; the poster merges fixes until 750 ms have
 * passed since its last post, then posts the merged one. The fixture sets the manual clock, feeds,
 * and at once empties the window's queue into a list, so each entry carries the tick of the pass
 * that caused it. Tests compare those ticks and the fixes' contents.
 */
#include "gps/GpsPoster.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "gps/SourceMessages.h"
#include "support/test_support.h"

namespace {

// What reached the window: the message, the tick it was taken at, the fix.
struct Post {
  uint32_t message;
  uint32_t tick;
  GpsFixRecord fix;
};

class GpsPosterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::registerClass(u"poster_test_cls", platform::defaultWindowProcedure);
    window_ = platform::createWindow(u"poster_test_cls", u"", nullptr);
    clock_.clock().setTick(1000);
  }
  void TearDown() override {
    take();
    platform::destroyWindow(window_);
  }
  // Takes what the poster queued since the last call.
  void take() {
    platform::Message m;
    // The range of message numbers takes fixes and timeouts alike; only a fix message has an
    // lParam to turn into a record.
    while (platform::peekMessage(m, window_, gpstmc::kWmGpsFix, gpstmc::kWmCantConnect)) {
      GpsFixRecord fix = clearedGpsFix();
      if (m.message == gpstmc::kWmGpsFix) fix = gpstmc::takeGpsFix(m.lParam);
      posts_.push_back({m.message, platform::tickCount(), fix});
    }
  }
  void feedAt(uint32_t tick, const GpsFixRecord* fix) {
    // The clock must be set before the feed, as the poster measures its intervals by it.
    clock_.clock().setTick(tick);
    poster_.feed(fix);
    take();
  }
  std::vector<uint32_t> postTicks(uint32_t message) const {
    std::vector<uint32_t> ticks;
    for (const Post& p : posts_) {
      if (p.message == message) ticks.push_back(p.tick);
    }
    return ticks;
  }

  testsupport::ScopedManualClock clock_;
  platform::WindowHandle window_ = platform::kNoWindow;
  // The window does not exist until SetUp, so this one is a placeholder that each test replaces
  // with a poster on window_.
  GpsPoster poster_{platform::kNoWindow};
  std::vector<Post> posts_;
};

// The satellite count serves as a tag that tells which fix a post carries.
GpsFixRecord fixWithSatellites(uint8_t satellites) {
  GpsFixRecord fix = clearedGpsFix();
  fix.satellites = satellites;
  return fix;
}

TEST_F(GpsPosterTest, FixesEvery200MsArePostedMergedEvery800Ms) {
  poster_ = GpsPoster(window_);
  for (uint32_t tick = 1000; tick <= 3400; tick += 200) {
    GpsFixRecord fix = fixWithSatellites(static_cast<uint8_t>(tick / 100));
    fix.altitude = tick == 1400 ? 77 : GpsFixRecord::kNoAltitude;
    feedAt(tick, &fix);
  }
  // With a fix every 200 ms, the first one at least 750 ms after a post is the one at 800 ms: 1600
  // is too early, 1800 is due.
  EXPECT_EQ(postTicks(gpstmc::kWmGpsFix), (std::vector<uint32_t>{1000, 1800, 2600, 3400}));
  ASSERT_EQ(posts_.size(), 4u);
  EXPECT_EQ(posts_[0].fix.satellites, 10);
  EXPECT_EQ(posts_[0].fix.altitude, GpsFixRecord::kNoAltitude);
  // The second post carries the latest satellites and the altitude of 1400.
  EXPECT_EQ(posts_[1].fix.satellites, 18);
  EXPECT_EQ(posts_[1].fix.altitude, 77);
  EXPECT_EQ(posts_[2].fix.satellites, 26);
  // The altitude of 1400 went with the second post and must not come back in the third.
  EXPECT_EQ(posts_[2].fix.altitude, GpsFixRecord::kNoAltitude);
  EXPECT_EQ(posts_[3].fix.satellites, 34);
}

// Fixes once a second, each late by up to 350 ms, between passes every
// 250 ms that bring nothing.
TEST_F(GpsPosterTest, EachFixOfA1HzReceiverGoesOnceBeforeTheNext) {
  poster_ = GpsPoster(window_);
  const uint32_t kLate[] = {0, 350, 0, 350, 100, 250, 0, 200, 350, 50};
  uint32_t tick = 1000;
  for (size_t n = 0; n < std::size(kLate); ++n) {
    const uint32_t second = 1000 + 1000 * static_cast<uint32_t>(n);
    // The tick runs on from one fix to the next, so the empty passes keep their 250 ms grid
    // however late a fix is.
    for (; tick < second + kLate[n]; tick += 250) feedAt(tick, nullptr);
    GpsFixRecord fix = fixWithSatellites(static_cast<uint8_t>(n));
    feedAt(second + kLate[n], &fix);
  }
  const uint32_t lastFix = 1000 + 1000 * 9 + 50;
  for (; tick <= lastFix + 20250; tick += 250) feedAt(tick, nullptr);

  std::vector<uint8_t> posted;
  for (const Post& p : posts_) {
    if (p.message == gpstmc::kWmGpsFix) posted.push_back(p.fix.satellites);
  }
  EXPECT_EQ(posted, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  for (size_t n = 0; n + 1 < posts_.size(); ++n) {
    if (posts_[n].message != gpstmc::kWmGpsFix || n + 1 >= std::size(kLate)) continue;
    EXPECT_LT(posts_[n].tick, 1000 + 1000 * (n + 1) + kLate[n + 1]) << "fix " << n << " before the next";
  }
  // The last fix came 700 ms after the post before: it goes with the first
  // pass 750 ms after that post. Silence counts from it.
  uint32_t lastPost = postTicks(gpstmc::kWmGpsFix).back();
  EXPECT_GE(lastPost, lastFix);
  EXPECT_LT(lastPost, lastFix + 250);
  // Passes fall on multiples of 250 and the last fix is at 10050. The pass at 30000 is only 19950
  // ms later, so the timeout comes at 30250, which is the fix plus 20200.
  EXPECT_EQ(postTicks(gpstmc::kWmGpsTimeout), (std::vector<uint32_t>{lastFix + 20200}));
}

TEST_F(GpsPosterTest, APendingFixGoesWithTheFirstEmptyPassAfter750Ms) {
  poster_ = GpsPoster(window_);
  GpsFixRecord fix = fixWithSatellites(1);
  feedAt(1000, &fix);
  feedAt(1500, &fix);
  // The fix of 1500 is waiting, but only 700 ms have passed since the post at 1000.
  feedAt(1700, nullptr);
  EXPECT_EQ(postTicks(gpstmc::kWmGpsFix), (std::vector<uint32_t>{1000}));
  feedAt(1750, nullptr);
  // 850 ms after the last post, yet nothing is pending, so an empty pass posts nothing.
  feedAt(2600, nullptr);
  EXPECT_EQ(postTicks(gpstmc::kWmGpsFix), (std::vector<uint32_t>{1000, 1750}));
}

TEST_F(GpsPosterTest, PartialFixesWithinASecondTravelTogether) {
  poster_ = GpsPoster(window_);
  GpsFixRecord first = fixWithSatellites(5);
  feedAt(1000, &first);
  GpsFixRecord position = clearedGpsFix();
  position.longitude = 100;
  position.latitude = 200;
  GpsFixRecord speed = clearedGpsFix();
  speed.speed = 50;
  GpsFixRecord time = clearedGpsFix();
  time.time = 0x0C1E2D;
  feedAt(1200, &position);
  feedAt(1500, &speed);
  // The parts of 1200 and 1500 came too early to be posted; this one is 1000 ms after the post and
  // takes them along.
  feedAt(2000, &time);
  ASSERT_EQ(postTicks(gpstmc::kWmGpsFix), (std::vector<uint32_t>{1000, 2000}));
  const GpsFixRecord& merged = posts_[1].fix;
  EXPECT_EQ(merged.longitude, 100);
  EXPECT_EQ(merged.latitude, 200);
  EXPECT_EQ(merged.speed, 50);
  EXPECT_EQ(merged.time, 0x0C1E2Du);
  EXPECT_EQ(merged.satellites, GpsFixRecord::kNoSatellites);  // the first fix went before
}

TEST_F(GpsPosterTest, TheIntervalIsAnUnsignedDifferenceAcrossTheWrap) {
  poster_ = GpsPoster(window_);
  GpsFixRecord fix = fixWithSatellites(1);
  // This tick is 256 ms before the counter wraps, so 0x1E0, which is 480, lies 256 + 480 = 736 ms
  // later. Comparing the ticks directly would take the later one for the earlier.
  feedAt(0xFFFFFF00, &fix);
  feedAt(0x000001E0, &fix);  // 736 ms later
  EXPECT_EQ(posts_.size(), 1u);
  feedAt(0x00000200, &fix);  // 768 ms later
  EXPECT_EQ(postTicks(gpstmc::kWmGpsFix), (std::vector<uint32_t>{0xFFFFFF00, 0x200}));
}

TEST_F(GpsPosterTest, SilenceIsReportedEvery20sAndAFixRestartsTheCount) {
  poster_ = GpsPoster(window_);
  for (uint32_t tick = 1000; tick <= 45000; tick += 250) feedAt(tick, nullptr);
  // 21000 is 20 s after the first pass; the count restarts at the next pass.
  EXPECT_EQ(postTicks(gpstmc::kWmGpsTimeout), (std::vector<uint32_t>{21000, 41250}));

  posts_.clear();
  GpsFixRecord fix = fixWithSatellites(3);
  // Without this fix the count restarted at 41500 would run out at 61500; the fix moves the report
  // to 70000.
  feedAt(50000, &fix);
  for (uint32_t tick = 50250; tick <= 80000; tick += 250) feedAt(tick, nullptr);
  EXPECT_EQ(postTicks(gpstmc::kWmGpsTimeout), (std::vector<uint32_t>{70000}));
}

}  // namespace

// The plausibility rule of GPS fixes: what a fix may move from the last
// accepted one, a lone outlier, and a jump followed after a consistent run;
// and the speed of a receiver that reports none, from its fixes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "gps_core/FixPlausibility.h"
#include "gps_core/SpeedFromFixes.h"

namespace {

// Milliseconds of arc per metre northwards on the program's sphere.
const double kMasPerMetre = 180.0 / M_PI * 3600000.0 / 6380935.276;

// A fix `north` metres north of a point near Vaduz at `second` of 12:00,
// at `speed` km/h.
GpsFixRecord fixAt(double north, int second, int16_t speed) {
  GpsFixRecord fix = clearedGpsFix();
  fix.longitude = 34000000;
  fix.latitude = 169000000 + static_cast<int32_t>(std::lround(north * kMasPerMetre));
  fix.speed = speed;
  fix.date = 2007 << 16 | 9 << 8 | 15;
  fix.time = 12 << 16 | (second / 60) << 8 | (second % 60);
  fix.fix = 1;
  return fix;
}

// As fixAt, `east` metres east as well, without a speed (a GGA sentence).
GpsFixRecord ggaAt(double north, double east, int second) {
  GpsFixRecord fix = fixAt(north, second, GpsFixRecord::kNoSpeed);
  const double latitude = 169000000 / 3600000.0 * M_PI / 180;
  fix.longitude += static_cast<int32_t>(std::lround(east * kMasPerMetre / std::cos(latitude)));
  return fix;
}

TEST(FixPlausibilityTest, DistanceAllowedBySpeedAndTime) {
  // At 50 km/h (13.9 m/s) two seconds allow 50 + 2 × (1.5 × 13.9 + 10) =
  // 111.7 m; standing one second allows 60 m; 10 s standing 150 m.
  struct Case {
    double metres;
    int seconds;
    int16_t speed;
    bool plausible;
  };
  const Case cases[] = {
      {28, 2, 50, true},   {111, 2, 50, true},  {113, 2, 50, false}, {59, 1, 0, true},
      {61, 1, 0, false},   {149, 10, 0, true},  {151, 10, 0, false}, {2000, 2, 50, false},
      {59, 0, 0, true},    {2000, 60, 90, true},
  };
  for (const Case& c : cases) {
    FixPlausibility judge;
    ASSERT_TRUE(judge.accept(fixAt(0, 0, c.speed)));
    EXPECT_EQ(judge.plausible(fixAt(c.metres, c.seconds, c.speed)), c.plausible) << c.metres << " " << c.seconds;
  }
}

TEST(FixPlausibilityTest, LoneOutlierIsRejectedAndTheDriveGoesOn) {
  FixPlausibility judge;
  EXPECT_TRUE(judge.accept(fixAt(0, 0, 50)));
  EXPECT_TRUE(judge.accept(fixAt(28, 2, 50)));
  EXPECT_FALSE(judge.accept(fixAt(2028, 4, 50)));
  // Judged against the last accepted fix, four seconds back.
  EXPECT_TRUE(judge.accept(fixAt(84, 6, 50)));
  EXPECT_TRUE(judge.accept(fixAt(112, 8, 50)));
}

TEST(FixPlausibilityTest, ConsistentJumpIsFollowedOnItsThirdFix) {
  FixPlausibility judge;
  EXPECT_TRUE(judge.accept(fixAt(0, 0, 50)));
  EXPECT_FALSE(judge.accept(fixAt(5000, 2, 50)));
  EXPECT_FALSE(judge.accept(fixAt(5028, 4, 50)));
  EXPECT_TRUE(judge.accept(fixAt(5056, 6, 50)));
  EXPECT_TRUE(judge.accept(fixAt(5084, 8, 50)));
  // Outliers that disagree with each other never make a run.
  EXPECT_FALSE(judge.accept(fixAt(9000, 10, 50)));
  EXPECT_FALSE(judge.accept(fixAt(1000, 12, 50)));
  EXPECT_FALSE(judge.accept(fixAt(9000, 14, 50)));
  EXPECT_TRUE(judge.accept(fixAt(5140, 16, 50)));
}

TEST(FixPlausibilityTest, FixesThatCannotBeJudgedAreAccepted) {
  FixPlausibility judge;
  EXPECT_TRUE(judge.accept(fixAt(0, 30, 50)));
  GpsFixRecord noTime = fixAt(3000, 32, 50);
  noTime.time = GpsFixRecord::kNoTime;
  EXPECT_TRUE(judge.plausible(noTime));
  // An earlier time: a replay started again.
  EXPECT_TRUE(judge.plausible(fixAt(3000, 10, 50)));
  EXPECT_TRUE(judge.accept(clearedGpsFix()));
  judge.reset();
  EXPECT_TRUE(judge.accept(fixAt(9000, 31, 50)));
}

// A receiver without speeds, a fix every 4 s at 90 km/h (100 m apart): the
// second fix, whose speed nothing tells, may be as far as 250 km/h goes, and
// from then on every fix passes at the speed of the fixes before it. A lone
// fix 2 km off is still no such fix, also as the second.
TEST(FixPlausibilityTest, FixesWithoutSpeedAreJudgedByTheSpeedOfTheirTrack) {
  FixPlausibility judge;
  EXPECT_TRUE(judge.accept(ggaAt(0, 0, 0)));
  EXPECT_EQ(judge.speed(), GpsFixRecord::kNoSpeed);
  EXPECT_FALSE(judge.accept(ggaAt(2100, 0, 4)));
  for (int n = 1; n < 40; ++n) EXPECT_TRUE(judge.accept(ggaAt(100.0 * n, 0, 4 * n))) << n;
  EXPECT_EQ(judge.speed(), 90);
  EXPECT_FALSE(judge.accept(ggaAt(6000, 0, 164)));
  EXPECT_TRUE(judge.accept(ggaAt(4100, 0, 164)));
  // Standing: the allowance of a standing vehicle again.
  for (int n = 0; n < 10; ++n) EXPECT_TRUE(judge.accept(ggaAt(4100, 0, 168 + n))) << n;
  EXPECT_EQ(judge.speed(), 0);
  EXPECT_FALSE(judge.accept(ggaAt(4170, 0, 178)));
}

// A fix every second at steady speeds: the speed of the way through the
// last fixes.
TEST(SpeedFromFixesTest, SteadyDrivesReadTheirSpeed) {
  for (const int kmh : {7, 20, 30, 50, 130}) {
    SpeedFromFixes track;
    EXPECT_EQ(track.kmh(), GpsFixRecord::kNoSpeed);
    for (int second = 0; second <= 12; ++second) {
      track.add(ggaAt(kmh / 3.6 * second, 0, second));
      if (second >= 1) {
        EXPECT_NEAR(track.kmh(), kmh, 1) << kmh << " km/h at " << second << " s";
      }
    }
  }
}

// A receiver's scatter of up to 3 m around a standing car reads as
// standing, also two fixes after a stop from 90 km/h; once it drives on at
// 20 km/h it is moving again within the window.
TEST(SpeedFromFixesTest, ScatterOfAStandingCarIsStanding) {
  std::mt19937 random(149);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const auto scattered = [&](double north, int second) {
    double dx = 0, dy = 0;
    do {
      dx = 3 * unit(random);
      dy = 3 * unit(random);
    } while (dx * dx + dy * dy > 9);
    return ggaAt(north + dy, dx, second);
  };
  SpeedFromFixes track;
  for (int second = 0; second <= 10; ++second) track.add(ggaAt(25.0 * second, 0, second));
  EXPECT_EQ(track.kmh(), 90);
  int moving = 0;
  for (int second = 11; second <= 70; ++second) {
    track.add(scattered(250, second));
    if (second >= 13) {
      EXPECT_EQ(track.kmh(), 0) << second;
    }
    if (track.kmh() != 0) ++moving;
  }
  EXPECT_LE(moving, 2);
  for (int second = 71; second <= 80; ++second) track.add(ggaAt(250 + 20 / 3.6 * (second - 70), 0, second));
  EXPECT_NEAR(track.kmh(), 20, 1);
}

TEST(SpeedFromFixesTest, FixesThatCannotBeTimedChangeNothing) {
  SpeedFromFixes track;
  track.add(ggaAt(0, 0, 0));
  GpsFixRecord noTime = ggaAt(10, 0, 1);
  noTime.time = GpsFixRecord::kNoTime;
  track.add(noTime);
  EXPECT_EQ(track.kmh(), GpsFixRecord::kNoSpeed);
  track.add(ggaAt(10, 0, 1));
  EXPECT_EQ(track.kmh(), 36);
  // The same time again replaces the fix; an earlier one starts anew.
  track.add(ggaAt(20, 0, 1));
  EXPECT_EQ(track.kmh(), 72);
  track.add(ggaAt(0, 0, 0));
  EXPECT_EQ(track.kmh(), GpsFixRecord::kNoSpeed);
  EXPECT_EQ(SpeedFromFixes::kmhBetween(ggaAt(0, 0, 0), ggaAt(5000, 0, 1)), SpeedFromFixes::kFastestKmh);
}

}  // namespace

// The plausibility rule of GPS fixes: what a fix may move from the last
// accepted one, a lone outlier, and a jump followed after a consistent run.
#include <gtest/gtest.h>

#include <cmath>

#include "gps_core/FixPlausibility.h"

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

}  // namespace

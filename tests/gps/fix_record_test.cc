/*
 * Checks the record that carries one GPS fix: the marker values that stand for absent fields, and
 * the rules by which one record is merged or copied into another. The tests start from a full or a
 * cleared record, apply the operation and compare the result field by field, so a field changed by
 * mistake fails as well as one left out.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "gps_core/GpsFixRecord.h"

namespace {

// No field equals its cleared marker, so one that clearing skips shows up. Date and time are
// packed by bytes: 0x0C2313 is 0x0C, 0x23, 0x13, that is 12:35:19.
GpsFixRecord full() {
  return GpsFixRecord{41460000, 173222279, 545, 41, 84, 0x07CA0317, 0x0C2313, 8, 1};
}

bool same(const GpsFixRecord& x, const GpsFixRecord& y) {
  return x.longitude == y.longitude && x.latitude == y.latitude && x.altitude == y.altitude &&
         x.speed == y.speed && x.course == y.course && x.date == y.date && x.time == y.time &&
         x.satellites == y.satellites && x.fix == y.fix;
}

TEST(GpsFixRecordTest, ClearedRecordHoldsEveryMarker) {
  GpsFixRecord fix = full();
  gpsFixClear(fix);
  EXPECT_EQ(sizeof fix, 28u);
  EXPECT_EQ(fix.longitude, 2147483647);
  EXPECT_EQ(fix.latitude, 2147483647);
  EXPECT_EQ(fix.altitude, 0x7FFF);
  EXPECT_EQ(fix.speed, -1);
  EXPECT_EQ(fix.course, 0x7FFF);
  EXPECT_EQ(fix.date, 0xFFFFFFFFu);
  EXPECT_EQ(fix.time, 0xFFFFFFFFu);
  EXPECT_EQ(fix.satellites, 255);
  EXPECT_EQ(fix.fix, 255);
}

TEST(GpsFixRecordTest, MergeTakesExactlyThePresentFields) {
  struct Case {
    const char* name;
    void (*makeSource)(GpsFixRecord&);
    void (*expect)(GpsFixRecord&);
  };
  const Case cases[] = {
      {"speed only", [](GpsFixRecord& s) { s.speed = 7; }, [](GpsFixRecord& t) { t.speed = 7; }},
      {"latitude absent overwrites both",
       [](GpsFixRecord& s) { s.longitude = 5; },
       [](GpsFixRecord& t) {
         t.longitude = 5;
         // The coordinates travel as a pair: a present longitude brings the source's absent
         // latitude along, so the old latitude never stays beside a new longitude.
         t.latitude = GpsFixRecord::kNoCoordinate;
       }},
      {"both absent leaves them", [](GpsFixRecord&) {}, [](GpsFixRecord&) {}},
      {"date taken", [](GpsFixRecord& s) { s.date = 0; }, [](GpsFixRecord& t) { t.date = 0; }},
      {"date of a far later year taken", [](GpsFixRecord& s) { s.date = 0x0FA00101; },
       [](GpsFixRecord& t) { t.date = 0x0FA00101; }},
      {"fix 0 taken", [](GpsFixRecord& s) { s.fix = 0; }, [](GpsFixRecord& t) { t.fix = 0; }},
      {"speed 0 taken", [](GpsFixRecord& s) { s.speed = 0; }, [](GpsFixRecord& t) { t.speed = 0; }},
  };
  for (const Case& c : cases) {
    // The source starts cleared, so just the fields a case sets count as present; zero is a value,
    // not a marker.
    GpsFixRecord source = clearedGpsFix();
    c.makeSource(source);
    GpsFixRecord target = full();
    GpsFixRecord want = full();
    c.expect(want);
    gpsFixMerge(target, source);
    EXPECT_TRUE(same(target, want)) << c.name;
  }
}

TEST(GpsFixRecordTest, SwitchedMergeTakesOnlySwitchedFields) {
  GpsFixRecord target = clearedGpsFix();
  GpsFixFields onlyCourse{false, false, false, true, false, false, false, false};
  gpsFixMerge(target, full(), onlyCourse);
  GpsFixRecord want = clearedGpsFix();
  want.course = 84;
  EXPECT_TRUE(same(target, want));

  GpsFixRecord copy = clearedGpsFix();
  copyGpsFix(copy, full());
  EXPECT_TRUE(same(copy, full()));
}

}  // namespace

// A vehicle's history: the day list of its history folder, its last
// position over the day files and the track log, and what the track log
// takes.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/filedriver/file_operations.h"
#include "support/test_support.h"
#include "tracking/Vehicle.h"
#include "tracking_core/VhlFile.h"
#include "vehicles_fixture.h"

namespace {

using testsupport::VehiclesDoc;

// Packs the year above bit 16, the month in the second byte and the day in the lowest, so later
// dates compare greater as plain integers: May 5, 2024 is 0x07E80505.
constexpr uint32_t kMay5 = 2024u << 16 | 5 << 8 | 5;
constexpr uint32_t kMay6 = 2024u << 16 | 5 << 8 | 6;

// Packed like the dates, with the low byte left zero: at(10) is 0x0A0000.
uint32_t at(uint32_t hour, uint32_t minute = 0) { return hour << 16 | minute << 8; }

// The longitude is the same for every point, so a test that must tell two points of one moment
// apart passes its own latitude.
GpsTrackPoint point(uint32_t date, uint32_t time, int state1, int32_t latitude = 1000) {
  GpsTrackPoint p;
  p.fix.longitude = 2000;
  p.fix.latitude = latitude;
  p.fix.date = date;
  p.fix.time = time;
  p.fix.satellites = 7;
  p.fix.fix = 1;
  p.status = withTrackPointState(GpsTrackPoint::kDefaultStatus, 1, state1);
  return p;
}

// The manual clock at 2024-05-07 and TMPDIR on an empty folder of its own.
struct HistoryTest : ::testing::Test {
  HistoryTest() : clock(platform::CalendarTime{2024, 5, 7, 12, 0, 0, 0, 2}) {
    const char* old = std::getenv("TMPDIR");
    // Copied before setenv runs, because setenv may invalidate the string that getenv returned.
    oldTmp = old != nullptr ? old : "";
    // Keeps an unset TMPDIR distinct from an empty one, so the destructor can unset it again.
    hadTmp = old != nullptr;
    setenv("TMPDIR", tmp.path().c_str(), 1);
  }
  ~HistoryTest() override {
    if (hadTmp) {
      setenv("TMPDIR", oldTmp.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

  // Vehicle 1 with the day files of May 5 (10:00 state 1 = 1, 11:00 state
  // 1 = 2) and May 6 (09:00 state 1 = 0) unless `withoutFiles`.
  vehicles::Vehicle* truck(VehiclesDoc& doc, bool withoutFiles = false) {
    if (!withoutFiles) {
      // The folder comes from the same function the vehicle class offers, and the files are
      // written through VhlFile, so the track log stays empty here.
      std::u16string folder = vehicles::Vehicle::historyFolder(doc.folder(), 1);
      vhl::VhlFile may5;
      std::vector<GpsTrackPoint> points5 = {point(kMay5, at(10), 1), point(kMay5, at(11), 2)};
      EXPECT_TRUE(may5.open(folder, kMay5, false, true));
      EXPECT_TRUE(may5.appendRecords(points5.data(), 2));
      vhl::VhlFile may6;
      GpsTrackPoint point6 = point(kMay6, at(9), 0);
      EXPECT_TRUE(may6.open(folder, kMay6, false, true));
      EXPECT_TRUE(may6.appendRecords(&point6, 1));
    }
    EXPECT_TRUE(doc.load());
    // The manager keeps ownership, so the pointer is good only while `doc` lives.
    return doc.vehicle(1);
  }

  // Nothing in TMPDIR but the document's own folder (the temporary folders
  // of the tests are made there too).
  bool tmpHoldsOnly(const VehiclesDoc& doc) {
    std::vector<std::u16string> entries;
    listDirectory(entries, testsupport::wide(tmp.path()), u"*", true);
    std::u16string docFolder = testsupport::wide(doc.dir.path().substr(doc.dir.path().rfind('/') + 1));
    // Comparing the whole list fails on a leftover entry and also when the document's folder is
    // missing.
    return entries == std::vector<std::u16string>{docFolder};
  }

  // The clock and `tmp` are built before the constructor body changes TMPDIR and destroyed after
  // the destructor body has restored it.
  testsupport::ScopedManualClock clock;
  testsupport::TempDir tmp;
  std::string oldTmp;
  bool hadTmp = false;
};

TEST_F(HistoryTest, DayListKeepsDatesUpToNextYear) {
  VehiclesDoc doc("<vehicle><id>2</id><name>/Van</name></vehicle>");
  std::string folder = doc.dir.file("vhlVEH00002/");
  ASSERT_TRUE(createDirectories(testsupport::wide(folder)));
  // With the clock in 2024, 2099 is too far ahead while 2025 still counts. The files are empty and
  // created out of order, yet the expected list is ascending.
  for (const char* name : {"20991231.vhl", "20250101.vhl", "notadate.vhl", "20240505.vhl", "20240506.txt"}) {
    testsupport::writeFile(folder + name, "");
  }
  ASSERT_TRUE(doc.load());
  EXPECT_EQ(doc.vehicle(2)->historyDays(), (std::vector<uint32_t>{kMay5, 2025u << 16 | 1 << 8 | 1}));
}

TEST_F(HistoryTest, LastPositionOverTheDayFilesAndTheTrackLog) {
  struct Case {
    const char* what;
    std::vector<GpsTrackPoint> logged;
    // With the filter on, the day files pass over May 5 11:00 in state 2 and give 10:00 in state
    // 1, whereas a log point in state 2 still counts. State 0 is skipped in both.
    bool filter;
    uint32_t date;
    uint32_t time;
    // Shows which source won: at the same moment the day file's 1000 is kept over the log's 5555.
    int32_t latitude;
  } cases[] = {
      {"no log", {}, false, kMay6, at(9), 1000},
      {"no log, filtered", {}, true, kMay5, at(10), 1000},
      {"an older log point", {point(kMay6, at(8), 2)}, false, kMay6, at(9), 1000},
      {"an older log point of state 2, filtered", {point(kMay6, at(8), 2)}, true, kMay6, at(8), 1000},
      {"the same moment", {point(kMay6, at(9), 2, 5555)}, false, kMay6, at(9), 1000},
      {"a later log point", {point(kMay6, at(10), 2, 5555)}, false, kMay6, at(10), 5555},
      {"a log point of state 0, filtered", {point(kMay6, at(10), 0)}, true, kMay5, at(10), 1000},
      {"the later of two log points",
       {point(kMay6, at(12), 1, 7777), point(kMay6, at(11), 1)},
       true,
       kMay6,
       at(12),
       7777},
  };
  for (const Case& c : cases) {
    // A new document for each case, so points logged by one case can't reach the next.
    VehiclesDoc doc("<vehicle><id>1</id><name>/Truck</name></vehicle>");
    vehicles::Vehicle* vehicle = truck(doc);
    ASSERT_NE(vehicle, nullptr);
    for (const GpsTrackPoint& p : c.logged) EXPECT_TRUE(vehicle->logTrackPoint(p)) << c.what;
    GpsTrackPoint last = vehicle->lastPosition(c.filter);
    EXPECT_EQ(last.fix.date, c.date) << c.what;
    EXPECT_EQ(last.fix.time, c.time) << c.what;
    EXPECT_EQ(last.fix.latitude, c.latitude) << c.what;
    // Reading the log leaves later points appended.
    EXPECT_TRUE(vehicle->logTrackPoint(point(kMay6, at(23), 2, 9999))) << c.what;
    // 23:00 on May 6 is later than every point in the table, so it must win in each case.
    EXPECT_EQ(vehicle->lastPosition(false).fix.latitude, 9999) << c.what;
    EXPECT_TRUE(tmpHoldsOnly(doc)) << c.what;
  }
}

TEST_F(HistoryTest, WithNothingTheEmptyPoint) {
  VehiclesDoc doc("<vehicle><id>1</id><name>/Truck</name></vehicle>");
  vehicles::Vehicle* vehicle = truck(doc, true);
  GpsTrackPoint last = vehicle->lastPosition(true);
  GpsTrackPoint empty;
  EXPECT_TRUE(last.fix == empty.fix);
  // Literal values are checked as well, since comparing with a fresh point alone would still pass
  // if the defaults changed.
  EXPECT_EQ(last.status, 0xAA);
  EXPECT_EQ(last.fix.date, 0xFFFFFFFFu);
}

TEST_F(HistoryTest, WhatTheTrackLogTakes) {
  VehiclesDoc doc("<vehicle><id>1</id><name>/Truck</name></vehicle>");
  vehicles::Vehicle* vehicle = truck(doc, true);
  GpsTrackPoint monthZero = point(2024u << 16 | 0 << 8 | 6, at(8), 2);
  GpsTrackPoint hour24 = point(kMay6, at(24), 2);
  GpsTrackPoint nowhere = point(kMay6, at(8), 2);
  nowhere.fix.latitude = nowhere.fix.longitude = GpsFixRecord::kNoCoordinate;
  GpsTrackPoint undated = point(GpsFixRecord::kNoDate, at(8), 2);
  // A month of zero is accepted, while an hour of 24, missing coordinates or a missing date are
  // refused.
  EXPECT_TRUE(vehicle->logTrackPoint(monthZero));
  EXPECT_FALSE(vehicle->logTrackPoint(hour24));
  EXPECT_FALSE(vehicle->logTrackPoint(nowhere));
  EXPECT_FALSE(vehicle->logTrackPoint(undated));
  EXPECT_FALSE(vehicle->logTrackPoints({hour24, undated}));
  // A batch succeeds if at least one point is taken; the bad one beside it is dropped.
  EXPECT_TRUE(vehicle->logTrackPoints({hour24, point(kMay6, at(9), 2)}));
  // The month-zero point packs to 0x07E80006, below May 6's 0x07E80506, so 09:00 is the latest.
  EXPECT_EQ(vehicle->lastPosition(false).fix.time, at(9));

  vehicle->setRecording(false);
  // With recording off the call still returns true but stores nothing, so the last position stays
  // at 09:00.
  EXPECT_TRUE(vehicle->logTrackPoint(point(kMay6, at(10), 2)));
  EXPECT_EQ(vehicle->lastPosition(false).fix.time, at(9));
  EXPECT_TRUE(tmpHoldsOnly(doc));
}

}  // namespace

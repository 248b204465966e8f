// The location table D01 of the traffic-message tests, written by
// tools/fixtures/mktmcloc.py. Direction 0 ("p"):
//   row 0 (10,1,1) 0x0C   location 100: three rows, ends after row 0 and 2
//   row 1 (10,1,2) 0x0A
//   row 2 (10,1,3) 0x0D
//   row 3 (10,2,1) 0x19   location 101: last-row flag on its first row
//   row 4 (10,2,2) 0x0D
//   row 5 (0,0,0) 0       location 102: no road element
//   row 6 (0,0,0) 0x01
//   index 100 -> 0, 101 -> 3, 102 -> 5, 103 -> 0 and 3 (ambiguous)
// Direction 1 ("m"): row 0 (10,1,9) 0x0D, row 1 (10,3,1) 0x0D; index
// 100 -> 0, 200 -> 1. With 17 slots, the absent codes 200 (p), 300 and 102
// (m) fall on empty slots.
#ifndef AMBREL_TESTS_GPS_TMC_LOCATION_FIXTURE_H_
#define AMBREL_TESTS_GPS_TMC_LOCATION_FIXTURE_H_

#include <string>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace tmctest {

constexpr const char* kTableD01 = R"({"id": "D01", "slot_count": 17,
  "p": {"rows": [[10,1,1,12], [10,1,2,10], [10,1,3,13], [10,2,1,25], [10,2,2,13], [0,0,0,0], [0,0,0,1]],
        "index": {"100": [0], "101": [3], "102": [5], "103": [0, 3]}},
  "m": {"rows": [[10,1,9,13], [10,3,1,13]], "index": {"100": [0], "200": [1]}}})";

// Writes a table described as mktmcloc.py reads it into `folder`.
inline void writeLocationTable(const testsupport::TempDir& folder, const std::string& description) {
  std::string json = folder.file("table.json");
  testsupport::writeFile(json, description);
  testsupport::CommandResult made = testsupport::runCommand(
      "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/mktmcloc.py") + " " +
      testsupport::shellQuote(folder.path()) + " < " + testsupport::shellQuote(json));
  ASSERT_EQ(made.exitCode, 0);
}

// A folder holding the table D01, written once per test program (the
// tables are only read) and removed at exit.
inline const testsupport::TempDir& sharedTableD01() {
  static const testsupport::TempDir* folder = [] {
    static testsupport::TempDir made;
    writeLocationTable(made, kTableD01);
    return &made;
  }();
  return *folder;
}

}  // namespace tmctest

#endif  // AMBREL_TESTS_GPS_TMC_LOCATION_FIXTURE_H_

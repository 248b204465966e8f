// zqbsettings.py, the independent writer and reader of the unit settings
// blocks, and ten document texts for it and the program to agree on.
#ifndef AMBREL_TESTS_TRACKING_ZQB_SETTINGS_PYTHON_H_
#define AMBREL_TESTS_TRACKING_ZQB_SETTINGS_PYTHON_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace testsupport {

// Ten texts with no value at its default.
inline const std::vector<std::string> kZqbGateTexts = {"6;11;2",
                                                       "1;1;185400000;-1800000;250;ZONE-A;Gate",
                                                       "1;1;750;LOCAL;Local gate \xc3\xa9t\xc3\xa9",
                                                       "1;0;1;2;1;7",
                                                       "0;1;0;apn.example;user;secret;10.20.30.40;6000",
                                                       "61;101;31;3;301;1;101;1",
                                                       "15;2;3;4;100;0",
                                                       "1;123;456;789;1;45",
                                                       "1;6;2;51;21;3",
                                                       "1;-2;123456789;60;1"};

// zqbsettings.py's standard output for `words`, given `input` on its
// standard input.
inline std::string zqbsettings(const std::string& words, const std::string& input) {
  TempDir dir;
  writeFile(dir.file("input.txt"), input);
  CommandResult r =
      runCommand("/usr/bin/python3 " + shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/zqbsettings.py") + " " + words +
                 " < " + shellQuote(dir.file("input.txt")));
  EXPECT_EQ(r.exitCode, 0) << words;
  return r.output;
}

}  // namespace testsupport

#endif  // AMBREL_TESTS_TRACKING_ZQB_SETTINGS_PYTHON_H_

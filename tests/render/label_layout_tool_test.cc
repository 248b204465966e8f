// ambrel-dev label layvector and label fragments.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/test_support.h"

namespace {

using testsupport::shellQuote;

TEST(LabelLayoutToolTest, LayVectorPrintsLengthsSamplesAndPositions) {
  // The arguments after the points are the step and the text width. A width of one step covers one
  // sample, so position 0 scores the first, 2, and position 5 the second, 5.
  testsupport::CommandResult result =
      testsupport::runCommand(shellQuote(AMBREL_DEV_TOOL) + " label layvector '10,0 20,0' 5 5");
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output,
            "length 10\nforward lengths: 0 10\nbackward lengths: 0 10\nforward samples: 2 5\n"
            "backward samples: -2 -5\nmiddle 15,0\nposition 0 forward 2\nposition 5 forward 5\n"
            "position 0 reversed -2\nposition 5 reversed -5\n");
  // A single point with no text width has to end in exit status 2.
  EXPECT_EQ(testsupport::runCommand(shellQuote(AMBREL_DEV_TOOL) + " label layvector '10,0' 5 2>/dev/null").exitCode, 2);
}

TEST(LabelLayoutToolTest, FragmentsOfACurvedStreetAsAPicture) {
  testsupport::runCommand("mkdir -p " + shellQuote(AMBREL_TEST_PICTURE_DIR));
  const std::string out = std::string(AMBREL_TEST_PICTURE_DIR) + "/fragments.png";
  // Advances count 64ths of a pixel: the 16 glyphs sum to 9472, or 148 pixels, well within a line
  // that spans 440 in x alone.
  testsupport::CommandResult result = testsupport::runCommand(
      shellQuote(AMBREL_DEV_TOOL) +
      " label fragments --advances 640,640,512,640,640,640,384,640,640,640,512,640,640,640,384,640 --height 14"
      " '20,200 60,170 100,150 140,145 180,150 220,165 260,185 300,200 340,205 380,200 420,185 460,160' --out " +
      shellQuote(out));
  ASSERT_EQ(result.exitCode, 0);
  // Thirty candidates, the best first, each with its glyph runs.
  EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 30);
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(result.output.rfind("score ", 0), 0u);
  EXPECT_EQ(testsupport::runCommand("pngcheck -q " + shellQuote(out)).exitCode, 0);
}

}  // namespace

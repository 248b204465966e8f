// Labelled whole frames of `ambrel-dev map-render`: a street grid over
// full.xml drawn with and without labels, its placed fragments checked by
// tests/render/label_frame_check.py (shapely, PIL), flat and tilted.
#include <gtest/gtest.h>

#include <string>

#include "render/font_fixture.h"
#include "support/mapdata/atlas_fixture.h"
#include "support/test_support.h"

namespace {

using testsupport::CommandResult;
using testsupport::pythonCommand;
using testsupport::runCommand;
using testsupport::shellQuote;

const std::string kLabelDevTool = shellQuote(AMBREL_DEV_TOOL);

class LabelFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_.writeAtlas(atlas_fixture::sheet("europe_ta"),
                       "<font_path>" + rendertest::fontFolders().dejavu + "</font_path>");
    ASSERT_EQ(runCommand(pythonCommand(std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures/gen_scene.py") + " streets " +
                         shellQuote(scene_))
                  .exitCode,
              0);
  }

  // The street grid at 640 x 480, scale 1000 around 0,0 on "[Null()]".
  CommandResult render(const std::string& out, const std::string& extra) {
    return runCommand(kLabelDevTool + " map-render --atlas " + shellQuote(folder_.atlasPath()) + " --style " +
                      shellQuote(style_) + " --entities " + shellQuote(scene_) +
                      " --recipe '[Null()]' --centre 0,0 --zoom 1000 " + extra + " --out " + shellQuote(out) +
                      " 2>&1");
  }

  // Draws the frame with labels into `picture` (and their dump) and without
  // them, and runs the check; its output.
  std::string checkFrame(const std::string& picture, const std::string& extra, const std::string& checkOptions) {
    const std::string labels = dir_.file("labels.json");
    const std::string bare = dir_.file("bare.png");
    CommandResult with = render(picture, extra + " --dump-labels " + shellQuote(labels));
    EXPECT_EQ(with.exitCode, 0) << with.output;
    CommandResult without = render(bare, extra + " --no-labels");
    EXPECT_EQ(without.exitCode, 0) << without.output;
    EXPECT_EQ(runCommand("pngcheck -q " + shellQuote(picture)).exitCode, 0);
    return runCommand(pythonCommand(std::string(AMBREL_TEST_DATA_DIR) + "/label_frame_check.py") + " " +
                      shellQuote(labels) + " " + shellQuote(picture) + " " + shellQuote(bare) + " " + checkOptions)
        .output;
  }

  // The count in the check's last line "checked N fragments"; -1 without.
  static long checkedFragments(const std::string& output) {
    const std::size_t at = output.find("checked ");
    return at == 0 ? std::stol(output.substr(8)) : -1;
  }

  atlas_fixture::Folder folder_;
  testsupport::TempDir dir_;
  const std::string scene_ = dir_.file("streets.json");
  std::string style_ = std::string(AMBREL_TEST_DATA_DIR) + "/styles/full.xml";
};

TEST_F(LabelFrameTest, PlacedLabelsKeepApartInsideTheViewAndDrawOnlyThere) {
  const std::string verdict = checkFrame(std::string(AMBREL_TEST_PICTURE_DIR) + "/labels.png", "", "");
  EXPECT_GT(checkedFragments(verdict), 20) << verdict;
}

TEST_F(LabelFrameTest, TheTiltedFramePlacesEachNameOnce) {
  const std::string verdict =
      checkFrame(std::string(AMBREL_TEST_PICTURE_DIR) + "/labels-tilted.png", "--tilted", "--once");
  EXPECT_GT(checkedFragments(verdict), 2) << verdict;
}

// full.xml's label drawers keep the default alignment, left and middle:
// the glyphs begin at the fragment's start. Anchored at their right end
// they are drawn away from it, outside the placed rectangles.
TEST_F(LabelFrameTest, GlyphsAnchoredAtTheirRightEndLeaveThePlacedRectangles) {
  std::string style = testsupport::readFile(style_);
  const std::string anchor = "<font_size>11</font_size><surround>none</surround>";
  ASSERT_NE(style.find(anchor), std::string::npos);
  style.replace(style.find(anchor), anchor.size(), anchor + "<horizontal_align>right</horizontal_align>");
  style_ = dir_.file("right.xml");
  testsupport::writeFile(style_, style);
  const std::string verdict = checkFrame(dir_.file("right.png"), "", "");
  EXPECT_NE(verdict.find("changed outside every label"), std::string::npos) << verdict;
}

}  // namespace

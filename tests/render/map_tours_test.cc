// ambrel-dev map-render --tours: tours drawn over the sample map, and a
// level-1 repaint after a move that restores the map under the old head.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "render/font_fixture.h"
#include "support/test_support.h"

namespace {

using testsupport::CommandResult;
using testsupport::pythonCommand;
using testsupport::runCommand;
using testsupport::shellQuote;

const std::string kToursDevTool = shellQuote(AMBREL_DEV_TOOL);

class MapToursTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(runCommand(pythonCommand(std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures/make_map.py") + " " +
                         shellQuote(map_))
                  .exitCode,
              0);
    // The tour labels need the fonts; the sample atlas names no font folder.
    std::stringstream atlas;
    atlas << std::ifstream(map_ + "/atlas.xml").rdbuf();
    std::string text = atlas.str();
    const std::size_t app = text.find("<app>");
    ASSERT_NE(app, std::string::npos);
    text.insert(app + 5, "<font_path>" + rendertest::fontFolders().dejavu + "</font_path>");
    std::ofstream(map_ + "/atlas.xml") << text;
  }
  CommandResult render(const std::string& out, const std::string& extra) {
    return runCommand(kToursDevTool + " map-render --atlas " + shellQuote(map_ + "/atlas.xml") + " --style " +
                      shellQuote(map_ + "/style.xml") + " --size 640x480 " + extra + " --out " + shellQuote(out));
  }
  // The number of pixels that differ inside the box "X0 Y0 X1 Y1 [SKIP0
  // SKIP1]" (rows SKIP0..SKIP1 left out); -1 when the pictures cannot be
  // compared.
  long differing(const std::string& a, const std::string& b, const std::string& box) {
    const std::string output =
        runCommand(pythonCommand(std::string(AMBREL_TEST_DATA_DIR) + "/png_region_diff.py") + " " +
                                          shellQuote(a) + " " + shellQuote(b) + " " + box)
                                   .output;
    const std::size_t at = output.find(" differ ");
    return at == std::string::npos ? -1 : std::stol(output.substr(at + 8));
  }

  testsupport::TempDir dir_;
  const std::string map_ = dir_.file("map");
};

TEST_F(MapToursTest, ALevelOneRepaintAfterAMoveRestoresTheMapUnderTheOldHead) {
  const std::string tours = std::string(AMBREL_TEST_PICTURE_DIR) + "/tours.png";
  const std::string after = dir_.file("after.png");
  const std::string plain = dir_.file("plain.png");
  const std::string script = dir_.file("tours.txt");
  {
    std::ofstream out(script);
    out << "# two tours over the sample map\n"
           "tour 1 0\n"
           "set 1 tourlabel Truck 1\n"
           "at 1 100 240\nat 1 200 240\nat 1 300 240\n"
           "tour 2 0\n"
           "set 2 tourlabel Van\n"
           "set 2 tourheadangle 90\n"
           "set 2 tourheadcolour 2060E0\n"
           "at 2 480 60\nat 2 480 130\n"
           "draw 3 " << tours << "\n"
           "at 1 560 240\n";
  }
  CommandResult run = render(after, "--tours " + shellQuote(script) + " --level 1");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(render(plain, "").exitCode, 0);
  EXPECT_EQ(runCommand("pngcheck -q " + shellQuote(tours)).exitCode, 0);

  // The old head (31 x 29 around 300,240) was drawn over the map, and after
  // the move only the trail row through it differs from the plain map.
  const std::string head = "284 225 316 255";
  EXPECT_GT(differing(tours, plain, head), 100);
  EXPECT_EQ(differing(after, plain, head + " 235 245"), 0);
  // The second tour's head is still drawn at level 1.
  EXPECT_GT(differing(after, plain, "464 115 496 145"), 100);
}

TEST_F(MapToursTest, ABadScriptLineIsNamed) {
  const std::string script = dir_.file("bad.txt");
  std::ofstream(script) << "tour 1\nfly 1 2 3\n";
  CommandResult run = render(dir_.file("x.png"), "--tours " + shellQuote(script) + " 2>&1");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("line 2: unknown command \"fly\""), std::string::npos) << run.output;
}

}  // namespace

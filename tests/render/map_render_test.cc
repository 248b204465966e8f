// ambrel-dev map-render --paint over scenes of tools/fixtures/gen_scene.py.
#include <gtest/gtest.h>

#include <string>

#include "render/font_fixture.h"
#include "support/mapdata/atlas_fixture.h"
#include "support/test_support.h"

namespace {

using testsupport::runCommand;
using testsupport::shellQuote;

// Each test has a Python script generate a scene file, paints it with the tool and checks the
// result with outside programs or by the printed hit list. scene() returns the path that render()
// takes, and SetUp has by then written the atlas that names the font and image folders. The style
// is the same throughout, so differences between pictures come from the scene or the extra
// options.
class MapRenderTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"small/poi", "large/poi"}) folder_.folder(name);
    folder_.writeAtlas(atlas_fixture::sheet("europe_ta"),
                       "<font_path>" + rendertest::fontFolders().dejavu + "</font_path><images_small>" +
                           folder_.folder("small") + "</images_small><images_large>" + folder_.folder("large") +
                           "</images_large>");
  }
  // The arguments reach the shell unquoted, so they can hold several options and bring their own
  // quotes, as --points does; only the paths are quoted here.
  std::string scene(const std::string& name, const std::string& arguments) {
    std::string path = dir_.file(name);
    runCommand("/usr/bin/python3 " + shellQuote(std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures/gen_scene.py") + " " +
               arguments + " " + shellQuote(path));
    return path;
  }
  testsupport::CommandResult render(const std::string& scenePath, const std::string& out,
                                    const std::string& extra = "") {
    return runCommand(shellQuote(AMBREL_DEV_TOOL) + " map-render --paint " + shellQuote(scenePath) + " --style " +
                      shellQuote(style_) + " --atlas " + shellQuote(folder_.atlasPath()) + " " + extra + " --out " +
                      shellQuote(out));
  }

  atlas_fixture::Folder folder_;
  testsupport::TempDir dir_;
  const std::string style_ = std::string(AMBREL_TEST_DATA_DIR) + "/styles/paint.xml";
};

// paint.xml's classes 2 and 3 differ only in the join, miter and bevel.
TEST_F(MapRenderTest, MiterAndBevelFramesAreIdenticalForImageMagick) {
  // Both scenes use the same points and size, which leaves the class, and with it the join, as
  // their only difference.
  const std::string points = "--points '10,10 60,50 110,15 150,60' --size 160x80";
  const std::string miterScene = scene("miter.json", "line --class 2 " + points);
  const std::string bevelScene = scene("bevel.json", "line --class 3 " + points);
  for (const char* view : {"", "--tilted"}) {
    // The second view overwrites the first one's pictures, which works because each pair is
    // compared within its own round.
    std::string miter = dir_.file("miter.png"), bevel = dir_.file("bevel.png");
    ASSERT_EQ(render(miterScene, miter, view).exitCode, 0);
    ASSERT_EQ(render(bevelScene, bevel, view).exitCode, 0);
    // compare prints the count of differing pixels to standard error, hence the redirection;
    // "null:" discards the difference picture. An error message in place of "0" fails the test
    // too.
    testsupport::CommandResult ae =
        runCommand("compare -metric AE " + shellQuote(miter) + " " + shellQuote(bevel) + " null: 2>&1");
    EXPECT_EQ(ae.output, "0") << view;
  }
}

TEST_F(MapRenderTest, DemoFramesShowOnlyStyleColoursOutsideLabelsAndIcons) {
  const std::string demo = scene("demo.json", "demo");
  // A std::string and not a const char*, because the == tests below would otherwise compare
  // addresses.
  for (const std::string view : {"flat", "tilted"}) {
    const std::string out =
        std::string(AMBREL_TEST_PICTURE_DIR) + (view == "flat" ? "/paint.png" : "/paint-tilted.png");
    ASSERT_EQ(render(demo, out, view == "tilted" ? "--tilted" : "").exitCode, 0) << view;
    EXPECT_EQ(runCommand("pngcheck -q " + shellQuote(out)).exitCode, 0) << view;
    // The checker's last argument names the view and has to agree with the option the frame was
    // rendered with.
    std::string verdict = runCommand("/usr/bin/python3 " + shellQuote(std::string(AMBREL_TEST_DATA_DIR) +
                                                                       "/paint_png_check.py") +
                                     " " + shellQuote(out) + " " + shellQuote(demo) + " " + shellQuote(style_) + " " +
                                     view)
                              .output;
    EXPECT_EQ(verdict.find("bad"), std::string::npos) << view << "\n" << verdict;
    EXPECT_EQ(verdict.find("forbidden"), std::string::npos) << view << "\n" << verdict;
    // Guards the two searches above against a checker that printed nothing.
    EXPECT_NE(verdict.find("checked"), std::string::npos) << verdict;
  }
}

TEST_F(MapRenderTest, HitListsTheEntitiesUnderAPointAndBadInputIsRefused) {
  const std::string line = scene("line.json", "line --class 4 --points '10,20 50,20'");
  // The line runs along y = 20, so a point at y = 22 still lies within its drawn width, while y =
  // 40 in the miss below is 20 pixels away and lists nothing.
  testsupport::CommandResult hit = render(line, dir_.file("hit.png"), "--hit 30,22");
  ASSERT_EQ(hit.exitCode, 0);
  EXPECT_EQ(hit.output, "category 10 class 4 sheet 1 entity 1\n");
  EXPECT_EQ(render(line, dir_.file("miss.png"), "--hit 30,40").output, "");

  const std::string broken = dir_.file("broken.json");
  // Valid JSON whose category has nothing but an id: the scene is refused with 1, whereas the
  // command below, lacking --style and --out, gets 2.
  testsupport::writeFile(broken, "{\"width\": 10, \"height\": 10, \"categories\": [{\"id\": 1}]}");
  EXPECT_EQ(render(broken, dir_.file("x.png")).exitCode, 1);
  EXPECT_EQ(runCommand(shellQuote(AMBREL_DEV_TOOL) + " map-render --paint " + shellQuote(line) + " 2>/dev/null").exitCode,
            2);
}

}  // namespace

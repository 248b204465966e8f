// ambrel-dev map-render's frame mode: the sample map of make_map.py against
// map data's own load, a map-coordinate scene, hit tests and bad options.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "render/font_fixture.h"
#include "support/mapdata/atlas_fixture.h"
#include "support/test_support.h"

namespace {

using testsupport::CommandResult;
using testsupport::pythonCommand;
using testsupport::runCommand;
using testsupport::shellQuote;

// Each test runs the ambrel-dev tool as a shell command and judges it by exit code, printed text
// and the picture it writes. The first test makes a sample map, renders it, then feeds the printed
// scale back into "map load", so that a Python checker can compare the pixels with data loaded at
// the same zoom. The fixture tests share one atlas and one generated scene, both written in SetUp
// before render() uses them, and vary only the extra options.
const std::string kTool = shellQuote(AMBREL_DEV_TOOL);

// The value after "scale " in map-render's output; -1 when there is none.
long printedScale(const std::string& output) {
  const std::size_t at = output.find("scale ");
  // "scale " is six characters long, so parsing starts at the number and stops at the first
  // character that is no digit: "scale 1000\n" gives 1000. The caller's check for a scale above 0
  // turns the -1 into a failure.
  return at == std::string::npos ? -1 : std::stol(output.substr(at + 6));
}

TEST(MapFrameTest, TheSampleMapShowsTheColoursOfTheDeliveredClasses) {
  testsupport::TempDir dir;
  const std::string map = dir.file("map");
  // Everything below reads the atlas and style this script writes, so a failure has to end the
  // test here.
  ASSERT_EQ(runCommand(pythonCommand(std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures/make_map.py") + " " +
                       shellQuote(map))
                .exitCode,
            0);
  const std::string atlas = shellQuote(map + "/atlas.xml");
  const std::string style = shellQuote(map + "/style.xml");
  // The picture goes to the test picture directory and not into dir, which lasts only as long as
  // this test.
  const std::string png = std::string(AMBREL_TEST_PICTURE_DIR) + "/map.png";
  CommandResult frame =
      runCommand(kTool + " map-render --atlas " + atlas + " --style " + style + " --size 640x480 --out " + shellQuote(png));
  ASSERT_EQ(frame.exitCode, 0) << frame.output;
  // No --zoom was given, so the tool picked the scale itself; the load below has to repeat it to
  // cover the same map data.
  const long scale = printedScale(frame.output);
  ASSERT_GT(scale, 0) << frame.output;
  EXPECT_EQ(runCommand("pngcheck -q " + shellQuote(png)).exitCode, 0);
  EXPECT_EQ(runCommand("identify -format '%wx%h' " + shellQuote(png)).output, "640x480");

  CommandResult bounds = runCommand(kTool + " atlas " + atlas + " --maps allmaps bounds");
  ASSERT_EQ(bounds.exitCode, 0);
  const std::string load = dir.file("load.txt");
  // The rectangle is the first line of the bounds output; the cut at '\n' keeps the line break out
  // of the quoted argument.
  ASSERT_EQ(runCommand(kTool + " map load --atlas " + atlas + " --style " + style + " --rect " +
                       shellQuote(bounds.output.substr(0, bounds.output.find('\n'))) + " --zoom " +
                       std::to_string(scale) + " > " + shellQuote(load))
                .exitCode,
            0);
  const std::string verdict = runCommand(pythonCommand(std::string(AMBREL_TEST_DATA_DIR) + "/map_png_check.py") + " " +
                                         shellQuote(png) + " " + style + " " + shellQuote(load))
                                  .output;
  // 640 x 480 = 307200, so every pixel has to be checked, and the exact comparison leaves no room
  // for a complaint beside the count.
  EXPECT_EQ(verdict, "checked 307200\n");
}

class MapSceneFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_.writeAtlas(atlas_fixture::sheet("europe_ta"),
                       "<font_path>" + rendertest::fontFolders().dejavu + "</font_path>");
    runCommand(pythonCommand(std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures/gen_scene.py") + " map " +
               shellQuote(scene_));
  }
  // The scene over full.xml, 320 x 240 at scale 1000 around 0,0 on "[Null()]".
  CommandResult render(const std::string& out, const std::string& extra = "") {
    // Standard error is dropped so that tests can compare the printed lines exactly. The extra
    // options stand unquoted after the fixed ones, so they may hold several words or repeat an
    // option such as --centre.
    return runCommand(kTool + " map-render --atlas " + shellQuote(folder_.atlasPath()) + " --style " +
                      shellQuote(style_) + " --entities " + shellQuote(scene_) +
                      " --recipe '[Null()]' --centre 0,0 --zoom 1000 " + extra + " --out " + shellQuote(out) +
                      " 2>/dev/null");
  }

  atlas_fixture::Folder folder_;
  testsupport::TempDir dir_;
  // Initialised from dir_, so it has to stay declared after it.
  const std::string scene_ = dir_.file("scene.json");
  const std::string style_ = std::string(AMBREL_TEST_DATA_DIR) + "/styles/full.xml";
};

TEST_F(MapSceneFrameTest, ShowsOnlyStyleColoursAndTheBackgroundWhereNothingIsDrawn) {
  const std::string png = dir_.file("scene.png");
  CommandResult frame = render(png);
  ASSERT_EQ(frame.exitCode, 0);
  EXPECT_EQ(frame.output, "centre 0,0\nscale 1000\n");
  EXPECT_EQ(runCommand("identify -format '%wx%h' " + shellQuote(png)).output, "320x240");
  const std::string verdict =
      runCommand(pythonCommand(std::string(AMBREL_TEST_DATA_DIR) + "/paint_png_check.py") + " " +
                                         shellQuote(png) + " " + shellQuote(scene_) + " " + shellQuote(style_) + " flat")
                                  .output;
  EXPECT_EQ(verdict.find("bad"), std::string::npos) << verdict;
  EXPECT_EQ(verdict.find("forbidden"), std::string::npos) << verdict;
  // A checker that failed without printing would pass the two searches above; this one demands
  // that it really reported.
  EXPECT_NE(verdict.find("checked"), std::string::npos) << verdict;
}

// Drawing order of full.xml: lines (10), areas (5), icons (7); the scene's
// icon 3, line 9 and area 5 cover the pixel (250, 200).
TEST_F(MapSceneFrameTest, HitsListIconsThenLinesThenAreasOrOneKind) {
  struct Case {
    const char* kind;
    const char* hits;
  };
  // Kind 0 lists all three hits, 3 the line alone and 4 the area alone. The categories come as 7,
  // 10, 5, which no sorting by number would give.
  const Case cases[] = {
      {"0",
       "category 7 class 0 sheet 1 plot 0 entity 3\ncategory 10 class 0 sheet 1 plot 0 entity 9\n"
       "category 5 class 1 sheet 1 plot 0 entity 5\n"},
      {"3", "category 10 class 0 sheet 1 plot 0 entity 9\n"},
      {"4", "category 5 class 1 sheet 1 plot 0 entity 5\n"},
  };
  for (const Case& c : cases) {
    CommandResult hit = render(dir_.file("hit.png"), std::string("--hit 250,200 --kind ") + c.kind);
    ASSERT_EQ(hit.exitCode, 0) << c.kind;
    EXPECT_EQ(hit.output, std::string("centre 0,0\nscale 1000\n") + c.hits) << c.kind;
  }
}

// The scene's lines and areas as the frame received them.
TEST_F(MapSceneFrameTest, DumpsTheProjectedGeometry) {
  const std::string dump = dir_.file("geometry.json");
  ASSERT_EQ(render(dir_.file("geometry.png"), "--dump-geometry " + shellQuote(dump)).exitCode, 0);
  const std::string json = testsupport::readFile(dump);
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(json.rfind("{\"width\": 320, \"height\": 240, \"shapes\": [", 0), 0u) << json.substr(0, 80);
  for (const char* kind : {"\"kind\": \"area\"", "\"kind\": \"line\""}) {
    EXPECT_NE(json.find(kind), std::string::npos) << kind;
  }
  // The scene's icons follow, each with its image's place, size and name.
  const size_t icons = json.find("\n], \"icons\": [\n {\"x\": ");
  // The pattern includes the first icon's opening brace, so an empty icon list fails here. The
  // search below starts at this place and cannot be satisfied by text among the shapes.
  ASSERT_NE(icons, std::string::npos);
  EXPECT_NE(json.find("\"image\": \"", icons), std::string::npos);
}

TEST_F(MapSceneFrameTest, BadOptionsAreRefused) {
  const std::string out = dir_.file("bad.png");
  // A zero width, a kind outside those listed above and a centre with one coordinate. Status 2
  // stands for bad options, 1 for input that cannot be used.
  for (const char* extra : {"--size 0x5", "--kind 1", "--centre 3"}) {
    EXPECT_EQ(render(out, extra).exitCode, 2) << extra;
  }
  // There is no --out here, and the two files are not made by this test; the status has to be that
  // of the option error.
  EXPECT_EQ(runCommand(kTool + " map-render --atlas a.xml --style s.xml 2>/dev/null").exitCode, 2);
  // These options are well formed, but none.json is never written, hence 1 and not 2.
  EXPECT_EQ(runCommand(kTool + " map-render --atlas " + shellQuote(folder_.atlasPath()) + " --style " +
                       shellQuote(style_) + " --entities " + shellQuote(dir_.file("none.json")) + " --out " +
                       shellQuote(out) + " 2>/dev/null")
                .exitCode,
            1);
}

}  // namespace

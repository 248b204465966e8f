// ambrel-dev style dump over a style fixture and an atlas with one import.
#include <gtest/gtest.h>

#include <string>

#include "font_fixture.h"
#include "support/mapdata/atlas_fixture.h"
#include "support/test_support.h"

namespace {

using atlas_fixture::writeXml;
using testsupport::shellQuote;

// An atlas with DejaVu as its fonts, image folders (poi1.png of the PNG
// fixture writer among the small icons) and one import.
void writeStyleAtlas(atlas_fixture::Folder& f) {
  for (const char* name : {"small/poi", "small/sign", "large/poi", "large/sign"}) f.folder(name);
  std::string png = f.folder("png");
  ASSERT_EQ(testsupport::runCommand("/usr/bin/python3 " + shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/gen_png.py") +
                                    " " + shellQuote(png) + " && cp " + shellQuote(png + "poi1.png") + " " +
                                    shellQuote(f.folder("small/poi")))
                .exitCode,
            0);
  writeXml(f.folder("imports/cafes") + "digger_config.xml",
           "<settings><import><version>18</version><name>Cafes</name><driver>csv</driver>"
           "<icon_default><min_scale>10000</min_scale><max_scale>2147483647</max_scale>"
           "<file_copied>cafe.png</file_copied></icon_default></import></settings>");
  f.writeAtlas(atlas_fixture::sheet("europe_ta"),
               "<font_path>" + rendertest::fontFolders().dejavu + "</font_path><images_small>" + f.folder("small") +
                   "</images_small><images_large>" + f.folder("large") + "</images_large><import_digger>" +
                   f.folder("imports") + "</import_digger>");
}

TEST(StyleDumpTest, DrawingOrderAndDrawersOfTheFullStyle) {
  atlas_fixture::Folder f;
  writeStyleAtlas(f);
  std::string styles = std::string(AMBREL_TEST_DATA_DIR) + "/styles/";
  testsupport::CommandResult result = testsupport::runCommand(
      shellQuote(AMBREL_DEV_TOOL) + " style dump " + shellQuote(styles + "full.xml") + " " + shellQuote(f.atlasPath()));
  ASSERT_EQ(result.exitCode, 0);
  std::string expected = testsupport::readFile(styles + "full.dump");
  std::string importId = result.output.substr(result.output.find("10 5 7 ") + 7);
  importId = importId.substr(0, importId.find('\n'));
  for (std::size_t at; (at = expected.find("IMPORT")) != std::string::npos;) expected.replace(at, 6, importId);
  EXPECT_EQ(result.output, expected);
  EXPECT_GE(std::stoi(importId), 226);
}

TEST(StyleDumpTest, SwatchesPaintTheStyleColours) {
  atlas_fixture::Folder f;
  writeStyleAtlas(f);
  std::string styles = std::string(AMBREL_TEST_DATA_DIR) + "/styles/";
  testsupport::runCommand("mkdir -p " + shellQuote(AMBREL_TEST_PICTURE_DIR));
  std::string out = std::string(AMBREL_TEST_PICTURE_DIR) + "/style.png";
  testsupport::CommandResult result =
      testsupport::runCommand(shellQuote(AMBREL_DEV_TOOL) + " style swatches " + shellQuote(styles + "full.xml") + " " +
                              shellQuote(f.atlasPath()) + " --zoom 1000 --out " + shellQuote(out));
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(testsupport::runCommand("pngcheck -q " + shellQuote(out)).exitCode, 0);
  std::string histogram = testsupport::runCommand("convert " + shellQuote(out) + " -format %c histogram:info:-").output;
  // The background, road fills and frames below the frame zoom, and the
  // blinking area's green at opacity 160 over the background.
  for (const char* colour : {"#F0F0E0", "#404040", "#000000", "#101010", "#BDE5B7"}) {
    EXPECT_NE(histogram.find(colour), std::string::npos) << colour << "\n" << histogram;
  }
  // Every line and area swatch holds only colours the style allows,
  // computed from the document by the oracle script.
  testsupport::CommandResult oracle = testsupport::runCommand(
      "/usr/bin/python3 " + shellQuote(std::string(AMBREL_TEST_DATA_DIR) + "/swatch_colours.py") + " " +
      shellQuote(styles + "full.xml") + " " + shellQuote(out) + " 1000");
  EXPECT_EQ(oracle.exitCode, 0) << oracle.output;
  // The text swatch draws glyphs in the text colour, and the icon swatch
  // shows poi1.png's red disc.
  for (const char* colour : {"#0000C0", "#C82828"}) {
    EXPECT_NE(histogram.find(colour), std::string::npos) << colour << "\n" << histogram;
  }
}

}  // namespace

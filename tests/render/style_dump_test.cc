// ambrel-dev style dump over a style fixture and an atlas with one import.
#include <gtest/gtest.h>

#include <string>

#include "font_fixture.h"
#include "support/mapdata/atlas_fixture.h"
#include "support/test_support.h"

namespace {

using atlas_fixture::writeXml;
using testsupport::shellQuote;

TEST(StyleDumpTest, DrawingOrderAndDrawersOfTheFullStyle) {
  atlas_fixture::Folder f;
  for (const char* name : {"small/poi", "small/sign", "large/poi", "large/sign"}) f.folder(name);
  writeXml(f.folder("imports/cafes") + "digger_config.xml",
           "<settings><import><version>18</version><name>Cafes</name><driver>csv</driver>"
           "<icon_default><min_scale>10000</min_scale><max_scale>2147483647</max_scale>"
           "<file_copied>cafe.png</file_copied></icon_default></import></settings>");
  f.writeAtlas(atlas_fixture::sheet("europe_ta"),
               "<font_path>" + rendertest::fontFolders().dejavu + "</font_path><images_small>" + f.folder("small") +
                   "</images_small><images_large>" + f.folder("large") + "</images_large><import_digger>" +
                   f.folder("imports") + "</import_digger>");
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

}  // namespace

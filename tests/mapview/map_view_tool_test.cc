// ambrel-dev map-view over the sample map of make_map.py: the whole view and
// the view after two zoom steps in on an icon, whose map-plane point comes
// from map data's own load and the projection command.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "support/test_support.h"

namespace {

using testsupport::CommandResult;
using testsupport::runCommand;
using testsupport::shellQuote;

const std::string kTool = shellQuote(AMBREL_DEV_TOOL);

// The number after `key` + " " in the tool's output; -1 when there is none.
long printed(const std::string& output, const std::string& key) {
  const std::size_t at = output.find(key + " ");
  return at == std::string::npos ? -1 : std::stol(output.substr(at + key.size() + 1));
}

// a x b / c rounded half away from zero, for positive values.
long mulDiv(long a, long b, long c) { return (a * b + c / 2) / c; }

// The centre of the box around the built-in icon image's pixels within 24
// pixels of the frame centre, as "X Y" (halves kept), through PIL.
const char kIconCentre[] =
    "import sys\n"
    "from PIL import Image\n"
    "BUILT_IN = {0xCE5810, 0xF07226, 0xF6AF84, 0xF49C66, 0xE86312, 0xD65B10}\n"
    "im = Image.open(sys.argv[1]).convert('RGB')\n"
    "w, h = im.size\n"
    "xs, ys = [], []\n"
    "for y in range(h // 2 - 24, h // 2 + 24):\n"
    "    for x in range(w // 2 - 24, w // 2 + 24):\n"
    "        r, g, b = im.getpixel((x, y))\n"
    "        if (r << 16) | (g << 8) | b in BUILT_IN:\n"
    "            xs.append(x)\n"
    "            ys.append(y)\n"
    "if not xs:\n"
    "    sys.exit('no icon pixels near the centre')\n"
    "print((min(xs) + max(xs) + 1) / 2 - w / 2, (min(ys) + max(ys) + 1) / 2 - h / 2)\n";

TEST(MapViewToolTest, ZoomingInOnAnIconCentresIt) {
  testsupport::TempDir dir;
  const std::string map = dir.file("map");
  const std::string makeMap = std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures/make_map.py";
  ASSERT_EQ(runCommand("/usr/bin/python3 " + shellQuote(makeMap) + " " + shellQuote(map))
                .exitCode,
            0);
  const std::string atlas = shellQuote(map + "/atlas.xml");
  const std::string style = shellQuote(map + "/style.xml");
  CommandResult bounds = runCommand(kTool + " atlas " + atlas + " --maps allmaps bounds");
  ASSERT_EQ(bounds.exitCode, 0);
  const std::string boundary = bounds.output.substr(0, bounds.output.find('\n'));

  const std::string settings = dir.file("settings.xml");
  testsupport::writeFile(settings,
                         "<?xml version=\"1.0\" encoding=\"utf-8\"?><settings><MPV><europe_ta>"
                         "<projection_recipe>[Miller(0)]</projection_recipe><boundary>" +
                             boundary + "</boundary></europe_ta></MPV><APP/></settings>");
  const std::string command = kTool + " map-view --atlas " + atlas + " --style " + style + " --settings " +
                              shellQuote(settings) + " --size 640x480";
  const std::string whole = std::string(AMBREL_TEST_PICTURE_DIR) + "/map-view.png";
  const std::string zoomed = std::string(AMBREL_TEST_PICTURE_DIR) + "/map-view-icon.png";
  CommandResult first = runCommand(command + " --out " + shellQuote(whole));
  ASSERT_EQ(first.exitCode, 0);
  EXPECT_EQ(printed(first.output, "level"), 0) << first.output;
  EXPECT_EQ(printed(first.output, "percent"), 100) << first.output;
  // The first icon of map data's own load of the whole view, and its map-plane
  // point.
  const long s = printed(first.output, "scale");
  ASSERT_GT(s, 0) << first.output;
  CommandResult load = runCommand(kTool + " map load --atlas " + atlas + " --style " + style + " --rect " +
                                  shellQuote(boundary) + " --zoom " + std::to_string(s) + " | grep -m1 '^id 10 '");
  ASSERT_EQ(load.exitCode, 0);
  const std::string point = load.output.substr(load.output.find("points ") + 7);
  std::string xy = point.substr(0, point.find('\n'));
  xy[xy.find(',')] = ' ';
  CommandResult plane = runCommand("echo " + shellQuote(xy) + " | " + kTool + " proj '[Miller(0)]' fwd");
  ASSERT_EQ(plane.exitCode, 0);
  long px = 0;
  long py = 0;
  std::istringstream(plane.output) >> px >> py;

  CommandResult second = runCommand(command + " --centre " + std::to_string(px) + "," + std::to_string(py) +
                                    " --zoom 0 --zoom 0 --save --out " + shellQuote(zoomed));
  ASSERT_EQ(second.exitCode, 0);

  EXPECT_EQ(printed(second.output, "scale"), mulDiv(mulDiv(s, 4, 7), 4, 7)) << second.output;
  EXPECT_EQ(runCommand("xmllint --xpath 'string(/*/APP/zoom)' " + shellQuote(settings)).output,
            std::to_string(printed(second.output, "scale")) + "\n");
  for (const std::string& png : {whole, zoomed}) {
    EXPECT_EQ(runCommand("pngcheck -q " + shellQuote(png)).exitCode, 0) << png;
  }
  const std::string centre =
      runCommand("/usr/bin/python3 -c " + shellQuote(kIconCentre) + " " + shellQuote(zoomed)).output;
  double dx = 99;
  double dy = 99;
  std::istringstream(centre) >> dx >> dy;
  EXPECT_LE(std::abs(dx), 1.0) << centre;
  EXPECT_LE(std::abs(dy), 1.0) << centre;
}

TEST(MapViewToolTest, BadOptionsAreRefused) {
  EXPECT_EQ(runCommand(kTool + " map-view --atlas a.xml --style s.xml --out x.png 2>/dev/null").exitCode, 2);
  EXPECT_EQ(runCommand(kTool + " map-view --atlas a.xml --style s.xml --settings f --zoom x --out x.png 2>/dev/null")
                .exitCode,
            2);
}

}  // namespace

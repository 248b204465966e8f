// ambrel-dev zqb: frames, position records and settings blocks from the
// command line, against the python fixtures.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

// The input goes through a file redirected to standard input, so even with no input the script
// meets an end of file instead of waiting. `words` is left unquoted on purpose of splitting: the
// shell makes several arguments of it.
std::string fixture(const std::string& script, const std::string& words, const std::string& input = "") {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("input.txt"), input);
  testsupport::CommandResult r =
      testsupport::runCommand("/usr/bin/python3 " + testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/" + script) +
                              " " + words + " < " + testsupport::shellQuote(dir.file("input.txt")));
  EXPECT_EQ(r.exitCode, 0) << script << " " << words;
  return r.output;
}

// `environment` is a shell assignment put before the command, so it has to end with a space.
// Standard error is discarded; callers judge by standard output and the exit code.
testsupport::CommandResult zqb(const std::string& words, const std::string& environment = "") {
  return testsupport::runCommand(environment + std::string(AMBREL_DEV_TOOL) + " zqb " + words + " 2>/dev/null");
}

// In the first frame the length 06 counts the command 01, the version bytes 01 02 ff and the
// payload 0c59. The last byte brings the sum from the length onwards to zero modulo 256:
// 06+01+01+02+ff+0c+59 is 16e, and 92 more makes 200. The stop frame follows the same rule with
// 01+06+f9 = 100.
TEST(ZqbToolTest, FramesCarryTheInstalledVersionOverTcp) {
  testsupport::TempDir dir;
  std::string registry = dir.file("registry.ini");
  testsupport::writeFile(registry, "[SOFTWARE\\Brastovel\\Set\\glenmoor_7]\nmajor_ver=1\nminor_ver=2\n");
  std::string environment = "AMBREL_REGISTRY_FILE=" + testsupport::shellQuote(registry) + " ";

  // The missing patch value counts as -1.
  EXPECT_EQ(zqb("frame 1 0c59 --tcp", environment).output, "2a6206010102ff0c5992\n");
  // The stop command has no prefix on either road.
  EXPECT_EQ(zqb("frame 6 '' --tcp", environment).output, "2a620106f9\n");
  // A command takes one byte of the frame, so 256 does not fit and the tool ends with exit code 2.
  EXPECT_EQ(zqb("frame 256 00").exitCode, 2);
}

TEST(ZqbToolTest, PositionsPrintTheirFields) {
  // With --indexed a two-byte index, here 0002, stands before the 19 bytes of the record. Tool and
  // script get the same words, so their printed fields must agree character for character.
  const std::string record = "18050600b0f00b0cfac0ffe488c02a3f13007b";
  EXPECT_EQ(zqb("position 0002" + record + " --indexed").output,
            fixture("zqbframe.py", "position 0002" + record + " --indexed"));
}

TEST(ZqbToolTest, SettingsBlocksOfAVehicle) {
  testsupport::TempDir dir;
  std::string doc = dir.file("vehicles.xml");
  testsupport::writeFile(doc,
                         "<?xml version=\"1.0\"?>\n<vehicles><vehicle><id>3</id></vehicle><vehicle><id>7</id>"
                         "<unit_settings><geofence>1;1;185400000;-1800000;250;ZONE-A;Gate</geofence>"
                         "<gprs_server>0;1;0;apn;user;pw;10.20.30.40;6000</gprs_server></unit_settings>"
                         "</vehicle></vehicles>\n");
  const std::string texts = "\n1;1;185400000;-1800000;250;ZONE-A;Gate\n\n\n0;1;0;apn;user;pw;10.20.30.40;6000\n";
  for (std::string words : {"classic --serial 3.5.9", "compact --tcp"}) {
    testsupport::CommandResult ours = zqb("settings " + testsupport::shellQuote(doc) + " 7 " + words);
    EXPECT_EQ(ours.exitCode, 0) << words;
    EXPECT_EQ(ours.output, fixture("zqbsettings.py", "encode " + words, texts)) << words;
  }
  // No vehicle has the id 9, which gives exit code 1 and not the 2 of an unusable argument.
  EXPECT_EQ(zqb("settings " + testsupport::shellQuote(doc) + " 9 server").exitCode, 1);
}

}  // namespace

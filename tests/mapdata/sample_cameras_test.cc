// The sample atlas's speed cameras: map data access forwards the "EXTRA"
// block of "cat999.mef", whose stamp pairs the file with the camera table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "mapdata/DataProvider.h"
#include "mapdata/map_rig.h"
#include "support/test_support.h"

namespace magma {
namespace {

constexpr uint16_t kSheet = 78;

TEST(SampleCamerasTest, TheFileStampIsTheCameraTableStamp) {
  loader_test::MapRig rig(false);
  rig.atlas.add(999, kSheet, AMBREL_SAMPLE_DIR "/liechtenstein/cat999.mef");
  DataProvider provider(rig.categories);
  provider.refresh(rig.atlas, true);
  uint8_t block[64] = {};
  ASSERT_EQ(provider.forwardToProvider(999, kSheet, block, sizeof block), 30u);
  EXPECT_EQ(block[0] | block[1] << 8, 1);   // one record
  EXPECT_EQ(block[2] | block[3] << 8, 26);  // of 26 bytes
  uint32_t stamp = 0;
  std::memcpy(&stamp, block + 6, 4);
  std::string table = testsupport::runPython(
      "import json, subprocess\n"
      "out = subprocess.run(['/usr/bin/python3', '" AMBREL_SOURCE_DIR "/tools/fixtures/ttrdump.py', '" AMBREL_SAMPLE_DIR
      "/europe/speed_cameras.ttr'], capture_output=True, check=True).stdout\n"
      "print(json.loads(out)['magic_instance'])\n");
  EXPECT_EQ(std::to_string(stamp) + "\n", table);
  EXPECT_LT(stamp, 32768u);
}

}  // namespace
}  // namespace magma

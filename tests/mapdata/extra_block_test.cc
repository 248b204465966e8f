// The "EXTRA" block of a sheet file, as map data access forwards it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mapdata/DataProvider.h"
#include "mapdata/map_rig.h"
#include "support/test_support.h"

namespace magma {
namespace {

// Python's reading of the block: the directory, the member's offset, then
// the first min(size, 2 + sum(2 + L), bytes left) bytes, in hex.
constexpr char kReference[] = R"(
import struct, sys
path, size = sys.stdin.read().split()
data = open(path, "rb").read()
count = data[5]
offset = None
for i in range(count):
    name, off = struct.unpack_from("<8sI", data, 6 + 12 * i)
    if name.rstrip(b"\0") == b"EXTRA":
        offset = off
if offset is None:
    print("")
    sys.exit(0)
records, = struct.unpack_from("<H", data, offset)
length = 2
for r in range(records):
    if offset + length + 2 > len(data):
        break
    l, = struct.unpack_from("<H", data, offset + length)
    length += 2 + l
n = min(int(size), length, len(data) - offset)
block = data[offset:offset + n]
print(block.hex())
)";

class ExtraBlockTest : public ::testing::Test {
 protected:
  ExtraBlockTest() : rig_(false), provider_(rig_.categories) {}

  // A sheet file of category 999 on sheet 10 whose "EXTRA" member (last in
  // the file) holds `hex`, or none when `hex` is empty.
  void sheetWithExtra(const std::string& hex) {
    std::string members = "[{\"name\": \"PLOT\"}" + (hex.empty() ? "" : ", {\"name\": \"EXTRA\", \"hex\": \"" + hex + "\"}") + "]";
    path_ = rig_.dir.file("cat999.mef");
    testsupport::writeFile(rig_.dir.file("t.json"),
                           "{\"kind\": 2, \"members\": " + members +
                               ", \"plots\": [{\"box\": [0, 0, 1, 1], \"level\": 0, \"data\": {\"origin\": [0, 0], "
                               "\"shift\": 0, \"groups\": [{\"first\": 2, \"delta\": 0, \"extra\": 0, \"entities\": "
                               "[{\"class\": 1, \"points\": [[1, 2]]}]}]}}]}");
    ASSERT_EQ(testsupport::runCommand("/usr/bin/python3 " +
                                      testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/make_mef.py") + " " +
                                      testsupport::shellQuote(rig_.dir.file("t.json")) + " " +
                                      testsupport::shellQuote(path_))
                  .exitCode,
              0);
    rig_.atlas.files.clear();
    rig_.atlas.add(999, 10, path_);
    provider_.refresh(rig_.atlas, true);
  }

  std::string forwarded(uint32_t size) {
    std::vector<uint8_t> buffer(size + 8, 0xEE);
    uint32_t n = provider_.forwardToProvider(999, 10, buffer.data(), size);
    EXPECT_EQ(buffer[size], 0xEE);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (uint32_t i = 0; i < n; ++i) hex += std::string{digits[buffer[i] >> 4], digits[buffer[i] & 15]};
    return hex;
  }

  std::string reference(uint32_t size) {
    std::string out = testsupport::runPython(kReference, path_ + " " + std::to_string(size));
    return out.substr(0, out.find('\n'));
  }

  loader_test::MapRig rig_;
  DataProvider provider_;
  std::string path_;
};

TEST_F(ExtraBlockTest, OneRecordOfTwentySixBytes) {
  // Count 1, length 26, then the record: 2 bytes, the stamp, 20 bytes.
  std::string record = "0102" "78563412" + std::string(40, 'a');
  sheetWithExtra("0100" "1a00" + record);
  EXPECT_EQ(forwarded(64).size(), 60u);
  EXPECT_EQ(forwarded(64), reference(64));
  EXPECT_EQ(forwarded(64).substr(12, 8), "78563412");  // the stamp at block offset 6
  EXPECT_EQ(forwarded(10), reference(10));
  EXPECT_EQ(forwarded(10).size(), 20u);
  EXPECT_EQ(provider_.forwardToProvider(999, 11, nullptr, 64), 0u);
}

TEST_F(ExtraBlockTest, NoMemberAndRecordsPastTheEnd) {
  sheetWithExtra("");
  EXPECT_EQ(forwarded(64), "");
  // Two records claimed, the second running past the end of the file.
  sheetWithExtra("0200" "0200" "abcd" "6400" "0102");
  EXPECT_EQ(forwarded(64), "02000200abcd64000102");
  EXPECT_EQ(forwarded(64), reference(64));
}

}  // namespace
}  // namespace magma

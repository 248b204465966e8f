/*
 * Runs the decoder over a generated set of PNG files and checks its return code, RGBA bytes and
 * info fields. The suite set-up writes the files to a temporary folder, reads their manifest into
 * the shared case list and has ImageMagick convert the cases marked for it. The fixture's tests
 * then decode from that folder, so they rely on the set-up having run. Empty input is tested
 * apart, without the fixture.
 */
#include "png/png_decoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace png {
namespace {

using testsupport::shellQuote;

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// The files of tools/fixtures/gen_png.py, written once for the suite, with
// ImageMagick's 8-bit RGBA reading of every file it is the reference for
// (<name>.rgba, where the script writes its own reading of the others).
class PngDecoderTest : public ::testing::Test {
 protected:
  // expect is "magick", "error " and a number, or other text; all but the error cases are compared
  // with a .rgba file.
  struct Case {
    std::string name, expect;
  };

  static void SetUpTestSuite() {
    dir_ = std::make_unique<testsupport::TempDir>();
    const std::string script = AMBREL_SOURCE_DIR "/tools/fixtures/gen_png.py";
    ASSERT_EQ(testsupport::runCommand("/usr/bin/python3 " + shellQuote(script) + " " + shellQuote(dir_->path())).exitCode, 0);
    std::ifstream manifest(dir_->file("manifest.txt"));
    for (std::string line; std::getline(manifest, line);) {
      // Splits at the first space only, so expect may hold spaces itself: "x error 48" gives "x"
      // and "error 48".
      std::size_t space = line.find(' ');
      cases_.push_back({line.substr(0, space), line.substr(space + 1)});
    }
    // One mogrify run converts all the marked files, and the cd lets them be named without their
    // folder.
    std::string convert = "cd " + shellQuote(dir_->path()) + " && /usr/bin/mogrify -depth 8 -format rgba";
    for (const Case& c : cases_) {
      if (c.expect == "magick") convert += " " + c.name + ".png";
    }
    ASSERT_EQ(testsupport::runCommand(convert + " 2>/dev/null").exitCode, 0);
  }
  static void TearDownTestSuite() {
    cases_.clear();
    dir_.reset();
  }

  static int decodeFile(const std::string& name, std::vector<std::uint8_t>& rgba, PngInfo& info) {
    std::vector<std::uint8_t> file = bytesOf(testsupport::readFile(dir_->file(name + ".png")));
    return pngDecode(rgba, file.data(), file.size(), info);
  }

  static std::unique_ptr<testsupport::TempDir> dir_;
  static std::vector<Case> cases_;
};

std::unique_ptr<testsupport::TempDir> PngDecoderTest::dir_;
std::vector<PngDecoderTest::Case> PngDecoderTest::cases_;

// Every generated file: colour types x depths x interlace, forced filters,
// keys, backgrounds, deflate block types and crafted faults.
TEST_F(PngDecoderTest, GeneratedFilesDecodeAsTheirReferenceSays) {
  // Keeps an empty or cut-off manifest from passing with hardly a file checked.
  ASSERT_GT(cases_.size(), 100u);
  for (const Case& c : cases_) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> rgba;
    PngInfo info;
    int error = decodeFile(c.name, rgba, info);
    // rfind from position 0 is a prefix test; for "error 48", substr(6) leaves "48".
    if (c.expect.rfind("error ", 0) == 0) {
      EXPECT_EQ(error, std::stoi(c.expect.substr(6)));
      EXPECT_TRUE(rgba.empty());
      continue;
    }
    // Stops the whole loop, because size and pixels mean nothing after a failed decode.
    ASSERT_EQ(error, 0);
    std::string reference = testsupport::readFile(dir_->file(c.name + ".rgba"));
    EXPECT_EQ(rgba.size(), std::size_t{info.width} * info.height * 4);
    // Compared inside EXPECT_TRUE so that a mismatch prints the case, not both pixel buffers.
    EXPECT_TRUE(rgba == bytesOf(reference)) << c.expect << " differs";
  }
}

TEST_F(PngDecoderTest, InfoHoldsTextKeysAndBackground) {
  std::vector<std::uint8_t> rgba;
  PngInfo info;
  ASSERT_EQ(decodeFile("texts", rgba, info), 0);
  EXPECT_EQ(info.width, 2u);
  EXPECT_EQ(info.height, 2u);
  EXPECT_EQ(info.textKeys, (std::vector<std::string>{"Title", "KeyOnly", "Empty"}));
  EXPECT_EQ(info.textValues, (std::vector<std::string>{"Hello", "", ""}));
  EXPECT_FALSE(info.backgroundDefined);

  // The same rgba and info are passed again on purpose, to show that a decode clears old results.
  ASSERT_EQ(decodeFile("bkgd_c2", rgba, info), 0);
  EXPECT_TRUE(info.backgroundDefined);
  EXPECT_EQ(info.backgroundRed, 1u);
  EXPECT_EQ(info.backgroundGreen, 2u);
  EXPECT_EQ(info.backgroundBlue, 3u);
  EXPECT_TRUE(info.textKeys.empty());  // nothing left from the decode before

  ASSERT_EQ(decodeFile("key_grey16", rgba, info), 0);
  EXPECT_TRUE(info.keyDefined);
  EXPECT_EQ(info.keyRed, 0x1234u);
  EXPECT_EQ(info.colourType, 0);
  EXPECT_EQ(info.bitDepth, 16);

  ASSERT_EQ(decodeFile("trns_palette4", rgba, info), 0);
  // Four bytes an entry with alpha last, so entry 3 has its alpha at 4 * 3 + 3 = 15.
  ASSERT_EQ(info.palette.size(), 12u * 4);
  EXPECT_EQ(info.palette[3], 0);
  EXPECT_EQ(info.palette[4 * 3 + 3], 40);
  EXPECT_EQ(info.palette[4 * 4 + 3], 255);  // past the tRNS entries
}

TEST(PngDecoderInputTest, EmptyInputIsRefused) {
  // Filled beforehand, so that finding it empty proves the decoder cleared it.
  std::vector<std::uint8_t> rgba{1, 2, 3};
  PngInfo info;
  std::uint8_t byte = 0;
  EXPECT_EQ(pngDecode(rgba, &byte, 0, info), 48);
  EXPECT_EQ(pngDecode(rgba, nullptr, 0, info), 48);
  EXPECT_TRUE(rgba.empty());
}

}  // namespace
}  // namespace png

#include "png/png_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "png/png_checksums.h"
#include "support/test_support.h"

namespace png {
namespace {

using testsupport::shellQuote;

std::uint32_t crcOf(const std::string& s) { return crc32(0, reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }
std::uint32_t adlerOf(const std::string& s) {
  return adler32(1, reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

TEST(PngChecksumTest, KnownValues) {
  EXPECT_EQ(crcOf(""), 0u);
  EXPECT_EQ(crcOf("123456789"), 0xCBF43926u);
  EXPECT_EQ(crcOf("IEND"), 0xAE426082u);
  EXPECT_EQ(adlerOf(""), 1u);
  EXPECT_EQ(adlerOf("Wikipedia"), 0x11E60398u);
  // Continued sums equal one sum over the whole; long runs reduce in time.
  std::string big(100000, '\xFF');
  std::uint32_t half = adler32(1, reinterpret_cast<const std::uint8_t*>(big.data()), 50000);
  EXPECT_EQ(adler32(half, reinterpret_cast<const std::uint8_t*>(big.data()), 50000), adlerOf(big));
  EXPECT_EQ(adlerOf(big), 0x149A302Cu);  // zlib.adler32
  EXPECT_EQ(crc32(crcOf("1234"), reinterpret_cast<const std::uint8_t*>("56789"), 5), 0xCBF43926u);
}

TEST(PngWriterTest, EmptyImagesWriteNothing) {
  std::uint32_t word = 0;
  EXPECT_TRUE(encodePng(0, 1, &word).empty());
  EXPECT_TRUE(encodePng(1, -1, &word).empty());
  EXPECT_FALSE(writePngFile("/nonexistent-folder/x.png", 1, 1, &word));
}

// A scene of every primitive, drawn by ambrel-dev raster, is a valid PNG
// whose RGBA pixels, as ImageMagick reads them, are the frame's words (the
// key transparent, every other word opaque). Large enough for several stored
// blocks; the picture stays in the build tree.
TEST(PngWriterTest, RasterSceneReadsBackThroughImageMagick) {
  std::filesystem::create_directories(AMBREL_TEST_PICTURE_DIR);
  const std::string png = AMBREL_TEST_PICTURE_DIR "/raster.png";
  std::filesystem::remove(png);
  const std::string tool = std::string(AMBREL_DEV_TOOL) + " raster " + shellQuote(AMBREL_TEST_DATA_DIR "/raster_scene.txt") +
                           " --size 160x120";
  testsupport::CommandResult printed = testsupport::runCommand(tool + " --print pixels --out " + shellQuote(png));
  ASSERT_EQ(printed.exitCode, 0);
  EXPECT_EQ(testsupport::runCommand("pngcheck -q " + shellQuote(png)).exitCode, 0);
  testsupport::CommandResult read = testsupport::runCommand("/usr/bin/convert " + shellQuote(png) + " rgba:- | od -An -v -tx1");
  ASSERT_EQ(read.exitCode, 0);

  std::istringstream words(printed.output), bytes(read.output);
  int pixels = 0, keys = 0, mismatches = 0;
  for (std::string word; words >> word;) {
    std::uint32_t w = static_cast<std::uint32_t>(std::stoul(word, nullptr, 16));
    unsigned r, g, b, a;
    ASSERT_TRUE(bytes >> std::hex >> r >> g >> b >> a) << "short at pixel " << pixels;
    std::uint32_t expectedAlpha = w == 0x80000000 ? 0 : 255;
    if ((r << 16 | g << 8 | b) != (w & 0xFFFFFF) || a != expectedAlpha) {
      if (++mismatches <= 5) ADD_FAILURE() << "pixel " << pixels << " word " << word;
    }
    keys += w == 0x80000000;
    ++pixels;
  }
  std::string rest;
  EXPECT_FALSE(bytes >> rest);
  EXPECT_EQ(pixels, 160 * 120);
  EXPECT_GT(keys, 1000);
  EXPECT_LT(keys, 160 * 120 - 5000);
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace png

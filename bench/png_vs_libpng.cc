// Decoding a 256 x 256 RGBA PNG (zlib level 6, the five filters in turn row
// by row): our decoder against libpng's simplified API, both to 8-bit RGBA,
// each alone and side by side.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "png/png_decoder.h"
#include "side_by_side.h"

namespace {

// Builds one PNG in memory and decodes it with our decoder and with libpng, first each in its own
// benchmark and then as paired passes. makePng draws the pixels, applies the row filters,
// compresses the lines and wraps them in chunks; pngFile keeps the result, so both sides read
// identical bytes. kSide sets the picture, the libpng buffers and the item counts together.
constexpr std::uint32_t kSide = 256;

void putBigEndian(std::string& out, std::uint32_t v) {
  // The highest byte goes first, and the cast keeps the low eight bits of each shift: 256 becomes
  // 00 00 01 00.
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift);
}

void putChunk(std::string& out, const char* type, const std::string& data) {
  putBigEndian(out, static_cast<std::uint32_t>(data.size()));
  // The length written above counts the data alone, while the checksum covers the four type
  // letters and the data. An empty IEND therefore has length 0 but still a checksum over its type.
  std::string body = std::string(type, 4) + data;
  out += body;
  putBigEndian(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// Picks the neighbour closest to a + b - c, with ties going to a, then b. The order matters, since
// a decoder must make the same choice. For a = 10, b = 20, c = 15 the estimate is 15, the
// distances are 5, 5 and 0, and c is chosen.
int paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A picture of gradients and noise, the kind of image icons and skins hold.
std::string makePng() {
  std::mt19937 rng(35);
  const std::size_t row = kSide * 4;
  std::vector<std::uint8_t> pixels(row * kSide);
  for (std::uint32_t y = 0; y < kSide; ++y) {
    for (std::uint32_t x = 0; x < kSide; ++x) {
      std::uint8_t* p = &pixels[y * row + 4 * x];
      // Sums past 255 wrap: x = 255 with noise 7 gives 262, stored as 6.
      p[0] = static_cast<std::uint8_t>(x + (rng() & 7));
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>((x ^ y) & 0xF0);
      // Alpha alternates in squares of 32 pixels, opaque in one and 128 to 131 in the next, so the
      // decoders meet both flat and noisy alpha.
      p[3] = static_cast<std::uint8_t>(((x / 32 + y / 32) & 1) != 0 ? 255 : 128 + (rng() & 3));
    }
  }
  std::string lines;
  for (std::uint32_t y = 0; y < kSide; ++y) {
    const int type = static_cast<int>(y % 5);
    lines += static_cast<char>(type);
    for (std::size_t i = 0; i < row; ++i) {
      // The neighbours are the same channel one pixel left, above, and above left, with 0 outside
      // the picture. They come from the unfiltered pixels, because those are what a decoder has
      // rebuilt by the time it needs them.
      int a = i >= 4 ? pixels[y * row + i - 4] : 0;
      int b = y > 0 ? pixels[(y - 1) * row + i] : 0;
      int c = y > 0 && i >= 4 ? pixels[(y - 1) * row + i - 4] : 0;
      // Indexed by the row's filter type. The average is taken in int, so 200 and 100 give 150
      // with no wrap at 256.
      int predictor[] = {0, a, b, (a + b) / 2, paeth(a, b, c)};
      // The difference is kept modulo 256: 5 - 250 is stored as 11, and a decoder gets 250 + 11 =
      // 261, which is 5 again.
      lines += static_cast<char>(pixels[y * row + i] - predictor[type]);
    }
  }
  // The worst-case size goes in, and compress2 replaces it with the real length, to which the
  // string is then cut.
  uLongf size = compressBound(lines.size());
  std::string deflated(size, '\0');
  compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(lines.data()),
            lines.size(), 6);
  deflated.resize(size);

  std::string file = "\x89PNG\r\n\x1a\n";
  std::string header;
  putBigEndian(header, kSide);
  putBigEndian(header, kSide);
  // The explicit length is needed because the zero bytes would otherwise end the string early.
  // With the two sizes, these five bytes make up the 13-byte header.
  header += std::string("\x08\x06\x00\x00\x00", 5);
  putChunk(file, "IHDR", header);
  putChunk(file, "IDAT", deflated);
  putChunk(file, "IEND", "");
  return file;
}

const std::string& pngFile() {
  static const std::string file = makePng();
  return file;
}

// One decode of pngFile() into `rgba`; false when it fails.
bool oursDecode(std::vector<std::uint8_t>& rgba) {
  const std::string& file = pngFile();
  png::PngInfo info;
  return png::pngDecode(rgba, reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), info) == 0;
}

// Into `rgba`, which holds kSide * kSide pixels.
bool libpngDecode(std::vector<std::uint8_t>& rgba) {
  const std::string& file = pngFile();
  // Zeroed because libpng expects its opaque pointer to be null before a read begins.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
  // Set between the two calls: the first fills in the file's own format, and this replaces it with
  // the layout wanted in the buffer. The row stride of 0 below means tightly packed rows.
  image.format = PNG_FORMAT_RGBA;
  return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

void ours(benchmark::State& state) {
  std::vector<std::uint8_t> rgba;
  for (auto _ : state) {
    if (!oursDecode(rgba)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(rgba.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(ours)->Unit(benchmark::kMillisecond);

void libpng(benchmark::State& state) {
  // libpng writes into memory the caller has sized, here 262,144 bytes, whereas our decoder is
  // handed an empty vector.
  std::vector<std::uint8_t> rgba(kSide * kSide * 4);
  for (auto _ : state) {
    if (!libpngDecode(rgba)) state.SkipWithError("libpng failed");
    benchmark::DoNotOptimize(rgba.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(libpng)->Unit(benchmark::kMillisecond);

// Passes of 20 decodes each, so that a pass is long against the clock's grain.
void BM_RatioLibpng(benchmark::State& state) {
  constexpr int kDecodesPerPass = 20;
  std::vector<std::uint8_t> oursRgba, libpngRgba(kSide * kSide * 4);
  auto pass = [](auto decode, std::vector<std::uint8_t>& rgba) {
    return side_by_side::secondsOf([&] {
      for (int i = 0; i < kDecodesPerPass; ++i) {
        // A failed decode ends the run, since one that gave up early would otherwise count as a
        // fast pass.
        if (!decode(rgba)) std::abort();
        benchmark::DoNotOptimize(rgba.data());
      }
    });
  };
  side_by_side::compare(
      state, [&] { return pass(oursDecode, oursRgba); }, [&] { return pass(libpngDecode, libpngRgba); });
}
BENCHMARK(BM_RatioLibpng)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

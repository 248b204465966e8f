// Hot paths of the software renderer: composition, outlines, polygon fill,
// image copies and the image cache.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "foundation/colour.h"
#include "png/png_writer.h"
#include "render/pixmap_data.h"
#include "render/pixmap_set.h"
#include "render/renderer.h"
#include "render/vect_atom.h"

namespace {

using ptolemaios::PixmapData;
using ptolemaios::Renderer;
using ptolemaios::VectAtom;
using P = TmPoint<int>;

constexpr int kWidth = 800;
constexpr int kHeight = 480;

std::vector<nolt::Colour> layerColours() {
  std::vector<nolt::Colour> colours;
  for (std::uint32_t k = 0; k < 6; ++k) {
    // Six layers of three neighbouring shades give 18 colours. Even the largest factor, 6, yields
    // 0x00C12180, so the top byte stays zero.
    for (std::uint32_t c = 0; c < 3; ++c) colours.push_back(nolt::Colour::fromRaw(0x00203040 * (k + 1) + c));
  }
  return colours;
}

// Fills the whole layer buffer with a mix of layers and declares it dirty.
void cover(Renderer& renderer) {
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = renderer.bytePointer(0, y);
    // Paints cells of 50 x 40 pixels with the values 1 to 5, never 0, so no pixel is left empty.
    // At x = 120, y = 90 the sum is 2 + 2 and the byte 5.
    for (int x = 0; x < kWidth; ++x) row[x] = static_cast<std::uint8_t>(1 + (x / 50 + y / 40) % 5);
  }
  // The bytes were written straight into the buffer, past the drawing calls, so the changed area
  // has to be reported by hand.
  renderer.addDirtyBox({0, 0}, {kWidth, kHeight});
}

void compose(benchmark::State& state) {
  Renderer renderer(Renderer::kIndexMode);
  renderer.setSize(kWidth, kHeight);
  std::vector<std::uint32_t> words(kWidth * kHeight, 0x00FFFFFF);
  PixmapData frame(kWidth, kHeight, words.data());
  std::vector<nolt::Colour> colours = layerColours();
  std::uint32_t opacity = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    // The refill runs with the clock stopped, so each compose starts from the same full layer and
    // only compose is measured.
    state.PauseTiming();
    cover(renderer);
    state.ResumeTiming();
    renderer.compose(frame, colours, opacity);
    benchmark::DoNotOptimize(words.data());
  }
}
BENCHMARK(compose)->Arg(255)->Arg(160)->Unit(benchmark::kMillisecond);

void markSpans(benchmark::State& state) {
  Renderer renderer(Renderer::kMaskMode);
  renderer.setSize(kWidth, kHeight);
  VectAtom atom(&renderer);
  std::mt19937 random(5);
  // The discs are drawn once, before the loop, on layers 0 to 5 in turn and with diameters from 10
  // to 69, some of them reaching over the frame's edge.
  for (int i = 0; i < 300; ++i) {
    atom.setLayer(i % 6);
    atom.fillDisc({static_cast<int>(random() % kWidth), static_cast<int>(random() % kHeight)}, 10 + random() % 60);
  }
  for (auto _ : state) {
    // The whole frame is declared dirty again in each pass, so every markSpans call is given the
    // same area to work on.
    renderer.addDirtyBox({0, 0}, {kWidth, kHeight});
    renderer.markSpans();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(markSpans)->Unit(benchmark::kMillisecond);

// A disc centred in the frame covering all of it: its cost follows the
// clipped extent, so a diameter of 10^9 stays within 2x of 1,000.
void fillHugeDisc(benchmark::State& state) {
  Renderer renderer(Renderer::kIndexMode);
  renderer.setSize(kWidth, kHeight);
  VectAtom atom(&renderer);
  atom.setLayer(0);
  for (auto _ : state) {
    atom.fillDisc({kWidth / 2, kHeight / 2}, static_cast<std::int32_t>(state.range(0)));
    benchmark::ClobberMemory();
  }
}
// The frame's diagonal is about 933 pixels, so already the diameter 1000 covers every corner. The
// larger value still fits a signed 32-bit integer.
BENCHMARK(fillHugeDisc)->Arg(1000)->Arg(1000000000)->Unit(benchmark::kMicrosecond);

// Random convex quadrilaterals of up to 120 pixels across, one flush each;
// reports filled pixels per second.
void flushQuadrilaterals(benchmark::State& state) {
  Renderer renderer(Renderer::kIndexMode);
  renderer.setSize(kWidth, kHeight);
  VectAtom atom(&renderer);
  atom.setLayer(0);
  std::mt19937 random(7);
  std::vector<std::vector<P>> quads;
  for (int i = 0; i < 1000; ++i) {
    int cx = static_cast<int>(random() % kWidth), cy = static_cast<int>(random() % kHeight);
    int a = 10 + static_cast<int>(random() % 50), b = 10 + static_cast<int>(random() % 50);
    // The corners go left, top, right, bottom around the centre. Half extents of 10 to 59 make a
    // shape at most 118 pixels across; one near the border is cut by the frame.
    quads.push_back({{cx - a, cy}, {cx, cy - b}, {cx + a, cy}, {cx, cy + b}});
  }
  // An untimed first pass counts the pixels that each shape really fills after clipping. Clearing
  // every row after counting keeps one shape's pixels out of the next count, while overlapping
  // shapes each count in full.
  std::int64_t pixels = 0;
  for (const auto& q : quads) {
    atom.addPolygon(q.data(), 4);
    atom.flush();
    for (int y = 0; y < kHeight; ++y) {
      std::uint8_t* row = renderer.bytePointer(0, y);
      for (int x = 0; x < kWidth; ++x) pixels += row[x] != 0;
      std::memset(row, 0, kWidth);
    }
  }
  // The timed passes leave the buffer uncleared and draw over earlier shapes; the pixel total per
  // pass still holds as the amount of filling work.
  for (auto _ : state) {
    for (const auto& q : quads) {
      atom.addPolygon(q.data(), 4);
      atom.flush();
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK(flushQuadrilaterals)->Unit(benchmark::kMillisecond);

void blit(benchmark::State& state, bool turned) {
  int w = turned ? 31 : 32, h = turned ? 29 : 32;
  std::vector<std::uint32_t> image(w * h);
  // Every seventh word, from i = 0 on, gets the special value and the others vary with i. The
  // unsigned factor keeps the product in unsigned arithmetic.
  for (int i = 0; i < w * h; ++i) image[i] = i % 7 == 0 ? 0x80000000 : 0x00010203u * i;
  PixmapData source(w, h, image.data());
  std::vector<std::uint32_t> words(kWidth * kHeight, 0x00FFFFFF);
  PixmapData frame(kWidth, kHeight, words.data());
  for (auto _ : state) {
    if (turned) {
      // Both variants draw at 400, 240, far enough inside the frame that an image of this size is
      // not clipped.
      source.blitRotated(frame, 400, 240, 200, 0.7);
    } else {
      source.blitAlpha(frame, 400, 240, 200);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(blit, alpha32x32, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(blit, rotated31x29, true)->Unit(benchmark::kMicrosecond);

// A name and tint already cached: the lookup the drawers make per icon.
void cachedImageIndex(benchmark::State& state) {
  // mkdtemp replaces the X characters in place, so this must be a writable array and not a pointer
  // to a literal.
  char folder[] = "/tmp/ambrel-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) state.SkipWithError("no temporary folder");
  std::filesystem::create_directories(std::string(folder) + "/poi");
  std::vector<std::uint32_t> words(16 * 16, 0x00336699);
  // The picture lies in the poi subfolder, whereas the set below is given the parent folder, with
  // a closing slash, and the bare file name.
  png::writePngFile(std::string(folder) + "/poi/fuel.png", 16, 16, words.data());
  ptolemaios::PixmapSet set;
  set.setFolder(std::u16string(folder, folder + std::strlen(folder)) + u"/");
  const nolt::Colour tint = nolt::Colour::fromRaw(0xFF0000);
  // This first request is the one that loads the picture, and in an empty set it must get index 0.
  // The loop then repeats the same name and tint, so it measures only the lookup.
  if (set.imageIndex(u"fuel.png", tint) != 0) state.SkipWithError("image not loaded");
  for (auto _ : state) benchmark::DoNotOptimize(set.imageIndex(u"fuel.png", tint));
  std::filesystem::remove_all(folder);
}
BENCHMARK(cachedImageIndex);

}  // namespace

// 16-bit surfaces against SDL's blitter on the same RGB565 pixels: keyed
// and alpha-blended blits, a rotated sprite, a cached skin image, and the
// opening of a language library.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform_gui/language_library.h"
#include "platform_gui/skin_library.h"
#include "platform_gui/surface.h"

namespace {

using namespace platform;

// A pattern with a quarter of its pixels on the key, as sprites have.
void fillPattern(uint16_t* pixels, int width, int height, int pitchWords) {
  // Offsets count 16-bit words, not bytes, so a caller with a byte pitch halves it first.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The key falls on 8 by 8 blocks where the block column plus the block row is a multiple of
      // 4. At x=8, y=24 that is 1 + 3 = 4, a key pixel. At x=8, y=0 the sum is 1, so the pixel
      // gets 296 & 0xF7DE = 264.
      pixels[y * pitchWords + x] =
          (x / 8 + y / 8) % 4 == 0 ? kColourKey565 : static_cast<uint16_t>((x * 37 + y * 11) & 0xF7DE);
    }
  }
}

std::unique_ptr<Surface> patternSurface(int width, int height) {
  auto surface = std::make_unique<Surface>(width, height);
  // Passing the width as the pitch relies on the rows following each other without padding.
  fillPattern(surface->lockBuffer().pixels, width, height, width);
  return surface;
}

void BM_KeyedBltFast800x480(benchmark::State& state) {
  std::unique_ptr<Surface> source = patternSurface(800, 480);
  Surface target(800, 480);
  // Source and target stay the same size and the key pixels never change, so the target needs no
  // reset between passes.
  for (auto _ : state) {
    target.bltFast(0, 0, *source, kBltKeySource);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_KeyedBltFast800x480)->Unit(benchmark::kMicrosecond);

void BM_SdlKeyedBlit800x480(benchmark::State& state) {
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 16, SDL_PIXELFORMAT_RGB565);
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 16, SDL_PIXELFORMAT_RGB565);
  // SDL gives the pitch in bytes and may pad rows, hence the division by two instead of passing
  // 800.
  fillPattern(static_cast<uint16_t*>(source->pixels), 800, 480, source->pitch / 2);
  // The key has to be set on the source; SDL then skips those pixels, which matches kBltKeySource
  // in the benchmark above.
  SDL_SetColorKey(source, SDL_TRUE, kColourKey565);
  for (auto _ : state) {
    SDL_BlitSurface(source, nullptr, target, nullptr);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(source);
  SDL_FreeSurface(target);
}
BENCHMARK(BM_SdlKeyedBlit800x480)->Unit(benchmark::kMicrosecond);

void BM_AlphaBltFast80(benchmark::State& state) {
  std::unique_ptr<Surface> colour = patternSurface(80, 80);
  AlphaSurface alpha(80, 80);
  for (int y = 0; y < 80; ++y) {
    // The alpha ramp wraps at 256: the last pixel has 79 * 3 + 79 = 316, stored as 60.
    for (int x = 0; x < 80; ++x) alpha.row(y)[x] = static_cast<uint8_t>(x * 3 + y);
  }
  Surface target(80, 80);
  for (auto _ : state) {
    target.alphaBltFast(0, 0, *colour, alpha, 200);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AlphaBltFast80)->Unit(benchmark::kMicrosecond);

void BM_SdlBlendedBlit80(benchmark::State& state) {
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, 80, 80, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 80, 80, 16, SDL_PIXELFORMAT_RGB565);
  auto* pixels = static_cast<uint32_t*>(source->pixels);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 80; ++x) {
      // The byte pitch is divided by four to step in 32-bit pixels. Alpha takes the top byte and
      // wraps as in the ramp above. The colour part is at most 79 * 37 + 79 * 11 = 3792, so it
      // can't spill into the alpha byte.
      pixels[y * source->pitch / 4 + x] = static_cast<uint32_t>((x * 3 + y) & 0xFF) << 24 | (x * 37 + y * 11);
    }
  }
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
  // SDL multiplies this 200 into each pixel's own alpha; it is the same value that the
  // alphaBltFast benchmark passes.
  SDL_SetSurfaceAlphaMod(source, 200);
  // The target isn't cleared between passes, so each blend starts from the result of the one
  // before.
  for (auto _ : state) {
    SDL_BlitSurface(source, nullptr, target, nullptr);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(source);
  SDL_FreeSurface(target);
}
BENCHMARK(BM_SdlBlendedBlit80)->Unit(benchmark::kMicrosecond);

void BM_RotatedBlt64(benchmark::State& state) {
  std::unique_ptr<Surface> source = patternSurface(64, 64);
  Surface target(96, 96);
  for (auto _ : state) {
    // Key, opacity and rotation are requested in one call, so the time is that of the combination
    // and not of rotation alone.
    target.blt(Rect{5, 5, 91, 91}, *source, Rect{0, 0, 64, 64}, kBltKeySource | kBltOpacity | kBltRotation,
               BltEffects{255, 3000});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RotatedBlt64)->Unit(benchmark::kMicrosecond);

// What an owner-drawn button does per paint with an image already cached:
// the colour surface made from the decoded pixels and blitted keyed.
void BM_CachedSkinImageTo80(benchmark::State& state) {
  SkinImage image;
  image.width = 80;
  image.height = 80;
  image.rgba.resize(80 * 80 * 4);
  // The value wraps at 256, so the bytes repeat every 64 pixels, and the fourth byte of a pixel
  // changes from one pixel to the next.
  for (size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = static_cast<uint8_t>(i * 7);
  Surface target(80, 80);
  for (auto _ : state) {
    // The surface is made and destroyed inside the loop, so its allocation and release count
    // towards the time.
    std::unique_ptr<Surface> skin = Surface::fromSkin(image);
    target.bltFast(0, 0, *skin, kBltKeySource);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CachedSkinImageTo80)->Unit(benchmark::kMicrosecond);

void BM_OpenLanguageLibrary(benchmark::State& state) {
  const std::string base = (std::filesystem::temp_directory_path() / "ambrel_bench_language").string();
  {
    // Both streams live in this inner block, so they are flushed and closed before the loop opens
    // the files.
    std::ofstream strings(base + ".strings", std::ios::binary);
    strings << "#version 1.0.0\n";
    // Writes ids 114 to 387. The text ends in a backslash and the letter n as two characters; the
    // real newline after them ends the entry.
    for (int id = 114; id < 114 + 274; ++id) strings << id << "\tText number " << id << " of the table\\n\n";
    std::ofstream qmm(base + ".qmm", std::ios::binary);
    qmm.write("qmm\x01", 4);
    const uint16_t count = 2000;
    // Low byte first: 2000 is 0x07D0, written as D0 07.
    qmm.put(static_cast<char>(count & 0xFF)).put(static_cast<char>(count >> 8));
    // Two strings for each counted entry, 4000 in all.
    for (int i = 0; i < 2 * count; ++i) {
      // A zero after each ASCII character makes it a little-endian UTF-16 unit; the two zeros
      // after the loop end the string.
      for (char c : "source or translation " + std::to_string(i)) qmm.put(c).put(0);
      qmm.put(0).put(0);
    }
  }
  for (auto _ : state) {
    std::string error;
    std::unique_ptr<LanguageLibrary> library = LanguageLibrary::open(base, error);
    std::optional<std::string> dictionary = library->resource("QMM", kQmmResourceId);
    benchmark::DoNotOptimize(dictionary);
  }
  std::remove((base + ".strings").c_str());
  std::remove((base + ".qmm").c_str());
}
BENCHMARK(BM_OpenLanguageLibrary)->Unit(benchmark::kMicrosecond);

}  // namespace

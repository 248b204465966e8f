// The drawing layer against its peers in the same run: composing the map
// and twelve translucent keyed buttons (SDL_BlitSurface), converting the
// map canvas's frame (SDL_ConvertPixels), and mapping Latin-2 texts to
// their code page (glibc iconv from UTF-16LE).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Aurora.h"
#include "app/CanvasGapi.h"
#include "app/CodePages.h"
#include "app/ScreenMetrics.h"
#include "platform_gui/skin_library.h"
#include "platform_gui/surface.h"
#include "scratch_folder.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kButtons = 12;
constexpr int kButtonSide = 80;
constexpr int kButtonOpacity = 96;

uint16_t mapWord(int x, int y) { return static_cast<uint16_t>((x * 37 + y * 11) & 0xF7DE); }
// A button picture: a quarter of its pixels on the key.
uint16_t buttonWord(int x, int y) {
  return (x / 8 + y / 8) % 4 == 0 ? platform::kColourKey565 : static_cast<uint16_t>((x * 13 + y * 7) & 0xF7DE);
}
platform::Point buttonPlace(int i) { return {40 + (i % 6) * 120, 60 + (i / 6) * 240}; }

void fillSprite(korvane::Sprite& sprite, uint16_t (*word)(int, int)) {
  for (int y = 0; y < sprite.surface().height(); ++y) {
    for (int x = 0; x < sprite.surface().width(); ++x) {
      sprite.fillRect(platform::Rect{x, y, x + 1, y + 1}, platform::unpack565(word(x, y)));
    }
  }
}

// A skin folder (path ending in "/") without images: the layer needs one, the redraw none.
std::unique_ptr<platform::SkinLibrary> emptySkin(const std::string& folder) {
  std::ofstream(folder + "skin.xml") << "<skin version=\"1.0.0\"/>";
  std::ofstream(folder + "dialogs.xml") << "<dialogs/>";
  std::string error;
  return platform::SkinLibrary::open(folder, error);
}

void BM_AuroraRedraw(benchmark::State& state) {
  korvane::setWorkArea(platform::Rect{0, 0, kWidth, kHeight}, false);
  benchsupport::ScratchFolder folder;
  const std::u16string path = folder.wide();
  std::unique_ptr<platform::SkinLibrary> skin = emptySkin(std::string(path.begin(), path.end()));
  korvane::Aurora layer(*skin);
  fillSprite(**layer.createSprite(kWidth, kHeight, 0), mapWord);
  for (int i = 0; i < kButtons; ++i) {
    korvane::Sprite& button = **layer.createSprite(kButtonSide, kButtonSide, 255);
    fillSprite(button, buttonWord);
    button.setPosition(buttonPlace(i).x, buttonPlace(i).y, korvane::kAnchorScreen);
    button.setOpacity(kButtonOpacity);
  }
  for (auto _ : state) {
    layer.redraw();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AuroraRedraw)->Unit(benchmark::kMicrosecond);

SDL_Surface* sdlSurface(int width, int height, uint16_t (*word)(int, int)) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, SDL_PIXELFORMAT_RGB565);
  auto* pixels = static_cast<uint16_t*>(surface->pixels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels[y * surface->pitch / 2 + x] = word(x, y);
  }
  return surface;
}

void BM_SdlRedraw(benchmark::State& state) {
  SDL_Surface* back = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 16, SDL_PIXELFORMAT_RGB565);
  SDL_Surface* map = sdlSurface(kWidth, kHeight, mapWord);
  SDL_Surface* button = sdlSurface(kButtonSide, kButtonSide, buttonWord);
  SDL_SetColorKey(button, SDL_TRUE, platform::kColourKey565);
  SDL_SetSurfaceAlphaMod(button, kButtonOpacity);
  SDL_SetSurfaceBlendMode(button, SDL_BLENDMODE_BLEND);
  for (auto _ : state) {
    SDL_FillRect(back, nullptr, 0);
    SDL_BlitSurface(map, nullptr, back, nullptr);
    for (int i = 0; i < kButtons; ++i) {
      SDL_Rect at{buttonPlace(i).x, buttonPlace(i).y, kButtonSide, kButtonSide};
      SDL_BlitSurface(button, nullptr, back, &at);
    }
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(button);
  SDL_FreeSurface(map);
  SDL_FreeSurface(back);
}
BENCHMARK(BM_SdlRedraw)->Unit(benchmark::kMicrosecond);

uint32_t frameWord(int i) { return static_cast<uint32_t>(i) * 2654435761u; }

// The frame's end as the map sprite takes it: converted into a picture.
void BM_CanvasEnd(benchmark::State& state) {
  canvas::CanvasGapi canvas;
  canvas.begin(kWidth, kHeight);
  for (int i = 0; i < kWidth * kHeight; ++i) canvas.pixels[i] = frameWord(i);
  platform::Surface picture(kWidth, kHeight);
  for (auto _ : state) {
    canvas.end();
    canvas.convertInto(picture);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CanvasEnd)->Unit(benchmark::kMicrosecond);

void BM_SdlConvertPixels(benchmark::State& state) {
  std::vector<uint32_t> frame(kWidth * kHeight);
  for (int i = 0; i < kWidth * kHeight; ++i) frame[i] = frameWord(i);
  std::vector<uint16_t> words(kWidth * kHeight);
  for (auto _ : state) {
    SDL_ConvertPixels(kWidth, kHeight, SDL_PIXELFORMAT_RGB888, frame.data(), kWidth * 4, SDL_PIXELFORMAT_RGB565,
                      words.data(), kWidth * 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SdlConvertPixels)->Unit(benchmark::kMicrosecond);

// 20-character Latin-2 texts: Polish, Czech and Hungarian letters among ASCII.
std::vector<std::u16string> latin2Texts() {
  const std::u16string letters = u"ąćęłńóśźżčďěňřšťůžőűaeinorstlz ";
  std::vector<std::u16string> texts;
  uint32_t seed = 88;
  for (int i = 0; i < 1000; ++i) {
    std::u16string text;
    for (int j = 0; j < 20; ++j) {
      seed = seed * 1103515245 + 12345;
      text.push_back(letters[(seed >> 16) % letters.size()]);
    }
    texts.push_back(text);
  }
  return texts;
}

void BM_MapTextLatin2(benchmark::State& state) {
  const std::vector<std::u16string> texts = latin2Texts();
  std::u16string codes;
  for (auto _ : state) {
    for (const std::u16string& text : texts) benchmark::DoNotOptimize(korvane::mapText(text, codes, text.size() + 1));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_MapTextLatin2);

void BM_IconvLatin2(benchmark::State& state) {
  const std::vector<std::u16string> texts = latin2Texts();
  iconv_t convertor = iconv_open("ISO-8859-2", "UTF-16LE");
  char out[64];
  for (auto _ : state) {
    for (const std::u16string& text : texts) {
      char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
      size_t inLeft = text.size() * 2;
      char* to = out;
      size_t outLeft = sizeof out;
      iconv(convertor, &in, &inLeft, &to, &outLeft);
      benchmark::DoNotOptimize(out);
    }
  }
  iconv_close(convertor);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_IconvLatin2);

}  // namespace

// Text and stamp hot paths of the renderer: laying out and drawing a label
// with a warm glyph cache, glyph advances, stamping a pattern along a line
// and tiling one over a whole frame. The fonts are the system's DejaVu files
// (fonts-dejavu-core), found with fc-match.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/colour.h"
#include "font_folder.h"
#include "platform/text_codec.h"
#include "render/embosser.h"
#include "render/font_pool.h"
#include "render/pixmap.h"
#include "render/pool_font.h"
#include "render/renderer.h"
#include "render/text_atom.h"

namespace {

using ptolemaios::Renderer;
using P = TmPoint<int>;

constexpr int kWidth = 800;
constexpr int kHeight = 480;

ptolemaios::FontPool& pool() {
  static ptolemaios::FontPool* pool = [] {
    auto* p = new ptolemaios::FontPool;
    p->fonts.addFontFolder(platform::utf8ToUtf16(benchfonts::dejaVuFolder()));
    p->fonts.discoverFonts();
    return p;
  }();
  return *pool;
}

void BM_LoadTextAndDraw(benchmark::State& state) {
  ptolemaios::PoolFont& fonts = pool().fonts;
  const std::int32_t face = fonts.selectFont(nullptr, nullptr, 12);
  ptolemaios::Pixmap target;
  target.resize(200, 24);
  target.fill(nolt::Colour::fromRgbValue(0xFFFFFF));
  ptolemaios::TextAtom atom;
  atom.setPool(&fonts);
  const std::u16string text = u"Kensington Roads";  // 16 characters
  for (auto _ : state) {
    atom.loadText(face, text, {4, 20}, 0, nullptr);
    atom.draw(target, nolt::Colour::fromRgbValue(0), nolt::Colour::fromRgbValue(0));
    benchmark::DoNotOptimize(target.pixels[0]);
  }
}
BENCHMARK(BM_LoadTextAndDraw);

void BM_CharAdvance(benchmark::State& state) {
  ptolemaios::PoolFont& fonts = pool().fonts;
  const std::int32_t face = fonts.selectFont(nullptr, nullptr, 12);
  std::uint32_t code = 32;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fonts.charAdvance(face, code));
    code = code == 126 ? 32 : code + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CharAdvance);

// A buffer of drawn bytes, all dirty; the patterns below only keep or mark,
// so every iteration does the same work.
void cover(Renderer& renderer, std::uint8_t value) {
  renderer.setSize(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) std::fill_n(renderer.bytePointer(0, y), kWidth, value);
  renderer.addDirtyBox({0, 0}, {kWidth - 1, kHeight - 1});
}

void BM_StampAlong(benchmark::State& state) {
  const ptolemaios::Embosser& stamp = pool().stampAt(pool().stampIndex(u"V,6,12,8,1,L,2,2,0,-3,0,3"));
  Renderer renderer(Renderer::kIndexMode);
  cover(renderer, 1);
  const std::vector<P> line = {{0, 100}, {480, 100}, {480, 420}};  // 800 pixels
  for (auto _ : state) {
    stamp.stampAlong(renderer, line.data(), static_cast<std::int32_t>(line.size()));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StampAlong);

void BM_TileFrame(benchmark::State& state) {
  const ptolemaios::Embosser& stamp = pool().stampAt(pool().stampIndex(u"R,8,8,37373737813781378137813737373737"));
  Renderer renderer(Renderer::kMaskMode);
  cover(renderer, 1);
  for (auto _ : state) {
    stamp.tile(renderer, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TileFrame);

}  // namespace

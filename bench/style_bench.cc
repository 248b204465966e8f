// Style hot paths of the renderer: the per-frame step selection of a farm
// and loading the full style fixture (fonts from an empty folder, so no font
// files are scanned).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/settings/doc.h"
#include "mapdata/AtlasTree.h"
#include "font_folder.h"
#include "platform/text_codec.h"
#include "render/drawer.h"
#include "render/drawer_farm.h"
#include "render/font_pool.h"
#include "render/renderer_setup.h"

namespace {

// Eight classes of a text, an icon, a line and an area drawer each; the text
// drawers select their face again in every frame.
void BM_FarmBeginFrame(benchmark::State& state) {
  ptolemaios::FontPool pool;
  pool.fonts.addFontFolder(platform::utf8ToUtf16(benchfonts::dejaVuFolder()));
  pool.fonts.discoverFonts();
  ptolemaios::DrawerFarm farm(1);
  const std::int32_t kinds[] = {ptolemaios::drawer_kind::kText, ptolemaios::drawer_kind::kIcon,
                                ptolemaios::drawer_kind::kLine, ptolemaios::drawer_kind::kArea};
  for (std::int32_t c = 0; c < 8; ++c) {
    for (std::int32_t kind : kinds) {
      farm.addDrawer(std::make_unique<ptolemaios::Drawer>(pool, kind, ptolemaios::drawer_purpose::kMain, c));
    }
  }
  std::int32_t zoom = 1000;
  for (auto _ : state) {
    farm.beginFrame(zoom);
    zoom = zoom == 1000 ? 1500 : 1000;
    benchmark::DoNotOptimize(farm.classMask());
  }
}
BENCHMARK(BM_FarmBeginFrame);

void BM_SetupLoadFullStyle(benchmark::State& state) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "ambrel-style-bench";
  std::filesystem::create_directories(folder / "fonts");
  std::ofstream(folder / "atlas.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><atlas/><app><font_path>"
                                      << (folder / "fonts").string() << "</font_path></app></root>\n";
  AtlasTree atlas(platform::utf8ToUtf16((folder / "atlas.xml").string()));
  auto style = beacon::createDoc(1);
  style->open(platform::utf8ToUtf16(std::string(AMBREL_SOURCE_DIR) + "/tests/render/styles/full.xml"));
  ptolemaios::RendererSetup setup;
  for (auto _ : state) {
    setup.load(atlas, atlas, *style, true, 0);
    benchmark::DoNotOptimize(setup.order().data());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SetupLoadFullStyle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

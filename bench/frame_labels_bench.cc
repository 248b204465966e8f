// Whole labelled frames of gen_scene.py's bench scenes (fixed seed) drawn by
// the frame core from in-memory holders, with tests/render/styles/full.xml
// (its line category copied as 11 and 12, its area category as 6 without
// patterns), a memory canvas and the label layer over the scenes' own names.
// Level 2 repaints from the loaded holders; level 3 reloads and lays out the
// labels too: its frames alternate between two centres a few pixels apart,
// since a frame at an unchanged view keeps the last frame's labels.
// Targets (one core): 320 x 240 (400 lines, 100 areas, 50 icons, 80 names):
// level 2 <= 3 ms, level 3 <= 6 ms; 640 x 480 (1,500 / 400 / 150 / 250):
// 8 ms and 15 ms; 800 x 480 (2,000 / 500 / 200 / 300): 10 ms and 20 ms;
// 800 x 480 stress (10,000 lines, 2,000 areas): 40 ms and 60 ms, twice the
// entities at most 2.3 x the time; tilted at most 1.5 x flat; placing 300
// names over 1,500 polylines at 640 x 480 <= 5 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "../tools/ambrel-dev/map_session.h"
#include "../tools/ambrel-dev/scene_file.h"
#include "font_folder.h"
#include "mapdata/EntityHolder.h"
#include "render/canvas.h"
#include "render/draw_holder.h"
#include "render/dynamite.h"
#include "render/label_text_table.h"
#include "render/renderer_setup.h"
#include "render/view_core.h"

namespace {

struct SceneSize {
  std::int32_t width;
  std::int32_t height;
  std::int32_t lines;
  std::int32_t areas;
  std::int32_t icons;
  std::int32_t labels;
};

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The element "<category>" whose "<num_id>" is `id`, from its start to the
// end of its "</category>".
std::string categoryElement(const std::string& style, int id) {
  const std::size_t at = style.find("<num_id>" + std::to_string(id) + "</num_id>");
  const std::size_t begin = style.rfind("<category>", at);
  const std::size_t end = style.find("</category>", at) + std::string("</category>").size();
  return style.substr(begin, end - begin);
}

std::string withId(std::string element, int from, int to) {
  const std::string old = "<num_id>" + std::to_string(from) + "</num_id>";
  return element.replace(element.find(old), old.size(), "<num_id>" + std::to_string(to) + "</num_id>");
}

// full.xml with three line categories and two area categories (the second
// without patterns).
std::string benchStyle() {
  std::string style = readText(std::string(AMBREL_SOURCE_DIR) + "/tests/render/styles/full.xml");
  const std::string lines = categoryElement(style, 10);
  std::string plainAreas = withId(categoryElement(style, 5), 5, 6);
  for (std::size_t at; (at = plainAreas.find("<style_pattern>")) != std::string::npos;) {
    plainAreas.erase(at, plainAreas.find("</style_pattern>", at) + 16 - at);
  }
  const std::size_t end = style.find("</ordered_categories>");
  style.insert(end, withId(lines, 10, 11) + withId(lines, 10, 12) + plainAreas);
  return style;
}

// A frame core over one bench scene, labelled; drawn once at level 3.
class BenchFrame {
 public:
  BenchFrame(const SceneSize& size, bool tilted) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ambrel_frame_labels_bench";
    std::filesystem::create_directories(dir);
    const std::string atlas = (dir / "atlas.xml").string();
    const std::string style = (dir / "style.xml").string();
    const std::string scenePath = (dir / ("scene" + std::to_string(size.lines) + ".json")).string();
    std::ofstream(atlas) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><atlas></atlas><app><font_path>"
                         << benchfonts::dejaVuFolder() << "</font_path></app></root>\n";
    std::ofstream(style) << benchStyle();
    const std::string command = "/usr/bin/python3 " + std::string(AMBREL_SOURCE_DIR) +
                                "/tools/fixtures/gen_scene.py bench " + scenePath + " --size " +
                                std::to_string(size.width) + "x" + std::to_string(size.height) + " --lines " +
                                std::to_string(size.lines) + " --areas " + std::to_string(size.areas) + " --icons " +
                                std::to_string(size.icons) + " --labels " + std::to_string(size.labels);
    if (std::system(command.c_str()) != 0) std::abort();
    std::string error;
    if (!ambrel_dev::readScene(readText(scenePath), scene_, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    map_ = std::make_unique<ambrel_dev::MapSession>(atlas, style, false);
    setup_.load(map_->atlas, map_->atlas, *map_->style, true, 0);
    core_ = std::make_unique<crust::ViewCore>(map_->provider, canvas_, setup_);
    core_->setProjection("[Null()]", map_->atlas.bounds());
    core_->setViewportSize(size.width, size.height);
    core_->setViewState(TmPoint<int>{0, 0}, 1000, 0.0);
    core_->rebuildHolders(false);
    for (ambrel_dev::SceneCategory& category : scene_.categories) {
      const auto id = static_cast<std::uint16_t>(category.id);
      map_->provider.addUserEntityHolder(id, category.kind);
      core_->dropCategory(id);
      core_->addCategory(id, category.kind);
      ambrel_dev::addSceneEntities(category, *map_->provider.findProviderByCategory(id), &labels_);
    }
    core_->setLabelLayer(&labels_);
    if (tilted) core_->setTilted(true);
    draw(3);
  }

  void draw(std::int32_t level) {
    core_->setRedrawLevel(level);
    core_->draw();
  }

  crust::ViewCore& core() { return *core_; }
  ptolemaios::RendererSetup& setup() { return setup_; }
  crust::LabelTextTable& labels() { return labels_; }

 private:
  ambrel_dev::SceneFile scene_;
  crust::LabelTextTable labels_;
  std::unique_ptr<ambrel_dev::MapSession> map_;
  ptolemaios::RendererSetup setup_;
  ptolemaios::MemoryCanvas canvas_;
  std::unique_ptr<crust::ViewCore> core_;
};

constexpr SceneSize kSmall{320, 240, 400, 100, 50, 80};
constexpr SceneSize kMedium{640, 480, 1500, 400, 150, 250};
constexpr SceneSize kLarge{800, 480, 2000, 500, 200, 300};
constexpr SceneSize kStress{800, 480, 10000, 2000, 200, 300};
constexpr SceneSize kStressTwice{800, 480, 20000, 4000, 400, 600};

// One frame per scene and view, made on first use and kept.
BenchFrame& frameOf(const SceneSize& size, bool tilted) {
  static std::map<std::pair<std::int32_t, bool>, std::unique_ptr<BenchFrame>> frames;
  std::unique_ptr<BenchFrame>& frame = frames[{size.lines, tilted}];
  if (!frame) frame = std::make_unique<BenchFrame>(size, tilted);
  return *frame;
}

void drawFrames(benchmark::State& state, const SceneSize& size, bool tilted, std::int32_t level) {
  BenchFrame& frame = frameOf(size, tilted);
  std::int32_t nudge = 0;
  for (auto _ : state) {
    if (level == 3) {
      nudge = 3 - nudge;
      frame.core().setViewState(TmPoint<int>{nudge, 0}, std::nullopt, std::nullopt);
    }
    frame.draw(level);
  }
}

void BM_Small(benchmark::State& state) { drawFrames(state, kSmall, false, static_cast<std::int32_t>(state.range(0))); }
void BM_Medium(benchmark::State& state) { drawFrames(state, kMedium, false, static_cast<std::int32_t>(state.range(0))); }
void BM_Large(benchmark::State& state) { drawFrames(state, kLarge, false, static_cast<std::int32_t>(state.range(0))); }
void BM_Stress(benchmark::State& state) { drawFrames(state, kStress, false, static_cast<std::int32_t>(state.range(0))); }
void BM_StressTwice(benchmark::State& state) {
  drawFrames(state, kStressTwice, false, static_cast<std::int32_t>(state.range(0)));
}
void BM_MediumTilted(benchmark::State& state) {
  drawFrames(state, kMedium, true, static_cast<std::int32_t>(state.range(0)));
}
void BM_LargeTilted(benchmark::State& state) {
  drawFrames(state, kLarge, true, static_cast<std::int32_t>(state.range(0)));
}
BENCHMARK(BM_Small)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Medium)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Large)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stress)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StressTwice)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MediumTilted)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeTilted)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The label layer alone: the 250 named lines of the 640 x 480 scene raised
// to 300 names over 1,500 polylines, handed over class by class as the
// frame core does after loading. The label rectangle loses its last row
// every other frame, so that no frame keeps the last one's labels.
void BM_PlaceNames(benchmark::State& state) {
  static BenchFrame frame({640, 480, 1500, 400, 150, 300}, false);
  crust::ViewCore& core = frame.core();
  crust::Dynamite layer(frame.setup(), core.paint(), frame.labels());
  std::int32_t bottom = 480;
  for (auto _ : state) {
    bottom = bottom == 480 ? 479 : 480;
    layer.beginFrame({0, 0, 640, bottom});
    for (std::uint16_t id : {10, 11, 12}) {
      crust::DrawHolder& holder = *core.holderOf(id);
      bool accepted = false;
      for (std::uint32_t i = holder.count(); i-- > 0;) {
        const magma::MpvData& entity = holder.itemAt(i);
        if (i + 1 == holder.count() || holder.itemAt(i + 1).modelClass != entity.modelClass) {
          accepted = layer.beginClass(id, entity.modelClass, 1000);
        }
        if (accepted) layer.pushCandidate(entity);
        if (accepted && (i == 0 || holder.itemAt(i - 1).modelClass != entity.modelClass)) layer.endClass();
      }
    }
    layer.endFrame();
  }
}
BENCHMARK(BM_PlaceNames)->Unit(benchmark::kMillisecond);

}  // namespace

// Loading a view of 50,000 line entities (12 points each) through the sheet
// loader, first, cached and kept decoded, and the nearest search over 10,000
// icons.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

#include "foundation/convertor/planar_projector.h"
#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "mapdata/DecodedPlots.h"
#include "mapdata/EntityLoader.h"
#include "mapdata/EntityProcessor.h"
#include "mapdata/FindProcessor.h"
#include "mapdata/ImportCategory.h"
#include "mapdata/LoadArea.h"
#include "mapdata/MefPool.h"
#include "platform/text_codec.h"
#include "render_core/category_class_mask.h"
#include "storage/atlas_services.h"

namespace {

// The folder of the generated sheet files, removed when the program ends.
class BenchFolder {
 public:
  BenchFolder() {
    char name[] = "/tmp/ambrel_loader_bench_XXXXXX";
    if (::mkdtemp(name) != nullptr) path = name;
  }
  ~BenchFolder() {
    if (!path.empty()) std::filesystem::remove_all(path);
  }
  std::string path;
};

// Writes a one-plot sheet file of `count` entities of `kind` (12 points per
// line) with make_mef.py; answers its path.
std::string makeSheet(const char* name, int kind, int count) {
  static BenchFolder folder;
  std::string script =
      "import json,random\n"
      "random.seed(7)\n"
      "kind=" + std::to_string(kind) + "\nn=" + std::to_string(count) + "\n"
      "ents=[]\n"
      "for i in range(n):\n"
      "  x=random.randrange(-400000,400000); y=random.randrange(-400000,400000)\n"
      "  pts=[[x,y]] if kind==2 else [[x+5*k,y+3*k] for k in range(12)]\n"
      "  ents.append({'class':i%32,'points':pts})\n"
      "g={'first':6,'delta':0 if kind==2 else 2,'extra':0,'entities':ents}\n"
      "print(json.dumps({'kind':kind,'plots':[{'box':[-25,-25,25,25],'level':0,'data':{'origin':[0,0],'shift':0,"
      "'groups':[g]}}]}))\n";
  std::string py = folder.path + "/gen.py";
  FILE* f = std::fopen(py.c_str(), "w");
  std::fputs(script.c_str(), f);
  std::fclose(f);
  std::string json = folder.path + "/" + name + ".json";
  std::string mef = folder.path + "/" + name + ".mef";
  int status = std::system(("/usr/bin/python3 " + py + " > " + json + " && /usr/bin/python3 " AMBREL_SOURCE_DIR
                            "/tools/fixtures/make_mef.py " + json + " " + mef)
                               .c_str());
  if (status != 0) std::fprintf(stderr, "cannot write %s\n", mef.c_str());
  return mef;
}

// Counts what it is given, through the "[Null()]" projection.
class CountingProcessor : public magma::EntityProcessor {
 public:
  CountingProcessor() {
    projection_.setRecipe("[Null()]");
    projector_ = &projection_;
  }
  bool processEntity() override {
    points += currentEntity().pointCount;
    ++entities;
    return true;
  }
  long entities = 0;
  long points = 0;

 private:
  convertor::PlanarProjector projection_;
};

// The view of 50,000 lines of one category (cache: 2 slots of 4 MB), with
// or without a store of decoded plots that can hold the plot.
struct LineView {
  explicit LineView(bool keepPlots = false)
      : slot(&processor),
        entry(pool.addEntry(1, 2, 1 << 22)),
        loader(&slot, 1, 1, entry, platform::utf8ToUtf16(path()), keepPlots ? &decoded : nullptr) {}
  static const std::string& path() {
    static std::string sheet = makeSheet("lines", 3, 50000);
    return sheet;
  }
  void pass() { loader.loadInView(0, area, CategoryClassMask(1)); }

  CountingProcessor processor;
  magma::EntityProcessor* slot;
  MefPool pool;
  MefPoolEntry& entry;
  magma::DecodedPlots decoded{std::size_t{32} << 20};
  magma::EntityLoader loader;
  magma::LoadArea area{processor.projector(), nullptr};
};

// The first pass of a new provider: the sheet file is opened, its plot
// table read, and the plot read from the file into a cache slot.
void BM_LoadInViewFirstPass(benchmark::State& state) {
  LineView::path();
  long entities = 0;
  for (auto _ : state) {
    LineView view;
    view.pass();
    entities += view.processor.entities;
  }
  state.counters["entities"] = static_cast<double>(entities) / state.iterations();
}
BENCHMARK(BM_LoadInViewFirstPass)->Unit(benchmark::kMillisecond);

// The next passes: the plot comes from its cache slot.
void BM_LoadInViewCachedPass(benchmark::State& state) {
  LineView view;
  view.pass();
  view.processor.entities = 0;
  for (auto _ : state) view.pass();
  state.counters["entities"] = static_cast<double>(view.processor.entities) / state.iterations();
}
BENCHMARK(BM_LoadInViewCachedPass)->Unit(benchmark::kMillisecond);

// The next passes with the plot kept decoded, its planar points made.
void BM_LoadInViewKeptPass(benchmark::State& state) {
  LineView view(true);
  view.pass();
  view.processor.entities = 0;
  for (auto _ : state) view.pass();
  state.counters["entities"] = static_cast<double>(view.processor.entities) / state.iterations();
}
BENCHMARK(BM_LoadInViewKeptPass)->Unit(benchmark::kMillisecond);

class OneFile : public AtlasCategoriser {
 public:
  std::vector<AtlasFile> filesOfKindForMap(int, int, const std::u16string&) const override { return {}; }
  std::vector<AtlasFile> filesOfKind(int, int) const override { return files; }
  const std::vector<ImportCategory>& importCategories() const override { return imports; }
  std::pair<uint16_t, uint16_t> nextImportMapId() const override { return {0xFFFF, 0xFFFF}; }
  void rescanImports() override {}
  std::vector<AtlasFile> files;
  std::vector<ImportCategory> imports;
};

void BM_FindNearest(benchmark::State& state) {
  static std::string path = makeSheet("icons", 2, 10000);
  OneFile atlas;
  AtlasFile file;
  file.mapId = 1;
  file.number = 4096;
  file.path = platform::utf8ToUtf16(path);
  atlas.files.push_back(file);
  magma::CategorySet categories;
  categories.addUserCategory(4096, 2, 1);
  magma::DataProvider provider(categories);
  provider.refresh(atlas, true);
  magma::FindProcessor finder(provider);
  finder.setArea({-500000, -500000, 500000, 500000});
  std::vector<magma::FindProcessor::MpvDistance> found;
  for (auto _ : state) {
    finder.findNearest(4096, magma::FindProcessor::kAllSheets, {}, TmPoint<int>{1000, 2000}, 10, 0, found);
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_FindNearest)->Unit(benchmark::kMillisecond);

}  // namespace

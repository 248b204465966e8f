// Loading a view of 50,000 line entities (12 points each) through the sheet
// loader, and the nearest search over 10,000 icons.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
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


// Writes a one-plot sheet file of `count` entities of `kind` with
// make_mef.py; answers its path.
std::string makeSheet(const char* name, int kind, int count) {
  std::string dir = "/tmp/ambrel_loader_bench_" + std::to_string(::getpid());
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
  std::system(("mkdir -p " + dir).c_str());
  std::string py = dir + "/gen.py";
  FILE* f = std::fopen(py.c_str(), "w");
  std::fputs(script.c_str(), f);
  std::fclose(f);
  std::string json = dir + "/" + name + ".json";
  std::string mef = dir + "/" + name + ".mef";
  std::system(("python3 " + py + " > " + json + " && python3 " AMBREL_SOURCE_DIR "/tools/fixtures/make_mef.py " + json +
               " " + mef)
                  .c_str());
  return mef;
}

class CountingProcessor : public magma::EntityProcessor {
 public:
  bool processEntity() override {
    points += currentEntity().pointCount;
    ++entities;
    return true;
  }
  long entities = 0;
  long points = 0;
};

void BM_LoadInViewLines(benchmark::State& state) {
  static std::string path = makeSheet("lines", 3, 50000);
  CountingProcessor processor;
  magma::EntityProcessor* slot = &processor;
  MefPool pool;
  // With the cache the plot stays in a slot across passes; without, every
  // pass reads it again.
  bool cached = state.range(0) != 0;
  MefPoolEntry& entry = cached ? pool.addEntry(1, 2, 1 << 22) : pool.entryFor(1);
  magma::EntityLoader loader(&slot, 1, 1, entry, platform::utf8ToUtf16(path));
  magma::LoadArea area(nullptr, nullptr);
  loader.loadInView(0, area, CategoryClassMask(1));
  processor.entities = 0;
  for (auto _ : state) loader.loadInView(0, area, CategoryClassMask(1));
  state.counters["entities"] = static_cast<double>(processor.entities) / state.iterations();
}
BENCHMARK(BM_LoadInViewLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
    finder.findNearest(4096, {}, TmPoint<int>{1000, 2000}, 10, 0, found);
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_FindNearest)->Unit(benchmark::kMillisecond);

}  // namespace

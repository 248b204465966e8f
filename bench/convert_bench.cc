// Id conversion and entity text lookup.
// Targets: mapToDb of 1,000,000 ids of one sheet with its files open
// >= 500,000 ids/s; resultsFor answered from the cache >= 2 M requests/s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app_core/TranslateCbk.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/Convert.h"
#include "mapdata/DbsConfig.h"
#include "mapdata/Lookup.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "query/engine/query.h"
#include "query_core/attr_info.h"
#include "query_core/base.h"
#include "storage/driver_mem1.h"

namespace {

// One half measures turning map ids into database ids, the other measures looking up the texts of
// one entity. For the first, ConvertSheet generates table files with a script and opens an atlas
// over them, and runMapToDb converts random ids that all exist in those tables. The plot and
// entity counts below size both the tables and the random ids, so they have to stay shared. The
// lookup benchmark needs no sheet folder: it fills an in-memory relation, describes it in a small
// configuration and asks for the same row repeatedly.
constexpr uint16_t kSheet = 10;  // "britain_ta"
constexpr int kPlots = 200;
constexpr int kEntities = 100;
constexpr int kDensePlots = 100;

// Closes the file before returning, so the script and the parsers that read it next see the whole
// text. A file that cannot be opened ends the run.
void writeText(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// A sheet folder with tie_2 tables of category 5 (kPlots x kEntities
// entities) and dense tables of category 1 (kDensePlots x kEntities), and an
// atlas over it; removed at the end.
class ConvertSheet {
 public:
  // The process id in the folder name keeps benchmark processes running at the same time apart.
  ConvertSheet() : root_(platform::temporaryFolder() + "/ambrel-bench-convert-" + std::to_string(getpid())) {
    std::filesystem::create_directories(root_ + "/sheet");
    std::string truth = "{\"m2d\": [";
    // Rows are numbered from 1 and the count runs on through both categories: category 5 takes 1
    // to 20,000 (200 x 100) and category 1 takes 20,001 to 30,000.
    uint32_t row = 1;
    for (int plot = 0; plot < kPlots; ++plot) {
      for (int entity = 0; entity < kEntities; ++entity, ++row) {
        // Only row 1 goes without a comma in front.
        truth += (row > 1 ? ", " : "") + entity5(plot, entity, row);
      }
    }
    for (int plot = 0; plot < kDensePlots; ++plot) {
      for (int entity = 0; entity < kEntities; ++entity, ++row) {
        // The comma is unconditional because the category 5 records always come before these.
        truth += ", {\"category\": 1, \"plot\": " + std::to_string(plot) + ", \"entity\": " + std::to_string(entity) +
                 ", \"row\": " + std::to_string(row) + "}";
      }
    }
    truth += "], \"tie3\": {\"base\": 0, \"plots\": [";
    // One pair per dense plot, in plot order. The std::string wrapper is needed because two
    // character literals cannot be joined with +.
    for (int plot = 0; plot < kDensePlots; ++plot) truth += std::string(plot > 0 ? ", " : "") + "[0, 100]";
    truth += "]}}";
    writeText(root_ + "/truth.json", truth);
    std::string command = "/usr/bin/python3 " + std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures/make_tie.py " +
                          root_ + "/sheet < " + root_ + "/truth.json";
    // The tables are needed by both conversion benchmarks, so a failed script stops the whole
    // process instead of skipping one of them.
    if (std::system(command.c_str()) != 0) std::abort();
    writeText(root_ + "/atlas.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><atlas><sheet><id>britain_ta</id>"
                                    "<data_path>" + root_ + "/sheet/</data_path></sheet></atlas><app/></root>");
    // Held by pointer so that the tree can be built here, after atlas.xml has been written, and
    // not before the constructor body.
    atlas_ = std::make_unique<AtlasTree>(platform::utf8ToUtf16(root_ + "/atlas.xml"));
    atlas_->setSelectionById(u"allmaps", 1);
    atlas_->selectAll(AtlasSheet::kOn);
  }
  ~ConvertSheet() { std::filesystem::remove_all(root_); }

  const AtlasTree& atlas() const { return *atlas_; }

 private:
  // Makes one JSON record without a separator; the caller puts the comma in front.
  static std::string entity5(int plot, int entity, uint32_t row) {
    return "{\"category\": 5, \"plot\": " + std::to_string(plot) + ", \"entity\": " + std::to_string(entity) +
           ", \"row\": " + std::to_string(row) + "}";
  }

  std::string root_;
  std::unique_ptr<AtlasTree> atlas_;
};

// One instance serves both conversion benchmarks, so the script runs once per process, at the
// first call.
ConvertSheet& sheet() {
  static ConvertSheet instance;
  return instance;
}

// A million random linked ids of the finest plots of one category.
std::vector<magma::MpvIdsEx> randomIds(uint16_t category, int plots) {
  std::mt19937 random(101);
  std::vector<magma::MpvIdsEx> ids(1000000);
  for (magma::MpvIdsEx& id : ids) {
    id.category = category;
    id.sheet = kSheet;
    // The remainders keep each id inside the generated tables: with 200 plots, plot is 0 to 199
    // and entity 0 to 99. That is why runMapToDb can expect one result for each id.
    id.plot = static_cast<uint16_t>(random() % plots);
    id.entity = static_cast<uint16_t>(random() % kEntities);
    id.flags = 0x18;
  }
  return ids;
}

// The files are opened and out is given its full capacity before the loop, so the passes measure
// conversion alone. The plots argument must not exceed the number of plots generated for the
// category, or ids without a row would appear.
void runMapToDb(benchmark::State& state, uint16_t category, int plots) {
  tie_deps::Convert convert;
  convert.open(sheet().atlas());
  std::vector<magma::MpvIdsEx> ids = randomIds(category, plots);
  std::vector<magma::DbsIds> out;
  out.reserve(ids.size());
  convert.mapToDb({ids.front()}, out);  // opens the files
  for (auto _ : state) {
    // Drops the previous results, at first the one from the opening call, while keeping the
    // reserved storage.
    out.clear();
    convert.mapToDb(ids, out);
    benchmark::DoNotOptimize(out.data());
  }
  // Checks the last pass only, outside the timing; a smaller count means that some ids found no
  // row.
  if (out.size() != ids.size()) state.SkipWithError("ids without row");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ids.size()));
}

// Category 5: the hashed "tie_2_m2d.tth".
void BM_MapToDbHashed(benchmark::State& state) { runMapToDb(state, 5, kPlots); }
BENCHMARK(BM_MapToDbHashed)->Unit(benchmark::kMillisecond);

// Category 1 of a dense-table sheet: "tie3.ofs" and "tie3md.tth".
void BM_MapToDbDense(benchmark::State& state) { runMapToDb(state, 1, kDensePlots); }
BENCHMARK(BM_MapToDbDense)->Unit(benchmark::kMillisecond);

// The same entity asked for again and again: every answer after the first
// comes from the cache.
void BM_ResultsForCached(benchmark::State& state) {
  // Declared before base and therefore destroyed after it, so the driver outlives the base it is
  // registered with.
  tie_engine::driverMem1 memory;
  tie::base base;
  base.registerDriver(memory);
  std::vector<tie::attrInfo> attributes;
  for (const char* name : {"ID", "NAME", "STR_NUMBER", "CITY_NAME"}) {
    // ID is the one integer column; the other three hold wide text.
    tie::attrInfo a(name, std::string(name) == "ID" ? tie::_int32 : tie::_wstring);
    a.notNull = true;
    attributes.push_back(a);
  }
  base.createRelation("mem1", "STREETS", attributes, u"");
  {
    std::vector<tie::projItem> values;
    // The projection follows the order of attributes, so the atoms passed to seek must keep that
    // order too: 5 for ID, then High Street, 12 and Leeds.
    for (const tie::attrInfo& a : attributes) values.emplace_back(attrName("STREETS", a.name));
    tie::query insert(&base, tie::scheme(tie::kQueryInsert, values, tie::predItem()));
    insert.exec();
    insert.seek({tie::atom(5, tie::_int32), tie::atom(std::u16string(u"High Street")), tie::atom(std::u16string(u"12")),
                 tie::atom(std::u16string(u"Leeds"))});
    insert.reset(true, true);
  }
  std::string dbs = platform::temporaryFolder() + "/ambrel-bench-dbs-" + std::to_string(getpid()) + ".xml";
  // The shared end of the three text columns, which also closes the table_column element opened
  // before it.
  std::string column = "<column_type>wchar</column_type><output>L</output></table_column>";
  // ID is marked as input and the text columns as output for purpose L, the same purpose that
  // lookup is bound to below.
  writeText(dbs, "<?xml version=\"1.0\"?><config><dbsearch><db_table><name>STREETS</name><id>1</id>"
                 "<user_name>Street</user_name><purpose>L</purpose><table_column><name>ID</name>"
                 "<column_type>int</column_type><input>L</input></table_column>"
                 "<table_column><name>NAME</name>" + column + "<table_column><name>STR_NUMBER</name>" + column +
                 "<table_column><name>CITY_NAME</name>" + column + "</db_table></dbsearch></config>");
  UntranslatedText translator;
  tie_deps::DbsConfig config;
  config.init(platform::utf8ToUtf16(dbs), translator, tie_deps::DbsConfig::standardWizardPurposes(), nullptr);
  // The configuration has been read by now, so the file can go before the lookups start.
  std::remove(dbs.c_str());
  tie_deps::Lookup lookup;
  lookup.bind(base, config, u"L");
  // 1 is the id given to STREETS in the configuration and 5 is the ID of the row inserted above.
  magma::DbsIds id{1, kSheet, 5};
  // This first request is made before the timing starts, so the loop sees only repeated ones. It
  // also proves that the row is found, since an empty answer would be just as quick to return.
  if (lookup.resultsFor(id).size() != 4) state.SkipWithError("no answer");
  for (auto _ : state) benchmark::DoNotOptimize(lookup.resultsFor(id));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResultsForCached);

}  // namespace

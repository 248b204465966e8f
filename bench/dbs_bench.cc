// The search configuration: reading a configuration document and loading its
// code tables into in-memory relations.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app_core/TranslateCbk.h"
#include "mapdata/DbsConfig.h"
#include "mapdata/SearchRelations.h"
#include "platform/text_codec.h"
#include "query_core/base.h"

namespace {

// Two generated XML documents drive the benchmarks: one with many tables made from templates, one
// with many code tables. Each benchmark writes its document to a ScratchFile before timing, so
// generating and writing it are not measured, though reading it is part of each init. The first
// benchmark times DbsConfig::init on a new object in each pass. The second runs init once and
// times only the building and destruction of SearchRelations over that configuration. The file has
// to exist until the last init, which holds because it lives as long as the benchmark function.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& bytes) {
    char pattern[] = "/tmp/ambrel-dbs-bench-XXXXXX";
    folder_ = mkdtemp(pattern);
    path_ = folder_ + "/dbs.xml";
    // The stream is a temporary that closes at the end of this statement, so the document is
    // complete on disk before path() can be handed out.
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~ScratchFile() { std::filesystem::remove_all(folder_); }
  std::u16string path() const { return platform::utf8ToUtf16(path_); }

 private:
  std::string folder_;
  std::string path_;
};

// 40 templates for a wizard purpose and a lookup purpose, each with a name
// column and a foreign key, and 5 tables made from each: 200 tables.
std::string configWithTables() {
  std::string tpl, tables;
  for (int t = 0; t < 40; ++t) {
    const std::string n = std::to_string(t);
    // Both purposes stand in the template, and the columns name them again in their own input and
    // output elements.
    tpl += "<db_template><name>tpl" + n + "</name><id>0</id><models_id>1</models_id><user_name>T" + n +
           "</user_name><purpose>street</purpose><purpose>L</purpose>"
           "<table_column><name>NAME</name><user_name>Name</user_name><column_type>wchar</column_type>"
           "<input>street</input><output>street</output><output>L</output></table_column>"
           "<foreign_key><name>CITY_ID</name><table_name>cities</table_name><column_name>ID</column_name>"
           "<substitution_column>CITY_NAME</substitution_column><user_name>City</user_name>"
           "<output>street</output><output>L</output></foreign_key></db_template>";
    for (int k = 0; k < 5; ++k) {
      // Five consecutive ids per template, with no repeats: template 0 gets 0 to 4 and template 39
      // gets 195 to 199.
      const std::string id = std::to_string(t * 5 + k);
      // The table refers to its template by name, so this text must match the name written in tpl
      // above.
      tables += "<db_table><template>tpl" + n + "</template><name>table" + id + "</name><id>" + id +
                "</id><models_id>3,5</models_id><user_name>Table " + id + "</user_name></db_table>";
    }
  }
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><dbsearch>" + tpl + tables + "</dbsearch></config>";
}

// 50 code tables of 100 rows each.
std::string configWithCodeTables() {
  std::string data;
  for (int t = 0; t < 50; ++t) {
    data += "<table_content><id>codes" + std::to_string(t) + "</id>";
    for (int r = 0; r < 100; ++r) {
      // 37 and 100 share no factor, so the 100 rows get the names 0 to 99 once each but out of
      // order: rows 0, 1, 2 and 3 get 0, 37, 74 and 11.
      data += "<row><id>" + std::to_string(r) + "</id><name>Name " + std::to_string((r * 37) % 100) + "</name></row>";
    }
    data += "</table_content>";
  }
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><table_data>" + data + "</table_data></config>";
}

void BM_DbsConfigInit200Tables(benchmark::State& state) {
  ScratchFile file(configWithTables());
  UntranslatedText translator;
  for (auto _ : state) {
    // A new object in each pass keeps init from meeting tables of an earlier pass; its
    // construction and destruction are timed too.
    tie_deps::DbsConfig config;
    config.init(file.path(), translator, tie_deps::DbsConfig::standardWizardPurposes(), nullptr);
    benchmark::DoNotOptimize(config.searchTables.data());
  }
}
BENCHMARK(BM_DbsConfigInit200Tables)->Unit(benchmark::kMillisecond);

void BM_SearchRelations50Tables(benchmark::State& state) {
  ScratchFile file(configWithCodeTables());
  UntranslatedText translator;
  tie_deps::DbsConfig config;
  config.init(file.path(), translator, tie_deps::DbsConfig::standardWizardPurposes(), nullptr);
  // The base lives across all passes, while relations is built and destroyed inside each one, so
  // both ends of its life are in the measured time.
  tie::base db;
  for (auto _ : state) {
    tie_deps::SearchRelations relations(config, db);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SearchRelations50Tables)->Unit(benchmark::kMillisecond);

}  // namespace

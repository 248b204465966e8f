// The search lists of the sample atlas (the build's Liechtenstein atlas, with
// its NAME words indexes): one keystroke on the street list (666 rows) and on
// the POI list (the list refreshed for the text one letter longer and its
// first page read), also under a POI group's "ANY" row, beside SQLite's FTS5
// prefix query over the same names, folded, in memory (a group's restricted
// to its categories), for the same rows: the distinct names, at most the
// list's 100 (the "rows" counters; the list's "..." row is not counted).
// Target: a keystroke <= 1 ms (Release, one core) and within 2 x of FTS5
// under a group.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app_core/TranslateCbk.h"
#include "fts5_prefix.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/DbsConfig.h"
#include "mapdata/SearchRelations.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "query_core/base.h"
#include "search/Revolver.h"
#include "search/SearchWizard.h"
#include "storage/driver_ttr.h"

namespace {

constexpr const char* kCountry = "switzerland_ta";

// The program's resources and wizard over the sample atlas.
class SampleSearch {
 public:
  SampleSearch() : atlas_(platform::utf8ToUtf16(std::string(AMBREL_SAMPLE_DIR) + "/atlas.xml")) {
    atlas_.setSelectionById(u"allmaps", 1);
    atlas_.selectAll(AtlasSheet::kOn);
    config_.init(atlas_.appSetting(u"dbs_config"), translator_, tie_deps::DbsConfig::standardWizardPurposes(),
                 &atlas_.importCategories());
    files_ = std::make_unique<tie_engine::driverTtr>(atlas_, atlas_, true, true);
    codes_ = std::make_unique<tie_deps::SearchRelations>(config_, base_);
    base_.registerDriver(*files_);
    wizard_ = std::make_unique<SearchWizard>(base_, config_, atlas_, nullptr, nullptr);
    wizard_->selectCountry(kCountry);
  }
  ~SampleSearch() {
    wizard_.reset();
    codes_.reset();
    base_.unregisterDriver(*files_);
  }

  SearchWizard::Revolver& list(const char16_t* purpose) { return *wizard_->revolver(purpose); }
  // The (id, caption) rows of the categories of the POI group `caption`,
  // from the search configuration's code tables.
  std::vector<tie_deps::DbsTableRow> groupCategories(const std::u16string& caption) const {
    for (const tie_deps::DbsTableRow& group : config_.tableByName(u"poinames").rows) {
      if (group.name == caption) {
        return config_.tableByName(u"poinames_" + platform::utf8ToUtf16(std::to_string(group.id))).rows;
      }
    }
    std::abort();
  }

 private:
  AtlasTree atlas_;
  UntranslatedText translator_;
  tie_deps::DbsConfig config_;
  std::unique_ptr<tie_engine::driverTtr> files_;
  tie::base base_;
  std::unique_ptr<tie_deps::SearchRelations> codes_;
  std::unique_ptr<SearchWizard> wizard_;
};

SampleSearch& sample() {
  static SampleSearch search;
  return search;
}

void BM_SampleKeystroke(benchmark::State& state, const char16_t* purpose, const char16_t* shorter,
                        const char16_t* typed) {
  SearchWizard::Revolver& list = sample().list(purpose);
  list.init(shorter, kCountry, "", false);
  list.pageRows(0);
  for (auto _ : state) {
    list.init(typed, kCountry, "", false);
    benchmark::DoNotOptimize(list.pageRows(0).size());
  }
  const std::vector<SearchRow>& rows = list.rows();
  state.counters["rows"] = static_cast<double>(
      std::count_if(rows.begin(), rows.end(), [](const SearchRow& row) { return !row.key.empty(); }));
}
BENCHMARK_CAPTURE(BM_SampleKeystroke, street_landstr, u"street", u"landst", u"landstr")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleKeystroke, street_s, u"street", u"", u"s")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleKeystroke, poi_rest, u"poi", u"res", u"rest")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleKeystroke, poi_s, u"poi", u"", u"s")->Unit(benchmark::kMicrosecond);

// A keystroke on the POI list under a group's "ANY" row: its categories'
// keys joined by ";".
void BM_SampleGroupKeystroke(benchmark::State& state, const char16_t* group, const char16_t* shorter,
                             const char16_t* typed) {
  std::string parent;
  for (const tie_deps::DbsTableRow& row : sample().groupCategories(group)) {
    parent += (parent.empty() ? "poinames,0," : ";poinames,0,") + std::to_string(row.id);
  }
  SearchWizard::Revolver& list = sample().list(u"poi");
  list.init(shorter, kCountry, parent, false);
  list.pageRows(0);
  for (auto _ : state) {
    list.init(typed, kCountry, parent, false);
    benchmark::DoNotOptimize(list.pageRows(0).size());
  }
  state.counters["rows"] = static_cast<double>(list.rows().size());
}
BENCHMARK_CAPTURE(BM_SampleGroupKeystroke, car_s, u"Car", u"", u"s")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleGroupKeystroke, car_park, u"Car", u"par", u"park")->Unit(benchmark::kMicrosecond);

// The folded names of the sample's street and POI rows ("KIND NAME" lines),
// and of the POIs with their category captions ("category CAPTION|NAME"),
// from the extract by the sample's python reading (tests/atlas/osm_names.py).
const std::string& foldedNames() {
  static std::string names;
  if (!names.empty()) return names;
  std::string path = platform::temporaryFolder() + "/ambrel-bench-sample-names-" + std::to_string(getpid());
  std::string source(AMBREL_SOURCE_DIR);
  std::string command = "/usr/bin/python3 -c 'import sys; sys.path.insert(0, \"" + source +
                        "/tests/atlas\"); import osm_names; n = osm_names.Names(sys.argv[1], sys.argv[2]); "
                        "[print(k, n.fold(name)) for k in (\"street\", \"poi\") for name, _ in n.rows[k]]; "
                        "[print(\"category\", c + \"|\" + n.fold(name)) for name, _, c in n.pois]' " +
                        source + "/data/osm/liechtenstein-2013-08-03.osm.bz2 " + source +
                        "/tests/query/collate_table.py > " + path;
  if (std::system(command.c_str()) != 0) std::abort();
  std::ifstream in(path);
  names.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  return names;
}

// An FTS5 table "names" (name, kind UNINDEXED) in memory of the folded names
// whose lines begin with `lineKind`; `split` gives the kind column and the
// name of the rest of such a line.
sqlite3* namesTable(const std::string& lineKind,
                    const std::function<std::pair<int, std::string>(const std::string&)>& split) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE VIRTUAL TABLE names USING fts5(name, kind UNINDEXED)", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO names VALUES (?, ?)", -1, &insert, nullptr);
  std::istringstream in(foldedNames());
  const std::string want = lineKind + " ";
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, want.size(), want) != 0) continue;
    const auto [kind, name] = split(line.substr(want.size()));
    sqlite3_reset(insert);
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 2, kind);
    sqlite3_step(insert);
  }
  sqlite3_finalize(insert);
  return db;
}

// The peer: FTS5's phrase prefix query over the folded names of one kind,
// each name once, as the list merges the places of one name into one row.
void BM_SampleFts5Prefix(benchmark::State& state, const char* kind, const char* prefix) {
  sqlite3* db = namesTable(kind, [](const std::string& name) { return std::make_pair(-1, name); });
  bench_fts5::timePrefixQuery(state, db, "SELECT DISTINCT name FROM names WHERE names MATCH ? LIMIT 100",
                              std::string("\"") + prefix + "\"*");
}
BENCHMARK_CAPTURE(BM_SampleFts5Prefix, street_landstr, "street", "LANDSTR")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleFts5Prefix, street_s, "street", "S")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleFts5Prefix, poi_rest, "poi", "REST")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleFts5Prefix, poi_s, "poi", "S")->Unit(benchmark::kMicrosecond);

// The peer of a keystroke under a group: the POIs' folded names with their
// category ids in an unindexed column, the prefix query restricted to the
// group's categories.
void BM_SampleFts5GroupPrefix(benchmark::State& state, const char16_t* group, const char* prefix) {
  std::map<std::string, uint32_t> kinds;
  std::string ids;
  for (const tie_deps::DbsTableRow& row : sample().groupCategories(group)) {
    kinds[platform::utf16ToUtf8(row.name)] = row.id;
    ids += (ids.empty() ? "" : ", ") + std::to_string(row.id);
  }
  sqlite3* db = namesTable("category", [&](const std::string& rest) {
    const size_t bar = rest.find('|');
    auto kind = kinds.find(rest.substr(0, bar));
    return std::make_pair(kind == kinds.end() ? -1 : static_cast<int>(kind->second), rest.substr(bar + 1));
  });
  const std::string select =
      "SELECT DISTINCT name FROM names WHERE names MATCH ? AND kind IN (" + ids + ") LIMIT 100";
  bench_fts5::timePrefixQuery(state, db, select.c_str(), std::string("\"") + prefix + "\"*");
}
BENCHMARK_CAPTURE(BM_SampleFts5GroupPrefix, car_s, u"Car", "S")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SampleFts5GroupPrefix, car_park, u"Car", "PARK")->Unit(benchmark::kMicrosecond);

}  // namespace

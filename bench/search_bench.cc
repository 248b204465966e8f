// The search wizard's street list: one keystroke over one map of 100,000
// street names (the list refreshed for the text one letter longer), beside
// SQLite's FTS5 prefix query over the same names in memory; the segment
// merger, the country list and typing a house number.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "app_core/TranslateCbk.h"
#include "fts5_prefix.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/DbsConfig.h"
#include "mapdata/SearchRelations.h"
#include "platform/text_codec.h"
#include "query_core/base.h"
#include "search/DetailsMerger.h"
#include "search/Handlers.h"
#include "search/PolylineReader.h"
#include "search/Revolver.h"
#include "search/SearchWizard.h"
#include "storage/driver_ttr.h"
#include "storage/relation_ttr2.h"

namespace {

// Passed to the fixture script as its --streets argument, so changing it resizes the street
// relation and the rows.sql that the FTS5 side loads.
constexpr int kStreets = 100000;

// The database, its words index, and the program's resources over it.
class StreetDatabase {
 public:
  StreetDatabase() {
    char pattern[] = "/tmp/ambrel-search-bench-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::string command = "/usr/bin/python3 " AMBREL_SOURCE_DIR "/tools/fixtures/make_search_db.py " + folder_ +
                          " --streets " + std::to_string(kStreets);
    if (std::system(command.c_str()) != 0) std::abort();
    {
      // This block ends the life of the driver and relation that write the words index before
      // files_ is made for the wizard, so the searches start from a finished index.
      tie_engine::driverTtr driver;
      tie_engine::relationTtr2 streets(driver, "street",
                                       platform::utf8ToUtf16(folder_ + "/germany_ta_north/street.ttr"));
      streets.createIndex("street_NAME", {"NAME"}, "sorted=no,split=16,op=words");
    }
    atlas_ = std::make_unique<AtlasTree>(platform::utf8ToUtf16(folder_ + "/atlas.xml"));
    atlas_->setSelectionById(u"allmaps", 1);
    atlas_->selectAll(AtlasSheet::kOn);
    // The configuration is given the address of the atlas's import categories, so atlas_ must be
    // loaded first and must outlive config_; the order of the members sees to the second.
    config_.init(atlas_->appSetting(u"dbs_config"), translator_, tie_deps::DbsConfig::standardWizardPurposes(),
                 &atlas_->importCategories());
    files_ = std::make_unique<tie_engine::driverTtr>(*atlas_, *atlas_, true, true);
    codes_ = std::make_unique<tie_deps::SearchRelations>(config_, base_);
    base_.registerDriver(*files_);
    wizard_ = std::make_unique<SearchWizard>(base_, config_, *atlas_, nullptr, nullptr);
    wizard_->selectCountry("germany_ta");
  }
  ~StreetDatabase() {
    // The wizard and the relations object were built over base_, so they go while the driver is
    // still registered. The other members are destroyed after this body, so the folder is removed
    // while files_ and atlas_ still exist.
    wizard_.reset();
    codes_.reset();
    base_.unregisterDriver(*files_);
    std::filesystem::remove_all(folder_);
  }

  SearchWizard::Revolver& streets() { return *wizard_->revolver(u"street"); }
  std::string rowsSql() const { return folder_ + "/rows.sql"; }

 private:
  // Members are destroyed in reverse order: atlas_ stands before config_, files_ and wizard_,
  // which are built from it, and base_ stands before codes_ and wizard_, which refer to it. Keep
  // this order when adding a member.
  std::string folder_;
  std::unique_ptr<AtlasTree> atlas_;
  UntranslatedText translator_;
  tie_deps::DbsConfig config_;
  std::unique_ptr<tie_engine::driverTtr> files_;
  tie::base base_;
  std::unique_ptr<tie_deps::SearchRelations> codes_;
  std::unique_ptr<SearchWizard> wizard_;
};

StreetDatabase& database() {
  // Built on the first call and shared by the keystroke and FTS5 benchmarks. Both call it ahead of
  // their timed loop, so generating and indexing the names is not counted; the folder is removed
  // when the program exits.
  static StreetDatabase db;
  return db;
}

// Typing the last letter of the prefix: the list is set to the text and
// its first page read.
void BM_StreetListKeystroke(benchmark::State& state, const char16_t* shorter, const char16_t* typed) {
  SearchWizard::Revolver& streets = database().streets();
  // Setting the shorter text and reading its first page happens before the loop, so the list is
  // already in use when timing begins.
  streets.init(shorter, "germany_ta", "", false);
  streets.pageRows(0);
  size_t rows = 0;
  for (auto _ : state) {
    streets.init(typed, "germany_ta", "", false);
    // Adding the size of the page to that of the whole list makes the loop use both results. The
    // sum is no row count; the counter below reads the list's size again for that.
    rows = streets.pageRows(0).size() + streets.rows().size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(streets.rows().size());
}
// The first argument after the name is the text before the keystroke, the second the text after
// it. The case names match those of BM_Fts5Prefix, so the two sides can be compared line by line.
BENCHMARK_CAPTURE(BM_StreetListKeystroke, common_b, u"", u"b")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StreetListKeystroke, rare_qua, u"qu", u"qua")->Unit(benchmark::kMillisecond);

// The peer: FTS5's phrase prefix query, at most 100 names.
void BM_Fts5Prefix(benchmark::State& state, const char* prefix) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  // Calling database() here makes sure the fixture script has run, since it writes the SQL read
  // into the in-memory database.
  std::ifstream in(database().rowsSql());
  std::stringstream sql;
  sql << in.rdbuf();
  if (sqlite3_exec(db, sql.str().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  // The prefix b becomes the match expression NAME: "b"*, which limits the search to the NAME
  // column and, by the star after the quotes, takes the phrase as a prefix.
  bench_fts5::timePrefixQuery(state, db, "SELECT NAME FROM street_fts WHERE street_fts MATCH ? LIMIT 100",
                              std::string("NAME: \"") + prefix + "\"*");
}
BENCHMARK_CAPTURE(BM_Fts5Prefix, common_b, "b")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fts5Prefix, rare_qua, "qua")->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// 10,000 street segments of 2-10 points in memory, about a third of their
// end points shared with another segment.
class SegmentTable : public search::APolylineReader {
 public:
  SegmentTable() {
    // The fixed seed gives every table the same segments, so the merger and the union-find floor
    // work on equal data.
    uint32_t state = 66;
    auto next = [&state](uint32_t n) {
      // Unsigned arithmetic wraps at 32 bits, and the shift drops the low bits, which repeat
      // soonest in such a generator. From 66 the state becomes 4112541779, shifted 16064616, so
      // the first draw, next(9), gives 3.
      state = state * 1103515245u + 12345u;
      return (state >> 8) % n;
    };
    for (uint16_t i = 0; i < 10000; ++i) {
      std::vector<TmPoint<int>> line;
      // The test for i > 0 comes first because segment 0 has no earlier one to join and next(0)
      // would divide by zero. One time in three, a segment starts where an earlier one ends.
      TmPoint<int> start = i > 0 && next(3) == 0 ? lines_[next(i)].back() : TmPoint<int>{static_cast<int>(i) * 977, 5};
      line.push_back(start);
      // Adds one to nine points, so a segment has at least two and its ends differ. With a first
      // draw of 3, segment 0 gets four more points and runs from (0, 5) to (52, 33).
      for (uint32_t k = 1 + next(9); k > 0; --k) line.push_back({line.back().x + 13, line.back().y + 7});
      lines_.push_back(std::move(line));
    }
  }
  std::vector<TmPoint<int>> polyline(const magma::MpvIds& id) override { return lines_[id.entity]; }
  const std::vector<std::vector<TmPoint<int>>>& lines() const { return lines_; }

 private:
  std::vector<std::vector<TmPoint<int>>> lines_;
};

void BM_MergeSegments(benchmark::State& state) {
  SegmentTable table;
  search::DetailsMerger merger;
  merger.setEntityReader(&table);
  std::vector<search::MergeItem> items(table.lines().size());
  // The last field carries the segment's position, which SegmentTable::polyline uses as its index.
  // It is 16 bits wide, so the table must stay below 65,536 segments.
  for (size_t i = 0; i < items.size(); ++i) items[i].ids = magma::MpvIds{1, 21, 0, static_cast<uint16_t>(i)};
  int32_t groups = 0;
  for (auto _ : state) {
    groups = merger.merge(items);
    benchmark::DoNotOptimize(groups);
  }
  state.counters["groups"] = groups;
}
BENCHMARK(BM_MergeSegments)->Unit(benchmark::kMillisecond);

// The floor: a plain union-find over the same end points, already read.
void BM_UnionFindFloor(benchmark::State& state) {
  SegmentTable table;
  const auto& lines = table.lines();
  for (auto _ : state) {
    std::vector<size_t> parent(lines.size());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    // Finds a set's root, halving the path on the way by pointing each visited entry at its
    // grandparent. In the chain 3, 2, 1, 0, entry 3 is set to 1, then the walk goes on from 1 to
    // 0.
    auto root = [&parent](size_t i) {
      while (parent[i] != i) i = parent[i] = parent[parent[i]];
      return i;
    };
    std::map<std::pair<int, int>, size_t> owner;
    for (size_t i = 0; i < lines.size(); ++i) {
      for (const TmPoint<int>& p : {lines[i].front(), lines[i].back()}) {
        // emplace keeps the first segment seen at a point. A later one finds it there and hangs
        // its own root under that segment's root; if both already share a root, the assignment
        // changes nothing.
        auto [at, fresh] = owner.emplace(std::make_pair(p.x, p.y), i);
        if (!fresh) parent[root(i)] = root(at->second);
      }
    }
    size_t groups = 0;
    // Each set has exactly one entry that is its own parent, so counting those counts the groups.
    for (size_t i = 0; i < parent.size(); ++i) groups += root(i) == i;
    benchmark::DoNotOptimize(groups);
  }
}
BENCHMARK(BM_UnionFindFloor)->Unit(benchmark::kMillisecond);

// An atlas of 500 sheets: 2 continents of 25 countries, each country with
// 9 regions holding data (one empty folder), and an empty import folder.
class CountryAtlas {
 public:
  CountryAtlas() {
    char pattern[] = "/tmp/ambrel-country-bench-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::filesystem::create_directories(folder_ + "/data");
    std::filesystem::create_directories(folder_ + "/imports");
    std::ofstream(folder_ + "/dbs_config.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><dbsearch/>"
                                                  "<table_data/></config>\n";
    std::ostringstream atlas;
    atlas << "<?xml version=\"1.0\" encoding=\"utf-8\"?><map><atlas>";
    for (int continent = 0; continent < 2; ++continent) {
      atlas << "<sheet><id>continent" << continent << "</id><caption>Continent</caption><level>continent</level>";
      for (int country = 0; country < 25; ++country) {
        std::string id = "country" + std::to_string(continent * 25 + country);
        // Multiplying by 7919, which shares no factor with 1000, gives the 50 countries distinct
        // captions out of order: numbers 0, 1 and 2 become Land 0, Land 919 and Land 838.
        atlas << "<sheet><id>" << id << "</id><caption>Land " << (continent * 25 + country) * 7919 % 1000
              << "</caption><level>country</level>";
        for (int region = 0; region < 9; ++region) {
          atlas << "<sheet><id>" << id << "_" << region << "</id><level>region</level><data_path>" << folder_
                << "/data/</data_path></sheet>";
        }
        atlas << "</sheet>";
      }
      atlas << "</sheet>";
    }
    atlas << "</atlas><app><dbs_config>" << folder_ << "/dbs_config.xml</dbs_config><import_digger>" << folder_
          << "/imports</import_digger></app></map>\n";
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // AtlasTree opens it on the next.
    std::ofstream(folder_ + "/atlas.xml") << atlas.str();
    atlas_ = std::make_unique<AtlasTree>(platform::utf8ToUtf16(folder_ + "/atlas.xml"));
    atlas_->setSelectionById(u"allmaps", 1);
    atlas_->selectAll(AtlasSheet::kOn);
    config_.init(atlas_->appSetting(u"dbs_config"), translator_, tie_deps::DbsConfig::standardWizardPurposes(),
                 &atlas_->importCategories());
    wizard_ = std::make_unique<SearchWizard>(base_, config_, *atlas_, nullptr, nullptr);
  }
  ~CountryAtlas() {
    wizard_.reset();
    std::filesystem::remove_all(folder_);
  }

  size_t sheetCount() const { return atlas_->sheetStore().size(); }
  SearchWizard& wizard() { return *wizard_; }

 private:
  std::string folder_;
  std::unique_ptr<AtlasTree> atlas_;
  UntranslatedText translator_;
  tie_deps::DbsConfig config_;
  tie::base base_;
  std::unique_ptr<SearchWizard> wizard_;
};

// The country list, as every page question of a country step builds it.
void BM_CountryRows(benchmark::State& state, const char16_t* typed) {
  CountryAtlas atlas;
  SearchWizard& wizard = atlas.wizard();
  // countryRows is called on the concrete handler; the cast to a reference throws std::bad_cast if
  // step 1 has another kind of handler.
  auto& countries = dynamic_cast<SearchWizard::HandlerCountry&>(*wizard.handlerOf(1));
  size_t rows = 0;
  for (auto _ : state) {
    rows = countries.countryRows(wizard, typed).size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["sheets"] = static_cast<double>(atlas.sheetCount());
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK_CAPTURE(BM_CountryRows, all, u"")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CountryRows, typed_la, u"la")->Unit(benchmark::kMillisecond);

// Typing one digit on the house numbers of a street of 200 segments, ten
// numbers a side (odd 20i+1 to 20i+19, even 20i+2 to 20i+20: numbers up to
// 4,000): the matching numbers listed and their first page sorted and
// marked.
void BM_HouseNumberDigit(benchmark::State& state) {
  CountryAtlas atlas;
  SearchWizard& wizard = atlas.wizard();
  SearchRow any;
  any.key = " ";
  any.idList.assign(6, 0);
  wizard.houseNumberRows.push_back(any);
  for (uint32_t i = 0; i < 200; ++i) {
    SearchRow range;
    range.key = "0," + std::to_string(i);
    // Three values a side: first number, step, last number. For i = 1 they are 21, 2, 39 and 22,
    // 2, 40, and for i = 199 the even side ends at 4000.
    range.idList = {20 * i + 1, 2, 20 * i + 19, 20 * i + 2, 2, 20 * i + 20};
    wizard.houseNumberRows.push_back(range);
  }
  wizard.steps.push(6);
  wizard.steps.current().page = 0;
  wizard.steps.current().text = u"1";
  SearchWizard::Handler& houseNumbers = *wizard.handlerOf(6);
  size_t rows = 0;
  for (auto _ : state) {
    // Filtering comes before the page is asked for, as the page shows the matches. The text equals
    // the one set on the current step above.
    SearchWizard::HandlerHouseNumbers::filterRows(u"1", wizard);
    rows = houseNumbers.pageRows(wizard).size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["matches"] = static_cast<double>(wizard.houseNumberMatches.size());
}
BENCHMARK(BM_HouseNumberDigit)->Unit(benchmark::kMicrosecond);

}  // namespace

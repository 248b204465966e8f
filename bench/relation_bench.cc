// Relation files: the bulk insert of many rows and the opening of a wide
// relation.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "query/core/atom.h"
#include "query/core/attr_info.h"
#include "query/core/attr_name.h"
#include "storage/driver_ttr.h"
#include "storage/relation_ttr2.h"

namespace {

// A folder under the temporary folder, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ambrel-bench-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string("/tmp");
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::u16string wide() const { return std::u16string(path_.begin(), path_.end()) + u"/"; }

 private:
  std::string path_;
};

tie::attrInfo column(const std::string& name, int type) {
  tie::attrInfo a(name, type);
  a.notNull = true;
  return a;
}

// Fills a relation of (int, int, coded wide string) through the insert cursor.
void insertRows(tie_engine::relation& r, int rows) {
  std::vector<tie_engine::curInfo*> infos;
  tie_engine::AccessFlags insert;
  insert.insert = true;
  r.createCursorInfo(infos, r.name(), insert, {}, {}, {{r.name(), "lat"}, {r.name(), "lon"}, {r.name(), "name"}});
  tie::atom lat, lon, name;
  auto c = r.createCursor(*infos[0], {}, {&lat, &lon, &name});
  for (int i = 0; i < rows; ++i) {
    lat.setTyped(51000000 + i, tie::_int);
    lon.setTyped(-i, tie::_int);
    name.setWstring(u"Favourite place " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
    c->appendRecord();
  }
  c->lastRecord();
  r.releaseCursor(std::move(c));
  r.releaseCursorInfo(infos[0]);
}

void BM_BulkInsert100000Rows(benchmark::State& state) {
  ScratchFolder folder;
  tie_engine::driverTtr driver(folder.wide(), false, false);
  tie_engine::AttrInfoList attributes{column("lat", tie::_int), column("lon", tie::_int),
                                      column("name", tie::_wstring)};
  for (auto _ : state) {
    tie_engine::relation* r = driver.createRelation("bulk", attributes, nullptr);
    insertRows(*r, 100000);
    driver.dropRelation("bulk");
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_BulkInsert100000Rows)->Unit(benchmark::kMillisecond);

void BM_Open50ColumnRelation(benchmark::State& state) {
  ScratchFolder folder;
  tie_engine::driverTtr driver(folder.wide(), false, false);
  tie_engine::AttrInfoList attributes;
  for (int i = 0; i < 50; ++i) attributes.push_back(column("column_" + std::to_string(i), i % 2 ? tie::_int : tie::_wstring));
  tie_engine::relation* r = driver.createRelation("wide", attributes, nullptr);
  std::vector<tie_engine::curInfo*> infos;
  tie_engine::AccessFlags insert;
  insert.insert = true;
  r->createCursorInfo(infos, "wide", insert, {}, {}, {});
  auto c = r->createCursor(*infos[0], {}, {});
  c->lastRecord();
  r->releaseCursor(std::move(c));
  std::u16string path = static_cast<tie_engine::relationTtr2*>(r)->path();
  for (auto _ : state) {
    tie_engine::relationTtr2 opened(driver, "wide", path);
    benchmark::DoNotOptimize(opened.recordCount());
  }
}
BENCHMARK(BM_Open50ColumnRelation)->Unit(benchmark::kMicrosecond);

}  // namespace

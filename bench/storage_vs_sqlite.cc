// Reads of a million-row relation file, ours through kept queries against
// SQLite through prepared statements, on the same rows and keys in one run:
// a look-up by the hash index on the id, a look-up by name "=" through the
// string index, and a prefix scan of about ten rows, each fetching the four
// columns. The names (two invented words and a kind of street) seldom repeat.
// Each pass runs a batch of look-ups, SQLite's in one read
// transaction; both sides' pages are warm (the file cache).
// SQLite runs twice beside ours, in the same iterations: with its defaults
// (reads through pread into its page cache; counters peer_* and ratio_*) and
// with `PRAGMA mmap_size` covering the file, as a user tuning it would set it
// (pages read in place from a mapping; counters mmap_* and ratio_mmap_*).
// The look-up by id also runs over a few dozen keys repeated, so that both
// sides find every page they touch in the processor's caches: beside the
// look-up over the whole relation it parts the time the instructions take
// from the time spent waiting on memory ("id_lookup_cached").
// The look-up by id also runs on a relation that this process has just
// written and reads through the same driver and base, as the program reads
// the user data it keeps: no persistent opening, the files as the writer
// left them ("id_lookup_written"; SQLite's side as above).
// The look-up by id also runs as a caller that builds its predicate anew for
// each look-up does: one read cursor of the relation kept, and each call
// hands firstRecord a new tree of the same shape with another constant
// ("id_lookup_new_predicate"; SQLite's statement prepared once and bound
// per call, as above).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "query/engine/query.h"
#include "query_core/attr_info.h"
#include "query_core/base.h"
#include "query_core/node_collation.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "query_core/storage_engine.h"
#include "side_by_side.h"
#include "storage/driver_ttr.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kBatch = 20000;      // look-ups per pass
constexpr int kCachedKeys = 64;    // distinct keys of the cached look-up
constexpr int kEqualInt = 13;      // "==" of integers
constexpr int kEqualWstring = 37;  // "==" of wide strings

struct Row {
  int id, lat, lon;
  std::string name;
};

tie::attrInfo column(const std::string& name, int type) {
  tie::attrInfo a(name, type);
  a.notNull = true;
  return a;
}

tie::atom int32(int value) { return tie::atom(value, tie::_int32); }

// The rows, the keys of each kind of look-up, and both sides' files, made
// once per run.
struct Data {
  std::string folder;
  std::vector<Row> rows;
  std::vector<int> ids, cachedIds;
  std::vector<std::string> names, prefixes;

  // Set, the files stay in this folder after the run and a later run with the
  // same folder reads them instead of writing them again.
  const char* kept = getenv("AMBREL_STORAGE_BENCH_FOLDER");

  Data() {
    if (kept != nullptr) {
      folder = kept;
      std::filesystem::create_directories(folder);
    } else {
      std::string pattern = (std::filesystem::temp_directory_path() / "ambrel-storage-bench-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) std::abort();
      folder = pattern;
    }
    std::mt19937 rng(33);
    std::uniform_int_distribution<int> lat(51400000, 55400000), lon(-10500000, -5500000);
    for (int i = 0; i < kRows; ++i) rows.push_back({i, lat(rng), lon(rng), side_by_side::streetName(rng, 2, 2)});
    std::vector<std::string> sorted;
    for (const Row& r : rows) sorted.push_back(r.name);
    std::sort(sorted.begin(), sorted.end());
    std::uniform_int_distribution<int> any(0, kRows - 1);
    for (int i = 0; i < kBatch; ++i) {
      ids.push_back(any(rng));
      names.push_back(rows[any(rng)].name);
      // The shortest prefix of a name that begins at most a dozen names.
      const std::string& name = rows[any(rng)].name;
      std::string prefix;
      for (std::size_t n = 1; n <= name.size(); ++n) {
        prefix = name.substr(0, n);
        auto low = std::lower_bound(sorted.begin(), sorted.end(), prefix);
        auto high = std::lower_bound(low, sorted.end(), prefix + "\x7f");
        if (high - low <= 12) break;
      }
      prefixes.push_back(prefix);
    }
    for (int i = 0; i < kBatch; ++i) cachedIds.push_back(ids[i % kCachedKeys]);
    // The SQLite file is written last: its presence marks a complete folder.
    if (kept == nullptr || !std::filesystem::exists(folder + "/t.sqlite")) {
      writeOurs();
      writeSqlite();
    }
  }
  ~Data() {
    if (kept != nullptr) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::u16string wideFolder() const { return platform::utf8ToUtf16(folder + "/"); }

  void writeOurs() {
    tie_engine::driverTtr driver(wideFolder(), true, false);
    tie::base db;
    db.registerDriver(driver);
    writeRelation(db);
  }

  // The relation t with its indexes, written into the driver that `db` holds.
  void writeRelation(tie::base& db) const {
    tie_engine::relation* t =
        db.createRelation("ttr", "t",
                          {column("id", tie::_int32), column("lat", tie::_int32), column("lon", tie::_int32),
                           column("name", tie::_wstring)},
                          u"");
    tie::query insert(&db, tie::scheme(tie::kQueryInsert,
                                       {tie::projItem(attrName("t", "id")), tie::projItem(attrName("t", "lat")),
                                        tie::projItem(attrName("t", "lon")), tie::projItem(attrName("t", "name"))},
                                       tie::predItem()));
    if (!insert.exec()) std::abort();
    for (const Row& r : rows) {
      insert.seek({int32(r.id), int32(r.lat), int32(r.lon), tie::atom(platform::utf8ToUtf16(r.name))});
    }
    insert.reset(true, true);
    t->createIndex("t_id", {"id"}, "");
    t->createIndex("t_name", {"name"}, "");
  }

  void writeSqlite() {
    sqlite3* db = nullptr;
    if (sqlite3_open((folder + "/t.sqlite").c_str(), &db) != SQLITE_OK) std::abort();
    sqlite3_exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, lat INTEGER, lon INTEGER, name TEXT)", nullptr,
                 nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?)", -1, &statement, nullptr);
    for (const Row& r : rows) {
      sqlite3_bind_int(statement, 1, r.id);
      sqlite3_bind_int(statement, 2, r.lat);
      sqlite3_bind_int(statement, 3, r.lon);
      sqlite3_bind_text(statement, 4, r.name.data(), static_cast<int>(r.name.size()), SQLITE_STATIC);
      if (sqlite3_step(statement) != SQLITE_DONE) std::abort();
      sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE INDEX t_name ON t(name)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
};

Data& data() {
  static Data instance;
  return instance;
}

enum class Kind { kId, kName, kPrefix, kIdCached, kIdNewPredicate };

// The query (ours) or statement (SQLite's) of each kind: the cached look-up
// by id and the one with a new predicate are the look-up by id.
int statementOf(Kind kind) {
  return kind == Kind::kIdCached || kind == Kind::kIdNewPredicate ? 0 : static_cast<int>(kind);
}

// The keys of a look-up by id.
const std::vector<int>& idsOf(Kind kind) { return kind == Kind::kIdCached ? data().cachedIds : data().ids; }

// Our side: the relation opened by a new driver over the folder and kept
// open with its indexes, as the program keeps the relations it searches, and
// one kept query per kind of look-up. Made `justWritten`, the driver writes
// the relation into a folder of its own first and reads it as it stands.
class Ours {
 public:
  explicit Ours(bool justWritten = false)
      : folder_(data().folder + "/written"),
        driver_(justWritten ? platform::utf8ToUtf16(folder_ + "/") : data().wideFolder(), true, false),
        justWritten_(justWritten) {
    db_.registerDriver(driver_);
    if (justWritten_) {
      std::filesystem::create_directories(folder_);
      data().writeRelation(db_);
    } else {
      driver_.openRelationsWithPrefix("", true);
    }
    tie::cmpNode byId(kEqualInt, tie::argNode("t", "id"), tie::argNode("p"));
    tie::cmpNode byName(kEqualWstring, tie::argNode("t", "name"), tie::argNode("p"));
    tie::BeginLikeWstringNode byPrefix(tie::argNode("t", "name"), tie::argNode("p"));
    queries_[0] = make(byId);
    queries_[1] = make(byName);
    queries_[2] = make(byPrefix);
  }
  ~Ours() {
    for (auto& q : queries_) q->reset(false, false);
    if (justWritten_) {
      driver_.closeAll();
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
    } else {
      driver_.openRelationsWithPrefix("", false);
    }
  }

  // One pass of the batch; the rows found.
  std::size_t pass(Kind kind, double& seconds) {
    if (kind == Kind::kIdNewPredicate) return passNewPredicates(seconds);
    const Data& d = data();
    tie::query& q = *queries_[statementOf(kind)];
    std::vector<tie::atom> keys;
    for (int i = 0; i < kBatch; ++i) {
      keys.push_back(kind == Kind::kName     ? tie::atom(platform::utf8ToUtf16(d.names[i]))
                     : kind == Kind::kPrefix ? tie::atom(platform::utf8ToUtf16(d.prefixes[i]))
                                             : int32(idsOf(kind)[i]));
    }
    std::size_t found = 0;
    seconds = side_by_side::secondsOf([&] {
      for (const tie::atom& key : keys) {
        q.parameter("p", key);
        if (!q.exec()) continue;
        while (q.fetch()) {
          const std::vector<tie::atom>& row = q.row();
          benchmark::DoNotOptimize(row[0].lo + row[1].lo + row[2].lo + row[3].wstr.size());
          ++found;
        }
      }
    });
    return found;
  }

 private:
  // The look-ups by id through one kept read cursor, each with a predicate
  // built for it.
  std::size_t passNewPredicates(double& seconds) {
    tie_engine::relation& t = *db_.findInRelations("t");
    std::vector<tie_engine::curInfo*> infos;
    tie_engine::AccessFlags read;
    read.read = true;
    t.createCursorInfo(infos, t.name(), read, {}, {{"t", "id"}, {"t", "lat"}, {"t", "lon"}, {"t", "name"}}, {});
    tie::atom id, lat, lon, name;
    std::unique_ptr<tie_engine::cursor> cursor = t.createCursor(*infos[0], {&id, &lat, &lon, &name}, {});
    std::size_t found = 0;
    seconds = side_by_side::secondsOf([&] {
      for (int key : data().ids) {
        tie::cmpNode byId(kEqualInt, tie::argNode("t", "id"), tie::constNode(int32(key)));
        for (cursor->firstRecord({&byId}); cursor->isValid(); cursor->nextRecord()) {
          cursor->fetchColumns();
          benchmark::DoNotOptimize(id.lo + lat.lo + lon.lo + name.wstr.size());
          ++found;
        }
      }
    });
    t.releaseCursor(std::move(cursor));
    t.releaseCursorInfo(infos[0]);
    return found;
  }

  std::unique_ptr<tie::query> make(const tie::node& predicate) {
    return std::make_unique<tie::query>(
        &db_, tie::scheme({tie::relItem("t")},
                          {tie::projItem(attrName("t", "id")), tie::projItem(attrName("t", "lat")),
                           tie::projItem(attrName("t", "lon")), tie::projItem(attrName("t", "name"))},
                          tie::predItem(predicate), tie::kJoinCross));
  }

  std::string folder_;
  tie_engine::driverTtr driver_;
  bool justWritten_;
  tie::base db_;
  std::unique_ptr<tie::query> queries_[3];
};

// SQLite's side: the same file's default cache and prepared statements;
// `mapped`, the whole file read through a mapping.
class Sqlite {
 public:
  explicit Sqlite(bool mapped) {
    if (sqlite3_open_v2((data().folder + "/t.sqlite").c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      std::abort();
    }
    if (mapped && sqlite3_exec(db_, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::abort();
    }
    const char* texts[] = {"SELECT id, lat, lon, name FROM t WHERE id = ?",
                           "SELECT id, lat, lon, name FROM t WHERE name = ?",
                           "SELECT id, lat, lon, name FROM t WHERE name >= ? AND name < ?"};
    for (int i = 0; i < 3; ++i) sqlite3_prepare_v2(db_, texts[i], -1, &statements_[i], nullptr);
  }
  ~Sqlite() {
    for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
    sqlite3_close(db_);
  }

  std::size_t pass(Kind kind, double& seconds) {
    const Data& d = data();
    sqlite3_stmt* s = statements_[statementOf(kind)];
    std::vector<std::string> ends;
    if (kind == Kind::kPrefix) {
      for (const std::string& p : d.prefixes) ends.push_back(p + "\x7f");
    }
    std::size_t found = 0;
    seconds = side_by_side::secondsOf([&] {
      sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
      for (int i = 0; i < kBatch; ++i) {
        if (kind != Kind::kName && kind != Kind::kPrefix) {
          sqlite3_bind_int(s, 1, idsOf(kind)[i]);
        } else {
          const std::string& key = kind == Kind::kName ? d.names[i] : d.prefixes[i];
          sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
          if (kind == Kind::kPrefix) {
            sqlite3_bind_text(s, 2, ends[i].data(), static_cast<int>(ends[i].size()), SQLITE_STATIC);
          }
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
          benchmark::DoNotOptimize(sqlite3_column_int(s, 0) + sqlite3_column_int(s, 1) + sqlite3_column_int(s, 2) +
                                   sqlite3_column_bytes(s, 3) + (sqlite3_column_text(s, 3) != nullptr));
          ++found;
        }
        sqlite3_reset(s);
      }
      sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    });
    return found;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* statements_[3] = {};
};

// The process's resident memory of one kind ("RssAnon": the heap and other
// private pages; "RssFile": file pages mapped, the file cache) in MB.
double residentMb(const std::string& kind) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(kind + ":", 0) == 0) return std::stod(line.substr(kind.size() + 1)) / 1024;
  }
  return 0;
}

void BM_Ratio(benchmark::State& state, Kind kind, bool justWritten) {
  Ours ours(justWritten);
  Sqlite sqlite(false), mapped(true);
  std::size_t oursFound = 0, peerFound = 0, mappedFound = 0;
  side_by_side::Samples mappedTimes;
  side_by_side::compare(
      state,
      [&] {
        double seconds;
        oursFound = ours.pass(kind, seconds);
        return seconds;
      },
      [&] {
        double seconds;
        mappedFound = mapped.pass(kind, seconds);
        mappedTimes.add(seconds);
        peerFound = sqlite.pass(kind, seconds);
        return seconds;
      });
  if (!mappedTimes.empty()) {
    state.counters["mmap_min_ms"] = mappedTimes.min() * 1e3;
    state.counters["mmap_med_ms"] = mappedTimes.median() * 1e3;
    state.counters["ratio_mmap_min"] = mappedTimes.min() / (state.counters["ours_min_ms"] / 1e3);
    state.counters["ratio_mmap_med"] = mappedTimes.median() / (state.counters["ours_med_ms"] / 1e3);
  }
  state.counters["ours_rows"] = static_cast<double>(oursFound);
  state.counters["peer_rows"] = static_cast<double>(peerFound);
  state.counters["mmap_rows"] = static_cast<double>(mappedFound);
  state.counters["lookups"] = kBatch;
  state.counters["rss_anon_mb"] = residentMb("RssAnon");
  state.counters["rss_file_mb"] = residentMb("RssFile");
}
BENCHMARK_CAPTURE(BM_Ratio, id_lookup, Kind::kId, false)->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, name_equal, Kind::kName, false)->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, prefix_scan, Kind::kPrefix, false)->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, id_lookup_cached, Kind::kIdCached, false)->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, id_lookup_written, Kind::kId, true)->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ratio, id_lookup_new_predicate, Kind::kIdNewPredicate, false)
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

}  // namespace

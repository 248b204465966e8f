// SQLite's FTS5 as the peer of the search lists: times a phrase prefix query
// over a table of names in memory.
#ifndef AMBREL_BENCH_FTS5_PREFIX_H_
#define AMBREL_BENCH_FTS5_PREFIX_H_

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

namespace bench_fts5 {

// Runs `select` (one parameter: the MATCH text) with `match` once per
// iteration, reading every row; then closes `db` and sets the "rows" counter.
inline void timePrefixQuery(benchmark::State& state, sqlite3* db, const char* select, const std::string& match) {
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db, select, -1, &query, nullptr);
  int rows = 0;
  for (auto _ : state) {
    sqlite3_reset(query);
    sqlite3_bind_text(query, 1, match.c_str(), -1, SQLITE_TRANSIENT);
    rows = 0;
    while (sqlite3_step(query) == SQLITE_ROW) ++rows;
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = rows;
  sqlite3_finalize(query);
  sqlite3_close(db);
}

}  // namespace bench_fts5

#endif  // AMBREL_BENCH_FTS5_PREFIX_H_

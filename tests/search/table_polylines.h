// A polyline reader answering from a table keyed by entity number, for the
// tests of the details merger and the crossing streets.
#ifndef AMBREL_TESTS_SEARCH_TABLE_POLYLINES_H_
#define AMBREL_TESTS_SEARCH_TABLE_POLYLINES_H_

#include <map>
#include <vector>

#include "foundation/tm_point.h"
#include "search/PolylineReader.h"

namespace search_db {

// An entity missing from the table has no points.
class TablePolylines : public search::APolylineReader {
 public:
  std::vector<TmPoint<int>> polyline(const magma::MpvIds& id) override {
    ++reads;
    auto found = lines.find(id.entity);
    return found == lines.end() ? std::vector<TmPoint<int>>{} : found->second;
  }

  std::map<uint16_t, std::vector<TmPoint<int>>> lines;
  int reads = 0;  // every call, found or not
};

}  // namespace search_db

#endif  // AMBREL_TESTS_SEARCH_TABLE_POLYLINES_H_

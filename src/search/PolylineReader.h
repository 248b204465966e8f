// Where the search wizard's street geometry comes from: the polyline of a
// map entity. The program reads it through the map's entity finder; tests
// give polylines of their own.
#ifndef AMBREL_SEARCH_POLYLINEREADER_H_
#define AMBREL_SEARCH_POLYLINEREADER_H_

#include <vector>

#include "foundation/tm_point.h"
#include "mapdata/MpvData.h"

namespace magma {
class FindProcessor;
}

namespace search {

class APolylineReader {
 public:
  virtual ~APolylineReader() = default;
  // The entity's points in order; empty when there is no such entity.
  virtual std::vector<TmPoint<int>> polyline(const magma::MpvIds& id) = 0;
};

// Polylines read through a FindProcessor (borrowed).
class FinderPolylines : public APolylineReader {
 public:
  explicit FinderPolylines(magma::FindProcessor& finder) : finder_(&finder) {}
  std::vector<TmPoint<int>> polyline(const magma::MpvIds& id) override;

 private:
  magma::FindProcessor* finder_;
};

}  // namespace search

#endif  // AMBREL_SEARCH_POLYLINEREADER_H_

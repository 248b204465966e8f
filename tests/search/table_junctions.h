// A junction finder answering from tables keyed by entity number, for the
// tests of the crossing streets and the address results.
#ifndef AMBREL_TESTS_SEARCH_TABLE_JUNCTIONS_H_
#define AMBREL_TESTS_SEARCH_TABLE_JUNCTIONS_H_

#include <map>
#include <string>
#include <vector>

#include "foundation/tm_point.h"
#include "search/ASearchWizard.h"

namespace search_db {

// A crossing shares the asked segment's sheet and plot.
class TableJunctions : public ASearchWizard::AJunctioniser {
 public:
  void setNeighbourFinder(routing::ARouting*) override {}
  std::vector<magma::MpvIds> crossingStreets(const magma::MpvIds& street) override {
    std::vector<magma::MpvIds> out;
    for (uint16_t entity : crossings[street.entity]) {
      magma::MpvIds ids = street;
      ids.entity = entity;
      out.push_back(ids);
    }
    return out;
  }
  std::u16string streetName(const magma::MpvIds& id) override { return names[id.entity]; }
  // x: the crossing's entity times 10, y: the street segment's entity.
  TmPoint<int> junctionPoint(const magma::MpvIds& first, const magma::MpvIds& second) override {
    return {first.entity * 10, second.entity};
  }

  std::map<uint16_t, std::vector<uint16_t>> crossings;
  std::map<uint16_t, std::u16string> names;
};

}  // namespace search_db

#endif  // AMBREL_TESTS_SEARCH_TABLE_JUNCTIONS_H_

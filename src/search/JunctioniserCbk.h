// The junction finder of the search wizard: the streets that meet a street
// (through the road graph's successors at both ends of each of its
// segments), a street's name with its road number, and the point where two
// streets meet (a shared end point).
//
// Street ids are 8-byte map entity ids of category 1: sheet = map id, plot
// = parcel, entity = edge; the database holds them as rows parcel | edge
// << 16 (see streetRow / streetOfRow).
#ifndef AMBREL_SEARCH_JUNCTIONISERCBK_H_
#define AMBREL_SEARCH_JUNCTIONISERCBK_H_

#include <memory>
#include <string>
#include <vector>

#include "mapdata/DbsIds.h"
#include "search/SearchWizard.h"

namespace tie_deps {
class Lookup;
}
namespace search {
class APolylineReader;

// A street segment's tagged database id, and the segment of a short
// database id.
magma::DbsIds streetRow(const magma::MpvIds& street);
magma::MpvIds streetOfRow(const magma::DbsIdsShort& row);
}  // namespace search

class SearchWizard::JunctioniserCbk : public ASearchWizard::AJunctioniser {
 public:
  // Binds a lookup of purpose "L" to the base and opens an id converter on
  // the atlas. Everything passed is borrowed and must outlive the finder;
  // the polyline reader and the house-number callback may be null (then
  // junctionPoint and streetName find nothing). No neighbour finder yet.
  JunctioniserCbk(tie::base& base, tie_deps::DbsConfig& config, AtlasTree& atlas, search::APolylineReader* reader,
                  HouseNumbersCbk* houseNumbers);
  ~JunctioniserCbk() override;
  JunctioniserCbk(const JunctioniserCbk&) = delete;
  JunctioniserCbk& operator=(const JunctioniserCbk&) = delete;

  void setNeighbourFinder(routing::ARouting* finder) override;
  // For each segment of the street, the edges following it in direction 1,
  // then in direction 0, as street ids; nothing removed (the street's own
  // segments and repeats stay). Empty before a neighbour finder is set.
  std::vector<magma::MpvIds> crossingStreets(const magma::MpvIds& street) override;
  // The street's name, then ", " and its road number when it has one.
  std::u16string streetName(const magma::MpvIds& id) override;
  // The first street's first point when the second street starts or ends
  // there, else its last point when the second starts or ends there, else
  // kMissingPoint (also when either has no points).
  TmPoint<int> junctionPoint(const magma::MpvIds& first, const magma::MpvIds& second) override;

 private:
  routing::ARouting* finder_ = nullptr;
  search::APolylineReader* reader_;
  HouseNumbersCbk* houseNumbers_;
  std::unique_ptr<tie_deps::Lookup> lookup_;
  std::unique_ptr<tie_deps::Convert> converter_;
};

#endif  // AMBREL_SEARCH_JUNCTIONISERCBK_H_

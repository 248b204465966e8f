/*
 * Finds the neighbours of a street by moving between two id forms: the parcel and edge pair the
 * road graph uses, and the packed row the converter uses. crossingStreets unpacks a street into
 * segments, asks the graph about each, and packs the results back for tagging. Naming and the
 * meeting point don't need the graph, so they work before setNeighbourFinder is called.
 */
#include "search/JunctioniserCbk.h"

#include "mapdata/AtlasTree.h"
#include "mapdata/Convert.h"
#include "mapdata/DbsConfig.h"
#include "mapdata/Lookup.h"
#include "routing_core/ARouting.h"
#include "search/PolylineReader.h"

namespace search {

// The parcel fills the low 16 bits and the edge the high 16: parcel 5, edge 2 gives row 0x20005.
magma::DbsIds streetRow(const magma::MpvIds& street) {
  return magma::DbsIds{street.category, street.sheet, uint32_t(street.plot) | uint32_t(street.entity) << 16};
}

// Short ids carry no category, so 1 is filled in.
magma::MpvIds streetOfRow(const magma::DbsIdsShort& row) {
  return magma::MpvIds{1, row.sheet, uint16_t(row.row & 0xFFFF), uint16_t(row.row >> 16)};
}

}  // namespace search

SearchWizard::JunctioniserCbk::JunctioniserCbk(tie::base& base, tie_deps::DbsConfig& config, AtlasTree& atlas,
                                               search::APolylineReader* reader, HouseNumbersCbk* houseNumbers)
    : reader_(reader),
      houseNumbers_(houseNumbers),
      lookup_(std::make_unique<tie_deps::Lookup>()),
      converter_(std::make_unique<tie_deps::Convert>()) {
  lookup_->bind(base, config, u"L");
  converter_->open(atlas);
}

// Defaulted here because the header only forward-declares Lookup, and unique_ptr needs the
// complete type to delete it.
SearchWizard::JunctioniserCbk::~JunctioniserCbk() = default;

void SearchWizard::JunctioniserCbk::setNeighbourFinder(routing::ARouting* finder) { finder_ = finder; }

std::vector<magma::MpvIds> SearchWizard::JunctioniserCbk::crossingStreets(const magma::MpvIds& street) {
  std::vector<magma::MpvIds> streets;
  if (!finder_) return streets;
  std::vector<magma::DbsIdsShort> segments;
  converter_->untagIds({search::streetRow(street)}, segments);
  std::vector<magma::DbsIdsShort> found;
  for (const magma::DbsIdsShort& segment : segments) {
    magma::MpvIds edge = search::streetOfRow(segment);
    for (uint8_t direction : {1, 0}) {
      for (const MapEdgeKey& next : finder_->successors(MapEdgeKey{edge.sheet, edge.plot, edge.entity, direction})) {
        found.push_back(magma::DbsIdsShort{next.mapId, uint32_t(next.parcel) | uint32_t(next.edge) << 16});
      }
    }
  }
  // Tagging takes the whole list at once, after both directions of every segment are collected.
  std::vector<magma::DbsIds> tagged;
  converter_->tagIds(found, tagged);
  for (const magma::DbsIds& id : tagged) streets.push_back(search::streetOfRow(magma::DbsIdsShort{id.sheet, id.row}));
  return streets;
}

std::u16string SearchWizard::JunctioniserCbk::streetName(const magma::MpvIds& id) {
  if (!houseNumbers_) return {};
  magma::DbsIds row{0, 0xFFFF, 0};
  converter_->mapToDbOne3(houseNumbers_->entityRecord(id), row);
  std::u16string name, caption, description, roadNumber;
  lookup_->describe(row, name, caption, description, roadNumber);
  // The separator needs a name before it; a nameless road yields just its number.
  if (!roadNumber.empty()) name += (name.empty() ? u"" : u", ") + roadNumber;
  return name;
}

TmPoint<int> SearchWizard::JunctioniserCbk::junctionPoint(const magma::MpvIds& first, const magma::MpvIds& second) {
  if (!reader_) return kMissingPoint;
  std::vector<TmPoint<int>> a = reader_->polyline(first);
  if (a.empty()) return kMissingPoint;
  std::vector<TmPoint<int>> b = reader_->polyline(second);
  if (b.empty()) return kMissingPoint;
  // Points must match exactly; front and back require the emptiness checks above.
  auto endOfB = [&b](const TmPoint<int>& p) { return p == b.front() || p == b.back(); };
  if (endOfB(a.front())) return a.front();
  if (endOfB(a.back())) return a.back();
  return kMissingPoint;
}

// magma::DecodedPlot and magma::DecodedPlots: the records of sheet plots as
// decoded, kept across frames so that a view load of a plot seen before
// neither reads nor decodes it again, nor projects its points to the plane.
//
// A decoded plot keeps every record of the plot in file order, whatever its
// class: the map points (an area's ring closed), their bounds, and beside
// them the planar points of the records projected so far, valid for one
// projection chain (PlanarProjector::chainStamp), and their projector's
// output for the records delivered since the view last changed
// (PlanarProjector::mappingStamp), so that a view drawn again with fresh
// data is not projected again either. The store keeps the plots
// of its owners (the loaders of one data provider, which outlives none of
// them) up to a budget of bytes, dropping the least recently used ones.
//
// GUI thread only, as the loads that use it.
#ifndef AMBREL_MAPDATA_DECODEDPLOTS_H_
#define AMBREL_MAPDATA_DECODEDPLOTS_H_

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "foundation/geometry/box.h"
#include "foundation/tm_point.h"

namespace magma {

struct DecodedRecord {
  // The bounds of the map points.
  geometry::Box bounds;
  // The record's points: [first, first + count) of the plot's point lists.
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  // The record's index in its plot.
  std::uint16_t entity = 0;
  std::uint8_t modelClass = 0;
  std::uint8_t flags = 0;
  // Whether the planar points of the record are made (for the plot's chain
  // stamp), and its output kept (for its mapping stamp too).
  bool planar = false;
  bool screened = false;
};

// Where a record's projector output lies among its plot's screen points.
struct ScreenSpan {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

struct DecodedPlot {
  std::vector<DecodedRecord> records;
  std::vector<TmPoint<int>> mapPoints;
  // Same indices as mapPoints; a record's part holds while it is marked
  // planar.
  std::vector<TmPoint<int>> planarPoints;
  // Projector output of the records marked screened, each record's part
  // by its span (same index); never more points than mapPoints holds (the
  // rest is not kept). Both are made on the first view of a kept plot.
  std::vector<TmPoint<int>> screenPoints;
  std::vector<ScreenSpan> screenSpans;
  // The chain the planar points were made by, and the mapping the screen
  // points were made by.
  std::uint64_t chainStamp = 0;
  std::uint64_t mappingStamp = 0;
  // The plot's data ended inside the record after the last one kept.
  bool cutShort = false;

  // Forgets the planar points unless they were made under `stamp`, which
  // they then belong to; the screen points go with them.
  void useChain(std::uint64_t stamp);
  // Forgets the screen points unless they were made under `stamp`.
  void useMapping(std::uint64_t stamp);
  // Keeps `points` as the output of record `index` when there is room.
  void keepScreenPoints(std::uint32_t index, const TmPoint<int>* points, std::uint32_t count);
  // The memory of the plot, its screen points counted at their most.
  std::size_t bytes() const;
};

class DecodedPlots {
 public:
  // Enough for the plots of a few frames of a detailed town view.
  static constexpr std::size_t kDefaultBudget = std::size_t{4} << 20;

  explicit DecodedPlots(std::size_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}
  DecodedPlots(const DecodedPlots&) = delete;
  DecodedPlots& operator=(const DecodedPlots&) = delete;

  // The kept plot `plot` of `owner`, now the most recently used; null when
  // there is none. Valid until the next keep.
  DecodedPlot* find(const void* owner, std::uint32_t plot);
  // Keeps `decoded` (taken over) as plot `plot` of `owner`, replacing any,
  // then drops the least recently used other plots while the store is over
  // its budget. A plot larger than the whole budget is not kept: null;
  // otherwise the kept plot, valid until the next keep.
  DecodedPlot* keep(const void* owner, std::uint32_t plot, DecodedPlot&& decoded);
  // Forgets every plot of `owner`: a loader about to go, whose address a
  // later one may take.
  void forget(const void* owner);

  std::size_t count() const { return plots_.size(); }
  std::size_t bytes() const { return bytes_; }
  std::size_t budget() const { return budget_; }

 private:
  struct Key {
    const void* owner;
    std::uint32_t plot;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Kept {
    DecodedPlot plot;
    std::size_t bytes = 0;
    std::uint64_t lastUse = 0;
  };

  // Drops the least recently used plots other than `spared` until the
  // store holds at most `target` bytes.
  void shrinkTo(std::size_t target, const Key& spared);
  // The kept plots of `owner` by plot number (null where none is kept), or
  // null when the owner has none; the last owner's is found without a look-up.
  std::vector<Kept*>* slotsOf(const void* owner);
  // Removes the kept plot at `at`, its slot with it.
  void erase(std::unordered_map<Key, Kept, KeyHash>::iterator at);

  std::unordered_map<Key, Kept, KeyHash> plots_;
  // Every kept plot again by owner and plot number: a frame finds each of
  // its plots by an index rather than a hash. The plots' nodes stay where
  // they are while others come and go.
  std::unordered_map<const void*, std::vector<Kept*>> slots_;
  const void* lastOwner_ = nullptr;
  std::vector<Kept*>* lastSlots_ = nullptr;
  std::size_t budget_;
  std::size_t bytes_ = 0;
  std::uint64_t uses_ = 0;
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_DECODEDPLOTS_H_

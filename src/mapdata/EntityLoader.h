// magma::EntityLoader: the entity source of one sheet block file (one sheet,
// one category). It opens its file lazily: while views miss the sheet only
// the root plot is read; the plot table is read once a view meets it and is
// kept. A view load walks the plot tree down to the plots of the view's
// detail level that meet the area and delivers their entities of the wanted
// classes, projected through the processor's projector.
//
// Sheet files are outside input: every count and offset is checked against
// the plot's data, and a plot that does not decode is left out (logged once
// per file); a file whose plot table
// cannot be read or breaks the table's rules (boxes, data offsets) gives
// nothing (logged once per loader, that is once per refresh of the data
// provider).
//
// Given a store of decoded plots, the loader keeps there every plot it
// decodes for a view, with the planar points of its records once a
// projector with a complete chain (kind 3) has made them, and serves later
// views from it without reading the file; the file is taken not to change
// while the loader lives.
#ifndef AMBREL_MAPDATA_ENTITYLOADER_H_
#define AMBREL_MAPDATA_ENTITYLOADER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mapdata/BlockPlotEx.h"
#include "mapdata/EntityProvider.h"

class MefPoolEntry;

namespace convertor {
class PlanarProjector;
}

namespace magma {

struct DecodedPlot;
class DecodedPlots;

class EntityLoader : public EntityProvider {
 public:
  // Open states.
  static constexpr int32_t kNotOpened = 0;
  static constexpr int32_t kRootMissed = 1;
  static constexpr int32_t kUnusable = 2;
  static constexpr int32_t kReady = 3;

  // The store of decoded plots (not owned; null for none) must outlive the
  // loader.
  EntityLoader(EntityProcessor* const* processorSlot, uint16_t category, uint16_t sheet, MefPoolEntry& poolEntry,
               std::u16string path, DecodedPlots* decoded = nullptr);
  ~EntityLoader() override;

  // Brings the loader to its open state and answers it. With an area, a
  // loader whose root missed an earlier view answers kRootMissed without
  // touching the file while the root still misses; only the root is read
  // until a view meets it. A file that cannot be opened answers kUnusable
  // for this call only (logged); the next call tries again.
  int32_t openPlots(const LoadArea* area);
  // The plot's box (units of 20000 ms of arc) meets the area's map
  // rectangle and, for exact areas, its map polygon.
  static bool plotMeetsArea(const BlockPlotMember& plot, const LoadArea& area);

  bool loadInView(int level, const LoadArea& area, const CategoryClassMask& mask) override;
  // Stops at the first id whose plot cannot be read.
  bool loadByAddresses(const std::vector<MpvIds>& ids) override;
  // Uses the plot table in memory: 0 before the first successful open, and
  // for a plot index beyond the table.
  uint32_t entityCount(uint16_t plot) override;
  uint32_t memorySize() const override { return 20 + 12 * plots_.count() + 4; }

  // Projects `entity` through `projector` in the clipper's `mode`, as
  // forwardAll would, into `out`, from what views keep for the record of
  // its plot and entity: its projector output when kept for the
  // projector's mapping and that mode, else its planar points, when kept
  // for the projector's chain. A copy of a map record (a route's highlight)
  // projects as the record does. Only when `entity`'s points are exactly the
  // record's (same count, each equal); false, `out` untouched, otherwise.
  bool projectAsKept(const MpvData& entity, convertor::PlanarProjector& projector, int32_t mode,
                     geometry::PointArray& out);

  int32_t openState() const { return state_; }
  // Whether a plot of the file has been left out as malformed.
  bool leftOutAPlot() const { return malformedLogged_; }
  // Whether map data of the file has been left out: a plot, or the whole
  // sheet because its plot table cannot be read. Each is logged once.
  bool leftOutData() const { return malformedLogged_ || tableUnreadable_; }
  const BlockPlotEx& plots() const { return plots_; }
  const std::u16string& path() const { return path_; }

 private:
  void walkPlots(uint32_t index, int level, const LoadArea& area, const CategoryClassMask& mask);
  // Makes plot `index` current in the pool entry; false when it cannot be
  // read.
  bool makeCurrent(uint32_t index);
  // Delivers the plot's entities of the area and mask, from the store of
  // decoded plots or else decoded anew (and then kept in the store).
  void viewPlot(uint32_t index, const LoadArea& area, const CategoryClassMask& mask);
  void decodeByAddress(const std::vector<MpvIds>& ids);
  // Whether the records of plot `index`, current in the pool entry, all lie
  // within its data; a plot that does not is left out (logged). Checked once per plot: the file does not change
  // while the loader lives.
  bool plotIsSound(uint32_t index);
  // The plot's record kept decoded for views, null when none is kept.
  DecodedPlot* keptPlot(uint32_t plot) const;
  // Logs the first malformed plot of the file.
  void noteMalformed(uint32_t plot);
  // Logs a plot table that cannot be read (the state becomes kUnusable,
  // which is final, so once per loader).
  void noteUnreadableTable(std::u16string_view fault);

  enum PlotCheck : uint8_t { kUnchecked, kSound, kBroken };

  std::u16string path_;
  BlockPlotEx plots_;
  // Per plot, what plotIsSound found.
  std::vector<uint8_t> plotChecks_;
  int32_t state_ = kNotOpened;
  MefPoolEntry& poolEntry_;
  DecodedPlots* decoded_;
  bool malformedLogged_ = false;
  bool tableUnreadable_ = false;
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_ENTITYLOADER_H_

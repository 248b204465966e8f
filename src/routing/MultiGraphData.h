// One graph over the road graphs of several maps, joined at map borders.
//
// Global node = map index << 25 | local node; the map index is the map's
// position in the routing's map list. Each map's graph file opens the first
// time a query touches the map; a map whose file is missing or refused
// answers the neutral values (0, false, empty lists, nothing). Class speeds
// and preferences are remembered and replayed on graphs opened later, and so
// is the consumption ratio.
//
// Border successors come from each map's binding table. With delayed
// bindings the tables load only when a search first reaches a bound edge of
// a map: that map's table and those of the maps it borders (the pairs of
// the binding information files).
//
// The graph keeps the vehicle adjacency's expansions of its nodes for the
// searches (expansions()) and forgets them whenever a setting, an override,
// a graph path or a binding changes.
//
// Binding information ("binding_info.bin", little-endian): u32 magic
// 0xABCD1000, u32 version 1, u32 pair count, then the pairs: two
// zero-terminated data-set names each.
#ifndef AMBREL_ROUTING_MULTIGRAPHDATA_H_
#define AMBREL_ROUTING_MULTIGRAPHDATA_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "routing/AbstractGraphQuery.h"
#include "routing/ExpansionMemo.h"

class AMemPool;
class AnAtlasIDs;
class GraphBinding;
class GraphData2;

class MultiGraphData : public AbstractGraphQuery {
 public:
  static constexpr uint32_t kMapShift = 25;
  static constexpr uint32_t kLocalMask = 0x1FFFFFF;
  static constexpr uint32_t kBindingInfoMagic = 0xABCD1000;

  static uint32_t mapIndexOf(uint32_t node) { return node >> kMapShift; }
  static uint32_t localOf(uint32_t node) { return node & kLocalMask; }
  static uint32_t globalNode(uint32_t mapIndex, uint32_t local) { return mapIndex << kMapShift | local; }

  // The pool is not owned.
  MultiGraphData(AMemPool* pool, bool delayedBindings);
  ~MultiGraphData() override;

  // Records the map's graph file, opened on first use; false (nothing
  // recorded) when the path is not a file.
  bool setGraphPath(uint32_t mapIndex, const std::u16string& path);
  // False when the path is not a file. With delayed bindings and without
  // `force` the path is kept for later; otherwise the table loads now.
  bool setBinding(uint32_t mapIndex, const std::u16string& path, bool force);
  // Loads every file (all are tried); true when all succeeded.
  bool loadBindingInfos(const std::vector<std::u16string>& paths, const AnAtlasIDs& maps);
  // Adds the pairs of maps that share a border and are both in `maps`;
  // false when the file is missing, not binding information or shorter than
  // it counts.
  bool loadBindingInfo(const std::u16string& path, const AnAtlasIDs& maps);

  int32_t cost(uint32_t routeType, uint32_t vehicle, uint32_t node) override;
  uint32_t length(uint32_t node) override;
  uint8_t speed(uint32_t vehicle, uint32_t node) override;
  uint32_t attributes(uint32_t node) override;
  // The map's own successors, then the nodes leaving the same border point
  // in other maps (or the same one), each once, never the node's reverse.
  void successors(uint32_t node, NodeList& out) override;
  void successorRing(uint32_t routeType, uint32_t vehicle, uint32_t node, SuccessorRing& out) override;
  // A successor in the node's own map is looked for in that map's list
  // first, which leads the node's successors.
  uint32_t successorPosition(uint32_t node, uint32_t successor, uint32_t limit) override;
  bool passable(uint32_t vehicle, uint32_t node) override;
  uint32_t topBit(uint32_t node) override;
  void allowedTurns(uint32_t node, NodeList& out) override;
  void forbiddenTurns(uint32_t node, NodeList& out) override;
  void setConsumption(double urban, double extraUrban) override;
  void overrideAttributes(uint32_t node, uint32_t word) override;
  void setPreference(uint32_t functionClass, double factor) override;
  void resetSpeeds() override;
  void setClassSpeeds(uint32_t functionClass, uint32_t nonUrbanSpeed, uint32_t urbanSpeed,
                      bool applyRestrictions) override;
  int32_t memoryUsage() const override;
  // The extension word of the first graph opened (successfully or not).
  int32_t version() const override { return version_; }

  // The map's graph, opened now when needed; null when it has none.
  // Inline: every expansion asks, and the graph is nearly always open.
  GraphData2* graphFor(uint32_t mapIndex) {
    if (mapIndex < maps_.size() && maps_[mapIndex].graph) return maps_[mapIndex].graph.get();
    return openGraph(mapIndex);
  }
  // The map's graph when it is open already; null otherwise, nothing
  // opened: for a caller that only hints at reads to come.
  GraphData2* openedGraphFor(uint32_t mapIndex) const {
    return mapIndex < maps_.size() ? maps_[mapIndex].graph.get() : nullptr;
  }
  // Closes every graph whose file has shown damage (GraphData2::isDamaged),
  // for good, as if refused; for the owner, once the damage's throw has
  // ended what read it. Answers how many it closed.
  uint32_t dropDamagedGraphs();
  // GraphData2::reportDamage on the graph of the node's map (the first
  // open graph when that map has none).
  [[noreturn]] void reportDamage(uint32_t node, const char* reason, const char* source, int line);
  // Frees every open graph's decoded records (GraphData2::releaseRecords)
  // and the kept expansions.
  void releaseRecords();
  ExpansionMemo& expansions() { return expansions_; }

 private:
  struct ClassSpeeds {
    uint32_t nonUrban;
    uint32_t urban;
    bool restrictions;
  };
  struct Map {
    std::u16string graphPath;
    std::unique_ptr<GraphData2> graph;
    bool failed = false;  // the graph file was refused: no graph for good
    std::unique_ptr<GraphBinding> binding;
    std::u16string delayedBindingPath;
    int bindingState = 0;  // 0 not loaded, 1 loaded, 2 loaded with its partners
  };

  Map& mapAt(uint32_t mapIndex);
  // graphFor's slow path: the graph not open yet (or none).
  GraphData2* openGraph(uint32_t mapIndex);
  bool bindingsReady(uint32_t mapIndex);
  bool loadDelayed(uint32_t mapIndex);
  void turnsOf(uint32_t node, NodeList& out, bool allowed);
  // Appends to `out` the nodes leaving the border point where the node
  // (local in its map, its edge bound) ends, in the other maps or the same
  // one, each once, never the node's reverse.
  void appendBorderSuccessors(uint32_t node, uint32_t local, NodeList& out);

  AMemPool* pool_;
  bool delayed_;
  std::vector<Map> maps_;
  std::vector<std::pair<uint32_t, uint32_t>> bindingPairs_;
  std::map<uint32_t, double> preferences_;
  std::map<uint32_t, ClassSpeeds> classSpeeds_;
  std::optional<std::pair<double, double>> consumption_;
  int32_t version_ = -1;
  ExpansionMemo expansions_;
};

#endif  // AMBREL_ROUTING_MULTIGRAPHDATA_H_

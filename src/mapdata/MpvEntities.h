// magma::MpvEntities: a store of entity records whose points and texts live
// in two shared growable sets, so that a frame's thousands of entities cost
// a handful of allocations. Records are plain values; each stored record's
// points and text refer into the store's own sets and follow them when they
// move. Records are kept in the order of ids (plot, entity, sheet, category)
// once sorted.
#ifndef AMBREL_MAPDATA_MPVENTITIES_H_
#define AMBREL_MAPDATA_MPVENTITIES_H_

#include <cstdint>
#include <vector>

#include "foundation/item_set.h"
#include "mapdata/MpvData.h"

namespace magma {

class MpvEntities {
 public:
  // Empty and sorted.
  MpvEntities() = default;
  virtual ~MpvEntities() = default;
  MpvEntities(const MpvEntities&) = delete;
  MpvEntities& operator=(const MpvEntities&) = delete;

  // Adds a copy of the entity: a text keeps its first point and its text, an
  // icon its first point, a line or area all its points, in the shared sets.
  // While the store is sorted and already holds the same ids, nothing is
  // added and the stored record is returned. An entity of another geometry
  // kind adds nothing and gives null. The store becomes unsorted, and with
  // `sortNow` is sorted at once. Returns the added record (where it stands
  // after that sort). The returned pointer is valid until the next change.
  MpvData* addEntity(const MpvData& entity, bool sortNow);

  // Sorts the records by the order of ids (not stable); points and texts
  // stay where they are.
  virtual void sort();
  // The stored record with equal category, sheet, plot and entity, or null.
  // An unsorted store is sorted first.
  virtual MpvData* find(const MpvIds& ids);

  // Removes the record of those ids; later records move down one place. Its
  // points and text stay in the shared sets. False when there is none.
  bool remove(const MpvIds& ids);
  // Removes what remove would, called for each of the list in turn, in one
  // pass over the store: the later records close up once, not after each
  // removal. Returns the number removed.
  std::uint32_t removeEach(const std::vector<MpvIds>& list);
  // Empties the store; with `freeMemory` the storage is released too.
  void clear(bool freeMemory);

  std::uint32_t count() const { return entities_.count(); }
  MpvData& itemAt(std::uint32_t index) { return entities_[index]; }
  const MpvData& itemAt(std::uint32_t index) const { return entities_[index]; }
  bool isSorted() const { return sorted_; }

  // 48 + 32 x entity capacity + 8 x point capacity + 2 x text capacity: the
  // figure the memory accounting of the holders is based on.
  std::uint32_t memorySize() const;

 protected:
  // For stores that keep an order of their own.
  void setSorted(bool sorted) { sorted_ = sorted; }

 private:
  // Make room for `more` points or text units; when that moves a set, the
  // references of every stored record move with it.
  void reservePoints(std::uint32_t more);
  void reserveText(std::uint32_t more);

  ItemSet<MpvData, 128> entities_;
  ItemSet<TmPoint<int>, 1024> points_;
  ItemSet<char16_t, 1024> texts_;
  bool sorted_ = true;
  // Scratch of the reserve helpers: each record's offset into a set.
  std::vector<std::uint32_t> offsets_;
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_MPVENTITIES_H_

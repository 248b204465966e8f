// A group of the vehicles tree: vehicles and further groups in the order
// they were added. Every walk over the children holds the children lock; a
// walk down the tree holds the locks of all groups on its path. No walk
// recurses (see SubtreeWalk.h): a tree may be as deep as its names are long.
//
// In the vehicles document each vehicle element carries the vehicle's full
// path as its name ("/North/Truck"; NodeNames.h), and a group without
// children is written as an "empty_group" element whose name is its full
// path ending in "/".
#ifndef AMBREL_TRACKING_VEHICLES_GROUP_H_
#define AMBREL_TRACKING_VEHICLES_GROUP_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "tracking/AVehiclesBase.h"

namespace vehicles {

class Vehicle;

// Tells whether `vehicle` is the one a search wants, given the search's
// argument.
using VehiclePredicate = bool (*)(Vehicle& vehicle, intptr_t argument);

// True when the vehicle's id equals `id`.
bool vehicleIdEquals(Vehicle& vehicle, intptr_t id);

class VehiclesGroup : public AVehiclesBase {
 public:
  VehiclesGroup(VehiclesGroup* parent, std::u16string name, beacon::Doc* document, std::u16string folder);
  // Destroys the children in order, each once every use of it has been
  // given back.
  ~VehiclesGroup() override;

  int nodeKind() const override { return kGroupNode; }
  void addPropertyDefinition(const PropertyDefinition& definition) override;
  void removePropertyDefinition(std::u16string_view id) override;
  // Places the vehicle or empty group the element names below this group,
  // creating the groups on its path: the full name's first prefix.size()
  // characters are dropped (not compared), the rest is split into names.
  bool load(VehiclesManager& manager, std::u16string_view prefix, const beacon::ROperator& element,
            const HardwareList& hardware, PropertyDefinitions& definitions) override;
  // Saves every child with the prefix extended by this group's name and
  // "/"; true only when all did. A group without children writes its
  // "empty_group" element.
  bool save(std::u16string_view prefix) override;

  // The first vehicle, depth first, that `predicate` accepts, with one use
  // counted on it; null when none does.
  Vehicle* findVehicle(VehiclePredicate predicate, intptr_t argument);
  // A node taken out of the tree, with the group and the place it held.
  struct TakenNode {
    std::unique_ptr<AVehiclesBase> node;
    VehiclesGroup* parent = nullptr;
    size_t position = 0;
  };
  // Takes `node` out of this group's subtree; no node when it is not there
  // or is in use.
  TakenNode takeChild(AVehiclesBase* node);
  // Puts a node that takeChild took back at its place (its group still in
  // the tree), as when a removal could not be saved.
  void putBack(TakenNode taken);
  // Deletes `node` from this group's subtree; false when it is not there or
  // is in use.
  bool removeChild(AVehiclesBase* node) { return takeChild(node).node != nullptr; }
  // A copy of the child list.
  std::vector<AVehiclesBase*> children();
  // Appends `node` as the last child.
  void appendChild(std::unique_ptr<AVehiclesBase> node);

 protected:
  synchronization::Mutex& childrenLock() { return childrenLock_; }

 private:
  friend class SubtreeWalk;

  // The first child group named `name` (exact), created when missing. The
  // caller holds the children lock.
  VehiclesGroup* childGroup(std::u16string_view name);
  void writeEmptyGroup(std::u16string_view prefix);
  // Writes the group's "empty_group" element when it has no children. False
  // only when that write failed (logged).
  bool saveIfEmpty(std::u16string_view prefix);

  std::vector<std::unique_ptr<AVehiclesBase>> children_;
  synchronization::Mutex childrenLock_;
};

}  // namespace vehicles

#endif  // AMBREL_TRACKING_VEHICLES_GROUP_H_

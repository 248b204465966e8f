/*
 * Holds a subtree of vehicles and nested groups and carries it to and from the document. Loading
 * splits an element's full name into group names, makes the missing groups and appends the vehicle
 * at the end of that path; saving writes the path back with each vehicle. Searches, property
 * changes, removal and saving go through SubtreeWalk, while the destructor keeps its own path. A
 * use counted by findVehicle holds off both removal and destruction until it is given back.
 */
#include "tracking/VehiclesGroup.h"

#include <algorithm>
#include <utility>

#include "foundation/settings/r_operator.h"
#include "foundation/settings/rwb_operator.h"
#include "tracking/NodeNames.h"
#include "tracking/SubtreeWalk.h"
#include "tracking/Vehicle.h"
#include "tracking/VehiclesCatch.h"
#include "tracking/VehiclesManager.h"

namespace vehicles {

using synchronization::MutexHold;

bool vehicleIdEquals(Vehicle& vehicle, intptr_t id) { return vehicle.id() == id; }

VehiclesGroup::VehiclesGroup(VehiclesGroup* parent, std::u16string name, beacon::Doc* document,
                             std::u16string folder)
    : AVehiclesBase(parent, std::move(name), document, std::move(folder)) {}

// Bottom-up without recursion: a child group's own children go first, then
// the group itself, whose destructor then finds its list empty.
VehiclesGroup::~VehiclesGroup() {
  // `next` is the child to handle next, so while a child group is being emptied its slot in the
  // parent is next - 1.
  struct Level {
    VehiclesGroup* group;
    size_t next;
  };
  PathLocks locks;
  std::vector<Level> path;
  locks.take(childrenLock_);
  path.push_back(Level{this, 0});
  while (!path.empty()) {
    Level& level = path.back();
    VehiclesGroup* group = level.group;
    if (level.next == group->children_.size()) {
      group->children_.clear();
      // The lock is a member of the group, so it is released before the parent's slot is reset and
      // the group destroyed with it.
      locks.releaseLast();
      path.pop_back();
      // The emptied group goes from its parent's list.
      if (!path.empty()) path.back().group->children_[path.back().next - 1].reset();
      continue;
    }
    std::unique_ptr<AVehiclesBase>& child = group->children_[level.next++];
    // The wait runs with the locks of the whole path held, so whoever uses the node must be able
    // to give it back without taking one of them.
    child->waitUntilUnused();
    if (child->nodeKind() == kGroupNode) {
      auto* childGroup = static_cast<VehiclesGroup*>(child.get());
      locks.take(childGroup->childrenLock_);
      path.push_back(Level{childGroup, 0});
    } else {
      child.reset();
    }
  }
}

void VehiclesGroup::addPropertyDefinition(const PropertyDefinition& definition) {
  SubtreeWalk walk(*this);
  while (AVehiclesBase* node = walk.next()) {
    // Groups are passed over because the walk enters them itself; calling a group's override would
    // walk its vehicles a second time.
    if (node->nodeKind() == kVehicleNode) node->addPropertyDefinition(definition);
  }
}

void VehiclesGroup::removePropertyDefinition(std::u16string_view id) {
  SubtreeWalk walk(*this);
  while (AVehiclesBase* node = walk.next()) {
    if (node->nodeKind() == kVehicleNode) node->removePropertyDefinition(id);
  }
}

Vehicle* VehiclesGroup::findVehicle(VehiclePredicate predicate, intptr_t argument) {
  SubtreeWalk walk(*this);
  while (AVehiclesBase* node = walk.next()) {
    if (node->nodeKind() != kVehicleNode) continue;
    auto* vehicle = static_cast<Vehicle*>(node);
    if (predicate(*vehicle, argument)) {
      // The use is counted while the walk still holds the list's lock, so takeChild cannot remove
      // the vehicle before the caller has it.
      vehicle->addUse();
      return vehicle;
    }
  }
  return nullptr;
}

VehiclesGroup::TakenNode VehiclesGroup::takeChild(AVehiclesBase* node) {
  SubtreeWalk walk(*this);
  while (AVehiclesBase* child = walk.next()) {
    if (child != node) continue;
    if (child->useCount() != 0) return {};
    walk.skip();
    TakenNode taken{nullptr, &walk.parent(), walk.position()};
    std::vector<std::unique_ptr<AVehiclesBase>>& siblings = taken.parent->children_;
    const auto place = siblings.begin() + static_cast<std::ptrdiff_t>(taken.position);
    taken.node = std::move(*place);
    siblings.erase(place);
    return taken;
  }
  return {};
}

void VehiclesGroup::putBack(TakenNode taken) {
  if (taken.node == nullptr) return;
  MutexHold hold(taken.parent->childrenLock_);
  std::vector<std::unique_ptr<AVehiclesBase>>& siblings = taken.parent->children_;
  // The list may have shrunk since the node was taken: place 3 in a list that now holds 2 nodes
  // becomes 2, the end.
  const size_t position = std::min(taken.position, siblings.size());
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(position), std::move(taken.node));
}

std::vector<AVehiclesBase*> VehiclesGroup::children() {
  MutexHold hold(childrenLock_);
  std::vector<AVehiclesBase*> list;
  list.reserve(children_.size());
  for (const std::unique_ptr<AVehiclesBase>& child : children_) list.push_back(child.get());
  return list;
}

void VehiclesGroup::appendChild(std::unique_ptr<AVehiclesBase> node) {
  MutexHold hold(childrenLock_);
  children_.push_back(std::move(node));
}

VehiclesGroup* VehiclesGroup::childGroup(std::u16string_view name) {
  for (const std::unique_ptr<AVehiclesBase>& child : children_) {
    if (child->nodeKind() == kGroupNode && child->name() == name) return static_cast<VehiclesGroup*>(child.get());
  }
  children_.push_back(std::make_unique<VehiclesGroup>(this, std::u16string(name), document(), folder()));
  return static_cast<VehiclesGroup*>(children_.back().get());
}

// With the prefix "/", the name "/North/Truck" leads to the group North and leaves Truck for the
// vehicle, while "/North/" leaves an empty last name, so only the group is made.
bool VehiclesGroup::load(VehiclesManager& manager, std::u16string_view prefix, const beacon::ROperator& element,
                         const HardwareList& hardware, PropertyDefinitions& definitions) {
  PathLocks locks;
  locks.take(childrenLock_);
  try {
    std::u16string fullName = element.getStringRequired(u"name");
    // Dropped by length: a name shorter than the prefix is out of range.
    std::u16string_view rest = std::u16string_view(fullName).substr(prefix.size());
    VehiclesGroup* group = this;
    std::u16string name;
    // Down the path one group name at a time, holding each group's lock.
    while (takeNodeName(rest, name)) {
      group = group->childGroup(name);
      locks.take(group->childrenLock_);
    }
    if (name.empty()) return true;
    std::unique_ptr<Vehicle> vehicle =
        manager.createVehicle(group, name, group->document(), group->folder(), definitions, 0);
    Vehicle* added = vehicle.get();
    // The vehicle joins the tree before it reads its element and stays there when that fails. Its
    // result is not passed on; the manager asks loadFailed() instead.
    group->children_.push_back(std::move(vehicle));
    added->load(manager, name, element, hardware, definitions);
    return true;
  }
  VEHICLES_CATCH_LOGGED(return false)
}

void VehiclesGroup::writeEmptyGroup(std::u16string_view prefix) {
  beacon::RWBOperator cursor(*document(), u"/");
  cursor.createChild(u".", u"empty_group");
  cursor.createChild(u".", u"name");
  // Each createChild has moved the cursor onto the new element, so the text lands in "name". The
  // closing "/" is what makes load create a group and no vehicle.
  cursor.setString(u".", std::u16string(prefix) + escapedNodeName(name()) + u"/");
}

bool VehiclesGroup::saveIfEmpty(std::u16string_view prefix) {
  MutexHold hold(childrenLock_);
  try {
    if (children_.empty()) writeEmptyGroup(prefix);
    return true;
  }
  VEHICLES_CATCH_LOGGED(return false)
}

bool VehiclesGroup::save(std::u16string_view prefix) {
  try {
    SubtreeWalk walk(*this, std::u16string(prefix) + escapedNodeName(name()) + u"/");
    if (children_.empty()) {
      writeEmptyGroup(prefix);
      return true;
    }
    bool all = true;
    while (AVehiclesBase* node = walk.next()) {
      // A child group is not saved through its own save, since this walk reaches its children
      // anyway; it writes an element only when it is empty.
      bool saved = node->nodeKind() == kVehicleNode ? node->save(walk.prefix())
                                                     : static_cast<VehiclesGroup*>(node)->saveIfEmpty(walk.prefix());
      all = saved && all;
    }
    return all;
  }
  VEHICLES_CATCH_LOGGED(return false)
}

}  // namespace vehicles

#include "tracking/VehiclesGroup.h"

#include <utility>

#include "foundation/settings/r_operator.h"
#include "foundation/settings/rwb_operator.h"
#include "foundation/synchronization/thread.h"
#include "tracking/Vehicle.h"
#include "tracking/VehiclesCatch.h"
#include "tracking/VehiclesManager.h"

namespace vehicles {

using synchronization::MutexHold;

namespace {

constexpr uint32_t kUsePollMilliseconds = 500;

}  // namespace

bool vehicleIdEquals(Vehicle& vehicle, intptr_t id) { return vehicle.id() == id; }

VehiclesGroup::VehiclesGroup(VehiclesGroup* parent, std::u16string name, beacon::Doc* document,
                             std::u16string folder)
    : AVehiclesBase(parent, std::move(name), document, std::move(folder)) {}

VehiclesGroup::~VehiclesGroup() {
  MutexHold hold(childrenLock_);
  for (AVehiclesBase* child : children_) {
    while (child->useCount() != 0) synchronization::sleep(kUsePollMilliseconds);
    delete child;
  }
  children_.clear();
}

void VehiclesGroup::addPropertyDefinition(const PropertyDefinition& definition) {
  MutexHold hold(childrenLock_);
  for (AVehiclesBase* child : children_) child->addPropertyDefinition(definition);
}

void VehiclesGroup::removePropertyDefinition(std::u16string_view id) {
  MutexHold hold(childrenLock_);
  for (AVehiclesBase* child : children_) child->removePropertyDefinition(id);
}

Vehicle* VehiclesGroup::findVehicle(VehiclePredicate predicate, intptr_t argument) {
  MutexHold hold(childrenLock_);
  for (AVehiclesBase* child : children_) {
    if (child->nodeKind() == kVehicleNode) {
      auto* vehicle = static_cast<Vehicle*>(child);
      if (predicate(*vehicle, argument)) {
        vehicle->addUse();
        return vehicle;
      }
    } else if (Vehicle* found = static_cast<VehiclesGroup*>(child)->findVehicle(predicate, argument)) {
      return found;
    }
  }
  return nullptr;
}

bool VehiclesGroup::removeChild(AVehiclesBase* node) {
  MutexHold hold(childrenLock_);
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    AVehiclesBase* child = *it;
    if (child == node) {
      if (child->useCount() != 0) return false;
      children_.erase(it);
      delete child;
      return true;
    }
    if (child->nodeKind() == kGroupNode && static_cast<VehiclesGroup*>(child)->removeChild(node)) return true;
  }
  return false;
}

std::vector<AVehiclesBase*> VehiclesGroup::children() {
  MutexHold hold(childrenLock_);
  return children_;
}

void VehiclesGroup::appendChild(std::unique_ptr<AVehiclesBase> node) {
  MutexHold hold(childrenLock_);
  children_.push_back(node.release());
}

VehiclesGroup* VehiclesGroup::childGroup(std::u16string_view name) {
  for (AVehiclesBase* child : children_) {
    if (child->nodeKind() == kGroupNode && child->name() == name) return static_cast<VehiclesGroup*>(child);
  }
  auto* group = new VehiclesGroup(this, std::u16string(name), document(), folder());
  children_.push_back(group);
  return group;
}

bool VehiclesGroup::load(VehiclesManager& manager, std::u16string_view prefix, const beacon::ROperator& element,
                         const HardwareList& hardware, PropertyDefinitions& definitions) {
  MutexHold hold(childrenLock_);
  try {
    std::u16string fullName = element.getStringRequired(u"name");
    // Dropped by length: a name shorter than the prefix is out of range.
    std::u16string rest = fullName.substr(prefix.size());
    if (rest.empty()) return true;
    size_t slash = rest.find(u'/');
    if (slash == std::u16string::npos) {
      std::unique_ptr<Vehicle> vehicle = manager.createVehicle(this, rest, document(), folder(), definitions, 0);
      Vehicle* added = vehicle.get();
      children_.push_back(vehicle.release());
      added->load(manager, rest, element, hardware, definitions);
      return true;
    }
    std::u16string groupName = rest.substr(0, slash);
    std::u16string groupPrefix = std::u16string(prefix) + groupName + u"/";
    childGroup(groupName)->load(manager, groupPrefix, element, hardware, definitions);
    return true;
  }
  VEHICLES_CATCH_LOGGED(return false)
}

void VehiclesGroup::writeEmptyGroup(std::u16string_view prefix) {
  beacon::RWBOperator cursor(*document(), u"/");
  cursor.createChild(u".", u"empty_group");
  cursor.createChild(u".", u"name");
  cursor.setString(u".", std::u16string(prefix) + name() + u"/");
}

bool VehiclesGroup::save(std::u16string_view prefix) {
  MutexHold hold(childrenLock_);
  try {
    if (children_.empty()) {
      writeEmptyGroup(prefix);
      return true;
    }
    std::u16string childPrefix = std::u16string(prefix) + name() + u"/";
    bool all = true;
    for (AVehiclesBase* child : children_) all = child->save(childPrefix) && all;
    return all;
  }
  VEHICLES_CATCH_LOGGED(return false)
}

}  // namespace vehicles

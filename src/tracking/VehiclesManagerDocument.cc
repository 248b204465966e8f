// The vehicles manager's work on its document: initialising the property
// definitions and the tree, finding and creating vehicles by name, and
// writing everything back at the end of the run.
#include <cerrno>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/number_text.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/settings/rwb_operator.h"
#include "foundation/text_conversion.h"
#include "platform/text_codec.h"
#include "tracking/ATrackingHardware.h"
#include "tracking/Vehicle.h"
#include "tracking/VehiclesCatch.h"
#include "tracking/VehiclesManager.h"

namespace vehicles {

using synchronization::MutexHold;

namespace {

constexpr char16_t kDocumentTypeFile[] = u"veh.dtd";

// Removes, in one pass, every element `path` selects that `unwanted`
// answers true for, given the element's place among them (counted before
// any removal) and its "id" text.
template <typename Unwanted>
void removeElements(beacon::Doc& document, std::u16string_view path, Unwanted unwanted) {
  beacon::RWBOperator cursor(document, path);
  size_t index = 0;
  for (bool more = cursor.isValid(); more; ++index) {
    beacon::RWBOperator current(cursor);
    // The walk moves on before the removal, which would otherwise take away the element it stands
    // on. Places still count removed elements: when the second of three goes, the third is asked
    // about as 2.
    more = cursor.next();
    if (unwanted(index, current.getString(u"id", std::nothrow))) current.remove(u".");
  }
}

}  // namespace

bool VehiclesManager::initialise(const HardwareList& hardware) {
  const std::u16string allVehicles = PropertyDefinition::kAllVehicles;
  setPropertyDefinition(PropertyDefinition{u"__CRN", u"CRN", allVehicles, PropertyDefinition::kSupplied, "", u""});
  setPropertyDefinition(
      PropertyDefinition{u"__DRIVER", u"Driver", allVehicles, PropertyDefinition::kSupplied, "", u""});
  for (thd::ATrackingHardware* one : hardware) {
    for (const PropertyDefinition& definition : one->propertyDefinitions()) setPropertyDefinition(definition);
  }
  // The definitions come before the tree because each vehicle that load creates gets one property
  // per definition known by then.
  loadPropertyDefinitions();
  return load(hardware);
}

bool VehiclesManager::setPropertyDefinition(const PropertyDefinition& definition) {
  MutexHold hold(definitionsLock_);
  for (PropertyDefinition& existing : definitions_) {
    if (existing.id == definition.id) {
      // Assigning over the entry keeps its address, which the vehicles' properties refer to.
      existing = definition;
      return false;
    }
  }
  definitions_.push_back(definition);
  addPropertyDefinition(definitions_.back());
  return true;
}

void VehiclesManager::loadPropertyDefinitions() {
  MutexHold hold(definitionsLock_);
  try {
    beacon::ROperator element(*document(), u"/property_definition");
    for (bool more = element.isValid(); more; more = element.next()) {
      PropertyDefinition definition;
      definition.id = element.getStringRequired(u"id");
      definition.name = element.getStringRequired(u"name");
      definition.scope = element.getStringRequired(u"type");
      definition.kind = PropertyDefinition::kReadFromDocument;
      definition.valueMask = nolt::toNarrow(element.getString(u"value_mask", std::nothrow));
      definition.defaultValue = element.getString(u"default_value", std::nothrow);
      // Added only once all its texts are read, so a definition with a missing required text
      // leaves nothing behind, while those before it stay.
      definitions_.push_back(std::move(definition));
    }
  }
  VEHICLES_CATCH_LOGGED(definitionsReadFailed_ = true)
}

bool VehiclesManager::load(const HardwareList& hardware) {
  try {
    setMaxVehicleId(beacon::ROperator(*document(), u"/").getUIntRequired(u"/max_vehicle_id", 0));
    MutexHold hold(definitionsLock_);
    beacon::ROperator vehicle(*document(), u"/vehicle");
    // The count is complete before the first vehicle loads, so isOnlyElementOf is right even for
    // the first of a pair: two elements with the id "7" give 2.
    for (beacon::ROperator counted(vehicle); counted.isValid(); counted.next()) {
      ++elementIds_[counted.getString(u"id", std::nothrow)];
    }
    for (size_t index = 0; vehicle.isValid(); ++index) {
      // Cleared each time, so that an element that creates no vehicle is not credited with the
      // vehicle of the one before it.
      lastCreated_ = nullptr;
      // A failure inside one element is logged there and its result is not used here, so the
      // remaining elements still load and the answer can still be true.
      VehiclesGroup::load(*this, u"/", vehicle, hardware, definitions_);
      if (lastCreated_ != nullptr && !lastCreated_->loadFailed()) loadedElements_.insert(index);
      vehicle.next();
    }
    lastCreated_ = nullptr;
    elementIds_.clear();
    beacon::ROperator group(*document(), u"/empty_group");
    for (bool more = group.isValid(); more; more = group.next()) {
      VehiclesGroup::load(*this, u"/", group, hardware, definitions_);
    }
    return true;
  }
  VEHICLES_CATCH_LOGGED(elementIds_.clear(); return false)
}

bool VehiclesManager::isOnlyElementOf(std::u16string_view id) const {
  auto it = elementIds_.find(id);
  return it != elementIds_.end() && it->second == 1;
}

std::unique_ptr<Vehicle> VehiclesManager::createVehicle(VehiclesGroup* parent, std::u16string name,
                                                        beacon::Doc* document, std::u16string folder,
                                                        const PropertyDefinitions& definitions, int32_t id) {
  auto vehicle = std::make_unique<Vehicle>(parent, std::move(name), document, std::move(folder), definitions, id);
  // load tells from this pointer whether an element gave a whole vehicle. An override that does
  // not come through here leaves it null, and its elements are then not recorded as loaded.
  lastCreated_ = vehicle.get();
  return vehicle;
}

bool VehiclesManager::save() {
  MutexHold hold(childrenLock());
  try {
    std::set<std::u16string> treeIds;
    for (uint32_t id : vehicleIds()) treeIds.insert(nolt::formatUInt(id));
    // Only an element this run read a whole vehicle from goes, once no
    // vehicle has its id as the vehicles write it (a refused id text never
    // matches): one that did not load stays as it was. The elements loaded
    // are the first ones, in order; new ones come later.
    removeElements(*document(), u"/vehicle", [&](size_t index, const std::u16string& idText) {
      // With elements 5, 6 and 7, of which 7 failed to load, deleting vehicle 6 removes the second
      // element; the third stays because its place was not recorded.
      return loadedElements_.count(index) != 0 && treeIds.count(idText) == 0;
    });
    beacon::RWBOperator root(*document(), u"/");
    root.remove(u"/empty_group");
    // Each vehicle looks its element up here, not through the document.
    struct ElementIndex {
      // Built after the removals, so that no cursor refers to a removed element. The map is filled
      // first and only moved into place under the lock.
      ElementIndex(VehiclesManager& manager, beacon::Doc& document) : manager_(manager) {
        std::map<std::u16string, std::unique_ptr<beacon::RWBOperator>, std::less<>> elements;
        beacon::RWBOperator cursor(document, u"/vehicle");
        for (bool more = cursor.isValid(); more; more = cursor.next()) {
          std::u16string id = cursor.getString(u"id", std::nothrow);
          if (elements.count(id) == 0) elements.emplace(std::move(id), std::make_unique<beacon::RWBOperator>(cursor));
        }
        MutexHold hold(manager_.elementsByIdLock_);
        manager_.elementsById_ = std::move(elements);
      }
      // Runs also when the save throws, so savedElementOf finds nothing once the save is over.
      ~ElementIndex() {
        MutexHold hold(manager_.elementsByIdLock_);
        manager_.elementsById_.clear();
      }
      VehiclesManager& manager_;
    } index(*this, *document());
    // The manager's own name is empty, so the empty prefix becomes "/" for the children and a
    // vehicle is written as "/North/Truck".
    bool saved = VehiclesGroup::save(u"");
    root.setString(u"/max_vehicle_id", nolt::formatUInt(maxVehicleId()));
    // The document may be saved again in this run: from now on the elements
    // the vehicles wrote are theirs, at their places after the removals.
    loadedElements_.clear();
    std::set<std::u16string> written;
    beacon::ROperator element(*document(), u"/vehicle");
    for (size_t index = 0; element.isValid(); ++index, element.next()) {
      std::u16string id = element.getString(u"id", std::nothrow);
      // Only the first element of an id counts, the one its vehicle was given to write: the texts
      // "5", "9", "5" with only vehicle 5 in the tree record place 0. The lookup must precede the
      // insert, which moves the text away.
      if (treeIds.count(id) != 0 && written.insert(std::move(id)).second) loadedElements_.insert(index);
    }
    return saved;
  }
  VEHICLES_CATCH_LOGGED(return false)
}

std::unique_ptr<beacon::RWBOperator> VehiclesManager::savedElementOf(std::u16string_view id) {
  MutexHold hold(elementsByIdLock_);
  auto it = elementsById_.find(id);
  if (it == elementsById_.end()) return nullptr;
  return std::make_unique<beacon::RWBOperator>(*it->second);
}

void VehiclesManager::savePropertyDefinitions() {
  MutexHold hold(definitionsLock_);
  // After a failed read the unread elements would be taken for stale ones.
  if (definitionsReadFailed_) return;
  try {
    std::set<std::u16string> ids;
    // Ids of every kind go in, so the element of a definition that is not written below still
    // counts as known and is kept.
    for (const PropertyDefinition& definition : definitions_) ids.insert(definition.id);
    removeElements(*document(), u"/property_definition",
                   [&](size_t, const std::u16string& id) { return ids.count(id) == 0; });
    for (const PropertyDefinition& definition : definitions_) {
      if (definition.kind != PropertyDefinition::kReadFromDocument || definition.scope == PropertyDefinition::kOneVehicle) {
        continue;
      }
      beacon::RWBOperator element(*document(), u"/property_definition", u"id", definition.id);
      if (!element.isValid()) {
        // The cursor of the failed search is reused: it goes to the root, and createChild leaves
        // it on the new element, which the lines below then fill.
        element.setPathOrThrow(u"/");
        element.createChild(u".", u"property_definition");
      }
      element.setString(u"id", definition.id);
      element.setString(u"name", definition.name);
      element.setString(u"type", definition.scope);
      element.setString(u"value_mask", nolt::toWide(definition.valueMask));
      element.setString(u"default_value", definition.defaultValue);
    }
  }
  VEHICLES_CATCH_LOGGED()
}

bool VehiclesManager::saveDocument() {
  // The outcome of these two steps does not stop the write: what reached the document is still
  // saved, and the answer speaks only for the file.
  savePropertyDefinitions();
  save();
  // Cleared so that a reason left by an earlier, unrelated call is not reported for this write.
  errno = 0;
  try {
    createDirectories(filedriver::FilePath(userPath_).directory());
    document()->saveAs(userPath_);
    saveFailure_.clear();
    return true;
  } catch (const std::exception& e) {
    // The file's writes leave the system's reason in errno.
    const int error = errno;
    // Logging may change errno, so it has to come after the copy above.
    NOLT_LOG_CAUGHT("std::exception& e", e.what());
    saveFailure_ = platform::utf8ToUtf16(error != 0 ? std::strerror(error) : "write failed");
    return false;
  }
}

void VehiclesManager::copyDocumentType() {
  if (defaultPath_ == userPath_) return;
  std::u16string source = filedriver::FilePath(defaultPath_).directory() + kDocumentTypeFile;
  std::u16string target = filedriver::FilePath(userPath_).directory() + kDocumentTypeFile;
  copyFile(target, source, false);
}

// Depth first without recursion. Each group is asked through a copy of its
// children, so no lock is held between two nodes.
AVehiclesBase* VehiclesManager::findNode(std::u16string_view name, int kind, AVehiclesBase* node) {
  // The copied pointers count no use, so the nodes must stay in the tree until the search ends.
  struct Level {
    std::vector<AVehiclesBase*> children;
    size_t next;
  };
  std::vector<Level> path;
  for (;;) {
    bool isGroup = node->nodeKind() == kGroupNode;
    // A node is tested before its children, and they before its next sibling: for a root holding
    // group A with vehicle v1, then vehicle v2, the order is root, A, v1, v2.
    if (kind == node->nodeKind() && node->name() == name) return node;
    if (isGroup) path.push_back(Level{static_cast<VehiclesGroup*>(node)->children(), 0});
    while (!path.empty() && path.back().next == path.back().children.size()) path.pop_back();
    if (path.empty()) return nullptr;
    node = path.back().children[path.back().next++];
  }
}

Vehicle* VehiclesManager::vehicleByName(std::u16string_view vehicleName, std::u16string_view groupName,
                                        bool& created) {
  created = false;
  // An empty `groupName` gives the manager itself, whose name is empty and which is tested first.
  AVehiclesBase* group = findNode(groupName, kGroupNode, this);
  if (group == nullptr) return nullptr;
  if (AVehiclesBase* found = findNode(vehicleName, kVehicleNode, group)) return static_cast<Vehicle*>(found);
  Vehicle* added = newVehicle(*static_cast<VehiclesGroup*>(group), vehicleName);
  // `created` is false both for a vehicle that was already there and for a failure; only the null
  // result tells them apart.
  created = added != nullptr;
  return added;
}

Vehicle* VehiclesManager::newVehicle(VehiclesGroup& parent, std::u16string_view name) {
  // Both locks are held from the choice of the id to the append, so the next caller's scan of the
  // tree already sees this vehicle's id.
  MutexHold definitions(definitionsLock_);
  MutexHold children(childrenLock());
  uint32_t id = nextVehicleId(folder());
  if (id == 0) return nullptr;
  std::unique_ptr<Vehicle> vehicle =
      createVehicle(&parent, std::u16string(name), document(), folder(), definitions_, static_cast<int32_t>(id));
  Vehicle* added = vehicle.get();
  // When `parent` is the manager, this takes the children lock held above a second time in the
  // same thread, so the mutex must allow that.
  parent.appendChild(std::move(vehicle));
  return added;
}

}  // namespace vehicles

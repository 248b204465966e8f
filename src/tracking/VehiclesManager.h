// The root of the vehicles tree and the owner of what the tree shares: the
// vehicles document, the property definitions every vehicle's properties
// refer to, the process-wide vehicle id counter and the vehicle factory.
//
// The document is read from the user path when a file exists there, else
// from the default path, and written to the user path only: whenever the
// owner saves it (the tracking client after every change) and at the end of
// the run; "veh.dtd" is then copied from beside the default document to
// beside the user document. A user document that cannot be read is moved
// aside, never saved over.
//
// Document (children of the root element): "max_vehicle_id" (required at
// load), one "vehicle" element per vehicle (see Vehicle.h), one
// "empty_group" per group without children, one "property_definition" per
// stored definition ("id", "name", "type" = scope, "value_mask",
// "default_value").
//
// Lock order: the definitions lock, then the children locks root-down.
#ifndef AMBREL_TRACKING_VEHICLES_MANAGER_H_
#define AMBREL_TRACKING_VEHICLES_MANAGER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "tracking/PropertyDefinition.h"
#include "tracking/VehiclesGroup.h"

namespace beacon {
class RWBOperator;
}  // namespace beacon

namespace vehicles {

class Vehicle;

class VehiclesManager : public VehiclesGroup {
 public:
  // Opens the user document, or the default one when no file is at the
  // user path. A user document that cannot be read (it does not parse, or
  // has no root element) is moved aside to a numbered damaged copy
  // (moveDamagedAside) with one warning naming it, and the default document
  // is read instead; when that cannot be read either, a new document (no
  // vehicles, "max_vehicle_id" 0) is started at the user path. Throws nolt::exception "Can't open file
  // '<path>'" only when even that cannot be written. `folder` is the text
  // history folders are named from.
  VehiclesManager(std::u16string defaultPath, std::u16string userPath, std::u16string folder);
  // Saves the document to the user path, closes it, copies "veh.dtd", then
  // deletes the tree once every use of its nodes has been given back.
  ~VehiclesManager() override;

  using VehiclesGroup::load;
  using VehiclesGroup::save;

  // The built-in definitions ("__CRN", "__DRIVER"), each hardware's, the
  // document's, then the tree: the answer of load.
  bool initialise(const HardwareList& hardware);
  // Overwrites the definition of the same id (false; vehicles keep their
  // values), or appends it and gives every vehicle a property of it (true).
  bool setPropertyDefinition(const PropertyDefinition& definition);
  // Appends the document's definitions (kind 0); a failure is logged and
  // ends the reading, and the document's definitions are then left as they
  // are at save.
  void loadPropertyDefinitions();
  // "max_vehicle_id", then every "vehicle" and "empty_group" element with
  // the prefix "/". False when the document failed (logged).
  bool load(const HardwareList& hardware);
  // Removes the elements of vehicles loaded this run and gone since, and
  // the "empty_group" elements; lets the tree write itself; writes
  // "max_vehicle_id". False when the document failed (logged).
  bool save();
  // Removes the elements of no definition and writes the document's own
  // definitions (kind 0, not "__one_vehicle").
  void savePropertyDefinitions();
  // Definitions, tree, then the file at the user path (its folder made).
  // False when the file could not be written: saveFailure() then words the
  // system's reason ("No space left on device").
  bool saveDocument();
  // Empty after a saveDocument that wrote the file.
  const std::u16string& saveFailure() const { return saveFailure_; }

  // `node` or the first node below it, depth first, of kind `kind` whose own
  // name (not its path) is `name`; null when none.
  AVehiclesBase* findNode(std::u16string_view name, int kind, AVehiclesBase* node);
  // The vehicle `vehicleName` in the group `groupName` (empty: the manager)
  // or below it; created there with a new id when missing (`created` set).
  // Null when there is no such group or no free id. No use is counted.
  Vehicle* vehicleByName(std::u16string_view vehicleName, std::u16string_view groupName, bool& created);
  // A new vehicle `name` with a new id, the last child of `parent`; null
  // when no id is free. No use is counted.
  Vehicle* newVehicle(VehiclesGroup& parent, std::u16string_view name);

  // A new vehicle with one property per definition of `definitions`.
  virtual std::unique_ptr<Vehicle> createVehicle(VehiclesGroup* parent, std::u16string name,
                                                 beacon::Doc* document, std::u16string folder,
                                                 const PropertyDefinitions& definitions, int32_t id);

  // The largest vehicle id: ids are stored and compared as signed 32-bit.
  static constexpr uint32_t kLargestVehicleId = 2147483647;

  // The next id after the process-wide counter, from 1 again past
  // kLargestVehicleId, that no vehicle of the tree has and whose history
  // folder under `folder` does not exist; it becomes the counter. 0 (and a
  // warning) when no id is free. Callers hold the definitions lock.
  uint32_t nextVehicleId(std::u16string_view folder);
  // The ids of every vehicle of the tree.
  std::set<uint32_t> vehicleIds();
  // The process-wide counter of vehicle ids, used under the definitions
  // lock.
  static uint32_t maxVehicleId();
  static void setMaxVehicleId(uint32_t id);

  // The definitions (entries stay in place) and the lock that guards them
  // and serialises loading the tree and creating vehicles.
  PropertyDefinitions& propertyDefinitions() { return definitions_; }
  synchronization::Mutex& definitionsLock() { return definitionsLock_; }

  const std::u16string& defaultPath() const { return defaultPath_; }
  const std::u16string& userPath() const { return userPath_; }

  // While the tree loads: true when exactly one "vehicle" element has the
  // "id" text `id`. False at other times.
  bool isOnlyElementOf(std::u16string_view id) const;

  // While save writes the tree: a cursor on the first "vehicle" element
  // whose "id" text is `id`, the one a search by id finds, so that each
  // vehicle finds its element at once. Null when there is none, and at
  // other times.
  std::unique_ptr<beacon::RWBOperator> savedElementOf(std::u16string_view id);

  // Deletes the document; the nodes keep no document.
  void closeDocument();

 private:
  void openDocument();
  void copyDocumentType();

  PropertyDefinitions definitions_;
  synchronization::Mutex definitionsLock_;
  std::u16string defaultPath_;
  std::u16string userPath_;
  std::u16string saveFailure_;
  std::unique_ptr<beacon::Doc> ownedDocument_;
  // The places, among the "vehicle" elements, of those a vehicle loaded
  // from without failure, and after a save of those the vehicles wrote.
  std::set<size_t> loadedElements_;
  // While the tree loads: how many "vehicle" elements have each "id" text.
  std::map<std::u16string, int, std::less<>> elementIds_;
  // While save writes the tree: the first "vehicle" element of each "id"
  // text. Its lock is the innermost: nothing is taken under it.
  std::map<std::u16string, std::unique_ptr<beacon::RWBOperator>, std::less<>> elementsById_;
  synchronization::Mutex elementsByIdLock_;
  // The vehicle createVehicle made last, while the tree loads.
  Vehicle* lastCreated_ = nullptr;
  bool definitionsReadFailed_ = false;
};

}  // namespace vehicles

#endif  // AMBREL_TRACKING_VEHICLES_MANAGER_H_

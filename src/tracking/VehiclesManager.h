// The root of the vehicles tree and the owner of what the tree shares: the
// vehicles document, the property definitions every vehicle's properties
// refer to, the process-wide vehicle id counter and the vehicle factory.
//
// The document is read from the user path when a file exists there, else
// from the default path.
#ifndef AMBREL_TRACKING_VEHICLES_MANAGER_H_
#define AMBREL_TRACKING_VEHICLES_MANAGER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "tracking/PropertyDefinition.h"
#include "tracking/VehiclesGroup.h"

namespace vehicles {

class Vehicle;

class VehiclesManager : public VehiclesGroup {
 public:
  // Opens the user document, or the default one when no file is at the
  // user path; throws nolt::exception "Can't open file '<path>'" when it
  // cannot be opened. `folder` is the text history folders are named from.
  VehiclesManager(std::u16string defaultPath, std::u16string userPath, std::u16string folder);
  // Closes the document, then deletes the tree once every use of its nodes
  // has been given back.
  ~VehiclesManager() override;

  // A new vehicle with one property per definition of `definitions`.
  virtual std::unique_ptr<Vehicle> createVehicle(VehiclesGroup* parent, std::u16string name,
                                                 beacon::Doc* document, std::u16string folder,
                                                 const PropertyDefinitions& definitions, int32_t id);

  // The next id after the process-wide counter whose history folder under
  // `folder` does not exist; it becomes the counter. Callers hold the
  // definitions lock.
  uint32_t nextVehicleId(std::u16string_view folder);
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

  // Deletes the document; the nodes keep no document.
  void closeDocument();

 private:
  PropertyDefinitions definitions_;
  synchronization::Mutex definitionsLock_;
  std::u16string defaultPath_;
  std::u16string userPath_;
  std::unique_ptr<beacon::Doc> ownedDocument_;
};

}  // namespace vehicles

#endif  // AMBREL_TRACKING_VEHICLES_MANAGER_H_

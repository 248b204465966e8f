#include "tracking/VehiclesManager.h"

#include <utility>

#include "foundation/filedriver/file_operations.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/rwb_operator.h"
#include "tracking/Vehicle.h"

namespace vehicles {

namespace {

// Used only under a manager's definitions lock.
uint32_t gMaxVehicleId = 0;

}  // namespace

VehiclesManager::VehiclesManager(std::u16string defaultPath, std::u16string userPath, std::u16string folder)
    : VehiclesGroup(nullptr, std::u16string(), nullptr, std::move(folder)),
      defaultPath_(std::move(defaultPath)),
      userPath_(std::move(userPath)) {
  ownedDocument_ = beacon::createDoc(1);
  setDocument(ownedDocument_.get());
  ownedDocument_->open(fileExists(userPath_, false) ? userPath_ : defaultPath_);
}

VehiclesManager::~VehiclesManager() {
  saveDocument();
  closeDocument();
  copyDocumentType();
}

uint32_t VehiclesManager::nextVehicleId(std::u16string_view folder) {
  uint32_t candidate = gMaxVehicleId + 1;
  while (fileExists(Vehicle::historyFolder(folder, static_cast<int32_t>(candidate)), true)) ++candidate;
  gMaxVehicleId = candidate;
  return candidate;
}

uint32_t VehiclesManager::maxVehicleId() { return gMaxVehicleId; }

void VehiclesManager::setMaxVehicleId(uint32_t id) { gMaxVehicleId = id; }

void VehiclesManager::closeDocument() {
  setDocument(nullptr);
  ownedDocument_.reset();
}

}  // namespace vehicles

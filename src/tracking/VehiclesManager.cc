#include "tracking/VehiclesManager.h"

#include <utility>

#include "foundation/filedriver/file_operations.h"
#include "foundation/settings/doc.h"
#include "foundation/logger.h"
#include "foundation/settings/rwb_operator.h"
#include "tracking/SubtreeWalk.h"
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
  std::set<uint32_t> taken = vehicleIds();
  uint32_t candidate = gMaxVehicleId;
  for (uint32_t tried = 0; tried < kLargestVehicleId; ++tried) {
    candidate = candidate >= kLargestVehicleId ? 1 : candidate + 1;
    if (taken.count(candidate) != 0) continue;
    if (fileExists(Vehicle::historyFolder(folder, static_cast<int32_t>(candidate)), true)) continue;
    gMaxVehicleId = candidate;
    return candidate;
  }
  logWarning(Logger::instance(), false, u"No vehicle id is free");
  return 0;
}

std::set<uint32_t> VehiclesManager::vehicleIds() {
  std::set<uint32_t> ids;
  SubtreeWalk walk(*this);
  while (AVehiclesBase* node = walk.next()) {
    if (node->nodeKind() == kVehicleNode) ids.insert(static_cast<uint32_t>(static_cast<Vehicle*>(node)->id()));
  }
  return ids;
}

uint32_t VehiclesManager::maxVehicleId() { return gMaxVehicleId; }

void VehiclesManager::setMaxVehicleId(uint32_t id) { gMaxVehicleId = id; }

void VehiclesManager::closeDocument() {
  setDocument(nullptr);
  ownedDocument_.reset();
}

}  // namespace vehicles

#include "foundation/filedriver/damaged_file.h"
#include "tracking/VehiclesManager.h"

#include <utility>

#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/settings/doc.h"
#include "foundation/logger.h"
#include "foundation/settings/rwb_operator.h"
#include "foundation/xml/xml_node.h"
#include "tracking/SubtreeWalk.h"
#include "tracking/Vehicle.h"

namespace vehicles {

namespace {

// Used only under a manager's definitions lock.
uint32_t gMaxVehicleId = 0;

constexpr char16_t kNewRoot[] = u"vehicles";

// Whether the file parses whole and has a root element, where the absolute
// paths of the document lead.
bool isReadable(const std::u16string& path) {
  const XmlParseResult parsed = XmlNode::parseFile(path);
  return parsed.failure == XmlLoadFailure::kNone && parsed.tree.root().childAt(0).isValid();
}

}  // namespace

VehiclesManager::VehiclesManager(std::u16string defaultPath, std::u16string userPath, std::u16string folder)
    : VehiclesGroup(nullptr, std::u16string(), nullptr, std::move(folder)),
      defaultPath_(std::move(defaultPath)),
      userPath_(std::move(userPath)) {
  ownedDocument_ = beacon::createDoc(1);
  setDocument(ownedDocument_.get());
  openDocument();
}

// Vehicle tracking is optional, so a document that cannot be read never
// stops the program: a damaged user document is moved aside (and kept for
// the user) rather than saved over, and the run starts from the default
// document, or from a new one when that cannot be read either.
void VehiclesManager::openDocument() {
  if (fileExists(userPath_, false)) {
    if (isReadable(userPath_)) {
      ownedDocument_->open(userPath_);
      return;
    }
    if (const std::optional<std::u16string> aside = moveDamagedAside(userPath_)) {
      logWarning(Logger::instance(), false, u"Vehicles document '%ls' cannot be read; moved aside to '%ls'.",
                 userPath_.c_str(), aside->c_str());
    } else {
      logWarning(Logger::instance(), false, u"Vehicles document '%ls' cannot be read and is not used.",
                 userPath_.c_str());
    }
  }
  if (defaultPath_ != userPath_ && isReadable(defaultPath_)) {
    ownedDocument_->open(defaultPath_);
    return;
  }
  // The new document is written at the user path, where the end of the run
  // saves it anyway; a folder that takes no file leaves the open's error.
  const XmlNode fresh = XmlNode::newDocument(kNewRoot, true);
  fresh.childAt(0).addChild(u"max_vehicle_id").setText(u"0");
  createDirectories(filedriver::FilePath(userPath_).directory());
  fresh.saveToFile(userPath_);
  ownedDocument_->open(userPath_);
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

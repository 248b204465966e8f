/*
 * Keeps one vehicle's state behind its lock and carries it between memory and its "vehicle"
 * element in the document. load walks the element's children through readChild, then reads the
 * scheduler tasks and geofences; save finds or creates the element by id and writes the same data
 * back. The unit settings belong to the attached hardware, so attachHardware replaces them
 * whenever the hardware changes. Methods call one another with the lock held, so the lock must let
 * its owner take it again. A failed load marks the vehicle, and save then leaves the element
 * alone.
 */
#include "tracking/Vehicle.h"

#include <cstdio>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <utility>

#include "foundation/decimal_reading.h"
#include "foundation/filedriver/file_random.h"
#include "foundation/logger.h"
#include "foundation/number_text.h"
#include "foundation/settings/r_operator.h"
#include "foundation/settings/rwb_operator.h"
#include "foundation/split_wide.h"
#include "foundation/text_conversion.h"
#include "tracking/ATrackingHardware.h"
#include "tracking/NodeNames.h"
#include "tracking/PropertyDefinition.h"
#include "tracking/VehicleSchedulerTasks.h"
#include "tracking/VehiclesCatch.h"
#include "tracking/VehiclesManager.h"
#include "tracking_core/VhlFile.h"

namespace vehicles {

using synchronization::MutexHold;

namespace {

// The colour an element with an empty "color" gives.
constexpr uint32_t kEmptyColour = 0xC0C0C0;
// How much of a refused id text the log quotes.
constexpr size_t kLoggedIdLength = 32;

const char16_t* flagText(bool flag) { return flag ? u"1" : u"0"; }

// Numbers are read as "%u" reads them: a text of 2^31 or more keeps its low
// 32 bits, so words written unsigned read back unchanged.
uint32_t readWord(std::u16string_view text) { return nolt::parseWideUIntScanf(text); }

// "x,y" of each point, joined by ";".
std::u16string coordinatesText(const std::vector<TmPoint<int32_t>>& polygon) {
  // The points (1,2) and (3,4) give "1,2;3,4"; an empty polygon gives an empty text.
  std::u16string text;
  for (const TmPoint<int32_t>& point : polygon) {
    if (!text.empty()) text += u';';
    text += nolt::formatInt(point.x) + u"," + nolt::formatInt(point.y);
  }
  return text;
}

// Reads "%d,%d"; false when either number is missing.
bool readPoint(std::u16string_view piece, TmPoint<int32_t>& point) {
  std::string narrow = nolt::toNarrow(piece);
  int x = 0;
  int y = 0;
  // `point` is assigned only when both numbers were read. Text after the second number is ignored,
  // so "12,34abc" gives (12,34).
  if (std::sscanf(narrow.c_str(), "%d,%d", &x, &y) != 2) return false;
  point.x = x;
  point.y = y;
  return true;
}

// The decimal id text an element is found by.
std::u16string idText(int32_t id) { return nolt::formatUInt(static_cast<uint32_t>(id)); }

// An "id" text of decimal digits: 0 (a new id is wanted) or a vehicle id
// 1-kLargestVehicleId; nothing for any other text, which must not alias
// another vehicle's id as a wrapped number would.
std::optional<uint32_t> readVehicleId(std::u16string_view text) {
  return nolt::readDecimal<uint32_t>(text, {.mostDigits = 10, .most = VehiclesManager::kLargestVehicleId});
}

// The manager at the root of `node`'s tree; null when the root is none.
VehiclesManager* managerOf(AVehiclesBase& node) {
  AVehiclesBase* top = &node;
  while (VehiclesGroup* up = top->parent()) top = up;
  return dynamic_cast<VehiclesManager*>(top);
}

}  // namespace

Vehicle::Vehicle(VehiclesGroup* parent, std::u16string name, beacon::Doc* document, std::u16string folder,
                 const PropertyDefinitions& definitions, int32_t id)
    : AVehiclesBase(parent, std::move(name), document, std::move(folder)), id_(id) {
  for (const PropertyDefinition& definition : definitions) addPropertyDefinition(definition);
  // Scheduling is on until a "scheduling_enabled" child turns it off.
  tasks_.setEnabled(true);
}

Vehicle::~Vehicle() {
  settings_.reset();
  dayFile_.reset();
  trackFile_.reset();
}

void Vehicle::addPropertyDefinition(const PropertyDefinition& definition) {
  MutexHold hold(lock_);
  // Keeps the address of the definition, not a copy, so the definition must stay in place until
  // removePropertyDefinition is called or the vehicle goes. The value starts as the definition's
  // default.
  properties_.push_back(VehicleProperty{&definition, definition.defaultValue});
}

// Drops the property together with its value; an unknown id changes nothing. It compares through
// the stored definition pointer, so it must run while the definition still exists.
void Vehicle::removePropertyDefinition(std::u16string_view id) {
  MutexHold hold(lock_);
  for (auto it = properties_.begin(); it != properties_.end(); ++it) {
    if (it->definition->id == id) {
      properties_.erase(it);
      return;
    }
  }
}

int32_t Vehicle::geofenceTag(const VehicleGeofence&) {
  MutexHold hold(lock_);
  return 0;
}

void Vehicle::extensionHook(void*) {}

int32_t Vehicle::id() {
  MutexHold hold(lock_);
  return id_;
}

// Changes the id in memory only. save looks its element up by this id, so after a change it no
// longer finds the one written under the old id.
void Vehicle::setId(int32_t id) {
  MutexHold hold(lock_);
  id_ = id;
}

thd::ATrackingHardware* Vehicle::hardware() {
  MutexHold hold(lock_);
  return hardware_;
}

// The vehicle keeps ownership. The pointer ends with the next change of hardware or with the
// vehicle, and the lock guards only the fetching of it, not its later use.
thd::ATrackingHardwareSettings* Vehicle::unitSettings() {
  MutexHold hold(lock_);
  return settings_.get();
}

nolt::VersionTriple Vehicle::firmware() {
  MutexHold hold(lock_);
  return firmware_;
}

void Vehicle::setFirmware(const nolt::VersionTriple& firmware) {
  MutexHold hold(lock_);
  firmware_ = firmware;
}

// With no element at hand, the settings are looked up in the document by the vehicle's id.
void Vehicle::setHardware(thd::ATrackingHardware* hardware) { attachHardware(hardware, nullptr, nullptr); }

void Vehicle::attachHardware(thd::ATrackingHardware* hardware, VehiclesManager* loading,
                             const beacon::ROperator* element) {
  MutexHold hold(lock_);
  // Attaching the same hardware again keeps the current settings, including changes not yet saved.
  if (hardware == hardware_) return;
  try {
    // The old settings go first, so they are never paired with the new hardware. If createSettings
    // throws, the hardware is set and the settings stay null.
    settings_.reset();
    hardware_ = hardware;
    if (hardware_ != nullptr) settings_ = hardware_->createSettings();
    // Covers both detaching, where `hardware` is null, and hardware that creates no settings.
    if (settings_ == nullptr) return;
    std::u16string id = idText(id_);
    // While loading, the element being read can serve directly and the search below is spared.
    // That holds only if the manager knows no other element of this id and the element's own text
    // is the plain form: "007" is not "7", so it takes the search. A non-null `loading` requires a
    // non-null `element`.
    if (loading != nullptr && loading->isOnlyElementOf(id) && element->getString(u"id", std::nothrow) == id) {
      settings_->read(*element);
      return;
    }
    beacon::RWBOperator found(*document(), u"/vehicle", u"id", id);
    // When no element has the id, as for a new vehicle, the settings keep their defaults.
    if (found.isValid()) settings_->read(found);
  }
  VEHICLES_CATCH_LOGGED(return )
}

// Does not create properties: a value for an id without a definition is dropped and the answer is
// false.
bool Vehicle::setProperty(std::u16string_view id, std::u16string_view value) {
  MutexHold hold(lock_);
  for (VehicleProperty& property : properties_) {
    if (property.definition->id == id) {
      property.value = value;
      return true;
    }
  }
  return false;
}

// An empty answer can mean an unknown id as well as an empty value.
std::u16string Vehicle::property(std::u16string_view id) {
  MutexHold hold(lock_);
  for (const VehicleProperty& property : properties_) {
    if (property.definition->id == id) return property.value;
  }
  return std::u16string();
}

std::vector<VehicleProperty> Vehicle::properties() {
  MutexHold hold(lock_);
  // The values are copies, but each entry still points to the shared definition.
  return properties_;
}

std::u16string Vehicle::iconPath() {
  MutexHold hold(lock_);
  return iconPath_;
}

void Vehicle::setIconPath(std::u16string_view path) {
  MutexHold hold(lock_);
  iconPath_ = path;
}

bool Vehicle::lastPositionVisible() {
  MutexHold hold(lock_);
  return lastPositionVisible_;
}

void Vehicle::setLastPositionVisible(bool visible) {
  MutexHold hold(lock_);
  lastPositionVisible_ = visible;
}

bool Vehicle::autoZoom() {
  MutexHold hold(lock_);
  return autoZoom_;
}

void Vehicle::setAutoZoom(bool autoZoom) {
  MutexHold hold(lock_);
  autoZoom_ = autoZoom;
}

nolt::Colour Vehicle::colour() {
  MutexHold hold(lock_);
  return colour_;
}

void Vehicle::setColour(const nolt::Colour& colour) {
  MutexHold hold(lock_);
  colour_ = colour;
}

void Vehicle::addGeofence(const VehicleGeofence& geofence) {
  MutexHold hold(lock_);
  // Names stay unique: a geofence of the same name is replaced, and the new one goes to the end of
  // the list. removeGeofence takes the lock a second time here.
  removeGeofence(geofence.name);
  VehicleGeofence copy = geofence;
  copy.tag = geofenceTag(copy);
  geofences_.push_back(std::move(copy));
}

bool Vehicle::removeGeofence(std::u16string_view name) {
  MutexHold hold(lock_);
  for (auto it = geofences_.begin(); it != geofences_.end(); ++it) {
    if (it->name == name) {
      // Erasing invalidates the iterator, so the loop has to end here; one match is enough because
      // addGeofence keeps names unique.
      geofences_.erase(it);
      return true;
    }
  }
  return false;
}

// Set when load catches an exception; save checks the same mark before touching the document.
bool Vehicle::loadFailed() {
  MutexHold hold(lock_);
  return loadFailed_;
}

std::vector<VehicleGeofence> Vehicle::geofences() {
  MutexHold hold(lock_);
  return geofences_;
}

// --- Loading ---

void Vehicle::readChild(VehiclesManager& manager, const beacon::ROperator& element, const beacon::ROperator& child,
                        const HardwareList& hardware) {
  // Handles one child by its name, with the lock held by load. Unknown names are skipped, among
  // them "name", "scheduler_task" and "geofence", the last two of which load reads in later
  // passes.
  std::u16string childName = child.name();
  if (childName == u"id") {
    const std::u16string text = child.textRequired();
    const std::optional<uint32_t> id = readVehicleId(text);
    if (!id) {
      // The save writes the vehicle under its new id and drops the element
      // of the refused one, so it is refused once.
      logWarning(Logger::instance(), false, u"Vehicles - vehicle id '%ls' refused: not a number 1-%u; a new id given",
                 text.substr(0, kLoggedIdLength).c_str(), VehiclesManager::kLargestVehicleId);
    }
    // "17" keeps 17. Both "0" and a refused text such as "abc" end in value 0 and take the
    // manager's next free id, but only the refused text is logged.
    id_ = static_cast<int32_t>(id.value_or(0) != 0 ? *id : manager.nextVehicleId(folder()));
    return;
  }
  if (childName == u"property") {
    // The result is ignored: a value without a definition is not kept, and writeProperties removes
    // its element at the next save.
    setProperty(child.getStringRequired(u"id"), child.getString(u"value", std::nothrow));
    return;
  }
  std::u16string text = child.text(std::nothrow);
  if (childName == u"hardware") {
    // Detaching first means a name that matches no candidate leaves the vehicle without hardware.
    // It also keeps attachHardware from returning early when the same hardware is found again, so
    // the settings are created and read anew.
    setHardware(nullptr);
    for (thd::ATrackingHardware* candidate : hardware) {
      if (candidate->hardwareName() == text) {
        attachHardware(candidate, &manager, &element);
        break;
      }
    }
  } else if (childName == u"firmware") {
    firmware_.parse(nolt::toNarrow(text));
  } else if (childName == u"icon_path") {
    iconPath_ = text;
  } else if (childName == u"last_position_visible") {
    lastPositionVisible_ = nolt::parseWideInt(text) != 0;
  } else if (childName == u"auto_zoom") {
    autoZoom_ = nolt::parseWideInt(text) != 0;
  } else if (childName == u"color") {
    colour_ = nolt::Colour::fromRaw(text.empty() ? kEmptyColour : readWord(text));
  } else if (childName == u"scheduling_enabled") {
    // An empty text counts as on, so it is tested before the number is parsed.
    tasks_.setEnabled(text.empty() || nolt::parseWideInt(text) != 0);
  } else if (childName == u"alarm_input1") {
    alarmInput1_ = nolt::parseWideInt(text);
  } else if (childName == u"alarm_input2") {
    alarmInput2_ = nolt::parseWideInt(text);
  } else if (childName == u"alarm_speed") {
    alarmSpeed_ = readWord(text);
  }
}

void Vehicle::readGeofence(const beacon::ROperator& element) {
  VehicleGeofence geofence;
  geofence.name = element.getString(u"name", std::nothrow);
  for (const std::u16string& piece : nolt::splitWide(element.getString(u"coordinates", std::nothrow), u";", true)) {
    TmPoint<int32_t> point{0, 0};
    // Unreadable pieces are dropped and the rest kept: "1,2;x;3,4" gives a polygon of two points.
    if (readPoint(piece, point)) geofence.polygon.push_back(point);
  }
  // The defaults differ: without its attribute a geofence is not enabled, while `warningOff` is
  // set.
  geofence.enabled = element.getInt(u"enabled", 0, std::nothrow) != 0;
  geofence.warningOff = element.getInt(u"warning_off", 1, std::nothrow) != 0;
  // Of two geofences with the same name, the later one in the document wins.
  addGeofence(geofence);
}

bool Vehicle::load(VehiclesManager& manager, std::u16string_view, const beacon::ROperator& element,
                   const HardwareList& hardware, PropertyDefinitions&) {
  // Held for the whole load, so other threads see the vehicle either before it or after it, not
  // half read.
  MutexHold hold(lock_);
  try {
    beacon::ROperator child = beacon::ROperator::atRelativePath(element, u"*");
    for (bool more = child.isValid(); more; more = child.next()) readChild(manager, element, child, hardware);
    // An element without an "id" is given one now, which its save writes,
    // so that the next run finds the same vehicle under the same id.
    if (id_ == 0) id_ = static_cast<int32_t>(manager.nextVehicleId(folder()));
    // Tasks and geofences come after the first pass, when the id is settled and the hardware and
    // plain fields are in place.
    beacon::ROperator task = beacon::ROperator::atRelativePath(element, u"scheduler_task");
    for (bool more = task.isValid(); more; more = task.next()) loadSchedulerTask(*this, task);
    beacon::ROperator geofence = beacon::ROperator::atRelativePath(element, u"geofence");
    for (bool more = geofence.isValid(); more; more = geofence.next()) readGeofence(geofence);
    refreshHistoryDays();
    return true;
  }
  // Fields read before the failure stay in memory; the mark keeps save from writing that partial
  // state.
  VEHICLES_CATCH_LOGGED(loadFailed_ = true; return false)
}

// --- Saving ---

void Vehicle::writeFields(beacon::RWBOperator& element, std::u16string_view prefix) {
  // The id is written ahead of the hardware because readChild goes in document order and
  // attachHardware looks the settings up by `id_`.
  element.setString(u"id", idText(id_));
  // Only the vehicle's own name is escaped; the prefix goes in exactly as the caller built it.
  element.setString(u"name", std::u16string(prefix) + escapedNodeName(name()));
  element.setString(u"hardware", hardware_ != nullptr ? hardware_->hardwareName() : std::u16string());
  element.setString(u"firmware", nolt::toWide(firmware_.toText()));
  element.setString(u"icon_path", iconPath_);
  element.setString(u"last_position_visible", flagText(lastPositionVisible_));
  element.setString(u"auto_zoom", flagText(autoZoom_));
  // Written unsigned, as is the alarm speed, to match readWord on loading.
  element.setString(u"color", nolt::formatUInt(colour_.value()));
  element.setString(u"scheduling_enabled", flagText(tasks_.enabled()));
  element.setString(u"alarm_input1", nolt::formatInt(alarmInput1_));
  element.setString(u"alarm_input2", nolt::formatInt(alarmInput2_));
  element.setString(u"alarm_speed", nolt::formatUInt(alarmSpeed_));
}

// Brings the "property" children in line with `properties_`. With properties A and B and elements
// A and C, C is removed, A is rewritten and B is created.
void Vehicle::writeProperties(beacon::RWBOperator& element) {
  std::set<std::u16string> ids;
  for (const VehicleProperty& property : properties_) ids.insert(property.definition->id);
  // One pass: the elements of no property go, the first element of each id
  // stays found for the properties of that id.
  std::map<std::u16string, beacon::RWBOperator> found;
  beacon::RWBOperator cursor(element);
  for (bool more = cursor.selectFrom(element, u"property"); more;) {
    beacon::RWBOperator current(cursor);
    // The cursor moves on before `current` may be removed; advancing from a removed element would
    // lose the place in the list.
    more = cursor.next();
    std::u16string id = current.getString(u"id", std::nothrow);
    if (ids.count(id) == 0) {
      current.remove(u".");
    } else if (found.count(id) == 0) {
      found.emplace(id, current);
    }
  }
  for (const VehicleProperty& property : properties_) {
    auto it = found.find(property.definition->id);
    if (it == found.end()) {
      // Starts from a copy because createChild moves the operator onto the new child, and
      // `element` must stay on the vehicle.
      beacon::RWBOperator created(element);
      created.createChild(u".", u"property");
      // Remembering the new element lets a further property of the same id reuse it instead of
      // creating a second one.
      it = found.emplace(property.definition->id, created).first;
    }
    it->second.setString(u"id", property.definition->id);
    it->second.setString(u"value", property.value);
  }
}

// Only appends, so save must remove the old "geofence" elements first, or each save would add the
// whole list again.
void Vehicle::writeGeofences(const beacon::RWBOperator& element) {
  for (const VehicleGeofence& geofence : geofences_) {
    beacon::RWBOperator created(element);
    created.createChild(u".", u"geofence");
    created.setString(u"name", geofence.name);
    created.setString(u"coordinates", coordinatesText(geofence.polygon));
    created.setString(u"enabled", flagText(geofence.enabled));
    created.setString(u"warning_off", flagText(geofence.warningOff));
  }
}

bool Vehicle::save(std::u16string_view prefix) {
  MutexHold hold(lock_);
  if (loadFailed_) {
    // Written from a part read, the element would lose what was not read.
    logWarning(Logger::instance(), false, u"vehicle %d failed to load; its element is kept as it is", id_);
    // Skipping counts as success, so the caller does not take it for a failed save.
    return true;
  }
  try {
    const std::u16string id = idText(id_);
    VehiclesManager* manager = managerOf(*this);
    // The manager's index is tried first; without a manager, or without an entry for this id, the
    // document is searched.
    std::unique_ptr<beacon::RWBOperator> indexed = manager != nullptr ? manager->savedElementOf(id) : nullptr;
    beacon::RWBOperator element =
        indexed != nullptr ? beacon::RWBOperator(*indexed) : beacon::RWBOperator(*document(), u"/vehicle", u"id", id);
    // A vehicle not yet in the document gets a new element below the root, and the operator then
    // stands on it for the writes that follow.
    if (!element.isValid()) {
      element.setPathOrThrow(u"/");
      element.createChild(u".", u"vehicle");
    }
    writeFields(element, prefix);
    writeProperties(element);
    // Without settings nothing is written here, so "unit_settings" already in the element stay as
    // they are.
    if (settings_ != nullptr) settings_->write(element);
    // Tasks are rewritten from scratch rather than matched one by one, so the old ones go first.
    element.remove(u"scheduler_task");
    try {
      saveSchedulerTasks(tasks_, element);
    }
    // No return here: a failure with the tasks is logged and the geofences are still written.
    VEHICLES_CATCH_LOGGED()
    try {
      element.remove(u"geofence");
      writeGeofences(element);
    }
    // The main fields are already in the element by now, so a failure with the geofences is logged
    // but the save still answers true.
    VEHICLES_CATCH_LOGGED(return true)
    return true;
  }
  // Reached by failures in finding the element or writing its fields, properties or unit settings,
  // and in removing the old tasks; what was set before stays in the document.
  VEHICLES_CATCH_LOGGED(return false)
}

}  // namespace vehicles

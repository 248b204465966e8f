// A tracked vehicle, the leaf of the vehicles tree: its id, its tracking
// hardware and that hardware's unit settings, the unit's firmware version,
// one property per property definition of the manager, display and alarm
// values, scheduler tasks, geofences and its history (day files of its
// history folder, read only, and a temporary track log of the positions
// handed to it during this run).
//
// The vehicle lock guards the id, hardware, unit settings, firmware,
// properties, icon path, flags, colour and geofences; users of the id,
// hardware, firmware and unit settings take it themselves (lock()) around
// compound work. The task list and the history have their own locks; the
// alarm values have none.
//
// The "vehicle" element of the vehicles document (children in the order a
// new element receives them): "id", "name" (full path), "hardware",
// "firmware" ("%d.%d.%d"), "icon_path", "last_position_visible",
// "auto_zoom", "color" (unsigned word, flags included),
// "scheduling_enabled", "alarm_input1", "alarm_input2", "alarm_speed", the
// "property" elements ("id", "value"), the unit-settings elements, the
// "scheduler_task" elements and the "geofence" elements ("name",
// "coordinates" as "x,y;x,y", "enabled", "warning_off"). An existing element
// keeps its order; new children are appended.
#ifndef AMBREL_TRACKING_VEHICLE_H_
#define AMBREL_TRACKING_VEHICLE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/colour.h"
#include "foundation/tm_point.h"
#include "foundation/version_triple.h"
#include "tracking/AVehiclesBase.h"
#include "tracking/SchedulerTaskList.h"
#include "tracking_core/GpsTrackPoint.h"

namespace beacon {
class RWBOperator;
}
namespace filedriver {
class FileRandom;
}
namespace thd {
class ATrackingHardwareSettings;
}
namespace vhl {
class VhlFile;
}

struct VehicleProperty {
  // An entry of the manager's definitions, which stay in place.
  const PropertyDefinition* definition = nullptr;
  std::u16string value;
};

struct VehicleGeofence {
  int32_t tag = 0;
  std::u16string name;
  std::vector<TmPoint<int32_t>> polygon;
  bool enabled = false;
  bool warningOff = false;
};

namespace vehicles {

class Vehicle : public AVehiclesBase {
 public:
  // One property per definition of `definitions`, each with its default
  // value. Vehicles are made by the manager's factory.
  Vehicle(VehiclesGroup* parent, std::u16string name, beacon::Doc* document, std::u16string folder,
          const PropertyDefinitions& definitions, int32_t id);
  ~Vehicle() override;

  int nodeKind() const override { return kVehicleNode; }
  // Appends a property of `definition` with its default value.
  void addPropertyDefinition(const PropertyDefinition& definition) override;
  void removePropertyDefinition(std::u16string_view id) override;
  // Reads the vehicle's element: its children, then its tasks and
  // geofences, then the history day list. False when a required value is
  // missing (logged); what was read stays, and the vehicle then leaves its
  // element as it is at save.
  bool load(VehiclesManager& manager, std::u16string_view name, const beacon::ROperator& element,
            const HardwareList& hardware, PropertyDefinitions& definitions) override;
  // Updates the element whose "id" is this vehicle's id, or creates one.
  bool save(std::u16string_view prefix) override;
  // The tag a geofence being added is stored with.
  virtual int32_t geofenceTag(const VehicleGeofence& geofence);
  // Does nothing; a hook for derived vehicles.
  virtual void extensionHook(void* data);

  // The vehicle lock (recursive), for users that read or change several of
  // the fields it guards together.
  synchronization::Mutex& lock() { return lock_; }

  int32_t id();
  void setId(int32_t id);
  thd::ATrackingHardware* hardware();
  // The unit settings the hardware made for this vehicle; null without.
  thd::ATrackingHardwareSettings* unitSettings();
  nolt::VersionTriple firmware();
  void setFirmware(const nolt::VersionTriple& firmware);
  // Switches to `hardware` (or none): a new settings object is made and
  // read from this vehicle's element when there is one.
  void setHardware(thd::ATrackingHardware* hardware);

  // False, changing nothing, when no property has the definition id `id`.
  bool setProperty(std::u16string_view id, std::u16string_view value);
  // Empty when no property has that id.
  std::u16string property(std::u16string_view id);
  std::vector<VehicleProperty> properties();

  std::u16string iconPath();
  void setIconPath(std::u16string_view path);
  bool lastPositionVisible();
  void setLastPositionVisible(bool visible);
  bool autoZoom();
  void setAutoZoom(bool autoZoom);
  nolt::Colour colour();
  void setColour(const nolt::Colour& colour);

  // Replaces a geofence of the same name, which so moves to the end.
  void addGeofence(const VehicleGeofence& geofence);
  // True when a geofence of that name (exact) was removed.
  bool removeGeofence(std::u16string_view name);
  std::vector<VehicleGeofence> geofences();

  SchedulerTaskList& tasks() { return tasks_; }
  // The load failed part way; the vehicle then leaves its element as it is.
  bool loadFailed();

  int32_t alarmInput1() const { return alarmInput1_; }
  int32_t alarmInput2() const { return alarmInput2_; }
  uint32_t alarmSpeed() const { return alarmSpeed_; }

  // --- History (VehicleHistory.cc) ---
  // `folder` followed by "VEH" and the five-digit id, ending in a
  // separator: "vhl" and 1 give "vhlVEH00001/".
  static std::u16string historyFolder(std::u16string_view folder, int32_t id);
  std::u16string historyFolder();
  // Rebuilds the day list from the history folder's "YYYYMMDD.vhl" files
  // (at most a year ahead of the current UTC year), ascending.
  void refreshHistoryDays();
  std::vector<uint32_t> historyDays();
  // True when the day file of `day` is open (it stays open until another
  // day is asked for).
  bool openHistoryDay(uint32_t day);
  // The newest record of that day's file; with `stateFilter`, the newest
  // whose state 1 is 1 or 3. False when there is none.
  bool lastHistoryRecord(uint32_t day, GpsTrackPoint& out, bool stateFilter);
  // Writes a complete point (date, time and position set) to the track log;
  // true when written, or accepted while recording is off.
  bool logTrackPoint(const GpsTrackPoint& point);
  // Writes the complete, plausible points; true when at least one was
  // written and every write was whole (at once while recording is off).
  bool logTrackPoints(const std::vector<GpsTrackPoint>& points);
  // The newest point of the track log and the day files (with the filter:
  // a logged point whose state 1 is not 0, a day record whose state 1 is
  // 1 or 3), or the empty point.
  GpsTrackPoint lastPosition(bool stateFilter);
  // While off, points handed to the vehicle are accepted and not written.
  void setRecording(bool recording);

 private:
  void readChild(VehiclesManager& manager, const beacon::ROperator& element, const beacon::ROperator& child,
                 const HardwareList& hardware);
  // setHardware; while loading, `loading` is the manager and `element` the
  // element being loaded, which is read directly when it is the only one of
  // the vehicle's id (sparing a search of the whole document).
  void attachHardware(thd::ATrackingHardware* hardware, VehiclesManager* loading,
                      const beacon::ROperator* element);
  void readGeofence(const beacon::ROperator& element);
  void writeFields(beacon::RWBOperator& element, std::u16string_view prefix);
  void writeProperties(beacon::RWBOperator& element);
  void writeGeofences(const beacon::RWBOperator& element);
  // Reads the track log into `best`; the caller holds the track-file lock.
  void readTrackLog(GpsTrackPoint& best, bool stateFilter);

  synchronization::Mutex lock_;
  int32_t id_;
  thd::ATrackingHardware* hardware_ = nullptr;
  std::unique_ptr<thd::ATrackingHardwareSettings> settings_;
  nolt::VersionTriple firmware_{-1, -1, -1};
  std::vector<VehicleProperty> properties_;
  std::u16string iconPath_;
  bool lastPositionVisible_ = true;
  bool autoZoom_ = false;
  nolt::Colour colour_ = nolt::Colour::fromRaw(0x00C0C0);
  // Set when the load failed part way: the element is then left as it is.
  bool loadFailed_ = false;

  std::vector<uint32_t> historyDays_;
  synchronization::Mutex historyDaysLock_;
  std::unique_ptr<vhl::VhlFile> dayFile_;
  synchronization::Mutex dayFileLock_;
  std::unique_ptr<filedriver::FileRandom> trackFile_;
  bool recording_ = true;
  synchronization::Mutex trackFileLock_;

  SchedulerTaskList tasks_;
  std::vector<VehicleGeofence> geofences_;
  int32_t alarmInput1_ = 0;
  int32_t alarmInput2_ = 0;
  uint32_t alarmSpeed_ = 0;
};

}  // namespace vehicles

#endif  // AMBREL_TRACKING_VEHICLE_H_

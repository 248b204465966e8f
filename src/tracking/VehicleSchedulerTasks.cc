/*
 * Converts between "scheduler_task" elements and the scheduler tasks of a vehicle. Loading reads
 * the values, looks up the action by name in the vehicle's hardware and adds a task whose user
 * data carries the vehicle key, the action and the communication device. The hardware must
 * therefore be attached before tasks are loaded, or they are not added. Saving walks the task list
 * under its lock and writes one new element per task. Both directions use timeForm to decide how
 * the task type treats its time value, so they have to stay in step.
 */
#include "tracking/VehicleSchedulerTasks.h"

#include <new>

#include "foundation/number_text.h"
#include "foundation/settings/r_operator.h"
#include "foundation/settings/rwb_operator.h"
#include "foundation/text_conversion.h"
#include "tracking/ATrackingHardware.h"
#include "tracking/SchedulerTaskList.h"
#include "tracking/Vehicle.h"

namespace vehicles {

namespace {

// clone() finds the vehicle id by cutting this prefix off the key, so the key must stay prefix
// plus plain number.
constexpr char16_t kKeyStart[] = u"__vehicle_";

// Which part of the time value a task type uses.
enum class TimeForm { kNone, kWhole, kLowWord, kSignedLowWord, kAllBits };

TimeForm timeForm(int32_t type) {
  switch (type) {
    case 0:
      return TimeForm::kNone;
    case 1:
      return TimeForm::kWhole;
    case 2:
      return TimeForm::kLowWord;
    case 3:
    case 4:
      return TimeForm::kSignedLowWord;
    default:
      // Any type outside 0 to 4 lands here. Its time is not read from the element, and saving
      // writes "0" for it.
      return TimeForm::kAllBits;
  }
}

// Types whose tasks run once: having run, they are not stored again.
bool runsOnce(int32_t type) { return type == 1 || type == 3; }

}  // namespace

// Vehicle 7 gets the key "__vehicle_7".
std::u16string vehicleTaskKey(int32_t vehicleId) { return kKeyStart + nolt::formatInt(vehicleId); }

VehicleSchedulerTaskUserData::VehicleSchedulerTaskUserData(int32_t vehicleId,
                                                           const thd::TrackingHardwareActionDefinition& action,
                                                           int32_t communicationDevice)
    : ASchedulerTaskUserData(vehicleTaskKey(vehicleId)), action_(action), communicationDevice_(communicationDevice) {}

// Compares action name and device but not the vehicle, so user data of two vehicles can be equal.
// User data of another class is unequal, as the cast then gives null.
bool VehicleSchedulerTaskUserData::equals(const scheduler::ASchedulerTaskUserData& other) const {
  const auto* vehicleData = dynamic_cast<const VehicleSchedulerTaskUserData*>(&other);
  return vehicleData != nullptr && vehicleData->action_.name == action_.name &&
         vehicleData->communicationDevice_ == communicationDevice_;
}

std::unique_ptr<scheduler::ASchedulerTaskUserData> VehicleSchedulerTaskUserData::clone() const {
  std::u16string_view key = this->key();
  std::u16string_view start = kKeyStart;
  // The id is not kept as a field, so it is parsed back from the key: "__vehicle_7" gives 7. A key
  // without the prefix gives 0, and the test also keeps the second substr from throwing on a
  // shorter key.
  int32_t vehicleId = key.substr(0, start.size()) == start ? nolt::parseWideInt(key.substr(start.size())) : 0;
  return std::make_unique<VehicleSchedulerTaskUserData>(vehicleId, action_, communicationDevice_);
}

void loadSchedulerTask(Vehicle& vehicle, const beacon::ROperator& element) {
  scheduler::SchedulerTaskValues values;
  values.enabled = element.getUIntRequired(u"enabled", 0) != 0;
  values.visible = element.getUIntRequired(u"visible", 0) != 0;
  values.type = static_cast<int32_t>(element.getUIntRequired(u"type", 0));
  switch (timeForm(values.type)) {
    case TimeForm::kNone:
      break;
    case TimeForm::kWhole: {
      uint64_t time = element.getUInt64Required(u"time", 0);
      // The 64-bit value is split into words: 4294967301 gives low 5 and high 1.
      values.timeLow = static_cast<uint32_t>(time);
      values.timeHigh = static_cast<uint32_t>(time >> 32);
      break;
    }
    case TimeForm::kLowWord:
    case TimeForm::kSignedLowWord:
      // Read as "%u" reads, so "-5" and "4294967291" give the same word.
      values.timeLow = element.getUIntRequired(u"time", 0);
      break;
    case TimeForm::kAllBits:
      values.timeLow = 0xFFFFFFFF;
      values.timeHigh = 0xFFFFFFFF;
      break;
  }
  // The masks drop bits beyond the defined days and hours, so stray bits in the document do not
  // reach the task.
  values.daysRestrictions = element.getUIntRequired(u"days_restrictions", 0) & values.kDaysMask;
  values.hoursRestrictions = element.getUIntRequired(u"hours_restrictions", 0) & values.kHoursMask;
  std::string actionName = nolt::toNarrow(element.getStringRequired(u"action_id"));
  // Saved as an unsigned number, so a device of -1 is stored as 4294967295 and the cast turns it
  // back into -1.
  int32_t device = static_cast<int32_t>(element.getUInt(u"communication_device", 0, std::nothrow));
  uint64_t lastScheduled = element.getUInt64Required(u"last_scheduled_time", 0);
  // The high word comes first in this array: 4294967301 gives 1 at index 0 and 5 at index 1.
  values.lastScheduled[0] = static_cast<uint32_t>(lastScheduled >> 32);
  values.lastScheduled[1] = static_cast<uint32_t>(lastScheduled);
  values.scheduledCount = element.getInt(u"scheduled_count", 0, std::nothrow);

  // Held until the task is added, so the hardware, the action found in it and the vehicle id
  // belong together. Without hardware, or with an action the hardware does not know, the function
  // returns without adding a task.
  synchronization::MutexHold hold(vehicle.lock());
  thd::ATrackingHardware* hardware = vehicle.hardware();
  if (hardware == nullptr) return;
  const thd::TrackingHardwareActionDefinition* action = hardware->findActionDefinition(actionName);
  if (action == nullptr) return;
  vehicle.tasks().add(scheduler::SchedulerTask(
      values, std::make_unique<VehicleSchedulerTaskUserData>(vehicle.id(), *action, device)));
}

// Only adds children. Elements left from an earlier save must be gone before the call, or the
// tasks would appear twice.
void saveSchedulerTasks(SchedulerTaskList& tasks, const beacon::RWBOperator& vehicleElement) {
  synchronization::MutexHold hold(tasks.lock());
  for (const scheduler::SchedulerTask& task : tasks.heldTasks()) {
    scheduler::SchedulerTaskValues values = task.values();
    // A type 1 task with a count of 1 is left out, while a type 2 task with the same count is
    // stored.
    if (runsOnce(values.type) && values.scheduledCount != 0) continue;
    const auto* userData = dynamic_cast<const VehicleSchedulerTaskUserData*>(task.userData());
    // Each task starts from a fresh copy of the vehicle's operator, so its element is created
    // under the vehicle and not inside the previous task.
    beacon::RWBOperator element(vehicleElement);
    element.createChild(u".", u"scheduler_task");
    element.setString(u"enabled", values.enabled ? u"1" : u"0");
    element.setString(u"visible", values.visible ? u"1" : u"0");
    // Without vehicle user data the device is written as 0 and the action id as empty text.
    element.setString(u"communication_device",
                      nolt::formatUInt(userData ? static_cast<uint32_t>(userData->communicationDevice()) : 0));
    element.setString(u"type", nolt::formatInt(values.type));
    // Stays "0" for the types whose time is not read back at load.
    std::u16string time = u"0";
    switch (timeForm(values.type)) {
      case TimeForm::kWhole:
        time = nolt::formatUInt64(task.time());
        break;
      case TimeForm::kLowWord:
      case TimeForm::kSignedLowWord:
        time = nolt::formatUInt(values.timeLow);
        break;
      case TimeForm::kNone:
      case TimeForm::kAllBits:
        break;
    }
    element.setString(u"time", time);
    element.setString(u"days_restrictions", nolt::formatUInt(values.daysRestrictions));
    element.setString(u"hours_restrictions", nolt::formatUInt(values.hoursRestrictions));
    element.setString(u"action_id", userData ? nolt::toWide(userData->action().name) : std::u16string());
    element.setString(u"last_scheduled_time", nolt::formatUInt64(task.lastScheduledTime()));
    // Type 0 tasks are stored with a count of 0 whatever they have run; types 1 and 3 get here
    // only with 0.
    element.setString(u"scheduled_count", nolt::formatInt(values.type == 0 ? 0 : values.scheduledCount));
  }
}

}  // namespace vehicles

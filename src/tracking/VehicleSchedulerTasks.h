// The vehicles' scheduler tasks: the user data a vehicle's task carries
// (the hardware action it names and the communication device) and the
// "scheduler_task" elements of a vehicle's element in the vehicles
// document.
//
// Element children (decimal texts, read by name): "enabled", "visible",
// "communication_device" (0 when empty), "type", "time" (by type: 1 the
// 64-bit value, 2 to 4 the low word, 0 none; other types hold all bits and
// write 0), "days_restrictions" (7 bits), "hours_restrictions" (24 bits),
// "action_id", "last_scheduled_time" (64 bits), "scheduled_count" (0 when
// empty). All but the two noted are required.
#ifndef AMBREL_TRACKING_VEHICLE_SCHEDULER_TASKS_H_
#define AMBREL_TRACKING_VEHICLE_SCHEDULER_TASKS_H_

#include <cstdint>
#include <memory>
#include <string>

#include "tracking/SchedulerTask.h"
#include "tracking/TrackingHardwareActionDefinition.h"

class SchedulerTaskList;

namespace beacon {
class ROperator;
class RWBOperator;
}  // namespace beacon

namespace vehicles {

class Vehicle;

// "__vehicle_" and the vehicle id in decimal.
std::u16string vehicleTaskKey(int32_t vehicleId);

class VehicleSchedulerTaskUserData : public scheduler::ASchedulerTaskUserData {
 public:
  VehicleSchedulerTaskUserData(int32_t vehicleId, const thd::TrackingHardwareActionDefinition& action,
                               int32_t communicationDevice);

  // The actions' names and the devices are equal; the keys are not compared.
  bool equals(const scheduler::ASchedulerTaskUserData& other) const override;
  // Reads the vehicle id back from the key.
  std::unique_ptr<scheduler::ASchedulerTaskUserData> clone() const override;

  const thd::TrackingHardwareActionDefinition& action() const { return action_; }
  int32_t communicationDevice() const { return communicationDevice_; }

 private:
  thd::TrackingHardwareActionDefinition action_;
  int32_t communicationDevice_;
};

// Reads the task `element` stands on and adds it to the vehicle's list when
// the vehicle's hardware has the action it names; otherwise drops it.
// Throws nolt::exception "Can't read." for a missing required value.
void loadSchedulerTask(Vehicle& vehicle, const beacon::ROperator& element);

// Appends a "scheduler_task" child to `vehicleElement` for each task of
// `tasks` that is stored (types 1 and 3 that have run are not).
void saveSchedulerTasks(SchedulerTaskList& tasks, const beacon::RWBOperator& vehicleElement);

}  // namespace vehicles

#endif  // AMBREL_TRACKING_VEHICLE_SCHEDULER_TASKS_H_

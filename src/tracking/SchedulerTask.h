// A scheduler task: an action of some application to run at times given by
// a type, a time value and allowed days and hours, with its enabled and
// visible flags and a record of when it last ran and how often. The
// application's own data travel with the task as user data, which the task
// owns and clones when it is copied. This system only keeps tasks; nothing
// here runs them.
#ifndef AMBREL_TRACKING_SCHEDULER_TASK_H_
#define AMBREL_TRACKING_SCHEDULER_TASK_H_

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/synchronization/mutex.h"

namespace scheduler {

// The application's data of a task, identified by a key.
class ASchedulerTaskUserData {
 public:
  explicit ASchedulerTaskUserData(std::u16string key) : key_(std::move(key)) {}
  virtual ~ASchedulerTaskUserData() = default;

  // The keys are equal.
  virtual bool equals(const ASchedulerTaskUserData& other) const { return key_ == other.key_; }
  // Not equals (through the virtual equals).
  virtual bool differs(const ASchedulerTaskUserData& other) const { return !equals(other); }
  // A new object with the same key (and, in subclasses, the same data).
  virtual std::unique_ptr<ASchedulerTaskUserData> clone() const;

  const std::u16string& key() const { return key_; }

 private:
  std::u16string key_;
};

// The stored fields of a task.
struct SchedulerTaskValues {
  // Types 0 to 4 are stored; type 1 uses the whole time value, types 2 to 4
  // the low word, type 0 holds 0.
  static constexpr uint32_t kDaysMask = 0x7F;      // one flag per day of the week
  static constexpr uint32_t kHoursMask = 0xFFFFFF;  // one flag per hour of the day

  bool enabled = false;
  bool visible = false;
  int32_t type = 0;
  uint32_t timeLow = 0;
  uint32_t timeHigh = 0;
  uint32_t daysRestrictions = 0;
  uint32_t hoursRestrictions = 0;
  // The last scheduled time; the first word is the high half.
  uint32_t lastScheduled[2] = {0, 0};
  int32_t scheduledCount = 0;
};

class SchedulerTask {
 public:
  SchedulerTask() = default;
  SchedulerTask(const SchedulerTaskValues& values, std::unique_ptr<ASchedulerTaskUserData> userData);
  // Copies every field under both tasks' locks and clones the user data.
  SchedulerTask(const SchedulerTask& other);
  SchedulerTask& operator=(const SchedulerTask& other) { return assign(other); }
  SchedulerTask& assign(const SchedulerTask& other);
  virtual ~SchedulerTask() = default;

  // Copies taken under the task's lock.
  SchedulerTaskValues values() const;
  // High word << 32 | low word.
  uint64_t time() const;
  uint32_t daysRestrictions() const;
  uint32_t hoursRestrictions() const;
  uint64_t lastScheduledTime() const;
  // The user data (owned by the task); null when it has none.
  const ASchedulerTaskUserData* userData() const;

 private:
  mutable synchronization::Mutex lock_;
  SchedulerTaskValues values_;
  std::unique_ptr<ASchedulerTaskUserData> userData_;
};

}  // namespace scheduler

#endif  // AMBREL_TRACKING_SCHEDULER_TASK_H_

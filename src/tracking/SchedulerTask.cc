/*
 * Copies and reads a task under its own lock. Copying goes through assign, which holds both tasks'
 * locks and gives the target a clone of the user data, so two tasks never share it.
 */
#include "tracking/SchedulerTask.h"

#include <utility>

namespace scheduler {

using synchronization::MutexHold;

// Carries only the key: a subclass with data of its own must override this, or a copied task loses
// them.
std::unique_ptr<ASchedulerTaskUserData> ASchedulerTaskUserData::clone() const {
  return std::make_unique<ASchedulerTaskUserData>(key_);
}

SchedulerTask::SchedulerTask(const SchedulerTaskValues& values, std::unique_ptr<ASchedulerTaskUserData> userData)
    : values_(values), userData_(std::move(userData)) {}

SchedulerTask::SchedulerTask(const SchedulerTask& other) { assign(other); }

SchedulerTask& SchedulerTask::assign(const SchedulerTask& other) {
  if (&other == this) return *this;
  MutexHold target(lock_);
  MutexHold source(other.lock_);
  values_ = other.values_;
  userData_ = other.userData_ ? other.userData_->clone() : nullptr;
  return *this;
}

SchedulerTaskValues SchedulerTask::values() const {
  MutexHold hold(lock_);
  return values_;
}

uint64_t SchedulerTask::time() const {
  MutexHold hold(lock_);
  // Widened before the shift, which a 32-bit value could not take: high 1 and low 2 give
  // 4294967298.
  return static_cast<uint64_t>(values_.timeHigh) << 32 | values_.timeLow;
}

uint32_t SchedulerTask::daysRestrictions() const {
  MutexHold hold(lock_);
  return values_.daysRestrictions;
}

uint32_t SchedulerTask::hoursRestrictions() const {
  MutexHold hold(lock_);
  return values_.hoursRestrictions;
}

uint64_t SchedulerTask::lastScheduledTime() const {
  MutexHold hold(lock_);
  return static_cast<uint64_t>(values_.lastScheduled[0]) << 32 | values_.lastScheduled[1];
}

const ASchedulerTaskUserData* SchedulerTask::userData() const {
  MutexHold hold(lock_);
  // The pointer is good until the next assign or the task's end.
  return userData_.get();
}

}  // namespace scheduler

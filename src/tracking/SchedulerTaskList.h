// A vehicle's scheduler tasks in the order they were added, with the
// vehicle's scheduling-enabled flag. The list lock guards the list, the
// flag and the tasks.
#ifndef AMBREL_TRACKING_SCHEDULER_TASK_LIST_H_
#define AMBREL_TRACKING_SCHEDULER_TASK_LIST_H_

#include <vector>

#include "foundation/synchronization/mutex.h"
#include "tracking/SchedulerTask.h"

class SchedulerTaskList {
 public:
  SchedulerTaskList() { tasks_.reserve(1000); }
  SchedulerTaskList(const SchedulerTaskList&) = delete;
  SchedulerTaskList& operator=(const SchedulerTaskList&) = delete;

  // Appends a copy of `task`.
  void add(const scheduler::SchedulerTask& task) {
    synchronization::MutexHold hold(lock_);
    tasks_.push_back(task);
  }
  // Copies of the tasks.
  std::vector<scheduler::SchedulerTask> tasks() {
    synchronization::MutexHold hold(lock_);
    return tasks_;
  }
  bool enabled() {
    synchronization::MutexHold hold(lock_);
    return enabled_;
  }
  void setEnabled(bool enabled) {
    synchronization::MutexHold hold(lock_);
    enabled_ = enabled;
  }
  // For a walk over the tasks in place.
  synchronization::Mutex& lock() { return lock_; }
  const std::vector<scheduler::SchedulerTask>& heldTasks() const { return tasks_; }

 private:
  std::vector<scheduler::SchedulerTask> tasks_;
  synchronization::Mutex lock_;
  bool enabled_ = true;
};

#endif  // AMBREL_TRACKING_SCHEDULER_TASK_LIST_H_

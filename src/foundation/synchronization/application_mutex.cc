/*
 * Settles at construction whether another process came first; later calls only read that stored
 * answer.
 */
#include "foundation/synchronization/application_mutex.h"

#include "platform/instance_lock.h"

namespace synchronization {

ApplicationMutex::ApplicationMutex(std::string_view name)
    : name_(name),
      lock_(std::make_unique<platform::InstanceLock>(name)),
      alreadyExisted_(lock_->heldElsewhere()) {}

// Defined here because the header only forward-declares InstanceLock, and unique_ptr needs the
// complete type to delete it.
ApplicationMutex::~ApplicationMutex() = default;

bool ApplicationMutex::anotherInstance(bool bringToFront, std::u16string_view windowClass,
                                       std::u16string_view windowTitle) {
  if (alreadyExisted_ && bringToFront) platform::requestRaise(name_, windowClass, windowTitle);
  return alreadyExisted_;
}

}  // namespace synchronization

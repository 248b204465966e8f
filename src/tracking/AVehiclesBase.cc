/*
 * Guards each field of a tree node with its own lock and counts the uses of the node. Getters
 * return copies made under the lock, so a name stays intact while another thread renames the node.
 */
#include "tracking/AVehiclesBase.h"

#include <utility>

namespace vehicles {

using synchronization::MutexHold;

AVehiclesBase::AVehiclesBase(VehiclesGroup* parent, std::u16string name, beacon::Doc* document,
                             std::u16string folder)
    : parent_(parent), document_(document), name_(std::move(name)), folder_(std::move(folder)) {}

VehiclesGroup* AVehiclesBase::parent() {
  MutexHold hold(parentLock_);
  // The lock covers reading the pointer, not the group it points to.
  return parent_;
}

beacon::Doc* AVehiclesBase::document() {
  MutexHold hold(documentLock_);
  return document_;
}

void AVehiclesBase::setDocument(beacon::Doc* document) {
  MutexHold hold(documentLock_);
  document_ = document;
}

std::u16string AVehiclesBase::name() {
  MutexHold hold(nameLock_);
  return name_;
}

void AVehiclesBase::setName(std::u16string_view name) {
  MutexHold hold(nameLock_);
  name_ = name;
}

std::u16string AVehiclesBase::folder() {
  MutexHold hold(folderLock_);
  return folder_;
}

void AVehiclesBase::setFolder(std::u16string_view folder) {
  MutexHold hold(folderLock_);
  folder_ = folder;
}

int32_t AVehiclesBase::useCount() {
  std::lock_guard hold(useCountLock_);
  return useCount_;
}

void AVehiclesBase::addUse() {
  std::lock_guard hold(useCountLock_);
  ++useCount_;
}

void AVehiclesBase::giveBack() {
  std::lock_guard hold(useCountLock_);
  // Notifying under the lock keeps a waiter that goes on to destroy the node from returning before
  // this call is done with `unused_`.
  if (--useCount_ == 0) unused_.notify_all();
}

void AVehiclesBase::waitUntilUnused() {
  std::unique_lock hold(useCountLock_);
  unused_.wait(hold, [this] { return useCount_ == 0; });
}

}  // namespace vehicles

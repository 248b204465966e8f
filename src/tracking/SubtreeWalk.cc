/*
 * Walks a tree with an explicit stack of levels in place of recursion. Each level has one lock in
 * locks_ and remembers how long prefix_ was before it, so enter and leave must change all three
 * together. next() hands a group out first and enters it on the following call.
 */
#include "tracking/SubtreeWalk.h"

#include <algorithm>
#include <utility>

#include "tracking/NodeNames.h"
#include "tracking/VehiclesGroup.h"

namespace vehicles {

PathLocks::~PathLocks() {
  while (!held_.empty()) releaseLast();
}

void PathLocks::take(synchronization::Mutex& lock) {
  // Room first, so that a lock taken is always one released.
  if (held_.size() == held_.capacity()) held_.reserve(std::max<size_t>(16, 2 * held_.capacity()));
  lock.lock();
  held_.push_back(&lock);
}

void PathLocks::releaseLast() {
  held_.back()->unlock();
  held_.pop_back();
}

SubtreeWalk::SubtreeWalk(VehiclesGroup& root) : followsNames_(false) {
  path_.push_back(Level{&root, 0, 0});
  locks_.take(root.childrenLock_);
}

SubtreeWalk::SubtreeWalk(VehiclesGroup& root, std::u16string prefix)
    : prefix_(std::move(prefix)), followsNames_(true) {
  path_.push_back(Level{&root, 0, prefix_.size()});
  locks_.take(root.childrenLock_);
}

AVehiclesBase* SubtreeWalk::next() {
  if (pending_ != nullptr) {
    // Entered only now, so that skip() could still cancel it and parent() and position() kept
    // naming the place of the group itself.
    enter(*pending_);
    pending_ = nullptr;
  }
  for (;;) {
    Level& level = path_.back();
    if (level.next < level.group->children_.size()) {
      AVehiclesBase* node = level.group->children_[level.next++].get();
      if (node->nodeKind() == kGroupNode) pending_ = static_cast<VehiclesGroup*>(node);
      return node;
    }
    // The root stays entered: its lock is held until the walk ends.
    if (path_.size() == 1) return nullptr;
    leave();
  }
}

void SubtreeWalk::enter(VehiclesGroup& group) {
  locks_.take(group.childrenLock_);
  size_t length = prefix_.size();
  if (followsNames_) {
    prefix_ += escapedNodeName(group.name());
    prefix_ += u'/';
  }
  path_.push_back(Level{&group, 0, length});
}

void SubtreeWalk::leave() {
  locks_.releaseLast();
  // With prefix "a/" (length 2), entering "b" makes "a/b/" and leaving cuts it back to 2. Without
  // names it stays empty.
  prefix_.resize(path_.back().prefixLength);
  path_.pop_back();
}

}  // namespace vehicles

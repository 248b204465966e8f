// Walking the vehicles tree without recursion: a tree is as deep as its
// longest full name, so no walk may spend stack per level.
//
// A walk holds the children lock of every group on its path, taken from the
// top down and released innermost first as it climbs back, which is the
// lock order a recursive walk would keep.
#ifndef AMBREL_TRACKING_SUBTREE_WALK_H_
#define AMBREL_TRACKING_SUBTREE_WALK_H_

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/synchronization/mutex.h"

namespace vehicles {

class AVehiclesBase;
class VehiclesGroup;

// Locks taken one below the other, released in reverse order.
class PathLocks {
 public:
  PathLocks() = default;
  ~PathLocks();
  PathLocks(const PathLocks&) = delete;
  PathLocks& operator=(const PathLocks&) = delete;

  void take(synchronization::Mutex& lock);
  // Releases the lock taken last.
  void releaseLast();

 private:
  std::vector<synchronization::Mutex*> held_;
};

// Hands out the nodes below a group depth first, each group's children in
// list order. The root's children lock is held for the whole walk.
class SubtreeWalk {
 public:
  // A walk that does not follow names.
  explicit SubtreeWalk(VehiclesGroup& root);
  // A walk that follows full names: `prefix` is the full-name prefix of the
  // root's children, extended by each group's name and "/" on entering it.
  SubtreeWalk(VehiclesGroup& root, std::u16string prefix);

  // The next node, null at the end. A group handed out is entered by the
  // next call unless skip() is called first.
  AVehiclesBase* next();
  // Leaves the group handed out last unvisited.
  void skip() { pending_ = nullptr; }
  // The group that holds the node handed out last, and its place there.
  VehiclesGroup& parent() const { return *path_.back().group; }
  size_t position() const { return path_.back().next - 1; }
  // The full-name prefix of the node handed out last (walks following
  // names only).
  const std::u16string& prefix() const { return prefix_; }

 private:
  struct Level {
    VehiclesGroup* group;
    size_t next;          // place of the next child to hand out
    size_t prefixLength;  // prefix_ length before entering the group
  };
  void enter(VehiclesGroup& group);
  void leave();

  PathLocks locks_;
  std::vector<Level> path_;
  std::u16string prefix_;
  bool followsNames_;
  VehiclesGroup* pending_ = nullptr;
};

}  // namespace vehicles

#endif  // AMBREL_TRACKING_SUBTREE_WALK_H_

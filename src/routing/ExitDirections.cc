/*
 * Gives each exit of a junction a direction word from its angle to the incoming road. The first
 * overload builds one entry per branch and a last one for the route's own road, then classifies
 * them by sector. When asked to separate, it runs three passes over the entries: equal angles are
 * split, triples are spread, and remaining clashes are settled one exit at a time, with the
 * settled flag carried from the second pass to the third. The second overload feeds it from route
 * point records and writes the words back as manoeuvres.
 */
#include "routing/ExitDirections.h"

#include <algorithm>
#include <cstdlib>

#include "routing/JunctionBranches.h"
#include "routing/JunctionGeometry.h"
#include "routing_core/ARouting.h"
#include "routing_core/PolylineBearing.h"

namespace rtg {

namespace {

struct Entry {
  bool allowed = true;
  uint16_t angle = 0;
  int16_t deviation = 0;
  int direction = 0;
  bool settled = false;
  const geometry::VectorC* polyline = nullptr;
  const ExitBranch* branch = nullptr;  // null for the route's own road

  void classify() { direction = directionSector(angle, deviation); }
};

// Pulls later entries off the angle of an earlier one, one degree towards
// the side of the earlier polyline on which the later one lies.
void separateEqualAngles(std::vector<Entry>& entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    for (size_t j = i + 1; j < entries.size(); ++j) {
      if (entries[i].angle != entries[j].angle) continue;
      const geometry::VectorC& reference = *entries[i].polyline;
      const geometry::VectorC& other = *entries[j].polyline;
      for (uint32_t p = 0; p < other.count(); ++p) {
        int side = reference.sideOfPoint(other[p]);
        // A point with side 0 does not tell which way to pull, so the first point off the
        // reference decides; if there is none, the two angles stay equal.
        if (side == 0) continue;
        entries[j].angle = normalizeDegrees(entries[j].angle + (side == 1 ? 1 : -1));
        entries[j].classify();
        break;
      }
    }
  }
}

// Three unsettled exits sharing one direction: the rightmost moves one word
// to the right, the leftmost one to the left; all three are settled.
void spreadTriples(std::vector<Entry>& entries) {
  if (entries.size() < 3) return;
  for (size_t k = 0; k < entries.size(); ++k) {
    if (entries[k].settled) continue;
    std::vector<size_t> group{k};
    for (size_t o = 0; o < entries.size(); ++o) {
      if (o != k && !entries[o].settled && entries[o].direction == entries[k].direction) group.push_back(o);
    }
    // Only a group of exactly three is handled; pairs and larger groups are left to
    // settleConflicts(). Three exits at word 4 end at 3, 4 and 5, while at either extreme word the
    // outer one stays.
    if (group.size() != 3) continue;
    std::stable_sort(group.begin(), group.end(),
                     [&entries](size_t a, size_t b) { return entries[a].angle < entries[b].angle; });
    Entry& right = entries[group[0]];
    Entry& left = entries[group[2]];
    if (right.direction > kSharpRight) --right.direction;
    if (left.direction < kSharpLeft) ++left.direction;
    for (size_t g : group) entries[g].settled = true;
  }
}

bool permitted(routing::ARouting& provider, const Entry& e) {
  return e.branch == nullptr || provider.turnAllowed(e.branch->from, e.branch->item);
}

// Settles the permitted exits one by one, nearest its sector centre first,
// moving one that meets a settled exit of its own word to a free neighbour.
void settleConflicts(routing::ARouting& provider, std::vector<Entry>& entries) {
  // Each round settles one exit, so as many rounds as entries are enough.
  for (size_t round = 0; round < entries.size(); ++round) {
    Entry* candidate = nullptr;
    for (Entry& e : entries) {
      if (e.settled || !e.allowed) continue;
      if (candidate == nullptr || std::abs(e.deviation) < std::abs(candidate->deviation)) candidate = &e;
    }
    if (candidate == nullptr) return;
    int d = candidate->direction;
    bool belowTaken = false;
    bool aboveTaken = false;
    Entry* conflict = nullptr;
    for (Entry& s : entries) {
      // Only exits that are settled and permitted hold a word; a forbidden one blocks nothing.
      if (!s.settled || !permitted(provider, s)) continue;
      if (d >= 2 && s.direction == d - 1) belowTaken = true;
      if (d <= 6 && s.direction == d + 1) aboveTaken = true;
      if (s.direction == d) conflict = &s;
    }
    // Two exits on opposite sides of the sector centre, each within 20 of it, both give way when
    // both neighbouring words are free: at word 4, deviations 10 and -15 become words 3 and 5.
    if (conflict != nullptr && !belowTaken && !aboveTaken && candidate->deviation != 0 &&
        conflict->deviation != 0 && (candidate->deviation > 0) != (conflict->deviation > 0) &&
        std::abs(candidate->deviation) <= 20 && std::abs(conflict->deviation) <= 20) {
      Entry& rightward = candidate->deviation > 0 ? *candidate : *conflict;
      Entry& leftward = candidate->deviation > 0 ? *conflict : *candidate;
      rightward.direction = std::max(rightward.direction - 1, int{kSharpRight});
      leftward.direction = std::min(leftward.direction + 1, int{kSharpLeft});
      conflict->settled = true;
    } else if (conflict != nullptr) {
      // Otherwise only the candidate moves, and only to a free word on its own side; with a
      // deviation of 0, or that word taken, it keeps the shared one.
      if (candidate->deviation > 0 && !belowTaken && d > kSharpRight) --candidate->direction;
      if (candidate->deviation < 0 && !aboveTaken && d < kSharpLeft) ++candidate->direction;
    }
    candidate->settled = true;
  }
}

}  // namespace

std::vector<int> assignExitDirections(routing::ARouting& provider, const geometry::VectorC& incoming,
                                      const geometry::VectorC& outgoing, const std::vector<ExitBranch>& branches,
                                      bool separate) {
  std::vector<Entry> entries;
  entries.reserve(branches.size() + 1);
  for (const ExitBranch& b : branches) {
    Entry e;
    e.allowed = provider.turnAllowed(b.from, b.item);
    e.angle = junctionAngle(incoming, b.polyline);
    e.polyline = &b.polyline;
    e.branch = &b;
    entries.push_back(e);
  }
  Entry route;
  route.angle = junctionAngle(incoming, outgoing);
  route.polyline = &outgoing;
  entries.push_back(route);
  for (Entry& e : entries) e.classify();

  // The order matters: settleConflicts() settles every permitted exit, so run earlier it would
  // leave spreadTriples() none of them to spread. Splitting angles first gives both later passes
  // the updated directions.
  if (separate) {
    separateEqualAngles(entries);
    spreadTriples(entries);
    settleConflicts(provider, entries);
  }
  std::vector<int> directions;
  directions.reserve(entries.size());
  for (const Entry& e : entries) directions.push_back(e.direction);
  return directions;
}

bool assignExitDirections(routing::ARouting& provider, RoutePointInfo& incoming, RoutePointInfo& outgoing,
                          std::vector<BranchRecord>& branches, bool separate) {
  bool measurable = isMeasurable(incoming) && isMeasurable(outgoing);
  std::vector<ExitBranch> exits;
  exits.reserve(branches.size());
  for (BranchRecord& b : branches) {
    // isMeasurable() stands first so that it is called for every branch; the other way round, &&
    // would skip it after the first failure.
    measurable = isMeasurable(b.own) && measurable;
    exits.push_back(ExitBranch{b.from, b.own.key(), polylineOf(b.own)});
  }
  std::vector<int> words = assignExitDirections(provider, polylineOf(incoming), polylineOf(outgoing), exits, separate);
  for (size_t i = 0; i < branches.size(); ++i) {
    branches[i].own.setManeuver(ManoeuvreRecord{2, static_cast<uint32_t>(words[i]), 0, 0});
  }
  // The route's word is the last one; the list is never empty, because the route's entry is always
  // added.
  incoming.setManeuver(ManoeuvreRecord{2, static_cast<uint32_t>(words.back()), 0, 0});
  return measurable;
}

}  // namespace rtg

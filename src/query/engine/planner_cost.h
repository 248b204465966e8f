// The planner's cost of a descriptor for each kind of access, and the choice
// of the cheapest. Cost figures are signed 32-bit and the cost wraps as
// 32-bit arithmetic does.
#ifndef AMBREL_QUERY_ENGINE_PLANNER_COST_H_
#define AMBREL_QUERY_ENGINE_PLANNER_COST_H_

#include <cstdint>
#include <vector>

#include "query_core/storage_engine.h"

namespace tie_engine::cost {

inline std::int32_t wrapped(std::uint32_t value) { return static_cast<std::int32_t>(value); }
inline std::uint32_t u(std::int32_t value) { return static_cast<std::uint32_t>(value); }

inline std::int32_t read(const curInfo& d) { return wrapped(u(d.rowCount()) * u(d.readCost()) + u(d.fixedCost())); }
inline std::int32_t modif(const curInfo& d) {
  return wrapped(u(d.rowCount()) * (u(d.readCost()) + u(d.updateCost())) + u(d.fixedCost()));
}
inline std::int32_t modifNF(const curInfo& d) {
  return wrapped(u(d.rowCount()) * u(d.updateCost()) + u(d.fixedCost()));
}
inline std::int32_t remove(const curInfo& d) {
  return wrapped(u(d.rowCount()) * (u(d.readCost()) + u(d.deleteCost())) + u(d.fixedCost()));
}
inline std::int32_t removeNF(const curInfo& d) {
  return wrapped(u(d.rowCount()) * u(d.deleteCost()) + u(d.fixedCost()));
}
// The insert of one relation compares insertCost alone; the insert target
// of a plan over several relations adds the relation's size.
inline std::int32_t insertOnly(const curInfo& d) { return d.insertCost(); }
inline std::int32_t insert(const curInfo& d) {
  return wrapped(u(d.rowCount()) * u(d.insertCost()) + u(d.fixedCost()));
}

// The cheapest of candidates[first ..] (not empty) by cost × multiplier: the
// first is the provisional choice and a later one replaces it only when it
// costs strictly less.
template <typename Cost>
curInfo* cheapest(const std::vector<curInfo*>& candidates, size_t first, Cost costOf, std::int32_t multiplier = 1) {
  auto total = [&](const curInfo& d) { return wrapped(u(costOf(d)) * u(multiplier)); };
  curInfo* best = candidates[first];
  std::int32_t bestCost = total(*best);
  for (size_t i = first + 1; i < candidates.size(); ++i) {
    std::int32_t c = total(*candidates[i]);
    if (c < bestCost) {
      best = candidates[i];
      bestCost = c;
    }
  }
  return best;
}

}  // namespace tie_engine::cost

#endif  // AMBREL_QUERY_ENGINE_PLANNER_COST_H_

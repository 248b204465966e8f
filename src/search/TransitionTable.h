// The search wizard's transition table: for each (state, event) the list
// of targets the state's handler picks from by index.
#ifndef AMBREL_SEARCH_TRANSITIONTABLE_H_
#define AMBREL_SEARCH_TRANSITIONTABLE_H_

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace search {

using TransitionTable = std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>>;

// The table, built anew.
TransitionTable buildTransitionTable();

}  // namespace search

#endif  // AMBREL_SEARCH_TRANSITIONTABLE_H_

// The planner's record of one relation of a plan over several relations, in
// nesting order: the chosen descriptor and the join conditions (conjuncts of
// the planner's working predicate) that link it to the relations before it.
// Both are borrowed from the planner.
#ifndef AMBREL_QUERY_ENGINE_CROSS_LEVEL_H_
#define AMBREL_QUERY_ENGINE_CROSS_LEVEL_H_

#include <vector>

namespace tie {
class node;
}

namespace tie_engine {

class curInfo;

struct crossLevel {
  curInfo* descriptor = nullptr;
  std::vector<tie::node*> conditions;
};

}  // namespace tie_engine

#endif  // AMBREL_QUERY_ENGINE_CROSS_LEVEL_H_

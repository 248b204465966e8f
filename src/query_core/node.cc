/*
 * Gives tree nodes their default behaviour: match tests the kind and records a label, while
 * addChild and the eval methods throw tieError unless a subclass overrides them.
 */
#include "query_core/node.h"

#include "foundation/site_log.h"
#include "query_core/tie_error.h"

namespace tie {

bool node::match(const node& pattern, Bindings& bindings) {
  // The pattern's code is asked of this node, so a pattern of code 2 fits a true node, but not the
  // reverse.
  if (!isKindOf(pattern.typeCode())) return false;
  if (pattern.label != 0) bindings.emplace_back(pattern.label, this);
  return true;
}

bool node::bindDerivesFromValues() const {
  for (std::size_t i = 0; i < childCount(); ++i) {
    if (child(i)->bindDerivesFromValues()) return true;
  }
  return false;
}

void node::addChild(std::unique_ptr<node> child) {
  (void)child;
  NOLT_THROW(tieError, "node::addChild cannot call virtual node::addChild directly");
}

bool predicate::eval() { NOLT_THROW(tieError, "predicate::eval cannot evaluate directly predicate superclass"); }

atom valueNode::eval() { NOLT_THROW(tieError, "valueNode::eval cannot evaluate this node directly"); }

}  // namespace tie

// The one switch from type codes to node classes.
#include "foundation/site_log.h"
#include "query_core/node.h"
#include "query_core/node_bool.h"
#include "query_core/node_collation.h"
#include "query_core/node_compare.h"
#include "query_core/node_not.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"

namespace tie {

// Creates an empty node of the same class; operands, children and values are left for copy() to
// fill in. Codes without a class here, 62 among them, give null, and callers must test for that.
std::unique_ptr<node> cloneNodeByType(const node& n) {
  int code = n.typeCode();
  switch (code) {
    case 1:
      return std::make_unique<tie_engine::wildcard>();
    case 2:
      return std::make_unique<predicate>();
    case 3:
      return std::make_unique<notNode>();
    case 4:
      return std::make_unique<boolNode>();
    case 5:
      return std::make_unique<andNode>();
    case 6:
      return std::make_unique<orNode>();
    case 10:
      return std::make_unique<trueNode>();
    case 11:
      return std::make_unique<falseNode>();
    case 12:
      return std::make_unique<compareNode>();
    case 51:
      return std::make_unique<valueNode>();
    case 58:
      return std::make_unique<constNode>();
    case 59:
      return std::make_unique<argNode>();
    case 63:
      // The charset is handed over at construction. The cast relies on codes 63 and 65 being
      // reported only by classes derived from CollationStringNode.
      return std::make_unique<BeginLikeStringNode>(static_cast<const CollationStringNode&>(n).charset());
    case 64:
      return std::make_unique<BeginLikeWstringNode>();
    case 65:
      return std::make_unique<MiddleLikeStringNode>(static_cast<const CollationStringNode&>(n).charset());
    case 66:
      return std::make_unique<MiddleLikeWstringNode>();
    case 67:
      return std::make_unique<WordsBeginWstringNode>();
    default:
      // One class serves all these codes, so the code itself has to be passed on.
      if (code >= cmpNode::kFirstCode && code <= cmpNode::kLastCode) return std::make_unique<cmpNode>(code);
      return nullptr;
  }
}

// Recursion runs through the virtual copy(): compareNode::copy and notNode::copy call back here
// for their operands or child.
std::unique_ptr<node> deepCopyNode(const node& n) {
  std::unique_ptr<node> copy = cloneNodeByType(n);
  if (!copy) NOLT_THROW(tieError, "deepCopyNode cannot copy a node of type %d", n.typeCode());
  copy->copy(n);
  return copy;
}

std::unique_ptr<node> deepCopyNodeIfNeeded(const node& n) {
  std::unique_ptr<node> copy = cloneNodeByType(n);
  if (!copy) NOLT_THROW(tieError, "deepCopyNodeIfNeeded cannot copy a node of type %d", n.typeCode());
  // An inner node comes back as an empty shell without children, and nothing else that copy()
  // would carry over is set either.
  if (n.isLeaf()) copy->copy(n);
  return copy;
}

}  // namespace tie

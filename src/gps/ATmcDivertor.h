// The route divertor's interfaces: the divertor itself, the routing-graph
// view it blocks road elements through, and the walker over the current
// route's road elements. The navigation screen implements the two callbacks.
// GUI thread.
#ifndef AMBREL_GPS_A_TMC_DIVERTOR_H_
#define AMBREL_GPS_A_TMC_DIVERTOR_H_

#include <optional>
#include <string>

#include "gps/RoadElementId.h"

namespace rdstmc {

class ATmcDivertorBoardCbk;

// The routing graph and the driver, as the divertor acts on them.
class ATmcDivertorGraphCbk {
 public:
  virtual ~ATmcDivertorGraphCbk() = default;
  // Computes the route again from the current position.
  virtual void recomputeRoute() = 0;
  // Forbids the road element in the route search.
  virtual void blockElement(const RoadElementId& element) = 0;
  // Allows it again (once per earlier block).
  virtual void unblockElement(const RoadElementId& element) = 0;
  // Shows the message text; true when the driver accepts the detour.
  virtual bool askUser(const std::u16string& text) = 0;
};

// The current route's road elements in route order.
class ATmcDivertorRouteCbk {
 public:
  virtual ~ATmcDivertorRouteCbk() = default;
  // Restarts at the route's first element; none for an empty route.
  virtual std::optional<RoadElementId> firstElement() = 0;
  // The element after the last one handed out; none at the end.
  virtual std::optional<RoadElementId> nextElement() = 0;
};

class ATmcDivertor {
 public:
  virtual ~ATmcDivertor() = default;
  // Follows `board` (none: keeps its state and does nothing on updates)
  // and blocks through `graph` (not owned; none: never blocks).
  virtual void attach(ATmcDivertorBoardCbk* board, ATmcDivertorGraphCbk* graph) = 0;
  // Takes the board's changes and, when anything changed or `force` is set,
  // acts on the first affected element of `route`.
  virtual void update(bool force, ATmcDivertorRouteCbk& route) = 0;
  // Unblocks what it blocked and forgets the feed and the driver's answers.
  virtual void reset() = 0;
};

}  // namespace rdstmc

#endif  // AMBREL_GPS_A_TMC_DIVERTOR_H_

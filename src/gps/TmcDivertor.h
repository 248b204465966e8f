// The TMC route divertor: keeps, for every road element of a diverting or
// routing-relevant message on the board, the id of that message, and on
// each check blocks the first affected element of the route (at once or
// after asking the driver, once per message text, by the board's mode) and
// has the route computed again. Blocks and answers last until reset.
#ifndef AMBREL_GPS_TMC_DIVERTOR_H_
#define AMBREL_GPS_TMC_DIVERTOR_H_

#include <map>
#include <set>
#include <string>

#include "gps/ATmcDivertor.h"

namespace rdstmc {

// Road elements in order of parcel, then edge, then map id, each unsigned.
bool compareRoadElementIds(const RoadElementId& a, const RoadElementId& b);

struct RoadElementIdLess {
  bool operator()(const RoadElementId& a, const RoadElementId& b) const { return compareRoadElementIds(a, b); }
};

class TmcDivertor : public ATmcDivertor {
 public:
  TmcDivertor() = default;
  TmcDivertor(const TmcDivertor&) = delete;
  TmcDivertor& operator=(const TmcDivertor&) = delete;
  // Unblocks what it blocked.
  ~TmcDivertor() override;

  // With a board: switches its feed on, drops its pending lists, resets and
  // enters the full feed.
  void attach(ATmcDivertorBoardCbk* board, ATmcDivertorGraphCbk* graph) override;
  void update(bool force, ATmcDivertorRouteCbk& route) override;
  void reset() override;

 private:
  using Affected = std::multimap<RoadElementId, int, RoadElementIdLess>;

  // Follows one batch of the board's lists; true when the batch changed
  // anything.
  bool takeChanges();
  // The text of the element's first message still on the board; empty when
  // none is.
  std::u16string textOf(const RoadElementId& element);
  // Acts on the first affected element of the route, if any.
  void walk(ATmcDivertorRouteCbk& route);
  void block(const RoadElementId& element);

  ATmcDivertorBoardCbk* board_ = nullptr;
  ATmcDivertorGraphCbk* graph_ = nullptr;
  // Multimap insertion order among equal elements is kept: the element's
  // first entry is its oldest.
  Affected affected_;
  std::set<std::u16string> accepted_;
  std::set<std::u16string> declined_;
  std::multiset<RoadElementId, RoadElementIdLess> blocked_;
};

}  // namespace rdstmc

#endif  // AMBREL_GPS_TMC_DIVERTOR_H_

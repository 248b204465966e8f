// The traffic message list's entries in display order, and what a row shows
// of one. Messages run by distance from a reference point ascending; one
// arriving at a distance already listed goes before those, and messages
// whose location is not in the table (kind 1) follow all others in arrival
// order. A message without road elements, or whose first element has no
// known position, counts distance 0.
#ifndef AMBREL_SCREENS_TMC_MESSAGE_LIST_H_
#define AMBREL_SCREENS_TMC_MESSAGE_LIST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/tm_point.h"
#include "gps/TmcMessageRecord.h"

namespace magma {
struct MpvIds;
}
namespace usr {
class AUserObjectManager;
}

namespace korvane {

class TmcMessageList {
 public:
  struct Entry {
    TmcMessageRecord record;
    double distance = 0;  // metres
  };

  // Inserts a copy of `record` at `distance`; answers its index.
  size_t insert(const TmcMessageRecord& record, double distance);
  // Replaces the entries with `arrivals`, given in arrival order, in the
  // order that inserting them one by one would give (without moving each
  // entry along the list at every insertion).
  void assign(std::vector<Entry> arrivals);
  // Removes the entry of message `id`; false when none is listed.
  bool remove(int id);
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// The map entity of a road element (category 1).
magma::MpvIds roadEntity(const RoadElementId& element);
// Metres from `reference` to the first road element's position; 0 without
// road elements or when that position is missing.
double messageDistance(const TmcMessageRecord& record, TmPoint<int> reference, usr::AUserObjectManager& userObjects);
// "prefix: event suffix" as the board composes a message's text.
std::u16string messageRowText(const TmcMessageRecord& record);
// The icon of the update class; 0 (none) for 0 and 32 or more.
int updateClassIcon(int updateClass);
// The GDI text colour of the urgency; 0 (the default) but for 2 and 3.
uint32_t urgencyColour(int urgency);

}  // namespace korvane

#endif  // AMBREL_SCREENS_TMC_MESSAGE_LIST_H_

/*
 * Holds the messages as one sorted run of located entries followed by those not in the table, and
 * derives what a row shows from a record. Both insert and assign keep that order, and insert
 * relies on finding it. The free functions keep no state; messageDistance supplies the sort key
 * that the caller passes in.
 */
#include "screens/TmcMessageList.h"

#include <algorithm>

#include "foundation/sphere_distance.h"
#include "mapdata/MpvData.h"
#include "userobjects/user_object_manager.h"

namespace korvane {
namespace {

constexpr uint16_t kMessageRoadCategory = 1;

}  // namespace

size_t TmcMessageList::insert(const TmcMessageRecord& record, double distance) {
  auto at = entries_.end();
  if (record.location.kind != kTmcLocationNotInTable) {
    // Stops at the first entry at the same distance or farther: with 100, 200, 200 listed, a new
    // 200 gets index 1.
    at = std::find_if(entries_.begin(), entries_.end(), [distance](const Entry& e) {
      return e.record.location.kind == kTmcLocationNotInTable || e.distance >= distance;
    });
  }
  const auto inserted = entries_.insert(at, Entry{record, distance});
  return static_cast<size_t>(inserted - entries_.begin());
}

// Arrivals A 200, B 100, C 200, then D and E not in the table, are reversed to E D C B A, split
// into C B A and E D, and sorted to B C A; turning the tail back gives B C A D E.
void TmcMessageList::assign(std::vector<Entry> arrivals) {
  // Among equal distances the later arrival goes first, so the located
  // messages are sorted stably from the last arrival back; those not in the
  // table keep their arrival order at the end.
  std::reverse(arrivals.begin(), arrivals.end());
  const auto located = std::stable_partition(arrivals.begin(), arrivals.end(), [](const Entry& e) {
    return e.record.location.kind != kTmcLocationNotInTable;
  });
  std::stable_sort(arrivals.begin(), located, [](const Entry& a, const Entry& b) { return a.distance < b.distance; });
  std::reverse(located, arrivals.end());
  entries_ = std::move(arrivals);
}

bool TmcMessageList::remove(int id) {
  const auto found = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.record.id == id; });
  if (found == entries_.end()) return false;
  entries_.erase(found);
  return true;
}

magma::MpvIds roadEntity(const RoadElementId& element) {
  // The values are matched by position, so they must follow the member order of MpvIds.
  return magma::MpvIds{kMessageRoadCategory, element.mapId, element.parcel, element.edge};
}

double messageDistance(const TmcMessageRecord& record, TmPoint<int> reference, usr::AUserObjectManager& userObjects) {
  // An unknown distance counts as 0 and so sorts ahead of the other located messages.
  if (record.location.roadElements.empty()) return 0;
  const TmPoint<int> position = userObjects.entityPosition({roadEntity(record.location.roadElements.front())});
  if (position == kMissingPoint) return 0;
  return nolt::distanceMas(reference, position);
}

std::u16string messageRowText(const TmcMessageRecord& record) {
  std::u16string text;
  if (!record.text.empty()) text = record.locationText + u": " + record.text;
  if (!record.durationText.empty()) text += u" " + record.durationText;
  return text;
}

int updateClassIcon(int updateClass) {
  switch (updateClass) {
    case 1: case 2: case 20: return 420;
    case 3: case 4: return 423;
    case 5: case 6: case 7: case 8: case 9: return 424;
    case 10: case 22: case 29: case 30: case 31: return 427;
    case 11: return 418;
    case 15: return 421;
    case 17: return 419;
    case 26: return 425;
    case 27: return 426;
    case 28: return 428;
    // Listed one by one so that the default is left to numbers outside 1 to 31.
    case 12: case 13: case 14: case 16: case 18: case 19: case 21: case 23: case 24: case 25: return 429;
    default: return 0;
  }
}

uint32_t urgencyColour(int urgency) {
  switch (urgency) {
    // GDI keeps red in the low byte: 0x0066FF is red 255, green 102, blue 0, an orange, and
    // 0x0000DC is a plain red of 220.
    case 2: return 0x0066FF;
    case 3: return 0x0000DC;
    default: return 0;
  }
}

}  // namespace korvane

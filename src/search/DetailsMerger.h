// Groups the segments of streets that share a name into connected pieces:
// segments joined end to end (directly or through other segments) form one
// piece; segments that touch only in the middle of a polyline do not join.
// The "streetdet" details list shows each piece of several records as one
// whole street.
#ifndef AMBREL_SEARCH_DETAILSMERGER_H_
#define AMBREL_SEARCH_DETAILSMERGER_H_

#include <cstdint>
#include <vector>

#include "mapdata/MpvData.h"

namespace search {

class APolylineReader;

// One segment to group: its map entity, a row id the caller keeps there for
// itself, and the group merge writes.
struct MergeItem {
  magma::MpvIds ids;
  uint32_t rowId = 0;
  int32_t group = 0;
};

class ADetailsMerger {
 public:
  virtual ~ADetailsMerger() = default;
  // Numbers the connected groups of the items 0 to n - 1 (written into each
  // item) and returns n (0 for no items).
  virtual int32_t merge(std::vector<MergeItem>& items) = 0;
};

class DetailsMerger : public ADetailsMerger {
 public:
  // Without a polyline reader until one is set.
  DetailsMerger() = default;
  void setEntityReader(APolylineReader* reader) { reader_ = reader; }

  // Items share a group when their end points (first or last point) meet,
  // directly or through other items. An item without points (or any item
  // while no reader is set) is a group of its own. Groups are numbered in
  // the order of their first item.
  int32_t merge(std::vector<MergeItem>& items) override;

 private:
  APolylineReader* reader_ = nullptr;
};

}  // namespace search

#endif  // AMBREL_SEARCH_DETAILSMERGER_H_

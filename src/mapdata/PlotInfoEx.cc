/*
 * Reads a plot header in two stages, testing the length again once the group count tells how far
 * the groups reach.
 */
#include "mapdata/PlotInfoEx.h"

#include "mapdata/MefFormat.h"

namespace magma {

uint32_t PlotInfoEx::parseRecord(const uint8_t* bytes, uint32_t length) {
  if (length < mef::kPlotInfoFixedSize) return 0;
  header.parse(bytes);
  uint32_t end = mef::kPlotInfoFixedSize + mef::kGroupSize * header.groupCount;
  if (length < end) return 0;
  readGroups(bytes + mef::kPlotInfoFixedSize);
  for (uint32_t g = 0; g < header.groupCount; ++g) {
    if (!members[g].isDecodable()) return 0;
  }
  return end;
}

void PlotInfoEx::readGroups(const uint8_t* groups) {
  if (header.groupCount == 0) return;
  // Grows but does not shrink, so entries past groupCount may be left from an earlier header; loop
  // by groupCount, not by size.
  if (members.size() < header.groupCount) members.resize(header.groupCount);
  for (uint32_t g = 0; g < header.groupCount; ++g) members[g].parse(groups + mef::kGroupSize * g);
}

}  // namespace magma

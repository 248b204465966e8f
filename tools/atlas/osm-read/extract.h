// What the atlas compiler takes from an OpenStreetMap extract, as the reader
// gathers it and the writer hands it over. Coordinates are in ms of arc
// (msOfArc), strings are indices into `strings`, tag lists indices into
// `tag_sets`.
#ifndef AMBREL_TOOLS_ATLAS_OSM_READ_EXTRACT_H
#define AMBREL_TOOLS_ATLAS_OSM_READ_EXTRACT_H

#include <cstdint>
#include <string>
#include <vector>

#include "string_table.h"
#include "tag_sets.h"

namespace osmread {

// floor(units / 1e7 x 3,600,000 + 0.5) of a coordinate in 1e-7 degrees,
// exactly.
inline std::int32_t msOfArc(std::int64_t units) {
  std::int64_t scaled = 36 * units + 50;
  return static_cast<std::int32_t>(scaled >= 0 ? scaled / 100 : -((-scaled + 99) / 100));
}

// Elements of one kind with a list of numbers each (a way's node references,
// a relation's members), in the order of their first appearance in the file;
// an id read again replaces what the first one held, keeping its place.
struct Element {
  std::int64_t id = 0;
  std::int32_t tagSet = TagSets::kNone;
  std::int64_t first = 0;  // where its numbers start in the kind's arrays
  std::int64_t count = 0;
};

struct Member {
  char type = 'n';  // 'n', 'w' or 'r'
  std::int64_t ref = 0;
  std::int32_t role = 0;  // a string
};

struct Extract {
  std::uint32_t crc = 0;
  bool hasBounds = false;
  std::int32_t bounds[4] = {0, 0, 0, 0};  // x0, y0, x1, y1

  // Every node in the file's order until `fitWays`, then by id, the last
  // of a repeated id kept.
  std::vector<std::int64_t> nodeIds;
  std::vector<std::int32_t> xs, ys;

  StringTable strings;
  TagSets tagSets;  // the nodes' and ways' kept tags, the relations' whole

  // Nodes with kept tags, in the file's order (a repeated id appears again).
  std::vector<std::int64_t> taggedNodeIds;
  std::vector<std::int32_t> taggedNodeSets;

  std::vector<Element> ways;
  std::vector<std::int64_t> wayRefs;
  std::vector<Element> relations;
  std::vector<Member> members;

  std::vector<std::int64_t> cutWays;  // ascending
  std::string notes;                  // lines for the report, each ended by '\n'
};

}  // namespace osmread

#endif

/*
 * Builds a junction map by running a Python script on a JSON description, loading the atlas it
 * writes and parsing its text listing into edges indexed by name. Lookups then go from name to key
 * and from key to polyline, so a test can address roads by name.
 */
#include "routing/junction_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "foundation/map_data_sets.h"
#include "platform/text_codec.h"
#include "routing/provider_fixture.h"
#include "support/test_support.h"

namespace junction_fixture {

MapEdgeKey JunctionMap::key(const std::string& name, uint8_t direction) const {
  auto it = edges.find(name);
  EXPECT_NE(it, edges.end()) << "no edge " << name;
  // EXPECT_NE only records the failure and carries on, so this return keeps the end iterator from
  // being dereferenced.
  if (it == edges.end()) return MapEdgeKey{mapId, 0xFFFF, 0xFFFF, direction};
  return MapEdgeKey{mapId, it->second.parcel, it->second.edge, direction};
}

std::vector<TmPoint<int>> JunctionMap::polyline(const MapEdgeKey& k) const {
  for (const auto& [name, e] : edges) {
    if (k.mapId != mapId || k.parcel != e.parcel || k.edge != e.edge) continue;
    std::vector<TmPoint<int>> points = e.points;
    // Reverses the copy; the stored points keep their direction for later calls.
    if (k.direction != 0) std::reverse(points.begin(), points.end());
    return points;
  }
  return {};
}

JunctionMap makeJunctionMap(const std::string& folder, const std::string& description) {
  JunctionMap map;
  std::string json = folder + ".json";
  testsupport::writeFile(json, description);
  testsupport::CommandResult r = testsupport::runCommand(
      "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/mkjunction.py") + " " +
      testsupport::shellQuote(json) + " " + testsupport::shellQuote(folder));
  EXPECT_EQ(r.exitCode, 0) << "mkjunction.py failed on " << description;
  // The atlas stays null here, so callers must test it before use.
  if (r.exitCode != 0) return map;
  map.atlas = provider_fixture::loadAtlas(folder);
  std::istringstream lines(testsupport::readFile(folder + "/junction.txt"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string name;
    Edge e;
    in >> name >> e.parcel >> e.edge >> e.metres;
    // The pairs run to the end of the line, where extraction fails and ends the loop.
    for (int x, y; in >> x >> y;) e.points.push_back({x, y});
    map.edges[name] = e;
  }
  // The first level 2 sheet names the set, e.g. "britain_ta" gives mapId 10.
  std::string set = map.atlas->sheetsOfLevel(2).empty() ? "" : platform::utf16ToUtf8(map.atlas->sheetsOfLevel(2)[0].id);
  map.mapId = nolt::mapSetId(set.c_str());
  return map;
}

}  // namespace junction_fixture

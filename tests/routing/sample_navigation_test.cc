// The navigation data of the sample atlas against its road graph: an edge
// is a connector piece (flag 0) exactly when it is a link, or shorter than
// 25 m with three or more edge ends at each of its junctions; its class is
// 2 exactly for the primary and secondary roads (function classes 1 and 2).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "mapdata/AtlasTree.h"
#include "routing/GraphData2.h"
#include "routing/MemPool2.h"
#include "routing/NavigationData.h"
#include "routing/RtgParcConvertor.h"
#include "platform/text_codec.h"

namespace {

constexpr uint16_t kMapId = 78;

TEST(SampleNavigationTest, FlagsAndClassesFollowTheGraph) {
  AtlasTree atlas(platform::utf8ToUtf16(AMBREL_SAMPLE_DIR "/atlas.xml"));
  atlas.setSelectionById(u"allmaps", 1);
  atlas.selectAll(AtlasSheet::kOn);
  MemPool2 pool(1 << 20, 4);
  GraphData2 graph;
  ASSERT_TRUE(graph.open(platform::utf8ToUtf16(AMBREL_SAMPLE_DIR "/liechtenstein/graph.bin"), &pool));
  RtgParcConvertor parcels;
  ASSERT_TRUE(parcels.load(kMapId, platform::utf8ToUtf16(AMBREL_SAMPLE_DIR "/liechtenstein/hydra_tab.bin")));
  NavigationData nav(atlas, nullptr);

  uint32_t connectors = 0;
  uint32_t main = 0;
  NodeList list;
  for (uint32_t edge = 0; edge < graph.edgeCount(); ++edge) {
    uint32_t node = 2 * edge;
    uint32_t attributes = graph.attributes(node);
    // Ring size at the end of each direction: its successors, its U-turn.
    graph.successors(node, list);
    uint32_t atEnd = list.count + 1;
    graph.successors(node ^ 1, list);
    uint32_t atStart = list.count + 1;
    bool link = attributes & 0x40000;
    bool connector = link || (graph.length(node) < 250 && atEnd >= 3 && atStart >= 3);
    uint32_t functionClass = attributes >> 11 & 15;
    bool mainRoad = functionClass == 1 || functionClass == 2;
    MapEdgeKey key = parcels.graphToMap(node);
    ASSERT_EQ(key.mapId, kMapId) << edge;
    EXPECT_EQ(nav.edgeFlag(key), connector ? 0 : 1) << edge;
    EXPECT_EQ(nav.edgeClass(key, attributes), mainRoad ? 2 : 1) << edge;
    connectors += connector;
    main += mainRoad;
  }
  EXPECT_EQ(graph.edgeCount(), 2965u);
  EXPECT_EQ(connectors, 246u);
  EXPECT_EQ(main, 466u);
}

}  // namespace

// The two-level search on hand-made graphs: the radius, the search limits,
// a forced radius, and the short-cut and filter passes with their log lines.
#include <gtest/gtest.h>

#include <array>

#include "foundation/logger.h"
#include "platform/text_codec.h"
#include "routing/DualMegaRouting.h"
#include "routing/atlas_fixture.h"
#include "support/log_capture.h"

namespace {

using atlas_fixture::AtlasGraph;
using atlas_fixture::writeAtlas;

TEST(RoutePassesTest, SearchRadiusByRouteType) {
  struct Case {
    int32_t type;
    int32_t radius;
  };
  const Case cases[] = {{4, 533333}, {1, 533333}, {3, 500000}, {5, 500000}, {0, 500000}, {2, 500000}, {7, 0}, {-1, 0}};
  for (const Case& c : cases) EXPECT_EQ(routingSearchRadius(c.type, 50000, 60), c.radius) << c.type;
  // 16384 / 7 is not truncated before the multiplication.
  EXPECT_EQ(routingSearchRadius(1, 1000, 7), int32_t(int64_t(16384.0 / 7 * 10000) >> 8));
  // Beyond 32 bits the radius saturates instead of overflowing.
  EXPECT_EQ(routingSearchRadius(3, 1e12, 60), INT32_MAX);
  EXPECT_EQ(routingSearchRadius(4, 1e12, 60), INT32_MAX >> 8);
}

// A graph description of one map with edges given as "from to length attr".
std::string oneMap(const std::vector<std::array<unsigned, 4>>& edges) {
  std::string text = R"({"maps": [{"folder": "m0", "graph": {"version": 5, "edges": [)";
  for (size_t i = 0; i < edges.size(); ++i) {
    text += (i ? ", " : "") + std::string("{\"from\": ") + std::to_string(edges[i][0]) + ", \"to\": " +
            std::to_string(edges[i][1]) + ", \"length\": " + std::to_string(edges[i][2]) +
            ", \"attr\": " + std::to_string(edges[i][3]) + "}";
  }
  return text + "]}}]}";
}

struct Mega {
  AtlasGraph atlas;
  std::vector<uint32_t> result;
  Mega(const std::string& folder) : atlas(folder, 1) {}
  bool run(int32_t type, int32_t vehicle, int32_t forced, const std::vector<SearchSeed>& starts,
           const std::vector<SearchSeed>& ends) {
    DualMegaRouting routing(atlas.graph.get(), vehicle, type, nullptr, nullptr, forced);
    return routing.run(starts, ends, result);
  }
};

// Class 3, both ways, at speed index 0x1A (50 km/h by default).
constexpr unsigned kRoad = 0x21A00;
// The same at index 0x1F, given 130 km/h below.
constexpr unsigned kFastRoad = 0x21F00;

TEST(RoutePassesTest, ShortCutNeverMakesAFastestRouteSlower) {
  testsupport::TempDir dir;
  // x0: 0->1, x1: 1->2, x2: 2->3, x3: 3->4 and p: 1->3, 10 dm shorter than
  // x1 + x2 but slower, so the fastest search takes x1, x2 and keeps them.
  std::string map = oneMap({{0, 1, 100, kRoad}, {1, 2, 500, kFastRoad}, {2, 3, 500, kFastRoad},
                            {3, 4, 100, kRoad}, {1, 3, 990, kRoad}});
  map.insert(map.find("]}}]}") + 1, R"(, "speeds": [)" + [] {
    std::string speeds;
    for (int i = 0; i < 256; ++i) speeds += (i ? ", " : "") + std::to_string(i == 0x1F ? 130 : 50);
    return speeds + "]";
  }());
  writeAtlas(dir.file("a"), map);
  Mega mega(dir.file("a"));
  testsupport::LogFileCapture log(dir);
  ASSERT_TRUE(mega.run(1, 0, -1, {{0, 0}}, {{6, 0}}));
  EXPECT_EQ(mega.result, (std::vector<uint32_t>{0, 2, 4, 6}));
  int32_t costP = mega.atlas.graph->cost(1, 0, 8);
  int32_t costX = mega.atlas.graph->cost(1, 0, 2) + mega.atlas.graph->cost(1, 0, 4);
  EXPECT_NE(log.text().find("DMP "), std::string::npos);
  EXPECT_NE(log.text().find("short-cut 0x8 score(" + std::to_string(costP) + "/" + std::to_string(costX) +
                            "), len(990/1000)"),
            std::string::npos)
      << log.text();

  // Three nodes are left alone, and pedestrians get no pass.
  testsupport::LogFileCapture quiet(dir);
  ASSERT_TRUE(mega.run(1, 0, -1, {{2, 0}}, {{6, 0}}));
  EXPECT_EQ(mega.result, (std::vector<uint32_t>{2, 4, 6}));
  ASSERT_TRUE(mega.run(0, 2, -1, {{0, 0}}, {{6, 0}}));
  EXPECT_EQ(mega.result, (std::vector<uint32_t>{0, 8, 6}));
  EXPECT_EQ(quiet.text().find("short-cut"), std::string::npos) << quiet.text();
}

TEST(RoutePassesTest, FilterReplacesLinkRoadsByTheRoadsContinuation) {
  // A: 0->1, D1: 1->2, D2: 2->3 (class-0 links), N: 3->4, C1: 1->5,
  // C2: 5->3 (plain class 0, longer); all one way. Extra: E 1->6, or a loop
  // C2: 5->7, C3: 7->5 that never reaches N.
  const unsigned plain = 0x0000;
  const unsigned link = 0x40000;
  struct Case {
    const char* name;
    std::vector<std::array<unsigned, 4>> edges;
    std::vector<uint32_t> route;
    const char* line;
  };
  const std::vector<std::array<unsigned, 4>> base = {{0, 1, 10, plain}, {1, 2, 10, link}, {2, 3, 10, link},
                                                     {3, 4, 10, plain}, {1, 5, 30, plain}, {5, 3, 30, plain}};
  auto with = [&](std::vector<std::array<unsigned, 4>> extra, bool loop) {
    std::vector<std::array<unsigned, 4>> edges = base;
    if (loop) edges[5] = {5, 7, 30, plain};
    edges.insert(edges.end(), extra.begin(), extra.end());
    return edges;
  };
  const Case cases[] = {
      {"replaced", base, {0, 8, 10, 6}, "routing-filter (from 0, to 3, new 2)"},
      {"a third successor of A", with({{1, 6, 10, plain}}, false), {0, 2, 4, 6}, nullptr},
      {"a loop that never reaches N", with({{7, 5, 10, plain}}, true), {0, 2, 4, 6}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    writeAtlas(dir.file("a"), oneMap(c.edges));
    Mega mega(dir.file("a"));
    testsupport::LogFileCapture log(dir);
    ASSERT_TRUE(mega.run(0, 0, -1, {{0, 0}}, {{6, 0}}));
    EXPECT_EQ(mega.result, c.route);
    if (c.line != nullptr) {
      EXPECT_NE(log.text().find(c.line), std::string::npos) << log.text();
    } else {
      EXPECT_EQ(log.text().find("routing-filter"), std::string::npos) << log.text();
    }
  }
}

TEST(RoutePassesTest, ForcedRadiusLimitsPlainRouteTypes) {
  testsupport::TempDir dir;
  // Ten edges of 1000 dm at 50 km/h: 1277 each, far beyond a radius of 1000.
  std::vector<std::array<unsigned, 4>> edges;
  for (unsigned e = 0; e < 10; ++e) edges.push_back({e, e + 1, 1000, kRoad});
  writeAtlas(dir.file("a"), oneMap(edges));
  Mega mega(dir.file("a"));
  EXPECT_FALSE(mega.run(1, 0, 1000, {{0, 0}}, {{18, 0}}));
  EXPECT_TRUE(mega.result.empty());
  EXPECT_TRUE(mega.run(1, 0, -1, {{0, 0}}, {{18, 0}}));
  EXPECT_EQ(mega.result.size(), 10u);
  EXPECT_TRUE(mega.run(1, 0, 100000, {{0, 0}}, {{18, 0}}));
  // Without a transit graph the transit types end after the local search.
  EXPECT_FALSE(mega.run(4, 0, 1000, {{0, 0}}, {{18, 0}}));
}

}  // namespace

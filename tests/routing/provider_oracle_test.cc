// The routing provider end to end against the route reference: random
// two-map atlases written with their atlas documents, keys and fractions
// drawn at random, the items of type 0 against the reference's path, and
// the paths of the other types checked by the reference in one run.
#include <gtest/gtest.h>

#include <sstream>

#include "routing/RoutingProvider.h"
#include "routing/graph_fixture.h"
#include "routing/provider_fixture.h"

namespace {

using provider_fixture::keyText;
using provider_fixture::parseKey;

struct Request {
  int atlas = 0;
  int32_t type = 0;
  int32_t vehicle = 0;
  uint32_t mask = 0;
  bool both = false;
  MapEdgeKey from;
  double fromFraction = 0;
  MapEdgeKey to;
  double toFraction = 0;
  std::string expected;
};

// Splits a line at the first " | ", which must be present: the words before it are the fields in
// the order read below, the rest is the expected text, kept verbatim. For example, "0 0 0 0 1
// 20:0:1:0 0.25 20:0:1:0 0.75 | none" asks for both directions in atlas 0 and expects no route.
Request parseRequest(const std::string& line) {
  Request r;
  size_t bar = line.find(" | ");
  std::istringstream head(line.substr(0, bar));
  std::string from, to;
  int both = 0;
  head >> r.atlas >> r.type >> r.vehicle >> r.mask >> both >> from >> r.fromFraction >> to >> r.toFraction;
  r.both = both != 0;
  r.from = parseKey(from);
  r.to = parseKey(to);
  r.expected = line.substr(bar + 3);
  return r;
}

// Has to match the reference's text character for character, since type 0 compares strings: items
// as KEY@LENGTH/TIME with single spaces between, and "none" for an empty route.
std::string itemsText(const std::vector<RouteItem>& items) {
  std::string text;
  for (const RouteItem& item : items) {
    text += (text.empty() ? "" : " ") + keyText(item.key()) + "@" + std::to_string(item.length) + "/" +
            std::to_string(item.time);
  }
  return text.empty() ? "none" : text;
}

// The arguments join the command unquoted, so callers quote any path in them.
std::string python(const std::string& arguments) {
  return "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_TEST_DATA_DIR "/random_provider_routes.py") + " " +
         arguments;
}

TEST(ProviderOracleTest, RoutesFollowTheReference) {
  testsupport::TempDir dir;
  constexpr int kAtlases = 100;
  ASSERT_EQ(testsupport::runCommand(python("generate " + testsupport::shellQuote(dir.path()) + " " +
                                           std::to_string(kAtlases) + " 54"))
                .exitCode,
            0);
  // Every atlas document is well-formed XML.
  std::string documents;
  // One xmllint run takes all the documents, so a single malformed one fails the check.
  for (int i = 0; i < kAtlases; ++i) documents += " " + testsupport::shellQuote(dir.file("r" + std::to_string(i)) + "/atlas.xml");
  EXPECT_EQ(testsupport::runCommand("xmllint --noout" + documents).exitCode, 0);

  std::istringstream cases(testsupport::readFile(dir.file("cases")));
  std::string answers;
  int compared = 0;
  int routed = 0;
  int current = -1;
  std::unique_ptr<AtlasTree> atlas;
  routing::RoutingProvider provider;
  std::string line;
  for (int number = 0; std::getline(cases, line); ++number) {
    Request r = parseRequest(line);
    // Reopens only when the atlas index changes. One provider serves all requests, so type,
    // vehicle and mask are set again for each.
    if (r.atlas != current) {
      current = r.atlas;
      atlas = provider_fixture::loadAtlas(dir.file("r" + std::to_string(r.atlas)));
      ASSERT_TRUE(provider.open(*atlas));
    }
    provider.setRouteType(r.type, r.vehicle);
    provider.setProhibited(&r.mask);
    std::unique_ptr<std::vector<RouteItem>> items =
        provider.computeRoute(r.from, r.fromFraction, r.both, r.to, r.toFraction);
    // An empty vector is a valid answer, meaning no route; null is not.
    ASSERT_NE(items, nullptr) << line;
    if (r.type == 0) {
      EXPECT_EQ(itemsText(*items), r.expected) << line;
      ++compared;
      routed += !items->empty();
    } else {
      // Only the edge keys go out, under the request's zero-based line number in cases; an empty
      // route leaves just "7 |".
      answers += std::to_string(number) + " |";
      for (const RouteItem& item : *items) answers += " " + keyText(item.key());
      answers += "\n";
    }
  }
  // Keeps the test from passing on too few type 0 requests, or with too few of them finding a
  // route.
  EXPECT_GT(compared, 200);
  EXPECT_GT(routed, 100);
  std::string answersPath = dir.file("answers");
  testsupport::writeFile(answersPath, answers);
  testsupport::CommandResult checked =
      testsupport::runCommand(python("check " + testsupport::shellQuote(dir.path()) + " " + testsupport::shellQuote(answersPath)));
  ASSERT_EQ(checked.exitCode, 0);
  EXPECT_EQ(checked.output.substr(0, 8), "checked ") << checked.output;
}

}  // namespace

// The text form of avoided roads: data-set name, parcel and edge.
#include "screens/LinkId.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korvane {
namespace {

TEST(LinkIdTest, TextsAndElements) {
  struct Case {
    std::u16string text;
    std::optional<RoadElementId> element;
  };
  const Case cases[] = {
      {u"switzerland_ta,1318,7", RoadElementId{78, 1318, 7}},
      {u"britain_ta,12,345", RoadElementId{10, 12, 345}},
      {u"britain_ta,65535,0", RoadElementId{10, 65535, 0}},
      // An unknown data set still names a road, of no map.
      {u"nowhere,1,2", RoadElementId{0xFFFF, 1, 2}},
      {u"britain_ta,12", std::nullopt},
      {u"britain_ta,12,345,6", std::nullopt},
      {u"britain_ta,70000,1", std::nullopt},
      {u"britain_ta,1,65536", std::nullopt},
      {u"britain_ta,x,1", std::nullopt},
      {u"britain_ta,-1,1", std::nullopt},
      {u"britain_ta,,1", std::nullopt},
      {u"britain_ta,1, 2", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<RoadElementId> parsed = parseLinkId(c.text);
    ASSERT_EQ(parsed.has_value(), c.element.has_value()) << std::string(c.text.begin(), c.text.end());
    if (!parsed) continue;
    EXPECT_EQ(*parsed, *c.element) << std::string(c.text.begin(), c.text.end());
    if (parsed->mapId != 0xFFFF) {
      EXPECT_EQ(formatLinkId(*parsed), c.text);
    }
  }
}

}  // namespace
}  // namespace korvane

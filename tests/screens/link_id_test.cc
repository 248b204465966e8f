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
      // A data set the table does not hold has no map id to stand for it,
      // nor does an empty name.
      {u"nowhere,1,2", std::nullopt},
      {u",1,2", std::nullopt},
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
    EXPECT_EQ(formatLinkId(*parsed), c.text);
  }
  // A map id that names no data set has no text, rather than one that
  // would not read back.
  EXPECT_EQ(formatLinkId(RoadElementId{0xFFFF, 1, 2}), std::nullopt);
}

}  // namespace
}  // namespace korvane

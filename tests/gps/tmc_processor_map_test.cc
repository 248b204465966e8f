// The program's message processor over a real map with its database: the
// location texts come from the map's information lists, whose areas are
// found through the entity reader.
#include <gtest/gtest.h>

#include <vector>

#include "gps/FinderEntityReader.h"
#include "gps/TmcProcessor.h"
#include "mapdata/MpvEntity.h"
#include "platform/text_codec.h"
#include "support/mapdata/convert_fixture.h"
#include "support/mapdata/map_db_fixture.h"
#include "tmc_location_fixture.h"
#include "tmc_support.h"

namespace {

using map_db_fixture::kIconInside;
using map_db_fixture::kIconOutside;

class IdentityTranslator : public rdstmc::ATmcMessageBoard::TranslatorCbk {
 public:
  std::u16string translate(const std::u16string& text) override { return text; }
};

// Every road element stands for the map's icon inside the area, as an
// entity without database record; areas are found by the map's finder and
// the asked categories recorded.
class IconRoads : public rdstmc::ATmcEntityReader {
 public:
  explicit IconRoads(magma::FindProcessor& finder) : finder_(finder) {}
  magma::MpvEntity readMpvEntity(const magma::MpvIds&) override {
    magma::MpvData data;
    static_cast<magma::MpvIdsEx&>(data) = convert_fixture::mapId(
        kIconInside.category, kIconInside.sheet, kIconInside.plot, kIconInside.entity, convert_fixture::kFinest);
    return magma::MpvEntity(data);
  }
  magma::MpvIdsEx findIds(const magma::MpvIdsEx& ids, uint16_t category) override {
    asked.push_back(category);
    return finder_.findIds(ids, category);
  }
  std::vector<uint16_t> asked;

 private:
  rdstmc::FinderEntityReader finder_;
};

TEST(TmcProcessorMapTest, LocationTextsComeFromTheMapsInformationWithAreas) {
  testsupport::ScopedManualClock clock{tmctest::evening()};
  map_db_fixture::MapDb map;
  IconRoads roads(map.finder);
  IdentityTranslator identity;
  rdstmc::TmcProcessor processor(map.atlas, platform::utf8ToUtf16(tmctest::sharedTableD01().file("tmc")), roads,
                                 map.base, *map.config, identity);

  TmcDecodedMessage message;
  message.complete = 1;
  message.locationTableId = "D01";
  message.event = 1;
  message.location = 100;
  TmcMessageRecord record = processor.process(message);
  ASSERT_EQ(record.location.kind, 0);
  // Row 0 of the places: "All places", "-", then the area names.
  EXPECT_EQ(record.locationText, u"All places, -");
  EXPECT_EQ(roads.asked, (std::vector<uint16_t>{34, 31, 32}));
}

TEST(TmcProcessorMapTest, TheFinderReadsEntitiesAndFindsAreas) {
  map_db_fixture::MapDb map;
  rdstmc::FinderEntityReader reader(map.finder);
  EXPECT_TRUE(magma::sameIds(reader.readMpvEntity(kIconOutside).data(), kIconOutside));
  magma::MpvIdsEx inside = convert_fixture::mapId(10, map_db_fixture::kSheet, 0, 0, convert_fixture::kFinest);
  magma::MpvIdsEx outside = convert_fixture::mapId(10, map_db_fixture::kSheet, 0, 1, convert_fixture::kFinest);
  EXPECT_TRUE(magma::sameIds(reader.findIds(inside, 34), magma::MpvIds{34, map_db_fixture::kSheet, 0, 0}));
  EXPECT_EQ(reader.findIds(outside, 34).sheet, 0xFFFF);
}

}  // namespace

// The program's message processor over a real map with its database: the
// location texts come from the map's information lists, whose areas are
// found through the entity reader. The program's hub joins it to a TMC
// source.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/settings/doc.h"
#include "gps/FinderEntityReader.h"
#include "gps/GpsTmc.h"
#include "gps/TmcMessageBoard.h"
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

// Gives back each text unchanged, so the expected strings are the ones from the tables and the
// map.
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
  // Ignores the ids asked for: any road element leads to kIconInside, so the location text depends
  // on the map's information and not on the element's number.
  magma::MpvEntity readMpvEntity(const magma::MpvIds&) override {
    magma::MpvData data;
    // Assigns just the ids through the base class; the other members of data keep their defaults.
    static_cast<magma::MpvIdsEx&>(data) = convert_fixture::mapId(
        kIconInside.category, kIconInside.sheet, kIconInside.plot, kIconInside.entity, convert_fixture::kFinest);
    return magma::MpvEntity(data);
  }
  magma::MpvIdsEx findIds(const magma::MpvIdsEx& ids, uint16_t category) override {
    // Noted before the lookup, so a category counts as asked even when no area is found.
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
  // Kind 0 is a location that was found; the other kinds give no text from the map.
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
  // The entity with number 0 lies in area 0 of category 34, while number 1 lies in none, which
  // shows as sheet 0xFFFF.
  EXPECT_TRUE(magma::sameIds(reader.findIds(inside, 34), magma::MpvIds{34, map_db_fixture::kSheet, 0, 0}));
  EXPECT_EQ(reader.findIds(outside, 34).sheet, 0xFFFF);
}

TEST(TmcProcessorMapTest, TheProgramsHubFeedsTheBoardFromTheAtlasTables) {
  testsupport::ScopedManualClock clock{tmctest::evening()};
  testsupport::TempDir dir;
  std::string groups = dir.file("replay.tmc");
  // The replay lines give the blocks in the order B, C, D, A. 0x8008 is a single-group message,
  // 0x1001 holds event 1 and 0x0064 is location 100; the line stands twice because a message
  // counts at its second reception.
  testsupport::CommandResult made = testsupport::runCommand(
      "printf '3010 0040 CD46 D123\n8008 1001 0064 D123\n8008 1001 0064 D123\n' | /usr/bin/python3 " AMBREL_SOURCE_DIR
      "/tools/fixtures/mktmc.py " + testsupport::shellQuote(groups));
  ASSERT_EQ(made.exitCode, 0);
  testsupport::writeFile(dir.file("settings.xml"), "<?xml version=\"1.0\"?><settings><GPS/><TMC><mode>file</mode>"
                                                   "<replay_path>" + groups + "</replay_path></TMC></settings>");
  std::unique_ptr<beacon::Doc> doc = beacon::createDoc(1);
  ASSERT_TRUE(doc->open(platform::utf8ToUtf16(dir.file("settings.xml"))));

  map_db_fixture::MapDb map;
  // Set before the hub is created, which gets no table path as an argument.
  map.atlas.setAppSetting(u"tmc_path", platform::utf8ToUtf16(tmctest::sharedTableD01().file("tmc")));
  IconRoads roads(map.finder);
  IdentityTranslator identity;
  // Declared after the document, map, reader and translator it is given, so it is destroyed before
  // them.
  std::unique_ptr<gpstmc::AGpsTmc> hub = gpstmc::createGpsTmc(*doc, map.atlas, roads, map.base, *map.config, identity);
  EXPECT_EQ(hub->tmcMode(), 5);
  // Moves the manual clock on so that the replay can deliver its groups before the board is read.
  testsupport::runFor(clock.clock(), 1000);
  std::vector<TmcMessageRecord> listed = hub->messageBoard()->currentMessages();
  // Two receptions make one entry on the board, and the check guards the access to listed[0].
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].text, u"traffic problem");
  EXPECT_EQ(listed[0].location.kind, 0);
  EXPECT_EQ(listed[0].locationText, u"All places, -");
}

}  // namespace

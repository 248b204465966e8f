// The composition of object descriptions over a scripted text source: the
// parts of the line, the icon, translated names, skipped entities, the
// table of coarse roads, unique texts and a failing lookup.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app_core/ATranslator.h"
#include "foundation/exception.h"
#include "platform/text_codec.h"
#include "screens/ObjectDescription.h"
#include "support/log_capture.h"

namespace {

using korvane::ObjectDescription;
using korvane::ObjectTexts;
using magma::DbsIds;
using magma::MpvIdsEx;

constexpr uint16_t kBorderTable = 7;
constexpr uint32_t kFailingRow = 666;

// Marks what it translates.
class MarkingTranslator : public localisation::ATranslator {
 public:
  std::u16string text(uint32_t) override { return u""; }
  std::u16string translate(const std::u16string& source) override { return u"<" + source + u">"; }
};

// Gives each entity the database id {its category, its sheet, its entity}
// (none for entity 0) and answers the rows it was given; row kFailingRow
// throws. Records the ids looked up.
class ScriptedSource : public korvane::ObjectTextSource {
 public:
  std::vector<DbsIds> databaseIds(const MpvIdsEx& entity) override {
    if (entity.entity == 0) return {};
    return {DbsIds{entity.category, entity.sheet, entity.entity}};
  }
  bool lookUp(const DbsIds& id, ObjectTexts& texts) override {
    looked.push_back(id);
    if (id.row == kFailingRow) throw nolt::exception("damaged table");
    const auto row = rows.find(id.row);
    if (row == rows.end()) return false;
    texts = row->second;
    return true;
  }
  std::u16string tableName(uint32_t tableId) override { return tableId == kBorderTable ? u"border_area" : u"poi"; }

  std::map<uint32_t, ObjectTexts> rows;
  std::vector<DbsIds> looked;
};

MpvIdsEx entity(uint16_t category, uint32_t row, uint8_t flags = 0x18) {
  MpvIdsEx ids;
  ids.category = category;
  ids.sheet = 3;
  ids.entity = static_cast<uint16_t>(row);
  ids.flags = flags;
  return ids;
}

std::vector<std::string> texts(const std::vector<ObjectDescription>& descriptions) {
  std::vector<std::string> out;
  for (const ObjectDescription& d : descriptions) out.push_back(platform::utf16ToUtf8(d.text));
  return out;
}

class ObjectDescriptionTest : public ::testing::Test {
 protected:
  ObjectDescriptionTest() {
    source.rows[1] = {u"Agip", u"Point of interest", u"open 24h", u"12", 4};
    source.rows[2] = {u"Agip", u"Point of interest", u"", u"", 0xFFFF};
    source.rows[3] = {u"Austria", u"Country", u"", u"", 2};
    source.rows[4] = {u"Nameless", u"", u"", u"", 1};
    source.rows[5] = {u"", u"Address", u"", u"7a", 0};
  }

  std::vector<ObjectDescription> describe(const std::vector<MpvIdsEx>& entities) {
    return korvane::describeEntities(source, translator, entities);
  }

  ScriptedSource source;
  MarkingTranslator translator;
};

TEST_F(ObjectDescriptionTest, ComposesTextIconAndName) {
  struct Case {
    const char* what;
    MpvIdsEx entity;
    std::string text;
    int32_t icon;
    std::u16string name;
  };
  const Case cases[] = {
      {"second text and details", entity(10, 1), "Agip, 12 : open 24h; <Point of interest>", 80004, u"Agip"},
      {"name and kind alone, no type", entity(10, 2), "Agip; <Point of interest>", 0, u"Agip"},
      {"border area name translated", entity(kBorderTable, 3), "<Austria>; <Country>", 80002, u"Austria"},
      {"no name: the second text names it", entity(10, 5), ", 7a; <Address>", 80000, u"7a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ObjectDescription> out = describe({c.entity});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(platform::utf16ToUtf8(out[0].text), c.text);
    EXPECT_EQ(out[0].icon, c.icon);
    EXPECT_EQ(out[0].name, c.name);
    EXPECT_TRUE(magma::sameIds(out[0].entity, c.entity));
  }
}

TEST_F(ObjectDescriptionTest, SkipsCamerasEntitiesWithoutRowOrKindAndKeepsTextsUnique) {
  const std::vector<ObjectDescription> out =
      describe({entity(999, 1), entity(10, 0), entity(10, 4), entity(10, 9), entity(10, 2), entity(11, 2),
                entity(12, 1)});
  EXPECT_EQ(texts(out), (std::vector<std::string>{"Agip; <Point of interest>",
                                                  "Agip, 12 : open 24h; <Point of interest>"}));
  EXPECT_EQ(out[0].entity.category, 10);
  // The camera is never looked up.
  for (const DbsIds& id : source.looked) EXPECT_NE(id.category, 999);
}

TEST_F(ObjectDescriptionTest, CoarseRoadsAreLookedUpInTheirOwnTable) {
  describe({entity(1, 1, 0x08), entity(1, 2, 0x18), entity(10, 3, 0x08)});
  ASSERT_EQ(source.looked.size(), 3u);
  EXPECT_EQ(source.looked[0], (DbsIds{99, 3, 1}));
  EXPECT_EQ(source.looked[1], (DbsIds{1, 3, 2}));
  EXPECT_EQ(source.looked[2], (DbsIds{10, 3, 3}));
}

TEST_F(ObjectDescriptionTest, FailingLookupIsLoggedAndKeepsTheRowsBefore) {
  testsupport::TempDir dir;
  testsupport::LogFileCapture log(dir);
  const std::vector<ObjectDescription> out = describe({entity(10, 1), entity(10, kFailingRow), entity(10, 2)});
  EXPECT_EQ(texts(out), (std::vector<std::string>{"Agip, 12 : open 24h; <Point of interest>"}));
  EXPECT_EQ(log.count("damaged table"), 1u);
  EXPECT_EQ(log.count("ERR"), 2u);
  EXPECT_EQ(log.count("BubleGui failed."), 1u);
}

}  // namespace

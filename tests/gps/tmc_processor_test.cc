/*
 * Turns decoded TMC messages into display records and checks their texts, urgency, duration,
 * expiry and location. Most tests run without location tables, so they see event texts and
 * optional fields alone; the later ones add the shared D01 table and a fake map that serves as
 * both entity reader and information source. Expiry times depend on the manual clock, and the
 * translators show which text parts are translated and in what order they are joined.
 */
#include "gps/TmcProcessor.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "gps/TmcLocationDb.h"
#include "mapdata/AMpvDbInfo.h"
#include "mapdata/MpvEntity.h"
#include "platform/text_codec.h"
#include "support/test_support.h"
#include "tmc_location_fixture.h"
#include "tmc_support.h"

namespace {

using tmctest::Fields;

// Hands texts through but fails the test on an empty one, so each test with identity_ also checks
// that empty parts are skipped before translation.
class NonEmptyCheckingTranslator : public rdstmc::ATmcMessageBoard::TranslatorCbk {
 public:
  std::u16string translate(const std::u16string& text) override {
    EXPECT_FALSE(text.empty()) << "an empty text is never translated";
    return text;
  }
};

// Wraps every text in brackets, and can give one text a translation of its
// own.
class BracketTranslator : public rdstmc::ATmcMessageBoard::TranslatorCbk {
 public:
  // An entry in own_ replaces the text as it is; otherwise the brackets show in the result which
  // parts were translated separately and how they were nested.
  std::u16string translate(const std::u16string& text) override {
    auto own = own_.find(text);
    return own != own_.end() ? own->second : u"[" + text + u"]";
  }
  std::map<std::u16string, std::u16string> own_;
};

using ElementKey = std::tuple<uint16_t, uint16_t, uint16_t>;

// Map entities of category 1 with their flags; the information list is
// looked up by the entity's ids.
class FakeMap : public rdstmc::ATmcEntityReader, public tie_deps::AMpvDbInfo {
 public:
  void add(ElementKey element, uint8_t flags, std::vector<std::u16string> texts) {
    entities_[element] = {flags, std::move(texts)};
  }
  magma::MpvEntity readMpvEntity(const magma::MpvIds& ids) override {
    EXPECT_EQ(ids.category, 1);
    auto found = entities_.find({ids.sheet, ids.plot, ids.entity});
    if (found == entities_.end()) return magma::MpvEntity();
    magma::MpvData data;
    static_cast<magma::MpvIds&>(data) = ids;
    data.flags = found->second.first;
    return magma::MpvEntity(data);
  }
  // No area is ever found, so texts come from info() alone.
  magma::MpvIdsEx findIds(const magma::MpvIdsEx&, uint16_t) override { return {}; }
  void infoCaptions(std::vector<std::u16string>&) override {}
  void infoNames(std::vector<std::u16string>&) override {}
  std::vector<std::u16string> info(const magma::MpvIdsEx& ids) override {
    // at() throws for an element that was not added, so info() may be asked only for known ones.
    return entities_.at({ids.sheet, ids.plot, ids.entity}).second;
  }

 private:
  std::map<ElementKey, std::pair<uint8_t, std::vector<std::u16string>>> entities_;
};

// Builds what the parser delivers for a multi-group message: 255 and 2 stand for the duration and
// diversion that its header does not carry.
TmcDecodedMessage multiGroup(uint16_t event, Fields fields, uint16_t location = 100, uint16_t extent = 0) {
  TmcDecodedMessage m;
  m.complete = 1;
  m.locationTableId = "D01";
  m.event = event;
  m.location = location;
  m.extent = extent;
  m.duration = 255;
  m.diversion = 2;
  m.optionalFields = std::move(fields);
  return m;
}

TmcDecodedMessage singleGroup(uint16_t event, int duration) {
  TmcDecodedMessage m = multiGroup(event, {});
  m.duration = duration;
  m.diversion = 0;
  return m;
}

// The packed date has the year from bit 16 up, the month in bits 8 to 15 and the day in the low
// byte, and the time is packed likewise: 2024-03-10 is 0x07E8030A and 22:30:15 is 0x00161E0F.
std::string timeText(const nolt::PackedDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.date >> 16, (t.date >> 8) & 0xFF, t.date & 0xFF,
                t.time >> 16, (t.time >> 8) & 0xFF, t.time & 0xFF);
  return text;
}

class TmcProcessorTest : public ::testing::Test {
 protected:
  // A processor over an empty table folder: no location table.
  std::unique_ptr<rdstmc::TmcProcessor> withoutTables(rdstmc::ATmcMessageBoard::TranslatorCbk& translator) {
    // The location then comes out as kind 7 with a fixed placeholder text, and the two null
    // pointers take the place of the map.
    return std::make_unique<rdstmc::TmcProcessor>(
        std::make_unique<rdstmc::TmcLocationDb>(platform::utf8ToUtf16(emptyFolder_.path() + "/")), nullptr, nullptr,
        translator);
  }

  testsupport::ScopedManualClock clock_{tmctest::evening()};
  testsupport::TempDir emptyFolder_;
  NonEmptyCheckingTranslator identity_;
};

TEST_F(TmcProcessorTest, BroadcastMessagesBecomeRecords) {
  struct Case {
    TmcDecodedMessage message;
    const char16_t* text;
    int nature;
    const char16_t* durationText;
    int durationType;
    int directionality;
    int updateClass;
    int relevance;
    const char* expiry;
  };
  // Values of label 8 count half months here: 244 is mid-July, so 252, eight steps on, is
  // mid-November. Label 3 counts steps of 5 km/h, 16 giving 80, and label 4 with event 1601 counts
  // steps of 5 minutes, 3 giving 15. Label 14 adds no text. The records with durationType 1 expire
  // 45 minutes after the one with type 0.
  const Case cases[] = {
      {multiGroup(82, {{8, 244}}), u"roadworks. Heavy traffic has to be expected", 1, u"mid-July", 1, 1, 32, 2,
       "2024-03-10 22:30:15"},
      {multiGroup(701, {{3, 16}, {8, 252}}), u"roadworks; Speed limit advice: 80km/h", 0, u"mid-November", 1, 1, 11,
       2, "2024-03-10 22:30:15"},
      // Control code 2 swaps the list's directionality 2.
      {multiGroup(513, {{1, 2}, {14, 0}, {9, 803}}), u"single alternate line traffic; construction work", 0, u"", 1,
       1, 5, 1, "2024-03-10 22:30:15"},
      {multiGroup(1601, {{4, 3}, {14, 0}, {9, 101}}), u"delays (max. 15 min); stationary traffic", 0, u"", 0, 1, 20, 2,
       "2024-03-10 21:45:15"},
  };
  auto processor = withoutTables(identity_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.event);
    TmcMessageRecord record = processor->process(c.message);
    EXPECT_EQ(record.id, 0);
    EXPECT_EQ(record.text, c.text);
    EXPECT_EQ(record.nature, c.nature);
    EXPECT_EQ(record.durationText, c.durationText);
    EXPECT_EQ(record.durationType, c.durationType);
    EXPECT_EQ(record.directionality, c.directionality);
    EXPECT_EQ(record.updateClass, c.updateClass);
    EXPECT_EQ(record.routingRelevance, c.relevance);
    EXPECT_EQ(record.diversion, 2);
    EXPECT_EQ(timeText(record.expiry), c.expiry);
    EXPECT_EQ(record.location.kind, 7);
    EXPECT_EQ(record.locationText, u"<no location table data installed>");
  }
}

TEST_F(TmcProcessorTest, SingleGroupMessage) {
  TmcMessageRecord record = withoutTables(identity_)->process(singleGroup(401, 2));
  EXPECT_EQ(record.text, u"closed");
  EXPECT_EQ(record.urgency, 2);
  EXPECT_EQ(record.durationType, 1);
  EXPECT_EQ(record.routingRelevance, 1);
  EXPECT_EQ(record.diversion, 0);
  EXPECT_EQ(record.durationText, u"for the rest of the day");
  EXPECT_EQ(timeText(record.expiry), "2024-03-11 00:00:00");
}

TEST_F(TmcProcessorTest, AnEventTheTableLacksGivesASilentRecord) {
  // identity_ would fail on an empty text, so the missing event has to be caught before
  // translation.
  TmcMessageRecord record = withoutTables(identity_)->process(singleGroup(3, 1));
  EXPECT_EQ(record.text, u"");
  EXPECT_EQ(record.nature, 2);
  EXPECT_EQ(record.updateClass, 0);
  EXPECT_EQ(record.durationText, u"");
}

TEST_F(TmcProcessorTest, OptionalFieldsAddToTheText) {
  struct Case {
    TmcDecodedMessage message;
    const char16_t* text;
  };
  // The unit of label 4 depends on the event: for event 108 the value 16 is 80 km/h, while for
  // event 12 the value 3 is a plain number. With both {4, 9} and {5, 3} the later quantifier fills
  // the text. Label 7 counts quarter hours, so 5 is 01:15.
  const Case cases[] = {
      {multiGroup(12, {{4, 3}}), u"(3) accident(s), traffic being directed around accident area"},
      {multiGroup(12, {}), u"accident, traffic being directed around accident area"},
      {multiGroup(108, {}), u"queuing traffic"},
      {multiGroup(108, {{4, 16}}), u"queuing traffic with average speeds (max. 80 km/h)"},
      {multiGroup(41, {}), u"overtaking lane closed"},
      // A quantifier value that gives no text leaves the text without one.
      {multiGroup(1106, {{5, 0}}), u"hail"},
      {multiGroup(12, {{4, 9}, {5, 3}}), u"(3) accident(s), traffic being directed around accident area"},
      {multiGroup(2, {{4, 16}}), u"queuing traffic (with average speeds max. 80 km/h). Danger of stationary traffic"},
      {multiGroup(1, {{9, 401}}), u"traffic problem; closed"},
      {multiGroup(1, {{7, 5}}), u"traffic problem; Start time: 01:15"},
      {multiGroup(1, {{3, 0}}), u"traffic problem"},
      // An additional event adds its text without quantifier, optional
      // word parts and all.
      {multiGroup(1, {{9, 12}, {9, 401}}),
       u"traffic problem; accident, traffic being directed around accident area; closed"},
      {multiGroup(1, {{9, 204}}), u"traffic problem; accident involving heavy lorr(y/ies)"},
      // An additional event the table lacks adds nothing.
      {multiGroup(1, {{9, 3}}), u"traffic problem"},
  };
  auto processor = withoutTables(identity_);
  for (const Case& c : cases) {
    TmcMessageRecord record = processor->process(c.message);
    EXPECT_EQ(platform::utf16ToUtf8(record.text), platform::utf16ToUtf8(c.text));
  }
  // The main event is the same in both calls, so the difference in relevance comes from the
  // additional event.
  EXPECT_EQ(processor->process(multiGroup(1, {{9, 401}})).routingRelevance, 1);
  EXPECT_EQ(processor->process(multiGroup(1, {{9, 101}})).routingRelevance, 2);
}

TEST_F(TmcProcessorTest, ControlCodes) {
  auto processor = withoutTables(identity_);
  struct Case {
    uint16_t event;
    Fields fields;
    int urgency;
    int durationType;
    int diversion;
  };
  // Code 0 raises the urgency and wraps from 3 to 1: event 1 starts at 2, so one, two and three
  // uses give 3, 1 and 2. Code 1 lowers it, here from 2 to 1. For event 401, whose durationType is
  // 1, code 3 gives 0 and code 4 gives 3. Code 5 leaves the type and sets the diversion to 1.
  const Case cases[] = {
      {1, {{1, 0}}, 3, 0, 2},
      {1, {{1, 0}, {1, 0}}, 1, 0, 2},
      {1, {{1, 0}, {1, 0}, {1, 0}}, 2, 0, 2},
      {1, {{1, 1}}, 1, 0, 2},
      {401, {{1, 3}}, 2, 0, 2},
      {401, {{1, 4}}, 2, 3, 2},
      {401, {{1, 5}}, 2, 1, 1},
      {2034, {{1, 3}}, 1, 4, 2},
      {2034, {{1, 4}}, 1, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.event << " " << c.fields.size() << " " << c.fields[0].second);
    TmcMessageRecord record = processor->process(multiGroup(c.event, c.fields));
    EXPECT_EQ(record.urgency, c.urgency);
    EXPECT_EQ(record.durationType, c.durationType);
    EXPECT_EQ(record.diversion, c.diversion);
  }
}

TEST_F(TmcProcessorTest, ADurationFieldSetsTheTextButNotTheExpiry) {
  // The field gives the same text as the header duration 2 in SingleGroupMessage, but the expiry
  // stays at 22:30:15 instead of moving to midnight.
  TmcMessageRecord record = withoutTables(identity_)->process(multiGroup(401, {{0, 2}}));
  EXPECT_EQ(record.durationText, u"for the rest of the day");
  EXPECT_EQ(timeText(record.expiry), "2024-03-10 22:30:15");
}

TEST_F(TmcProcessorTest, TranslatedTextsAreFilledLiterally) {
  BracketTranslator brackets;
  // The slot %ls is filled by plain insertion, so the %n, %s and %% that a translation brings
  // along come out as they are.
  brackets.own_[u"(%ls) accident(s), traffic being directed around accident area"] = u"%n%s%% (%ls) x";
  brackets.own_[u"3"] = u"3";
  auto processor = withoutTables(brackets);
  // The template is translated before it is filled: [delays (%ls)] receives [max. 15 min], itself
  // translated, and the separator stays outside the brackets.
  EXPECT_EQ(processor->process(multiGroup(1601, {{4, 3}, {9, 101}})).text,
            u"[delays ([max. 15 min])]; [stationary traffic]");
  // The placeholder bypasses the translator, so it has no brackets.
  EXPECT_EQ(processor->process(multiGroup(1601, {})).locationText, u"<no location table data installed>");
  EXPECT_EQ(processor->process(multiGroup(12, {{4, 3}})).text, u"%n%s%% (3) x");
  // Without a quantifier the text without one is what is translated.
  EXPECT_EQ(processor->process(multiGroup(108, {})).text, u"[queuing traffic]");
}

TEST_F(TmcProcessorTest, FillTemplate) {
  using rdstmc::TmcProcessor;
  EXPECT_EQ(TmcProcessor::fillTemplate(u"(%ls) accident(s)", u"3"), u"(3) accident(s)");
  // Inserted text is not scanned again, so a %ls in the quantifier survives, as does a single
  // percent sign in the template.
  EXPECT_EQ(TmcProcessor::fillTemplate(u"10% full (%ls)", u"%ls"), u"10% full (%ls)");
}

class TmcProcessorTablesTest : public TmcProcessorTest {
 protected:
  void SetUp() override {
    map_.add({10, 1, 1}, 0, {u"t", u"A1", u"", u"Exit 5", u"X"});
    map_.add({10, 1, 2}, 0x08, {u"t", u"M62"});
    std::u16string dataPath = platform::utf8ToUtf16(tmctest::sharedTableD01().file("tmc"));
    processor_ = std::make_unique<rdstmc::TmcProcessor>(std::make_unique<rdstmc::TmcLocationDb>(dataPath), &map_,
                                                        &map_, identity_);
  }

  // Declared before processor_, which is given its address for both roles, so it is destroyed
  // after it.
  FakeMap map_;
  std::unique_ptr<rdstmc::TmcProcessor> processor_;
};

TEST_F(TmcProcessorTablesTest, TheLocationIsLookedUpWithTheControlledExtent) {
  // Code 7 enlarges the extent; the lookup with the larger one fails and is tried again with the
  // received 1.
  TmcDecodedMessage retried = multiGroup(1, {{1, 7}}, 200, 1);
  TmcMessageRecord record = processor_->process(retried);
  EXPECT_EQ(record.location.kind, 0);
  EXPECT_EQ(record.location.direction, 1);
  EXPECT_EQ(record.location.extent, 1) << "the retry takes the extent as received";
  EXPECT_EQ(record.location.roadElements, (std::vector<RoadElementId>{{10, 3, 1}}));

  // Code 6 adds 8 to the extent, so the received 0 becomes 8.
  record = processor_->process(multiGroup(1, {{1, 6}}, 100, 0));
  EXPECT_EQ(record.location.extent, 8);
  EXPECT_EQ(record.location.roadElements.size(), 3u);
  EXPECT_EQ(record.location.locationTableId, "D01");
}

TEST_F(TmcProcessorTablesTest, LocationTextsComeFromTheMap) {
  // Of the texts t, A1, an empty one, Exit 5 and X, the first and last are left out and the empty
  // one is skipped.
  EXPECT_EQ(processor_->process(multiGroup(1, {}, 100, 0)).locationText, u"A1, Exit 5");
  EXPECT_EQ(processor_->process(multiGroup(1, {}, 100, 1)).locationText, u"M62");
  // Label 11 names a destination by its location code, and 100 resolves to the same text as above.
  // When the code gives no text, as with 300 and 102, the whole Towards part is dropped.
  EXPECT_EQ(processor_->process(multiGroup(1, {{11, 100}}, 200, 0)).text, u"traffic problem; Towards: A1, Exit 5");
  EXPECT_EQ(processor_->process(multiGroup(1, {{11, 300}}, 200, 0)).text, u"traffic problem");
  EXPECT_EQ(processor_->process(multiGroup(1, {{11, 102}}, 200, 0)).text, u"traffic problem");
}

TEST_F(TmcProcessorTablesTest, LocationKindsHavePlaceholders) {
  const std::pair<int, const char16_t*> cases[] = {
      {1, u"<unknown location>"}, {2, u"<special purpose location>"},
      {3, u"<INTER-ROAD location>"}, {4, u"message for all users"},
      {5, u""}, {6, u""},
      {7, u"<no location table data installed>"}, {8, u"<invalid location>"},
  };
  for (auto [kind, text] : cases) {
    TmcLocation location;
    location.kind = kind;
    // This element has texts in map_, so the check shows that a kind other than 0 wins over the
    // map.
    location.roadElements = {{10, 1, 1}};
    EXPECT_EQ(processor_->locationText(location), text) << kind;
  }
}

}  // namespace

// Voice phrases: file names from templates and parameters, the choice of
// template sets by voice and default language, and the messages handed to
// the sound service.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/logger.h"
#include "foundation/text_conversion.h"
#include "routing/Troubadour.h"
#include "routing/voice_fixture.h"
#include "support/test_support.h"

namespace {

using voice_fixture::Job;
using voice_fixture::RecordingSounds;
using voice_fixture::Set;
using voice_fixture::messagesDocument;

using testsupport::wide;

class TroubadourTest : public ::testing::Test {
 protected:
  TroubadourTest() : troubadour_(sounds_) { troubadour_.setVoiceFolder(u"V/"); }

  // Writes the sets to navigation.xml, replacing what an earlier call left there, and loads it for
  // `language`; the default language travels inside the document.
  bool load(const std::string& language, const std::string& defaultLanguage, const std::vector<Set>& sets) {
    std::string path = dir_.file("navigation.xml");
    testsupport::writeFile(path, messagesDocument(defaultLanguage, sets));
    return troubadour_.load(wide(language), wide(path));
  }
  // The file names of `name` without the voice folder and ".wav".
  std::vector<std::string> files(const std::string& name) {
    std::vector<std::string> out;
    for (const std::u16string& file : troubadour_.filesOfMessage(name, {})) {
      std::string narrow = nolt::toNarrow(file);
      // Drops the two characters of "V/" in front and the four of ".wav" behind, six in all:
      // "V/de_turn.wav" has 13, so 7 remain, "de_turn". This holds only while the voice folder
      // name is two characters long.
      out.push_back(narrow.substr(2, narrow.size() - 6));
    }
    return out;
  }

  testsupport::TempDir dir_;
  // Declared before troubadour_, whose constructor takes it: members are built in this order and
  // destroyed in reverse.
  RecordingSounds sounds_;
  Troubadour troubadour_;
};

TEST_F(TroubadourTest, TemplatesNameFiles) {
  struct Case {
    const char16_t* pattern;
    MessageParameters parameters;
    bool imperial;
    const char16_t* expected;
  };
  // Commas separate the pieces of a template, a piece starting with % takes a value, and empty
  // pieces or unknown names add nothing, so "a,,%NO_SUCH,b," gives "ab". Distances are not
  // converted between systems: 2000 is "2km" or "2ml", and 1500 is cut to "1km". Zero, negative
  // and absent distances all give "now", and of two EXIT_NUMBER values the first, 12, wins.
  const Case cases[] = {
      {u"dist_,%DISTANCE_AND_UNIT", {{u"DISTANCE", 2000}}, false, u"V/dist_2km.wav"},
      {u"dist_,%DISTANCE_AND_UNIT", {{u"DISTANCE", 2000}}, true, u"V/dist_2ml.wav"},
      {u"dist_,%DISTANCE_AND_UNIT", {{u"DISTANCE", 1500}}, false, u"V/dist_1km.wav"},
      {u"dist_,%DISTANCE_AND_UNIT", {{u"DISTANCE", 999}}, false, u"V/dist_999m.wav"},
      {u"dist_,%DISTANCE_AND_UNIT", {{u"DISTANCE", 500}}, true, u"V/dist_500yd.wav"},
      {u"dist_,%DISTANCE_AND_UNIT", {{u"DISTANCE", 0}}, false, u"V/dist_now.wav"},
      {u"dist_,%DISTANCE_AND_UNIT", {{u"DISTANCE", -5}}, true, u"V/dist_now.wav"},
      {u"dist_,%DISTANCE_AND_UNIT", {{u"EXIT_NUMBER", 3}}, false, u"V/dist_now.wav"},
      {u"in_,%UNIT", {}, false, u"V/in_m.wav"},
      {u"in_,%UNIT", {}, true, u"V/in_yd.wav"},
      {u"exit_,%EXIT_NUMBER", {{u"EXIT_NUMBER", 12}, {u"EXIT_NUMBER", 4}}, false, u"V/exit_12.wav"},
      {u"side_,%ROAD_SIDE", {{u"DISTANCE", 100}, {u"ROAD_SIDE", -1}}, false, u"V/side_-1.wav"},
      {u"a,,%NO_SUCH,b,", {{u"DISTANCE", 100}}, false, u"V/ab.wav"},
      {u"", {}, false, u"V/.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(nolt::toNarrow(c.pattern));
    // The cases share one Troubadour, so the unit system is set for each and not left over from
    // the one before.
    troubadour_.setImperial(c.imperial);
    EXPECT_EQ(troubadour_.fileNameOf(c.pattern, c.parameters), c.expected);
  }
}

TEST_F(TroubadourTest, LanguagesChooseTheSets) {
  struct Case {
    const char* title;
    std::string language;
    std::string defaultLanguage;
    std::vector<Set> sets;
    std::vector<std::pair<std::string, std::vector<std::string>>> expected;  // message -> files
  };
  // Both sets define "turn" and German comes first, so "en_turn" shows that the language decided
  // and not the order.
  const std::vector<Set> deThenEn = {{"de", {{"turn", {"de_turn"}}}}, {"en", {{"turn", {"en_turn"}}}}};
  // Asked for "fr", the walk passes over "de", takes "any_other,en" and stops there, so "third"
  // from the later set stays empty. In the last case the "fr" file for "turn" stands and the
  // default "en" set supplies only "lost", which "fr" lacks; its "x_,%UNIT" becomes "x_m" because
  // a new Troubadour starts out metric.
  const Case cases[] = {
      {"no language is English", "", "de", deThenEn, {{"turn", {"en_turn"}}}},
      {"the locale's default is English", "locale_default", "de", deThenEn, {{"turn", {"en_turn"}}}},
      {"an explicit language", "de", "en", deThenEn, {{"turn", {"de_turn"}}}},
      {"any other serves both and ends the walk", "fr", "en",
       {{"de", {{"turn", {"de_turn"}}}},
        {"any_other,en", {{"turn", {"ao_turn"}}}},
        {"en", {{"turn", {"late"}}, {"third", {"late"}}}}},
       {{"turn", {"ao_turn"}}, {"third", {}}}},
      {"any other before the explicit set", "fr", "en",
       {{"any_other", {{"turn", {"ao_turn"}}}}, {"fr", {{"turn", {"fr_turn"}}, {"fr_only", {"x"}}}}},
       {{"turn", {"ao_turn"}}, {"fr_only", {}}}},
      {"the default language fills in", "fr", "en",
       {{"fr", {{"turn", {"fr_turn"}}}}, {"en", {{"turn", {"en_turn"}}, {"lost", {"en_lost", "x_,%UNIT"}}}}},
       {{"turn", {"fr_turn"}}, {"lost", {"en_lost", "x_m"}}, {"unknown", {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // A new Troubadour for each case, so that no message read in one can answer in the next.
    RecordingSounds sounds;
    Troubadour fresh(sounds);
    fresh.setVoiceFolder(u"V/");
    std::string path = dir_.file("navigation.xml");
    testsupport::writeFile(path, messagesDocument(c.defaultLanguage, c.sets));
    ASSERT_TRUE(fresh.load(wide(c.language), wide(path)));
    for (const auto& [message, expected] : c.expected) {
      std::vector<std::u16string> names;
      for (const std::string& file : expected) names.push_back(u"V/" + wide(file) + u".wav");
      EXPECT_EQ(fresh.filesOfMessage(message, {}), names) << message;
    }
  }
}

// Reading the "en" set stops at the empty file of "broken": neither its "c" nor the later "after"
// is kept, while "first", read before it, stays. The "fr" set still loads, so load answers true.
TEST_F(TroubadourTest, AnEmptyFileEndsItsSetAndLoadingGoesOn) {
  std::string logPath = dir_.file("log.txt");
  ASSERT_TRUE(Logger::instance().openFile(wide(logPath)));
  bool loaded = load("fr", "en",
                     {{"en", {{"first", {"a", "b"}}, {"broken", {"c", ""}}, {"after", {"d"}}}},
                      {"fr", {{"french", {"f"}}}}});
  // The logger is one instance for the whole process, so it is switched back before the temporary
  // folder holding the log goes away.
  Logger::instance().useStandardError();
  EXPECT_TRUE(loaded);
  EXPECT_EQ(files("first"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(files("broken").empty());
  EXPECT_TRUE(files("after").empty());
  EXPECT_EQ(files("french"), (std::vector<std::string>{"f"}));
  std::string log = testsupport::readFile(logPath);
  EXPECT_NE(log.find("ERR "), std::string::npos) << log;
  EXPECT_NE(log.find("Exception  caught: "), std::string::npos) << log;
  EXPECT_NE(log.find("Troubadour.cc("), std::string::npos) << log;
}

TEST_F(TroubadourTest, AMissingDocumentKeepsWhatWasRead) {
  ASSERT_TRUE(load("en", "en", {{"en", {{"turn", {"t"}}}}}));
  std::string logPath = dir_.file("log.txt");
  ASSERT_TRUE(Logger::instance().openFile(wide(logPath)));
  // Calls the Troubadour directly, as the load helper would first write the document.
  EXPECT_FALSE(troubadour_.load(u"en", wide(dir_.file("missing.xml"))));
  Logger::instance().useStandardError();
  EXPECT_EQ(files("turn"), (std::vector<std::string>{"t"}));
  EXPECT_NE(testsupport::readFile(logPath).find("Exception  caught: "), std::string::npos);
}

TEST_F(TroubadourTest, MessagesPlayOnceAsNavigationJobs) {
  ASSERT_TRUE(load("en", "en", {{"en", {{"turn_back", {"turn"}}, {"standard_later", {"in_,%DISTANCE_AND_UNIT"}}}}}));
  EXPECT_TRUE(troubadour_.say("turn_back", sound::kQueueReplace, {}));
  // say answers true even for a message the document lacks, and that message takes an id all the
  // same.
  EXPECT_TRUE(troubadour_.say("no_templates", sound::kQueueReplace, {}));
  // A message without files queues nothing.
  ASSERT_EQ(sounds_.jobs.size(), 1u);
  EXPECT_EQ(sounds_.jobs[0], (Job{"navigation", {u"V/turn.wav"}, 3}));

  // Phrases joined into one message play as one job, once.
  EXPECT_FALSE(troubadour_.play(99, 0));
  EXPECT_FALSE(troubadour_.appendPhrase("turn_back", 99, {}));
  uint32_t id = troubadour_.storeMessage();
  EXPECT_EQ(id, 3u);  // the two said messages took 1 and 2
  // Phrases play in the order they were added, "in_300m" before "turn". compose takes the id
  // first, appendPhrase the message name.
  EXPECT_TRUE(troubadour_.appendPhrase("standard_later", id, {{u"DISTANCE", 300}}));
  EXPECT_TRUE(troubadour_.compose(id, "turn_back", {}));
  EXPECT_TRUE(troubadour_.play(id, sound::kQueuePriority));
  // Playing uses the message up, so its id accepts neither a second play nor another phrase.
  EXPECT_FALSE(troubadour_.play(id, sound::kQueuePriority));
  EXPECT_FALSE(troubadour_.compose(id, "turn_back", {}));
  ASSERT_EQ(sounds_.jobs.size(), 2u);
  EXPECT_EQ(sounds_.jobs[1], (Job{"navigation", {u"V/in_300m.wav", u"V/turn.wav"}, 1}));
}

}  // namespace

// The wizard's transition table, event step, step stack and country
// selection, with recording handlers in the state slots.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "foundation/text_conversion.h"
#include "recording_handler.h"
#include "search/StepStack.h"
#include "search_db.h"
#include "storage/relation_ttr2.h"

namespace {

using Cells = std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>>;

// Parses lines of the form "state event: target, target". For "4 12: 2, 3" the stream reads 4, 12
// and the colon, and the text after the first colon is split into the targets 2 and 3. Blank lines
// and lines starting with '#' are skipped. A repeated state and event pair appends to the same
// cell. An unreadable file gives an empty map rather than an error, so the caller has to check the
// size.
Cells transcribedTable() {
  Cells cells;
  std::ifstream in(std::string(AMBREL_TEST_DATA_DIR) + "/transitions.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    int32_t state = 0, event = 0;
    char colon = 0;
    std::istringstream words(line);
    words >> state >> event >> colon;
    std::vector<int32_t>& targets = cells[{state, event}];
    for (const std::string& t : nolt::splitNarrow(line.substr(line.find(':') + 1), ", ", false)) {
      targets.push_back(std::stoi(t));
    }
  }
  return cells;
}

// Every state slot gets a RecordingHandler, so a test sets what a handler answers (index, key,
// allowed) and then reads from `entered` how the wizard called it.
class WizardTest : public ::testing::Test {
 protected:
  WizardTest() : resources_(search_db::standard().atlasPath()) {
    wizard_ = std::make_unique<SearchWizard>(resources_.base(), resources_.config(), resources_.atlas(), nullptr,
                                             nullptr);
    for (int32_t state = 0; state < SearchWizard::kStateCount; ++state) {
      auto handler = std::make_unique<RecordingHandler>();
      // The raw pointer is taken before the move, since the wizard owns the handler afterwards.
      // Handlers are added in state order, which is what lets handler(state) index the vector
      // directly.
      handlers_.push_back(handler.get());
      wizard_->setHandler(state, std::move(handler));
    }
  }

  RecordingHandler& handler(int32_t state) { return *handlers_[state]; }
  int32_t state() const { return wizard_->steps.current().state; }

  // Declared before the wizard, which is built from its parts, so it is constructed first and
  // destroyed last.
  search_db::Resources resources_;
  std::unique_ptr<SearchWizard> wizard_;
  std::vector<RecordingHandler*> handlers_;
};

TEST_F(WizardTest, TransitionTableEqualsTheTranscription) {
  Cells want = transcribedTable();
  // Stops here when the transcription was not found or hardly parsed; without this an empty map
  // would turn every cell check into a test for null.
  ASSERT_GT(want.size(), 100u);
  for (int32_t s = 0; s < SearchWizard::kStateCount; ++s) {
    for (int32_t e = 0; e <= 40; ++e) {
      const std::vector<int32_t>* got = wizard_->targets(s, e);
      auto cell = want.find({s, e});
      // A cell missing from the transcription must give a null pointer, not an empty list, so
      // extra transitions fail as well as wrong ones.
      if (cell == want.end()) {
        EXPECT_EQ(got, nullptr) << "state " << s << " event " << e;
      } else {
        ASSERT_NE(got, nullptr) << "state " << s << " event " << e;
        EXPECT_EQ(*got, cell->second) << "state " << s << " event " << e;
      }
    }
  }
}

TEST_F(WizardTest, EventsWithoutTargetsChangeNothing) {
  struct Case {
    int32_t event;
    int32_t index;
  };
  // The index set on the handler takes part in choosing the target: kEventAddressSearch leaves the
  // menu for state 1 in the next test, but with index 3 it leads nowhere. The -1 and 7 try indexes
  // outside a list in the same way.
  const Case cases[] = {{kEventRowChosen, 0}, {kEventTextTyped, 0}, {11, 0}, {kEventAddressSearch, 3},
                        {kEventNext, -1}, {kEventHome, 7}};
  for (const Case& c : cases) {
    handler(0).index = c.index;
    wizard_->fireEvent(c.event, "k", u"t");
    EXPECT_EQ(wizard_->steps.count(), 1u) << c.event;
    EXPECT_EQ(state(), 0);
    EXPECT_TRUE(handler(0).entered.empty()) << c.event;
    // The event carried the key "k", yet the step keeps its empty key, because an event without a
    // target stores nothing.
    EXPECT_EQ(wizard_->steps.current().key, "") << c.event;
  }
}

TEST_F(WizardTest, EventStepStoresTheKeyAndMovesAlongTheStack) {
  handler(0).key = "menu key";
  wizard_->steps.current().text = u"menu text";
  wizard_->fireEvent(kEventAddressSearch, "event key", u"event text");
  ASSERT_EQ(state(), 1);
  // The step being left receives the key of its own handler, "menu key", while the event's key and
  // text go to the handler of the step being entered.
  EXPECT_EQ(wizard_->steps.at(0).key, "menu key");
  ASSERT_EQ(handler(1).entered.size(), 1u);
  EXPECT_EQ(handler(1).entered[0].key, "event key");
  EXPECT_EQ(handler(1).entered[0].text, u"event text");
  EXPECT_FALSE(handler(1).entered[0].moved);
  // A freshly pushed step starts with page -1.
  EXPECT_EQ(wizard_->steps.current().page, -1);

  // Back: the menu step is entered with its own key and text.
  handler(1).key = "country key";
  wizard_->steps.current().text = u"country text";
  wizard_->fireEvent(kEventBack, "other", u"other text");
  ASSERT_EQ(state(), 0);
  // Back only moves the position, so the country step is still in the list, with the key its
  // handler gave on leaving.
  EXPECT_EQ(wizard_->steps.at(1).key, "country key");
  ASSERT_EQ(handler(0).entered.size(), 1u);
  EXPECT_EQ(handler(0).entered[0].event, kEventBack);
  EXPECT_EQ(handler(0).entered[0].key, "menu key");
  EXPECT_EQ(handler(0).entered[0].text, u"menu text");
  EXPECT_TRUE(handler(0).entered[0].moved);
  EXPECT_EQ(wizard_->steps.at(0).text, u"menu text");

  // Next on the menu goes forward to the kept step.
  handler(0).index = 2;
  wizard_->fireEvent(kEventNext, "ignored", u"ignored");
  ASSERT_EQ(state(), 1);
  // A count still at 2 shows that Next moved to the existing step instead of pushing another one
  // for state 1. As with Back, the step's stored key and text are handed over and the event's own
  // are dropped.
  EXPECT_EQ(wizard_->steps.count(), 2u);
  ASSERT_EQ(handler(1).entered.size(), 2u);
  EXPECT_EQ(handler(1).entered[1].key, "country key");
  EXPECT_EQ(handler(1).entered[1].text, u"country text");
  EXPECT_TRUE(handler(1).entered[1].moved);

  // Text typed stays; the event's key and text reach the handler.
  wizard_->fireEvent(kEventTextTyped, "typed key", u"typed");
  EXPECT_EQ(state(), 1);
  EXPECT_EQ(wizard_->steps.count(), 2u);
  ASSERT_EQ(handler(1).entered.size(), 3u);
  EXPECT_EQ(handler(1).entered[2].text, u"typed");
  EXPECT_FALSE(handler(1).entered[2].moved);
  // The typed text reaches the handler only; the text stored on the step is left as it was.
  EXPECT_EQ(wizard_->steps.current().text, u"country text");
}

TEST_F(WizardTest, PushAfterBackDropsTheStepsAhead) {
  wizard_->fireEvent(kEventAddressSearch, "", u"");  // 1
  wizard_->fireEvent(kEventRowChosen, "", u"");      // 2
  wizard_->steps.current().text = u"old city";
  wizard_->fireEvent(kEventBack, "", u"");
  ASSERT_EQ(state(), 1);
  EXPECT_TRUE(wizard_->steps.canForward());
  // The stack holds states 0, 1, 2 with the position on 1. The push cuts off the old state 2 and
  // adds a new one, so the count is 3 again, and only the empty text and page -1 tell the new step
  // from the one that held "old city".
  wizard_->fireEvent(kEventRowChosen, "", u"");
  EXPECT_EQ(state(), 2);
  EXPECT_EQ(wizard_->steps.count(), 3u);
  EXPECT_FALSE(wizard_->steps.canForward());
  EXPECT_EQ(wizard_->steps.current().text, u"");
  EXPECT_EQ(wizard_->steps.current().page, -1);
}

TEST_F(WizardTest, BackAndHomeTakeTheirTargetWhateverTheIndex) {
  for (int32_t listState : {4, 5}) {
    int32_t count = static_cast<int32_t>(wizard_->targets(listState, kEventRowChosen)->size());
    for (int32_t index = 0; index < count; ++index) {
      for (int32_t event : {kEventBack, kEventHome}) {
        // Drops what the previous round pushed but keeps the first step, so each round starts from
        // the states 0, 2, listState.
        wizard_->steps.reset();
        wizard_->steps.push(2);
        wizard_->steps.push(listState);
        handler(listState).index = index;
        wizard_->fireEvent(event, "", u"");
        EXPECT_EQ(state(), event == kEventBack ? 2 : 0) << listState << " " << index;
        // Back moves within the three steps and lands on state 2. Home pushes a new step for state
        // 0, which makes four.
        EXPECT_EQ(wizard_->steps.count(), event == kEventBack ? 3u : 4u) << listState << " " << index;
      }
    }
  }
}

TEST_F(WizardTest, CanDoBackHomeAndNext) {
  EXPECT_FALSE(wizard_->canDo(kEventBack));
  EXPECT_TRUE(wizard_->canDo(kEventHome));
  EXPECT_FALSE(wizard_->canDo(kEventNext));  // no step ahead, empty key
  handler(0).key = "row";
  EXPECT_TRUE(wizard_->canDo(kEventNext));
  // Paging depends on what the handler allows: page down passes and page up does not.
  handler(0).allowed = kEventPageDown;
  EXPECT_TRUE(wizard_->canDo(kEventPageDown));
  EXPECT_FALSE(wizard_->canDo(kEventPageUp));

  wizard_->fireEvent(kEventAddressSearch, "", u"");
  EXPECT_TRUE(wizard_->canDo(kEventBack));
  EXPECT_FALSE(wizard_->canDo(kEventNext));
  wizard_->fireEvent(kEventBack, "", u"");
  // With the key cleared, the kept step ahead is the only thing left that can permit Next.
  handler(0).key = "";
  EXPECT_TRUE(wizard_->canDo(kEventNext));  // a step ahead
}

TEST(StepStack, PushCutsTheListAndResetKeepsTheFirstStep) {
  StepStack steps;
  EXPECT_EQ(steps.count(), 1u);
  EXPECT_EQ(steps.current().state, 0);
  EXPECT_EQ(steps.current().page, -1);
  steps.current().text = u"first";
  steps.current().key = "k";
  steps.push(1);
  steps.push(2);
  steps.push(4);
  steps.back();
  steps.back();
  // The list is 0, 1, 2, 4 and two moves back put the position on 1. Pushing 9 removes 2 and 4 and
  // leaves 0, 1, 9.
  steps.push(9);
  EXPECT_EQ(steps.count(), 3u);
  EXPECT_EQ(steps.current().state, 9);
  EXPECT_FALSE(steps.canForward());
  steps.reset();
  EXPECT_EQ(steps.count(), 1u);
  EXPECT_EQ(steps.index(), 0u);
  EXPECT_FALSE(steps.canBack());
  EXPECT_EQ(steps.current().text, u"first");
  EXPECT_EQ(steps.current().key, "k");
}

// The persistent counts of the relations of a map.
std::vector<uint32_t> persistentCounts(tie_engine::driverTtr& files, const std::string& mapName) {
  std::vector<uint32_t> counts;
  for (const std::string& name : files.relationNames()) {
    // The slash keeps a map name from matching a longer one that starts the same way, and rfind
    // from position 0 tests the prefix only.
    if (name.rfind(mapName + "/", 0) != 0) continue;
    auto* r = dynamic_cast<tie_engine::relationTtr2*>(files.getRelation(name));
    if (r != nullptr) counts.push_back(r->persistentCount());
  }
  return counts;
}

bool allOpen(const std::vector<uint32_t>& counts) {
  // The check for emptiness matters because all_of is true for an empty list, so a map name
  // without relations would otherwise count as open.
  return !counts.empty() && std::all_of(counts.begin(), counts.end(), [](uint32_t c) { return c > 0; });
}

bool allClosed(const std::vector<uint32_t>& counts) {
  return std::all_of(counts.begin(), counts.end(), [](uint32_t c) { return c == 0; });
}

TEST(WizardCountries, SelectingACountryOpensItsRelationsAndClosesTheOldOnes) {
  search_db::Resources resources(search_db::standard().atlasPath());
  auto& files = resources.files();
  auto wizard = std::make_unique<SearchWizard>(resources.base(), resources.config(), resources.atlas(), nullptr,
                                               nullptr);
  wizard->selectCountry("germany_ta");
  EXPECT_TRUE(allOpen(persistentCounts(files, "germany_ta_north")));
  EXPECT_TRUE(allOpen(persistentCounts(files, "germany_ta_south")));
  // Selecting the current country again must leave each count as it is, neither raised by a second
  // opening nor lowered.
  std::vector<uint32_t> before = persistentCounts(files, "germany_ta_north");
  wizard->selectCountry("germany_ta");
  EXPECT_EQ(persistentCounts(files, "germany_ta_north"), before);

  wizard->selectCountry("britain_ta");
  EXPECT_EQ(wizard->countryKey, "britain_ta");
  EXPECT_TRUE(allClosed(persistentCounts(files, "germany_ta_north")));
  EXPECT_TRUE(allClosed(persistentCounts(files, "germany_ta_south")));
  EXPECT_TRUE(allOpen(persistentCounts(files, "britain_ta")));

  // Destroying the wizard gives up the relations of its current country. The resources outlive it,
  // so the counts can still be read.
  wizard.reset();
  EXPECT_TRUE(allClosed(persistentCounts(files, "britain_ta")));
}

}  // namespace

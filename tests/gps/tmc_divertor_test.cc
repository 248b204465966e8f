// The route divertor over recording doubles of the board view, the graph
// and the route walker (elements eN = (10, 1, N)), and over a real board.
#include "gps/TmcDivertor.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gps/ATmcDivertorBoardCbk.h"
#include "platform/text_codec.h"
#include "tmc_board_fixture.h"

namespace {

using rdstmc::TmcAddedElement;
using Log = std::vector<std::string>;
using Entries = std::vector<std::pair<int, int>>;  // (N of eN, message id)

// The cast wraps numbers above 65535, so test elements must stay below that to remain distinct.
RoadElementId e(int n) { return {10, 1, static_cast<uint16_t>(n)}; }

// Shortens only elements of map 10, parcel 1: e(3) reads "e3", while {0, 2, 0} reads "0,2,0" and
// cannot be mistaken for an element of a test route.
std::string name(const RoadElementId& element) {
  if (element.mapId == 10 && element.parcel == 1) return "e" + std::to_string(element.edge);
  return std::to_string(element.mapId) + "," + std::to_string(element.parcel) + "," + std::to_string(element.edge);
}

// Order and repeats are kept, so {3, 7}, {3, 8} puts two messages on e3.
std::vector<TmcAddedElement> entries(const Entries& list) {
  std::vector<TmcAddedElement> out;
  for (const auto& [n, id] : list) out.push_back({e(n), id});
  return out;
}

// The board view: its own calls in `calls`; texts of ids not listed are "".
class FakeBoard : public rdstmc::ATmcDivertorBoardCbk {
 public:
  // The exchange leaves the list empty, so an entry reaches the divertor in one check and is gone
  // in the next unless a test sets it again.
  std::vector<TmcAddedElement> takeAddedElements() override {
    calls.push_back("takeAdded");
    return std::exchange(added, {});
  }
  std::vector<RoadElementId> takeRemovedElements() override {
    calls.push_back("takeRemoved");
    return std::exchange(removed, {});
  }
  // Returns a copy and keeps `feed`, which lets a test attach again after a reset and receive the
  // same elements.
  std::vector<TmcAddedElement> enableFeed() override {
    calls.push_back("enableFeed");
    return feed;
  }
  int divertorMode() override { return mode; }
  void setDivertorMode(int m) override { mode = m; }
  // An id mapped to "" reads like one never listed; steps use this to make a message vanish
  // without erasing its entry.
  std::u16string messageText(int id) override {
    auto it = texts.find(id);
    return it == texts.end() ? u"" : it->second;
  }

  Log calls;
  std::vector<TmcAddedElement> feed;
  std::vector<TmcAddedElement> added;
  std::vector<RoadElementId> removed;
  // Mode 1 blocks without a question, so tests that keep this default need neither texts nor
  // answers.
  int mode = 1;
  std::map<int, std::u16string> texts;
};

// The graph: every call in `log`; the driver gives the queued answers, then
// declines.
class FakeGraph : public rdstmc::ATmcDivertorGraphCbk {
 public:
  // The log is shared with the route double, which puts walks, questions and blocks into one
  // sequence whose order can be compared.
  explicit FakeGraph(Log& log) : log_(log) {}
  void recomputeRoute() override { log_.push_back("recompute"); }
  void blockElement(const RoadElementId& element) override { log_.push_back("block " + name(element)); }
  void unblockElement(const RoadElementId& element) override { log_.push_back("unblock " + name(element)); }
  // The question is logged before the queue is consulted, so an unexpected question shows up in
  // the log even when no answer was prepared.
  bool askUser(const std::u16string& text) override {
    log_.push_back("ask " + platform::utf16ToUtf8(text));
    if (answers.empty()) return false;
    bool answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::deque<bool> answers;

 private:
  Log& log_;
};

// A route; each start of a walk is logged as "walk".
class FakeRoute : public rdstmc::ATmcDivertorRouteCbk {
 public:
  FakeRoute(Log& log, std::vector<RoadElementId> elements) : log_(log), elements_(std::move(elements)) {}
  // Rewinds before reading, so one walker can be walked repeatedly; an empty route still logs
  // "walk" and then gives nullopt.
  std::optional<RoadElementId> firstElement() override {
    log_.push_back("walk");
    next_ = 0;
    return nextElement();
  }
  std::optional<RoadElementId> nextElement() override {
    if (next_ >= elements_.size()) return std::nullopt;
    return elements_[next_++];
  }

 private:
  Log& log_;
  std::vector<RoadElementId> elements_;
  size_t next_ = 0;
};

// Both ends are included: route(3, 5) gives e3, e4, e5.
std::vector<RoadElementId> route(int from, int to) {
  std::vector<RoadElementId> out;
  for (int n = from; n <= to; ++n) out.push_back(e(n));
  return out;
}

// The order of the members matters. graph_ binds a reference to log_, and divertor_ comes last so
// that it is destroyed first: its destructor still unblocks elements through graph_, which writes
// to log_.
class TmcDivertorTest : public ::testing::Test {
 protected:
  // One check over `elements`; the calls it made.
  Log update(bool force, const std::vector<RoadElementId>& elements) {
    log_.clear();
    FakeRoute walker(log_, elements);
    divertor_.update(force, walker);
    return log_;
  }

  Log log_;
  FakeBoard board_;
  FakeGraph graph_{log_};
  rdstmc::TmcDivertor divertor_;
};

// One check: the board's lists and texts change, then `update` runs.
struct Step {
  // Edge numbers of elements that lost a message; an element may still carry another message, or
  // gain one in the same step through `added`.
  std::vector<int> removed;
  Entries added;
  std::map<int, std::u16string> texts;  // merged into the board's; "" for a gone message
  bool force;
  std::vector<RoadElementId> route;
  std::deque<bool> answers;
  // The complete log of the check in order; empty means that the route was not even walked.
  Log expected;
};

struct Scenario {
  const char* name;
  int mode;
  Entries feed;
  std::map<int, std::u16string> texts;
  std::vector<Step> steps;
  bool withGraph = true;
};

// Must stay above kScenarios, whose rows copy it while the file's globals are initialised in order
// of definition.
const Log kBlockE3 = {"walk", "block e3", "recompute"};

// A step reads: removed, added, texts, force, route, answers, expected log. Take the row whose
// only message went: the first check blocks e2. Then message 7 leaves e2, and the change alone
// makes the unforced check walk; it passes e2 and blocks e3, with no "unblock e2". Last, a removal
// at the unrelated e9 still causes a walk, but over e1 and e2 it finds nothing to block.
const Scenario kScenarios[] = {
    {"mode 1 blocks the first affected element, again on a later forced check",
     1,
     {{3, 7}},
     {{7, u"T"}},
     {{{}, {}, {}, false, route(1, 5), {}, {}}, {{}, {}, {}, true, route(1, 5), {}, kBlockE3},
      {{}, {}, {}, true, route(1, 5), {}, kBlockE3}}},
    {"mode 2, accepted: asked once, later elements of the text blocked at once",
     2,
     {{2, 7}, {4, 7}},
     {{7, u"T"}},
     {{{}, {}, {}, true, route(1, 5), {true}, {"walk", "ask T", "block e2", "recompute"}},
      {{}, {}, {}, true, route(3, 5), {}, {"walk", "block e4", "recompute"}}}},
    {"mode 2, declined: every later check stops there",
     2,
     {{2, 7}, {4, 7}, {5, 8}},
     {{7, u"T"}, {8, u"V"}},
     {{{}, {}, {}, true, route(1, 5), {false}, {"walk", "ask T"}},
      {{}, {}, {}, true, route(1, 5), {}, {"walk"}},
      {{}, {{6, 9}}, {{9, u"W"}}, false, route(1, 6), {}, {"walk"}}}},
    {"mode 2 passes over an element whose message has no text",
     2,
     {{2, 7}, {4, 8}},
     {{8, u"V"}},
     {{{}, {}, {}, true, route(1, 5), {true}, {"walk", "ask V", "block e4", "recompute"}}}},
    {"mode 0 stops at the first affected element", 0, {{3, 7}, {4, 8}}, {{7, u"T"}}, {{{}, {}, {}, true, route(1, 5), {}, {"walk"}}}},
    {"mode 3 stops at the first affected element", 3, {{3, 7}, {4, 8}}, {{7, u"T"}}, {{{}, {}, {}, true, route(1, 5), {}, {"walk"}}}},
    {"removed and added at one element in one batch: still affected, walked unforced",
     1,
     {{3, 7}},
     {{7, u"T"}},
     {{{3}, {{3, 9}}, {{7, u""}, {9, u"U"}}, false, route(1, 5), {}, kBlockE3}}},
    {"an added entry alone is walked unforced",
     1,
     {},
     {},
     {{{}, {{6, 4}}, {{4, u"X"}}, false, route(1, 6), {}, {"walk", "block e6", "recompute"}}}},
    {"an element whose only message went is no longer affected and stays blocked",
     1,
     {{2, 7}, {3, 8}},
     {{7, u"T"}, {8, u"V"}},
     {{{}, {}, {}, true, route(1, 5), {}, {"walk", "block e2", "recompute"}},
      {{2}, {}, {{7, u""}}, false, route(1, 5), {}, kBlockE3},
      {{9}, {}, {}, false, route(1, 2), {}, {"walk"}}}},
    {"a second message on an element keeps it affected when the first goes",
     1,
     {{3, 7}, {3, 8}},
     {{7, u"T"}, {8, u"V"}},
     {{{3}, {}, {{7, u""}}, false, route(1, 5), {}, kBlockE3}}},
    {"a message replaced at its place is asked about by its new text",
     2,
     {{3, 7}},
     {{7, u"T"}},
     {{{3}, {{3, 9}}, {{7, u""}, {9, u"U"}}, false, route(1, 5), {true}, {"walk", "ask U", "block e3", "recompute"}}}},
    {"without a graph mode 1 stops at the first affected element",
     1,
     {{3, 7}},
     {{7, u"T"}},
     {{{}, {}, {}, true, route(1, 5), {}, {"walk"}}},
     false},
    {"without a graph mode 2 stops at the first affected element",
     2,
     {{3, 7}},
     {{7, u"T"}},
     {{{}, {}, {}, true, route(1, 5), {true}, {"walk"}}},
     false},
};

TEST_F(TmcDivertorTest, Scenarios) {
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.name);
    // Wipes calls, pending lists and texts of the previous scenario; the object stays at the same
    // address.
    board_ = FakeBoard();
    board_.mode = scenario.mode;
    board_.feed = entries(scenario.feed);
    board_.texts = scenario.texts;
    // A divertor per scenario, since remembered answers and blocks would otherwise leak into the
    // next row.
    rdstmc::TmcDivertor divertor;
    divertor.attach(&board_, scenario.withGraph ? &graph_ : nullptr);
    for (size_t i = 0; i < scenario.steps.size(); ++i) {
      SCOPED_TRACE("check " + std::to_string(i + 1));
      const Step& step = scenario.steps[i];
      for (int n : step.removed) board_.removed.push_back(e(n));
      board_.added = entries(step.added);
      // Merging keeps the texts of messages the step does not mention.
      for (const auto& [id, text] : step.texts) board_.texts[id] = text;
      // Assigning rather than appending discards answers a previous step left unused.
      graph_.answers = step.answers;
      // In a scenario's first step this also drops the "unblock" lines that the previous
      // scenario's divertor logged when it was destroyed.
      log_.clear();
      FakeRoute walker(log_, step.route);
      divertor.update(step.force, walker);
      EXPECT_EQ(log_, step.expected);
    }
  }
}

// The pending lists contradict the feed on purpose: they add e4 and remove e3, so applying either
// of them would change the later checks.
TEST_F(TmcDivertorTest, AttachTakesTheFullFeedAndDropsThePendingLists) {
  board_.feed = entries({{3, 7}});
  board_.texts = {{7, u"T"}, {5, u"P"}};
  board_.added = entries({{4, 5}});
  board_.removed = {e(3)};
  divertor_.attach(&board_, &graph_);
  // The feed has to be enabled before the lists are emptied; the whole sequence is compared, so a
  // swapped or extra call fails too.
  EXPECT_EQ(board_.calls, (Log{"enableFeed", "takeAdded", "takeRemoved"}));
  EXPECT_TRUE(board_.added.empty());
  EXPECT_TRUE(board_.removed.empty());
  EXPECT_EQ(update(false, route(1, 5)), Log{}) << "nothing new since attaching";
  // e3 of the feed is affected; e4 of the dropped list is not.
  EXPECT_EQ(update(true, route(4, 5)), Log{"walk"});
  // The block also proves that the dropped removal of e3 was not applied to the feed.
  EXPECT_EQ(update(true, route(1, 5)), kBlockE3);
}

// The first answer, true, is used up by the first check. The second answer, false, stays queued
// until the divertor has been reset and attached again, where it shows that the question is really
// put anew.
TEST_F(TmcDivertorTest, ResetUnblocksOncePerBlockAndForgetsFeedAndAnswers) {
  board_.mode = 2;
  board_.feed = entries({{3, 7}});
  board_.texts = {{7, u"T"}};
  graph_.answers = {true, false};
  divertor_.attach(&board_, &graph_);
  EXPECT_EQ(update(true, route(1, 5)), (Log{"walk", "ask T", "block e3", "recompute"}));
  // The accepted text is not asked about again, but the element is blocked a second time, which
  // makes two blocks to undo.
  EXPECT_EQ(update(true, route(1, 5)), kBlockE3);

  log_.clear();
  divertor_.reset();
  EXPECT_EQ(log_, (Log{"unblock e3", "unblock e3"}));
  // The walk itself shows that the board is still attached after a reset; without a board there
  // would be no "walk" either.
  EXPECT_EQ(update(true, route(1, 5)), Log{"walk"}) << "the feed is forgotten";
  log_.clear();
  divertor_.reset();
  EXPECT_EQ(log_, Log{}) << "each block is undone once";

  divertor_.attach(&board_, &graph_);
  // A remembered acceptance would log a block here instead of the question.
  EXPECT_EQ(update(true, route(1, 5)), (Log{"walk", "ask T"})) << "the answer is forgotten";
}

// Message 7 and message 8 have no texts, which mode 1 does not need. The feed lists e3 before e2,
// yet the first walk blocks e2, because the order of the route decides.
TEST_F(TmcDivertorTest, DestructionUnblocksEachBlockOnce) {
  board_.feed = entries({{3, 7}, {2, 8}});
  {
    rdstmc::TmcDivertor divertor;
    divertor.attach(&board_, &graph_);
    FakeRoute first(log_, route(1, 5));
    divertor.update(true, first);
    // Starting at e3 leaves the blocked e2 out of the walk, so a different element is blocked this
    // time.
    FakeRoute second(log_, route(3, 5));
    divertor.update(true, second);
    // Cleared inside the block, so that what the destructor does is all that remains in the log.
    log_.clear();
  }
  EXPECT_EQ(log_, (Log{"unblock e2", "unblock e3"}));
}

// Even a forced check must not start a walk, neither before an attach nor after attaching a null
// board with a valid graph.
TEST_F(TmcDivertorTest, WithoutABoardNothingHappens) {
  board_.feed = entries({{3, 7}});
  EXPECT_EQ(update(true, route(1, 5)), Log{}) << "before any attach";
  divertor_.attach(nullptr, &graph_);
  EXPECT_EQ(update(true, route(1, 5)), Log{});
  EXPECT_TRUE(board_.calls.empty());
}

// The rows let the less important fields point the other way: {9, 1, 9} sorts before {0, 2, 0}
// because parcel 1 < 2 decides, whatever the edge and map id. As signed words 0x8000 and 0xFFFF
// would be negative and sort before 1. Equal elements must give false, as a strict ordering
// requires.
TEST(CompareRoadElementIdsTest, ParcelThenEdgeThenMapIdUnsigned) {
  struct Case {
    RoadElementId a, b;
    bool less;
  } cases[] = {
      {{9, 1, 9}, {0, 2, 0}, true},            // parcel first
      {{9, 1, 1}, {0, 1, 2}, true},            // then edge
      {{1, 1, 1}, {2, 1, 1}, true},            // then map id
      {{1, 1, 1}, {1, 1, 1}, false},           // equal
      {{0, 0x8000, 0}, {0, 1, 0}, false},      // unsigned words
      {{0, 0, 0xFFFF}, {0, 0, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(name(c.a) + " < " + name(c.b));
    EXPECT_EQ(rdstmc::compareRoadElementIds(c.a, c.b), c.less);
  }
}

// The divertor driven by a real board.
class TmcDivertorBoardTest : public ::testing::Test, protected tmctest::BoardFixture {
 protected:
  Log log_;
  FakeGraph graph_{log_};
};

// No answers are queued, so the first question counts as declined. The replacement has a different
// text, and the earlier refusal must not silence the question about it.
TEST_F(TmcDivertorBoardTest, AMessageReplacedAtItsPlaceIsAskedAboutAgain) {
  board_.setDivertorMode(2);
  rdstmc::TmcDivertor divertor;
  divertor.attach(&board_, &graph_);
  // The message lies on the second element; the walk has to pass the unaffected first one to reach
  // it.
  const std::vector<RoadElementId> road = {{10, 1, 4}, {10, 1, 5}};

  receive(0x8008, 0x0191, 0x0064);  // 401 at location 100, extent 0
  FakeRoute first(log_, road);
  divertor.update(true, first);
  EXPECT_EQ(log_, (Log{"walk", "ask A1: closed"}));

  log_.clear();
  receive(0x8009, 0x0191, 0x0064);  // the same with duration 1, replacing it
  FakeRoute second(log_, road);
  // Unforced: the replacement on the board is what has to trigger this walk.
  divertor.update(false, second);
  EXPECT_EQ(log_, (Log{"walk", "ask A1: closed for the next few hours"}));
}

}  // namespace

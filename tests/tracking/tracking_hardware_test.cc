// The hardware interface's base answers, action definitions, actions and
// request ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "tracking/ATrackingHardware.h"
#include "tracking/TrackingHardwareAction.h"
#include "tracking/memory_device.h"

namespace {

using thd::TrackingHardwareAction;
using thd::TrackingHardwareActionDefinition;

// Defines only what the interface leaves open, and publishes two actions
// of the same name so that the first one can be told apart.
class MinimalHardware : public thd::ATrackingHardware {
 public:
  MinimalHardware() {
    // Definitions keep the order of publishing: "Locate" at index 0, the default definition at 1,
    // "Second" at 2. The lookup tests address them by these indexes.
    publishAction(TrackingHardwareActionDefinition("locate", u"Locate", {0, 1, 1}, {2, 1, 1}));
    publishAction(TrackingHardwareActionDefinition());
    publishAction(TrackingHardwareActionDefinition("locate", u"Second", {0, 0, 0}, {0, 0, 0}));
  }
  std::u16string hardwareName() const override { return u"MIN"; }
  std::vector<bool> runAction(TrackingHardwareAction&, device::ADevice&,
                              const std::vector<vehicles::Vehicle*>& vehicles) override {
    // One true for each vehicle given, so an empty list gets an empty answer; the device isn't
    // touched.
    return std::vector<bool>(vehicles.size(), true);
  }

  // The callbacks as a driver reaches them.
  void talk(const TrackingHardwareAction& action) {
    reportProgress(action, u"progress", true);
    reportError(action, u"error");
    reportNotice(u"notice");
    // A single default change, so one call of talk() adds exactly 1 to the changes a callback
    // counts.
    reportPositions({thd::PositionChange{}});
    // The second argument is the answer ask() falls back on when no question callback is set.
    // Asking once with true and once with false shows whether the answer came from there or from a
    // callback.
    answers.push_back(ask(u"question", true));
    answers.push_back(ask(u"question", false));
  }
  std::vector<bool> answers;
};

TEST(TrackingHardwareTest, BaseAnswers) {
  MinimalHardware hardware;
  MemoryDevice device;
  TrackingHardwareAction action(TrackingHardwareActionDefinition(), 1);
  EXPECT_EQ(hardware.createSettings(), nullptr);
  EXPECT_FALSE(hardware.canLocateOverSerial());
  EXPECT_FALSE(hardware.canLocateThroughServer());
  EXPECT_FALSE(hardware.canDownloadHistory());
  EXPECT_FALSE(hardware.canEditUnitSettings());
  EXPECT_TRUE(hardware.propertyDefinitions().empty());
  // Holds even for an empty list of vehicles.
  EXPECT_TRUE(hardware.canRun(action, {}, device.deviceType()));
  EXPECT_TRUE(hardware.connect(action, device, nullptr, false, nullptr));
  EXPECT_EQ(hardware.unsolicitedMessage(device, nullptr, nullptr, 0), 0);
  EXPECT_TRUE(hardware.clientText().empty());
  // The device records what is written to it, so this shows that neither the connect nor the
  // unsolicited message above sent anything.
  EXPECT_TRUE(device.written.empty());
}

TEST(TrackingHardwareTest, FindActionDefinitionTakesTheFirstOfItsName) {
  MinimalHardware hardware;
  ASSERT_EQ(hardware.actionDefinitions().size(), 3u);
  const TrackingHardwareActionDefinition* locate = hardware.findActionDefinition("locate");
  ASSERT_NE(locate, nullptr);
  // Compares addresses, since two definitions share the name and an equal name would not tell
  // which one was found.
  EXPECT_EQ(locate, &hardware.actionDefinitions()[0]);
  EXPECT_EQ(hardware.findActionDefinition("__SEPARATOR"), &hardware.actionDefinitions()[1]);
  // "Locate" is the title of the first definition, not its name: the lookup neither goes by title
  // nor ignores case.
  EXPECT_EQ(hardware.findActionDefinition("Locate"), nullptr);
  // The separator has an empty title but a name of its own, so an empty name finds nothing.
  EXPECT_EQ(hardware.findActionDefinition(""), nullptr);
}

// What the callbacks below were given. The defaults differ from the values the test expects, so a
// callback that never ran, or lost an argument, shows up.
struct CallbackHeard {
  std::vector<std::u16string> texts;
  bool continuation = false;
  uint32_t requestId = 0;
  size_t changes = 0;
  int style = 0;
};

TEST(TrackingHardwareTest, CallbacksAreSkippedWhileUnsetAndGetTheirUserData) {
  MinimalHardware hardware;
  TrackingHardwareAction action(TrackingHardwareActionDefinition(), 42);
  // With no callback set, the reports must simply return, and each question gets its own fallback:
  // true, then false.
  hardware.talk(action);
  EXPECT_EQ(hardware.answers, (std::vector<bool>{true, false}));

  CallbackHeard heard;
  // The lambdas capture nothing and reach `heard` only through the user data pointer, so it has to
  // outlive every call of talk() that follows.
  hardware.setProgressCallback(
      [](const TrackingHardwareAction& a, std::u16string_view text, bool continuation, void* data) {
        CallbackHeard& h = *static_cast<CallbackHeard*>(data);
        h.texts.emplace_back(text);
        h.continuation = continuation;
        h.requestId = a.requestId;
      },
      &heard);
  hardware.setErrorCallback(
      [](const TrackingHardwareAction&, std::u16string_view text, void* data) {
        static_cast<CallbackHeard*>(data)->texts.emplace_back(text);
      },
      &heard);
  hardware.setNoticeCallback(
      [](std::u16string_view text, void* data) { static_cast<CallbackHeard*>(data)->texts.emplace_back(text); }, &heard);
  hardware.setQuestionCallback(
      [](std::u16string_view text, int style, void* data) {
        static_cast<CallbackHeard*>(data)->texts.emplace_back(text);
        static_cast<CallbackHeard*>(data)->style = style;
        // Always false, which differs from the fallback of the first question.
        return false;
      },
      &heard);
  hardware.setPositionsCallback(
      [](const std::vector<thd::PositionChange>& changes, void* data) {
        static_cast<CallbackHeard*>(data)->changes += changes.size();
      },
      &heard);
  // Drops the two answers of the first round; otherwise the comparison at the end would see four.
  hardware.answers.clear();
  hardware.talk(action);
  // Five texts for six calls: the positions carry no text, and the question is asked twice. The
  // order is that of the calls in talk().
  EXPECT_EQ(heard.texts,
            (std::vector<std::u16string>{u"progress", u"error", u"notice", u"question", u"question"}));
  EXPECT_TRUE(heard.continuation);
  EXPECT_EQ(heard.requestId, 42u);
  EXPECT_EQ(heard.changes, 1u);
  // Overwritten by each question, so this is the style of the last one.
  EXPECT_EQ(heard.style, 1);
  // The first question's fallback was true, so its false can only come from the callback.
  EXPECT_EQ(hardware.answers, (std::vector<bool>{false, false}));
}

// Goes field by field so that a failure names the field. A field added to the definition is
// compared only once it is added here too.
void expectSameDefinition(const TrackingHardwareActionDefinition& a, const TrackingHardwareActionDefinition& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.title, b.title);
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_EQ(a.numbers, b.numbers);
  EXPECT_TRUE(a.minimumFirmware.equals(b.minimumFirmware));
  EXPECT_TRUE(a.maximumFirmware.equals(b.maximumFirmware));
}

TEST(TrackingHardwareActionTest, DefaultDefinitionIsTheSeparatorAndClonesCopyEveryField) {
  TrackingHardwareActionDefinition separator;
  EXPECT_EQ(separator.name, "__SEPARATOR");
  EXPECT_EQ(separator.title, u"");
  EXPECT_EQ(separator.flags, (std::array<uint8_t, 3>{0, 1, 0}));
  EXPECT_EQ(separator.numbers, (std::array<uint32_t, 3>{0, 0, 0}));
  // Both firmware bounds of a default definition are the unset version, -1 in each part.
  for (const nolt::VersionTriple& v : {separator.minimumFirmware, separator.maximumFirmware}) {
    EXPECT_EQ(v.toText(), "-1.-1.-1");
  }

  // The values differ from field to field, so two swapped in copying would be noticed, and
  // 0xFFFFFFFF needs all 32 bits unsigned.
  TrackingHardwareActionDefinition definition("activate_output", u"Activate output", {1, 2, 3},
                                              {4, 0xFFFFFFFF, 6}, nolt::VersionTriple(9, 4, 0),
                                              nolt::VersionTriple(10, 1, 2));
  std::unique_ptr<TrackingHardwareActionDefinition> copy = definition.clone();
  // The clone of a plain definition must not turn into an action.
  EXPECT_EQ(dynamic_cast<TrackingHardwareAction*>(copy.get()), nullptr);
  expectSameDefinition(*copy, definition);

  TrackingHardwareAction action(definition, 7, 0x000C2238, 0x07E80506);
  // Below -2147483648, so a result squeezed into 32 bits on the way would come back changed.
  action.result = -5000000000;
  // clone() returns a pointer to the definition type even for an action. The cast succeeds only if
  // the action overrides it and copies its own fields as well.
  std::unique_ptr<TrackingHardwareActionDefinition> clone = action.clone();
  auto* actionClone = dynamic_cast<TrackingHardwareAction*>(clone.get());
  ASSERT_NE(actionClone, nullptr);
  expectSameDefinition(*actionClone, definition);
  EXPECT_EQ(actionClone->requestId, 7u);
  EXPECT_EQ(actionClone->time, 0x000C2238u);
  EXPECT_EQ(actionClone->date, 0x07E80506u);
  EXPECT_EQ(actionClone->result, -5000000000);
  // A fresh action refers to no moment and has no result.
  TrackingHardwareAction fresh(definition, 8);
  EXPECT_EQ(fresh.time, 0u);
  EXPECT_EQ(fresh.date, 0u);
  EXPECT_EQ(fresh.result, 0);
}

TEST(TrackingHardwareActionTest, RequestIdsAreDistinctAndConsecutiveAcrossThreads) {
  constexpr int kThreads = 4;
  constexpr int kEach = 1000;
  // Sized before any thread starts, and each thread appends only to its own inner vector, so no
  // lock is needed.
  std::vector<std::vector<uint32_t>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&taken, t] {
      for (int i = 0; i < kEach; ++i) taken[t].push_back(thd::nextRequestId());
    });
  }
  // The ids may be read only after all threads have ended.
  for (std::thread& thread : threads) thread.join();
  std::vector<uint32_t> all;
  for (const std::vector<uint32_t>& ids : taken) all.insert(all.end(), ids.begin(), ids.end());
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
  // In sorted order a step of exactly 1 rules out both a duplicate (step 0) and a gap (step 2 or
  // more).
  for (size_t i = 1; i < all.size(); ++i) EXPECT_EQ(all[i], all[i - 1] + 1) << i;
  // Only a lower bound: the counter is shared by the whole process, so earlier calls may have
  // moved it on.
  EXPECT_GE(all.front(), 1u);
  // The threads are done, so the next id follows directly on the largest of the 4000.
  EXPECT_EQ(thd::nextRequestId(), all.back() + 1);
}

}  // namespace

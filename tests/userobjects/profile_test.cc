/*
 * Tries the tables that profiles and effectors are defined by, and the path of a call from a
 * profile to an effector. A row's position in its table becomes its index or code, so the tests
 * check what appending and replacing do to those numbers. For calls, a profile finds the effector
 * by name through its tube, operCode turns the operation name into a code, and the
 * recordingEffector keeps what arrived for comparison at the end.
 */
#include "userobjects/profile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/error_text.h"
#include "test_profiles.h"
#include "userobjects/attribute.h"
#include "userobjects/tube.h"

namespace {

using kanagom::attribute;
using kanagom::effector;
using kanagom::profile;
using testsupport::errorOf;
using uotest::countingProfile;
using uotest::recordingEffector;

// Two special attributes precede the rows of a table, so the row at position 1, "status", gets
// index 3.
const profile::attrTableEntry kNameStatus[] = {
    {"name", 8, u"Name", nullptr, 64, nullptr, 1, nullptr, 1},
    {"status", 2, nullptr, nullptr, -1, nullptr, 0, u"4", 0},
    {"kind", 7, nullptr, nullptr, -1, "top,middle,bottom", 0, u"top", 0},
    {"plain", 8, nullptr, nullptr, -1, "", 0, nullptr, 0},
    {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
};
// Repeats "status" with another type, so that appending and replacing this table give different
// results.
const profile::attrTableEntry kStatusColor[] = {
    {"status", 8, nullptr, nullptr, -1, nullptr, 0, nullptr, 0},
    {"color", 1, nullptr, nullptr, -1, nullptr, 0, nullptr, 0},
    {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
};
const profile::actTableEntry kProfileActions[] = {
    {"show", "EffectorMeat", u"Show", nullptr},
    {"hide", nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

// Walks the indexes up to attrCount, so the special attributes are included.
std::vector<std::string> descriptorNames(const profile& p) {
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < p.attrCount(); ++i) names.push_back(p.attrName(i));
  return names;
}

TEST(ProfileTest, DescriptorsFromTables) {
  countingProfile p("p", kNameStatus, kProfileActions);
  EXPECT_EQ(descriptorNames(p), (std::vector<std::string>{"_profile", "_id", "name", "status", "kind", "plain"}));
  EXPECT_EQ(p.attrType(0), 8);
  EXPECT_EQ(p.attrType(1), 1);
  EXPECT_EQ(p.attrIndex("status"), 3);
  // The default comes back as the text of the table, although the type is a number.
  EXPECT_EQ(p.attrDefaultValue(3), u"4");
  EXPECT_EQ(p.attrValidValues(4), (std::vector<std::string>{"top", "middle", "bottom"}));
  EXPECT_TRUE(p.attrValidValues(5).empty());
  EXPECT_EQ(p.actCount(), 2u);
  EXPECT_EQ(p.actName(1), "hide");
  EXPECT_EQ(p.actIndex("hide"), 1);
  EXPECT_EQ(p.actIndex("x"), -1);
  EXPECT_EQ(p.attrIndex("x"), -1);

  // With true the tables are appended: only "color" is new and goes to the end, and the repeated
  // actions do not add to the count.
  p.define(kStatusColor, kProfileActions, true);
  EXPECT_EQ(descriptorNames(p),
            (std::vector<std::string>{"_profile", "_id", "name", "status", "kind", "plain", "color"}));
  EXPECT_EQ(p.attrType(3), 2);  // the first definition of "status" holds
  EXPECT_EQ(p.actCount(), 2u);

  // With false everything defined before is dropped, the special attributes are put back in front,
  // and the null action table leaves no actions. "status" now takes its type from the new table.
  p.define(kStatusColor, nullptr, false);
  EXPECT_EQ(descriptorNames(p), (std::vector<std::string>{"_profile", "_id", "status", "color"}));
  EXPECT_EQ(p.attrType(2), 8);
  EXPECT_EQ(p.actCount(), 0u);
}

TEST(ProfileTest, IndexLookupsOverflow) {
  countingProfile p("p", kNameStatus, kProfileActions);
  // The first index past the end, 6 here.
  std::uint32_t n = p.attrCount();
  struct Case {
    std::function<void()> lookup;
    std::string text;
  };
  // Wrapped in functions so that each one throws inside errorOf and the loop goes on to the next.
  std::vector<Case> cases = {
      {[&] { p.attrType(n); }, "profile::attrType overflow name=p"},
      {[&] { p.attrName(n); }, "profile::attrName overflow name=p"},
      {[&] { p.attrSetUserEditable(n, true); }, "profile::attrSetUserEditable overflow name=p"},
      {[&] { p.attrSetSerialisable(n, true); }, "profile::attrSetSerialisable overflow name=p"},
      {[&] { p.attrDefaultValue(n); }, "profile::attrDefaultValue overflow name=p"},
      {[&] { p.attrValidValues(n); }, "profile::attrValidValues overflow name=p"},
      {[&] { p.actName(p.actCount()); }, "profile::actName overflow name=p"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.lookup), uotest::kPrefix + c.text);
  // The last valid index is accepted, which pins the limit exactly.
  EXPECT_EQ(errorOf([&] { p.attrSetUserEditable(n - 1, false); }), "no error");
}

TEST(ProfileTest, CopyAttribute) {
  countingProfile p("p");
  kanagom::usrObjectLoose target, source, lacking;
  target.attrOrCreate("v").setUint(1);
  source.attrOrCreate("v").setUint(2);
  lacking.attrOrCreate("w").setUint(3);
  // The attribute must exist on both sides. If either lacks it, the answer is false and nothing is
  // created or changed.
  EXPECT_FALSE(p.copyAttribute(target, lacking, "v"));
  EXPECT_FALSE(p.copyAttribute(lacking, source, "v"));
  EXPECT_EQ(target.attpByName("v").valueUint(0), 1u);
  EXPECT_FALSE(lacking.hasAttribute("v"));
  EXPECT_TRUE(p.copyAttribute(target, source, "v"));
  EXPECT_EQ(target.attpByName("v").valueUint(0), 2u);
}

// The position of a row is the operation's code, so "third" is 2.
const effector::operation kOperations[] = {
    {"first", "uint", ""},
    {"second", "", "uint"},
    {"third", "object", "uint"},
    {nullptr, nullptr, nullptr},
};
const effector::operation kShorter[] = {
    {"only", "", ""},
    {nullptr, nullptr, nullptr},
};

TEST(EffectorTest, OperationTablesAndRegistry) {
  recordingEffector e("E", kOperations);
  EXPECT_EQ(e.opIndex("third"), 2);
  EXPECT_EQ(e.opIndex("nope"), -1);
  // Appending continues the numbering: after three operations "only" gets code 3.
  e.registerOperations(kShorter, true);
  EXPECT_EQ(e.operations().size(), 4u);
  EXPECT_EQ(e.opIndex("only"), 3);
  // A name appended again keeps the code of its first operation.
  e.registerOperations(kOperations, true);
  EXPECT_EQ(e.opIndex("first"), 0);
  EXPECT_EQ(e.opIndex("third"), 2);
  // Replacing starts the numbering again: "only" moves from 3 to 0, so a code looked up before a
  // replacement must not be used after it.
  e.registerOperations(kShorter, false);
  EXPECT_EQ(e.operations().size(), 1u);
  EXPECT_EQ(e.opIndex("only"), 0);
  EXPECT_EQ(e.opIndex("first"), -1);

  kanagom::tube engine;
  recordingEffector first("E", kOperations), second("E", kOperations), other("F", kOperations);
  engine.registerEffector(&first);
  engine.registerEffector(&other);
  // Has the same name as the first one, and the lookup gives the effector registered last.
  engine.registerEffector(&second);
  EXPECT_EQ(engine.effector("E"), &second);
  EXPECT_EQ(engine.effector("none"), nullptr);
  engine.unregisterEffector(&other);
  EXPECT_EQ(engine.effector("F"), nullptr);
  EXPECT_EQ(engine.effector("E"), &second);
}

TEST(EffectorTest, ProfilesRunOperationsByName) {
  kanagom::tube engine;
  recordingEffector e("E", kOperations);
  engine.registerEffector(&e);
  countingProfile p("p", nullptr, nullptr, &engine);
  countingProfile detached("q");
  EXPECT_EQ(p.effector("E"), &e);
  EXPECT_EQ(p.effector("missing"), nullptr);
  // A profile without an engine answers null, just as for an unknown name.
  EXPECT_EQ(detached.effector("E"), nullptr);

  // The null from a failed lookup may be passed straight on: operCode reports it with its own
  // message, distinct from that of an unknown operation.
  EXPECT_EQ(errorOf([&] { profile::operCode(p.effector("missing"), "x"); }),
            uotest::kPrefix + "profile::operCode no engine to ask to.");
  EXPECT_EQ(errorOf([&] { profile::operCode(&e, "nope"); }),
            uotest::kPrefix + "profile::operCode no operationName='nope'");
  // The result pairs the effector with the code, so the later calls need neither name nor profile.
  profile::operationRef third = profile::operCode(p.effector("E"), "third");
  EXPECT_EQ(third.effector, &e);
  EXPECT_EQ(third.code, 2);

  attribute a1 = attribute::fromUint(1), a2 = attribute::fromString("two");
  // The table declares a single uint for "first", yet both arguments arrive: the count is not
  // checked against the declaration. No result slot is passed.
  EXPECT_TRUE(profile::runOperation(profile::operCode(&e, "first"), {&a1, &a2}));
  attribute result;
  e.answer = false;
  // The effector's false is handed back, but the result it wrote is kept.
  EXPECT_FALSE(profile::callOperation(profile::operCode(&e, "second"), {&a2}, result));
  EXPECT_EQ(result.valueUint(0), 77u);
  attribute secondResult;
  e.answer = true;
  // Passes one argument and one result slot. The argument is a uint although "third" declares an
  // object, and it arrives unchanged.
  EXPECT_TRUE(kanagom::callEffectorWithObject(third, a1, secondResult));
  EXPECT_EQ(secondResult.valueUint(0), 77u);

  // Stops the test on a mismatch, because the loop below indexes the recorded calls.
  ASSERT_EQ(e.calls.size(), 3u);
  struct Expected {
    std::int32_t code;
    std::vector<attribute> args;
    size_t results;
  };
  std::vector<Expected> expected = {{0, {a1, a2}, 0}, {1, {a2}, 1}, {2, {a1}, 1}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(e.calls[i].code, expected[i].code) << i;
    EXPECT_TRUE(e.calls[i].cursorEmpty) << i;
    EXPECT_EQ(e.calls[i].resultCount, expected[i].results) << i;
    ASSERT_EQ(e.calls[i].args.size(), expected[i].args.size()) << i;
    for (size_t k = 0; k < expected[i].args.size(); ++k) EXPECT_TRUE(e.calls[i].args[k] == expected[i].args[k]);
  }
}

}  // namespace

/*
 * Runs a store of attribute objects through its numbered operations and checks what each one
 * answers. The fixture shares one store and one cursor slot per test: objects are put in, a begin
 * with a pattern object fills the slot, and get, apply, advance and delete then work through that
 * slot until end clears it. Patterns select on the integer "m" or on "name", and results are
 * recognised by the "name" of the object handed back. The answers show both whether an operation
 * succeeded and where the cursor stands, so the order of calls within a test matters.
 */
#include "userobjects/whole_simple.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/error_text.h"
#include "test_profiles.h"
#include "userobjects/attribute.h"
#include "userobjects/tube.h"

namespace {

using kanagom::attribute;
using kanagom::cursorSlot;
using kanagom::usrObject;
using kanagom::usrObjectLoose;
using kanagom::wholeSimple;
using uotest::countingProfile;

// Passed to run as operation codes, so the order must stay that of the store's own table: opIndex
// gives 4 for "apply" and 7 for "setmode".
enum : std::int32_t { kBegin, kGet, kEnd, kPut, kApply, kAdvance, kDelete, kSetMode };

usrObject tagged(const char* name, std::uint32_t match) {
  usrObject o;
  o.attrOrCreate("name").assignString(name);
  o.attrOrCreate("m").setUint(match);
  return o;
}

// A store holding the given objects, with a cursor slot and helpers that
// run its operations.
class WholeTest : public ::testing::Test {
 protected:
  // Uses a slot of its own, so a cursor open in the fixture's slot is not replaced. A failed
  // ASSERT leaves only this helper; the calling test carries on.
  void put(const usrObject& o) {
    attribute a = attribute::fromObject(o);
    cursorSlot none;
    ASSERT_TRUE(whole.run(kPut, none, {&a}, {}));
  }
  bool begin(const usrObjectLoose& pattern) {
    attribute a = attribute::fromObject(usrObject::copyFromSet(pattern));
    return whole.run(kBegin, slot, {&a}, {});
  }
  bool beginWithM(std::uint32_t m) {
    usrObjectLoose pattern;
    pattern.attrOrCreate("m").setUint(m);
    return begin(pattern);
  }
  // The name of the object "get" gives, "" when it answers false.
  std::string get() {
    attribute result;
    if (!whole.run(kGet, slot, {}, {&result})) return "";
    return result.valueObjectRef().attpByName("name").valueString("?");
  }
  bool run(std::int32_t code) { return whole.run(code, slot, {}, {}); }

  wholeSimple whole;
  // Declared after the store, so it is destroyed first and a cursor left open goes before the
  // store does.
  cursorSlot slot;
};

TEST_F(WholeTest, TableAndValidity) {
  EXPECT_EQ(whole.name(), "whole");
  EXPECT_EQ(whole.opIndex("apply"), 4);
  EXPECT_EQ(whole.opIndex("setmode"), 7);
  EXPECT_FALSE(whole.isValidOp(0, slot));
  put(tagged("A", 1));
  beginWithM(1);
  EXPECT_EQ(slot->kindTag(), 42320987);
  EXPECT_TRUE(whole.isValidOp(0, slot));
  EXPECT_TRUE(whole.isValidOp(1, slot));
  EXPECT_TRUE(whole.isValidOp(2, slot));
  EXPECT_FALSE(whole.isValidOp(3, slot));
  EXPECT_FALSE(whole.isValidOp(-1, slot));
  // A is the only match, so advancing runs off the end: get stops being valid while begin stays
  // valid.
  EXPECT_TRUE(run(kAdvance) == false);
  EXPECT_FALSE(whole.isValidOp(1, slot));
  EXPECT_TRUE(whole.isValidOp(0, slot));
  // End answers false even when it works; the emptied slot is the sign of success.
  EXPECT_FALSE(run(kEnd));
  EXPECT_EQ(slot, nullptr);
  EXPECT_FALSE(whole.isValidOp(1, slot));
}

TEST_F(WholeTest, CursorsSkipWhatDoesNotMatch) {
  put(tagged("A", 1));
  put(tagged("B", 0));
  put(tagged("C", 1));
  beginWithM(1);
  EXPECT_EQ(get(), "A");
  EXPECT_TRUE(run(kAdvance));
  EXPECT_EQ(get(), "C");
  EXPECT_FALSE(run(kAdvance));
  EXPECT_EQ(get(), "");
  EXPECT_FALSE(run(kEnd));

  beginWithM(0);
  EXPECT_TRUE(run(kDelete));
  EXPECT_TRUE(whole.isValidOp(1, slot));  // back at the head, on A
  // The cursor stands on A, whose m is 1 while the pattern asks for 0, so delete refuses and A
  // survives for the next pass.
  EXPECT_FALSE(run(kDelete));
  run(kEnd);
  beginWithM(1);
  EXPECT_EQ(get(), "A");
  run(kAdvance);
  EXPECT_EQ(get(), "C");
}

TEST_F(WholeTest, EmptyStoreAndPatterns) {
  beginWithM(1);
  attribute result;
  attribute action = attribute::fromString("x");
  EXPECT_FALSE(whole.run(kGet, slot, {}, {&result}));
  EXPECT_FALSE(whole.run(kApply, slot, {&action}, {&result}));
  EXPECT_FALSE(run(kDelete));
  EXPECT_FALSE(run(kEnd));
  EXPECT_FALSE(run(kGet));  // no cursor

  put(tagged("A", 1));
  put(tagged("B", 0));
  usrObjectLoose empty, onlyMatch;
  // "_match" does not count as a condition: neither object has it, yet both are found, just as
  // with the empty pattern.
  onlyMatch.attrOrCreate("_match").setUint(3);
  for (const usrObjectLoose* pattern : {&empty, &onlyMatch}) {
    begin(*pattern);
    std::vector<std::string> seen;
    for (std::string name = get(); !name.empty(); name = get()) {
      seen.push_back(name);
      run(kAdvance);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
  }
  // An attribute holding no object differs from an empty pattern object: it matches nothing.
  attribute nothing;
  whole.run(kBegin, slot, {&nothing}, {});
  EXPECT_EQ(get(), "");
}

TEST_F(WholeTest, ModeBelongsToTheStore) {
  usrObject a;
  a.attrOrCreate("name").setWstring(u"Abbey Road");
  put(a);
  usrObjectLoose pattern;
  pattern.attrOrCreate("name").setWstring(u"abb");
  begin(pattern);
  attribute result;
  EXPECT_FALSE(whole.run(kGet, slot, {}, {&result}));
  begin(pattern);
  attribute one = attribute::fromUint(1);
  // The mode is changed after begin, and the open cursor follows it: "abb" now finds "Abbey Road",
  // which it did not before.
  EXPECT_TRUE(whole.run(kSetMode, slot, {&one}, {}));
  EXPECT_TRUE(whole.run(kGet, slot, {}, {&result}));
  EXPECT_TRUE(result.valueObjectRef().isSameObject(a));
}

TEST_F(WholeTest, ApplyPassesTheOtherObjectOnlyWhenGiven) {
  kanagom::tube engine;
  countingProfile p("p", nullptr, nullptr, &engine);
  usrObject a = tagged("A", 1);
  a.setProf(&p);
  put(a);
  beginWithM(1);
  attribute action = attribute::fromString("go");
  attribute result;
  EXPECT_TRUE(whole.run(kApply, slot, {&action}, {&result}));
  attribute other = attribute::fromObject(usrObject());
  EXPECT_TRUE(whole.run(kApply, slot, {&action, &other}, {&result}));
  attribute emptyOther;
  // Apply still answers true when the action says no; that answer arrives as the boolean in the
  // result.
  p.actionAnswer = false;
  EXPECT_TRUE(whole.run(kApply, slot, {&action, &emptyOther}, {&result}));
  // An empty attribute as second argument counts as no other object, hence the last false.
  EXPECT_EQ(p.otherGiven, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(result.type(), 5);
  // The default passed is true, so a false can only come from the stored result.
  EXPECT_FALSE(result.valueBool(true));
  beginWithM(1);
  // The fixture's store outlives the local profile, so the object tied to it is removed first.
  EXPECT_TRUE(run(kDelete));
}

TEST_F(WholeTest, SoundForms) {
  attribute notAnObject = attribute::fromUint(3);
  cursorSlot none;
  EXPECT_FALSE(whole.run(kPut, none, {&notAnObject}, {}));
  EXPECT_FALSE(whole.run(kPut, none, {}, {}));
  put(tagged("A", 1));
  beginWithM(1);
  beginWithM(2);  // the first cursor is released
  EXPECT_EQ(get(), "");
  beginWithM(1);
  EXPECT_EQ(get(), "A");
  EXPECT_FALSE(whole.run(99, slot, {}, {}));
}

}  // namespace

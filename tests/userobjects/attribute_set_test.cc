/*
 * Exercises an ordered set of named attributes: access by name and index, merging with a profile,
 * pattern matching, comparison and copying. A profile is built from a table of descriptors, and
 * setProf merges these into a set, which keeps the values it already has and takes the profile's
 * defaults for the rest. A merge either completes or throws and leaves the set as it was. Expected
 * failures are compared as whole messages, so the wording of an error is part of what is fixed
 * here.
 */
#include "userobjects/attribute_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/error_text.h"
#include "test_profiles.h"
#include "userobjects/attribute.h"

namespace {

using kanagom::attribute;
using kanagom::usrObjectLoose;
using testsupport::errorOf;
using uotest::countingProfile;
using uotest::namesOf;

// The second column is the type code, the sixth the valid values and the eighth the default as
// text. The row with a null name ends the table. The defaults 70000 and 40000 do not fit 16 bits,
// and 2.5x has a tail after its number, so the merge has to convert and not just copy.
const countingProfile::attrTableEntry kSchema[] = {
    {"status", 2, nullptr, nullptr, -1, nullptr, 0, nullptr, 0},
    {"flag", 5, nullptr, nullptr, -1, nullptr, 0, nullptr, 0},
    {"kind", 7, nullptr, nullptr, -1, "top,middle,bottom", 0, u"middle", 0},
    {"n16", 3, nullptr, nullptr, -1, nullptr, 0, u"70000", 0},
    {"s16", 4, nullptr, nullptr, -1, nullptr, 0, u"40000", 0},
    {"d", 6, nullptr, nullptr, -1, nullptr, 0, u"2.5x", 0},
    {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
};

// A profile "p" of one attribute `name` of `code` with the given default
// and valid values.
countingProfile oneAttribute(const char* name, int code, const char16_t* fallback, const char* valid = nullptr) {
  // The table dies when the function returns while the profile lives on, so this relies on the
  // constructor taking what it needs out of the rows.
  const countingProfile::attrTableEntry table[] = {
      {name, code, nullptr, nullptr, -1, valid, 0, fallback, 0},
      {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
  };
  return countingProfile("p", table);
}

TEST(AttributeSetTest, AccessByNameAndIndex) {
  usrObjectLoose set;
  set.attrOrCreate("a").setUint(1);
  set.attrOrCreate("b");
  // The reference is taken after the last creation. The lookups below, attributeOrCreate("a")
  // included, find existing attributes and add nothing, so the addresses can be compared.
  attribute& added = set.attrOrCreate("name");
  EXPECT_EQ(set.attrCount(), 3u);
  EXPECT_EQ(&set.attrByIndex(set.attrCount() - 1), &added);
  EXPECT_EQ(&set.attpByName("name"), &added);
  EXPECT_EQ(&set.attributeByName("name"), &added);
  // Indexes follow the order of creation, and asking to create an existing name returns the
  // attribute already there: the count stays at 3.
  EXPECT_EQ(&set.attributeOrCreate("a"), &set.attributeByIndex(0));
  EXPECT_EQ(set.attrCount(), 3u);
  EXPECT_TRUE(added.isEmpty());
  std::string name;
  set.attrName(name, 1);
  EXPECT_EQ(name, "b");

  // Looking up an absent name or index throws, and the message carries the name or index asked
  // for. hasAttribute is the way to ask without an exception.
  EXPECT_EQ(errorOf([&] { set.attpByName("x"); }),
            uotest::kPrefix + "usrObject::attpByName cannot find attribute by name (x)");
  EXPECT_EQ(errorOf([&] { set.attrName(name, 5); }),
            uotest::kPrefix + "usrObjectLoose::attrName cannot find attribute by index (5)");
  EXPECT_FALSE(set.hasAttribute("x"));
}

TEST(AttributeSetTest, MergeOrdersValuesAndDefaults) {
  countingProfile p("p", kSchema);
  usrObjectLoose set;
  set.attrOrCreate("status").setInt(9);
  set.attrOrCreate("zeta").assignString("z");
  set.attrOrCreate("alpha").setUint(1);
  set.setProf(&p);
  // The merged order is _profile and _id, then the profile's attributes in table order, then the
  // set's own others. Those come by name: alpha precedes zeta, although zeta was created first.
  EXPECT_EQ(namesOf(set), (std::vector<std::string>{"_profile", "_id", "status", "flag", "kind", "n16", "s16", "d",
                                                    "alpha", "zeta"}));
  // The value set before the merge survives it; a descriptor does not reset an attribute that is
  // already there.
  EXPECT_EQ(set.attpByName("status").valueInt(0), 9);
  EXPECT_EQ(set.attpByName("n16").type(), 2);
  // The 16-bit kinds wrap and are then stored as a plain integer of code 2: 70000 - 65536 = 4464
  // for the unsigned one, and 40000 - 65536 = -25536 for the signed one.
  EXPECT_EQ(set.attpByName("n16").valueInt(0), 4464);
  EXPECT_EQ(set.attpByName("s16").type(), 2);
  EXPECT_EQ(set.attpByName("s16").valueInt(0), -25536);
  EXPECT_EQ(set.attpByName("kind").valueString(""), "middle");
  // Parsing stops at the first character that is not part of the number, so the x is ignored.
  EXPECT_EQ(set.attpByName("d").valueDouble(0), 2.5);
  EXPECT_EQ(set.attpByName("zeta").valueString(""), "z");
  // The argument is what an attribute without a value would answer. Getting 0 and not 7 shows that
  // the merge gave _id a value.
  EXPECT_EQ(set.attpByName("_id").valueUint(7), 0u);

  // The 16-bit kinds now hold code 2, so a second merge clashes.
  EXPECT_EQ(errorOf([&] { set.setProf(&p); }),
            uotest::kPrefix +
                "usrObjectLoose::setProf attribute 'n16' of the profile 'p' has different type (3) than an "
                "original type (2)");
  // Taking the profile away removes nothing: _profile, _id and the eight others remain.
  set.setProf(nullptr);
  EXPECT_EQ(set.attrCount(), 10u);
}

TEST(AttributeSetTest, DefaultsOfFlagsAndEnumerations) {
  struct Case {
    const char16_t* text;
    bool flag;
  };
  for (const Case& c :
       std::vector<Case>{{u"T", true}, {u"true", true}, {u"1x", true}, {u"0", false}, {u"", false}, {u"yes", false}}) {
    countingProfile p = oneAttribute("flag", 5, c.text);
    usrObjectLoose set;
    set.setProf(&p);
    // The opposite flag is passed as the fallback, so an attribute left without a value fails too.
    // The message shows the first character of the text; for the empty text that is its
    // terminator, which keeps the range within the array.
    EXPECT_EQ(set.attpByName("flag").valueBool(!c.flag), c.flag) << std::string(c.text, c.text + 1);
  }
  countingProfile emptyDefault = oneAttribute("kind", 7, u"", "top,middle,bottom");
  usrObjectLoose set;
  set.setProf(&emptyDefault);
  // An empty default of an enumeration selects the first valid value.
  EXPECT_EQ(set.attpByName("kind").valueString(""), "top");

  // Building the profile does not throw, although left is not a valid value. The error appears
  // when setProf applies the default.
  countingProfile outside = oneAttribute("kind", 7, u"left", "top,middle,bottom");
  EXPECT_EQ(
      errorOf([&] { usrObjectLoose().setProf(&outside); }),
      uotest::kPrefix + "attribute::setAllowedValues current value (left) cannot be found between new allowed values");
}

// A profile keeps its defaults parsed: they must follow every redefinition
// of its descriptors, and a default that cannot be parsed must still throw
// only where a merge reaches it.
TEST(AttributeSetTest, MergeFollowsRedefinedDefaults) {
  const countingProfile::attrTableEntry first[] = {
      {"count", 1, nullptr, nullptr, -1, nullptr, 0, u"5", 0},
      {"kind", 7, nullptr, nullptr, -1, "top,middle,bottom", 0, u"middle", 0},
      {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
  };
  // The two rows have changed places as well as defaults, so defaults remembered by row number
  // from the first table would end up on the wrong attribute.
  const countingProfile::attrTableEntry second[] = {
      {"kind", 7, nullptr, nullptr, -1, "left,right", 0, u"right", 0},
      {"count", 1, nullptr, nullptr, -1, nullptr, 0, u"7", 0},
      {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
  };
  const countingProfile::attrTableEntry appended[] = {
      {"label", 8, nullptr, nullptr, -1, nullptr, 0, u"north", 0},
      {"count", 1, nullptr, nullptr, -1, nullptr, 0, u"9", 0},
      {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
  };
  countingProfile p("p", first);
  // Builds a new set on each call, so a result depends on nothing but the current state of the
  // profile, which is captured by reference. The attribute extra is unknown to the profile and
  // shows where the set's own attributes go.
  auto merged = [&p] {
    usrObjectLoose set;
    set.attrOrCreate("extra").setUint(3);
    set.setProf(&p);
    return set;
  };
  usrObjectLoose before = merged();
  EXPECT_EQ(namesOf(before), (std::vector<std::string>{"_profile", "_id", "count", "kind", "extra"}));
  EXPECT_EQ(before.attpByName("count").valueUint(0), 5u);
  EXPECT_EQ(before.attpByName("kind").valueString(""), "middle");

  // With false as the last argument define replaces the descriptors; with true, as further down,
  // it adds to them.
  p.define(second, nullptr, false);
  usrObjectLoose replaced = merged();
  EXPECT_EQ(namesOf(replaced), (std::vector<std::string>{"_profile", "_id", "kind", "count", "extra"}));
  EXPECT_EQ(replaced.attpByName("count").valueUint(0), 7u);
  EXPECT_EQ(replaced.attpByName("kind").valueString(""), "right");
  EXPECT_EQ(replaced.attpByName("kind").allowedValues(), (std::vector<std::string>{"left", "right"}));
  // The first definition of a name keeps its default.
  p.define(appended, nullptr, true);
  usrObjectLoose added = merged();
  // The repeated count keeps its old place, label goes behind the existing descriptors, and extra
  // still follows them all.
  EXPECT_EQ(namesOf(added), (std::vector<std::string>{"_profile", "_id", "kind", "count", "label", "extra"}));
  EXPECT_EQ(added.attpByName("count").valueUint(0), 7u);
  EXPECT_EQ(added.attpByName("label").valueString(""), "north");
  // Merging never changes the kept defaults.
  added.attrOrCreate("count").setUint(1);
  EXPECT_EQ(merged().attpByName("count").valueUint(0), 7u);

  // An enumeration default outside its valid values: a clash before it
  // is what a merge reports, and without one the default's own error.
  const countingProfile::attrTableEntry outside[] = {
      {"status", 2, nullptr, nullptr, -1, nullptr, 0, nullptr, 0},
      {"kind", 7, nullptr, nullptr, -1, "top,middle,bottom", 0, u"left", 0},
      {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
  };
  // Accepted without an exception, although the default left cannot be applied. A set that merges
  // with this profile is what meets the error.
  p.define(outside, nullptr, false);
  usrObjectLoose clashing;
  // A string has code 8 and the descriptor of status asks for 2. The row of status comes before
  // that of kind, so the clash is reached first.
  clashing.attrOrCreate("status").assignString("busy");
  EXPECT_EQ(errorOf([&] { clashing.setProf(&p); }),
            uotest::kPrefix +
                "usrObjectLoose::setProf attribute 'status' of the profile 'p' has different type (2) than an "
                "original type (8)");
  // The sets of merged() have no status of their own, so nothing clashes and the merge gets as far
  // as the default of kind.
  EXPECT_EQ(
      errorOf([&] { merged(); }),
      uotest::kPrefix + "attribute::setAllowedValues current value (left) cannot be found between new allowed values");
  // Redefined with a valid default, merges work again.
  p.define(first, nullptr, false);
  EXPECT_EQ(merged().attpByName("kind").valueString(""), "middle");
}

TEST(AttributeSetTest, ClashKeepsTheOldAttributes) {
  countingProfile p("p", kSchema);
  usrObjectLoose set;
  // Created in an order that a merge would change, so the check below also notices a set that was
  // reordered before the exception.
  set.attrOrCreate("zeta").setUint(4);
  set.attrOrCreate("status").assignString("busy");
  EXPECT_EQ(errorOf([&] { set.setProf(&p); }),
            uotest::kPrefix +
                "usrObjectLoose::setProf attribute 'status' of the profile 'p' has different type (2) than an "
                "original type (8)");
  // Neither _profile nor _id is present after the failure: the set has its old names, order and
  // values, and none of the merge's additions.
  EXPECT_EQ(namesOf(set), (std::vector<std::string>{"zeta", "status"}));
  EXPECT_EQ(set.attpByName("zeta").valueUint(0), 4u);
  EXPECT_EQ(set.attpByName("status").valueString(""), "busy");
}

TEST(AttributeSetTest, Matching) {
  // Code 9 is wide text, the type on which modes 1 and 2 have an effect in the cases below; 8-bit
  // text is still compared whole in mode 1.
  auto wide = [](const char16_t* text) { return attribute::fromWstringTyped(text, 9); };
  struct Case {
    const char* what;
    std::uint32_t mode;
    std::vector<std::pair<std::string, attribute>> set;
    std::vector<std::pair<std::string, attribute>> pattern;
    bool matches;
  };
  // An enumeration made from its list alone holds the first entry, which is why it matches the
  // text departure below.
  attribute departure(7, "departure,waypoint,destination");
  // The pattern decides what is compared: its names, apart from _match, must exist in the set,
  // even if the pattern's attribute is empty. An empty attribute on either side then matches
  // whatever the other holds. Mode 1 accepts a prefix and mode 2 a contained text, both ignoring
  // the case of ASCII letters, while 0 and 3 want equality. All names have to match, so one
  // difference is enough to fail.
  std::vector<Case> cases = {
      {"_match is ignored",
       0,
       {{"type", attribute::fromString("a")}},
       {{"_match", attribute::fromUint(5)}, {"type", attribute::fromString("a")}},
       true},
      {"_match alone, set without it",
       0,
       {{"type", attribute::fromString("a")}},
       {{"_match", attribute::fromString("x")}},
       true},
      {"empty pattern attribute", 0, {{"n", attribute::fromUint(3)}}, {{"n", attribute()}}, true},
      {"empty set attribute", 0, {{"n", attribute()}}, {{"n", attribute::fromUint(3)}}, true},
      {"missing name", 0, {{"n", attribute::fromUint(3)}}, {{"m", attribute()}}, false},
      {"empty pattern", 0, {{"n", attribute::fromUint(3)}}, {}, true},
      {"different number", 0, {{"n", attribute::fromUint(3)}}, {{"n", attribute::fromUint(4)}}, false},
      {"mode 1 prefix of wide text", 1, {{"s", wide(u"Abbey Road")}}, {{"s", wide(u"abb")}}, true},
      {"mode 0 prefix of wide text", 0, {{"s", wide(u"Abbey Road")}}, {{"s", wide(u"abb")}}, false},
      {"mode 1 prefix of 8-bit text",
       1,
       {{"s", attribute::fromString("Abbey")}},
       {{"s", attribute::fromString("abb")}},
       false},
      {"mode 1 is a prefix only", 1, {{"s", wide(u"abbey ROAD")}}, {{"s", wide(u"road")}}, false},
      {"mode 2 containment", 2, {{"s", wide(u"abbey ROAD")}}, {{"s", wide(u"road")}}, true},
      {"mode 1 folds only a-z", 1, {{"s", wide(u"\u00c9b\u00e8ne")}}, {{"s", wide(u"\u00e9")}}, false},
      {"mode 3 is equality", 3, {{"s", wide(u"Abbey")}}, {{"s", wide(u"abb")}}, false},
      {"enumeration against its text", 0, {{"type", departure}}, {{"type", attribute::fromString("departure")}}, true},
      {"enumeration against another text",
       0,
       {{"type", departure}},
       {{"type", attribute::fromString("waypoint")}},
       false},
      {"one of two differs",
       0,
       {{"a", attribute::fromUint(1)}, {"b", attribute::fromUint(2)}},
       {{"a", attribute::fromUint(1)}, {"b", attribute::fromUint(3)}},
       false},
  };
  for (const Case& c : cases) {
    usrObjectLoose set, pattern;
    for (const auto& [name, value] : c.set) set.attrOrCreate(name) = value;
    for (const auto& [name, value] : c.pattern) pattern.attrOrCreate(name) = value;
    EXPECT_EQ(set.matches(pattern, c.mode), c.matches) << c.what;
  }

  usrObjectLoose set, pattern;
  set.attrOrCreate("n").setUint(1);
  pattern.attrOrCreate("n").assignString("1");
  // Comparing a number with a string throws instead of answering false. An enumeration and a
  // string, as in the cases above, do compare.
  EXPECT_EQ(errorOf([&] { set.matches(pattern, 0); }),
            uotest::kPrefix + "attribute::operator== compare different attr types=1");
}

TEST(AttributeSetTest, EqualityAndCopies) {
  usrObjectLoose a, b;
  a.attrOrCreate("x").setUint(1);
  a.attrOrCreate("y").assignString("t");
  b.attrOrCreate("y").assignString("t");
  b.attrOrCreate("x").setUint(1);
  // sameAs compares index by index, unlike matches, which looks attributes up by name.
  EXPECT_FALSE(a.sameAs(b));  // same values at other indexes

  usrObjectLoose copy;
  // Present beforehand to show that assignFrom replaces the contents and does not merge into them.
  copy.attrOrCreate("gone");
  copy.assignFrom(a);
  EXPECT_TRUE(copy.sameAs(a));
  EXPECT_EQ(namesOf(copy), (std::vector<std::string>{"x", "y"}));
  copy.attrOrCreate("x").setUint(2);
  EXPECT_FALSE(copy.sameAs(a));
  // The copy owns its values: changing x there to 2 leaves the source at 1.
  EXPECT_EQ(a.attpByName("x").valueUint(0), 1u);

  copy.clear();
  EXPECT_EQ(copy.attrCount(), 0u);
  EXPECT_FALSE(copy.hasAttribute("x"));
}

}  // namespace

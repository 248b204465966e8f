/*
 * Checks the attribute class, a value tagged with a numeric type code, against fixed results and
 * exact exception texts. Values are built through the from... factories, setType or the setters,
 * then read back through typed reads. Reads on a fitting type give the value, some reads on an
 * empty attribute give the caller's default, and mismatched reads throw. Enumerations (code 7)
 * keep a list of allowed texts beside a selected index, and several tests follow how the two move
 * together. The last tests cover comparison across types and what copies share.
 */
#include "userobjects/attribute.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/error_text.h"
#include "test_profiles.h"

namespace {

using kanagom::attribute;
using testsupport::errorOf;

// An attribute of the given code holding that type's initial value. Codes such as 31 are kept as
// well, though reading a value from one throws.
attribute ofType(int code) {
  attribute a;
  a.setType(code);
  return a;
}

// The constructor splits the list at commas and selects the first entry. Assigning a text
// afterwards selects the matching entry, so `selected` must be one of the allowed texts or the
// assignment throws.
attribute enumOf(const char* allowed, const char* selected = nullptr) {
  attribute a(7, allowed);
  if (selected != nullptr) a = selected;
  return a;
}

TEST(AttributeTest, WrongReadsThrowWithTheirOwnCode) {
  struct Case {
    const char* what;
    std::function<void()> read;
    std::string text;
  };
  // The lambdas below capture these four by reference, so they must outlive `cases`.
  attribute empty;
  attribute text = attribute::fromString("x");
  attribute number = attribute::fromUint(1);
  attribute above = ofType(31);
  std::vector<Case> cases = {
      {"uintArray of empty", [&] { empty.uintArray(); }, "attribute::uintArray wrong value type type=0"},
      {"valueInt of text", [&] { text.valueInt(0); }, "attribute::value asking for wrong value type type=8"},
      {"allowedValues of uint", [&] { number.allowedValues(); },
       "attribute::allowedValues asking for wrong value type type=1"},
      {"valueObjectRef of empty", [&] { empty.valueObjectRef(); },
       "attribute::value asking for wrong value type type=0"},
      {"valueWstring of uint", [&] { number.valueWstring(u""); },
       "attribute::value asking for wrong value type type=1"},
      {"valueUint of code 31", [&] { above.valueUint(3); }, "attribute::value asking for wrong value type type=31"},
      {"mpvexArray of text", [&] { text.mpvexArray(); }, "attribute::mpvexArray wrong value type type=8"},
      {"dbsArray of uint", [&] { number.dbsArray(); }, "attribute::dbsArray wrong value type type=1"},
      {"ctor with code 8", [] { attribute(8, "x"); }, "attribute::attribute ctor not yet implemented type=8"},
  };
  // The message ends in the code the attribute had at the read, so each text also shows that the
  // failing call saw the right type.
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.read), uotest::kPrefix + c.text) << c.what;
  // Failed reads leave the attributes as they were.
  EXPECT_EQ(empty.type(), 0);
  EXPECT_EQ(text.valueString(""), "x");
  EXPECT_EQ(above.type(), 31);
}

TEST(AttributeTest, ReadsAndInitialValues) {
  attribute empty;
  // An empty attribute answers the caller's default and stays of type 0. valueObjectRef takes no
  // default, which is why the same empty attribute throws there.
  EXPECT_EQ(empty.valueUint(7), 7u);
  EXPECT_EQ(empty.valueString("d"), "d");
  EXPECT_EQ(empty.type(), 0);

  // Initial values are not zero throughout: a point starts with both coordinates at 2147483647,
  // and the ids of codes 23 and 25 start with 0xFFFF in their second field.
  EXPECT_EQ(ofType(10).pointRef(), (TmPoint<int>{2147483647, 2147483647}));
  EXPECT_TRUE(ofType(23) == attribute::fromMpvId({0, 0xFFFF, 0, 0}));
  EXPECT_TRUE(ofType(24) == ofType(24));
  EXPECT_EQ(ofType(25).valueDbsId(), (magma::DbsIds{0, 0xFFFF, 0}));
  // setType(7) gives an enumeration without allowed values, so nothing can be selected and the
  // index is -1.
  EXPECT_EQ(ofType(7).selected(), -1);
  EXPECT_TRUE(ofType(7).allowedValues().empty());
  // A new object of code 11 already carries two attributes before anything is added.
  EXPECT_EQ(ofType(11).valueObjectRef().attrCount(), 2u);

  // Code 12 holds a wide text just as code 9 does. Only the typed factory keeps the 12; setWstring
  // puts the attribute back to 9.
  attribute second = attribute::fromWstringTyped(u"icon.png", 12);
  EXPECT_EQ(second.type(), 12);
  EXPECT_EQ(second.valueWstring(u""), u"icon.png");
  second.setWstring(u"other.png");
  EXPECT_EQ(second.type(), 9);

  attribute number = attribute::fromUint(5);
  // Assigning a string to a number replaces the type too: 1 becomes 8 and the old value is gone.
  number.assignString("x");
  EXPECT_EQ(number.type(), 8);
  EXPECT_EQ(number.valueString(""), "x");

  // setType releases what the attribute held.
  attribute list = attribute::fromUintArray({1, 2, 3});
  list.setType(13);
  EXPECT_TRUE(list.uintArray().empty());
  attribute beyond = attribute::fromString("x");
  // setType takes the unknown code without complaint; the error comes with the first read.
  beyond.setType(40);
  EXPECT_EQ(beyond.type(), 40);
  EXPECT_EQ(errorOf([&] { beyond.valueString(""); }),
            uotest::kPrefix + "attribute::value asking for wrong value type type=40");
}

TEST(AttributeTest, Enumerations) {
  attribute e(7, "departure,waypoint,destination");
  EXPECT_EQ(e.valueString(""), "departure");
  // Assigning a text to an enumeration keeps type 7 and moves the index: "destination" is the
  // third entry, so 2. A text outside the list throws and leaves the index at 2.
  e = "destination";
  EXPECT_EQ(e.selected(), 2);
  EXPECT_EQ(errorOf([&] { e = "home"; }),
            uotest::kPrefix + "attribute::operator= value (home) cannot be found between allowed values");
  EXPECT_EQ(e.selected(), 2);

  // Empty pieces are dropped: "a,,b," splits into "a", "", "b" and "", of which two remain.
  EXPECT_EQ(attribute(7, "a,,b,").allowedValues(), (std::vector<std::string>{"a", "b"}));
  attribute none(7, "");
  EXPECT_TRUE(none.allowedValues().empty());
  EXPECT_EQ(none.selected(), -1);
  // Nothing selected reads as the default.
  EXPECT_EQ(none.valueString("fallback"), "fallback");

  attribute fromEmpty;
  // Setting allowed values on an empty attribute turns it into an enumeration with the first entry
  // selected.
  fromEmpty.setAllowedValues({"x", "y"});
  EXPECT_EQ(fromEmpty.type(), 7);
  EXPECT_EQ(fromEmpty.valueString(""), "x");

  // The selected text must occur in the new list. "destination" is not among the two, so the call
  // throws before list or index change.
  EXPECT_EQ(errorOf([&] {
              e.setAllowedValues({"departure", "home"});
            }),
            uotest::kPrefix +
                "attribute::setAllowedValues current value (destination) cannot be found between new allowed values");
  EXPECT_EQ(e.allowedValues(), (std::vector<std::string>{"departure", "waypoint", "destination"}));
  EXPECT_EQ(e.selected(), 2);
  // The selection follows the text, not the index: "destination" moves from 2 to 1.
  e.setAllowedValuesText("home,destination");
  EXPECT_EQ(e.selected(), 1);
  EXPECT_EQ(e.valueString(""), "destination");

  attribute number = attribute::fromUint(1);
  EXPECT_EQ(errorOf([&] { number.setAllowedValues({"a"}); }),
            uotest::kPrefix + "attribute::setAllowedValues wrong value type type=1");
}

TEST(AttributeTest, Equality) {
  struct Case {
    const char* what;
    attribute self;
    attribute other;
    std::string expected;  // "equal", "unequal" or the thrown text
  };
  // ex1 and ex2 share the four ids and differ in the two fields after them; ex3 differs from ex1
  // in the fourth id.
  magma::MpvIdsEx ex1{{3, 4, 5, 6}, 1, 0x08};
  magma::MpvIdsEx ex2{{3, 4, 5, 6}, 9, 0x10};
  magma::MpvIdsEx ex3{{3, 4, 5, 7}, 1, 0x08};
  attribute single1, single2, single3;
  single1.setMpvIdsEx(ex1);
  single2.setMpvIdsEx(ex2);
  single3.setMpvIdsEx(ex3);
  attribute pair1, pair2, pair3;
  pair1.setNumberedList({1, {2, 3}});
  pair2.setNumberedList({1, {2, 3}});
  pair3.setNumberedList({2, {2, 3}});
  // Comparison depends on the side. An enumeration on the left accepts a text on the right, where
  // an empty text matches only when the first entry is selected; a text on the left of an
  // enumeration throws. Other differing types throw as well, even when both hold 1. Two attributes
  // of code 31 compare unequal although their codes agree.
  std::vector<Case> cases = {
      {"enum against its selected text", enumOf("departure,waypoint,home", "waypoint"),
       attribute::fromString("waypoint"), "equal"},
      {"enum against another allowed text", enumOf("departure,waypoint,home", "waypoint"),
       attribute::fromString("home"), "unequal"},
      {"enum against a text it does not allow", enumOf("departure,waypoint,home", "waypoint"),
       attribute::fromString("nowhere"),
       "attribute::setAllowedValues current value (nowhere) cannot be found between new allowed values"},
      {"text against enum", attribute::fromString("waypoint"), enumOf("departure,waypoint"),
       "attribute::operator== compare different attr types=8"},
      {"empty text against first selected", enumOf("departure,waypoint"), attribute::fromString(""), "equal"},
      {"empty text against second selected", enumOf("departure,waypoint", "waypoint"), attribute::fromString(""),
       "unequal"},
      {"MpvIdsEx differing in class and flags", single1, single2, "equal"},
      {"MpvIdsEx differing in entity", single1, single3, "unequal"},
      {"code 30 differing in class and flags", attribute::fromMpvexArray({ex1}), attribute::fromMpvexArray({ex2}),
       "equal"},
      {"code 30 of different lengths", attribute::fromMpvexArray({ex1}), attribute::fromMpvexArray({ex1, ex1}),
       "unequal"},
      {"code 27 compares every field",
       [] {
         attribute a;
         a.setMpvArray({{1, 2, 3, 4}});
         return a;
       }(),
       [] {
         attribute a;
         a.setMpvArray({{1, 2, 3, 5}});
         return a;
       }(),
       "unequal"},
      {"code 27 equal",
       [] {
         attribute a;
         a.setMpvArray({{1, 2, 3, 4}});
         return a;
       }(),
       [] {
         attribute a;
         a.setMpvArray({{1, 2, 3, 4}});
         return a;
       }(),
       "equal"},
      {"two empty", attribute(), attribute(), "equal"},
      {"two of code 31", ofType(31), ofType(31), "unequal"},
      {"code 1 against code 2", attribute::fromUint(1),
       [] {
         attribute a;
         a.setInt(1);
         return a;
       }(),
       "attribute::operator== compare different attr types=1"},
      {"code 17 equal", pair1, pair2, "equal"},
      {"code 17 numbers differ", pair1, pair3, "unequal"},
      {"wide texts of code 12", attribute::fromWstringTyped(u"a", 12), attribute::fromWstringTyped(u"a", 12), "equal"},
      {"points", attribute::fromCoord({1, 2}), attribute::fromCoord({2, 1}), "unequal"},
  };
  for (const Case& c : cases) {
    // Both operators run inside errorOf, so a throwing comparison yields its text as the outcome.
    // Otherwise != must be the exact opposite of ==.
    std::string outcome = errorOf([&] { EXPECT_EQ(c.self != c.other, !(c.self == c.other)); });
    if (outcome == "no error") {
      EXPECT_EQ(c.self == c.other ? "equal" : "unequal", c.expected) << c.what;
    } else {
      EXPECT_EQ(outcome, uotest::kPrefix + c.expected) << c.what;
    }
  }
}

TEST(AttributeTest, CopiesShareObjectsOnly) {
  attribute holder = ofType(11);
  attribute copy = holder;
  // The copied usrObject still refers to the object inside `copy`, which is also the one inside
  // `holder`. An attribute added through it therefore shows up in the holder.
  kanagom::usrObject viaCopy = copy.valueObjectRef();
  viaCopy.attrOrCreate("seen").setUint(1);
  EXPECT_TRUE(holder.valueObjectRef().hasAttribute("seen"));
  EXPECT_TRUE(holder == copy);

  attribute list = attribute::fromUintArray({1, 2});
  attribute listCopy = list;
  // Arrays of numbers are copied by value, so the new list stays with the copy.
  listCopy.setUintArray({9});
  EXPECT_EQ(list.uintArray(), (std::vector<std::uint32_t>{1, 2}));

  kanagom::usrObject first, second;
  attribute objects;
  objects.setObjectArray({first, second});
  attribute objectsCopy = objects;
  // Building a usrObject from the array element gives a handle that can be changed; the attribute
  // lands in the object that `second` refers to.
  kanagom::usrObject(objectsCopy.objectArray()[1]).attrOrCreate("seen").setUint(2);
  EXPECT_TRUE(second.hasAttribute("seen"));
  EXPECT_TRUE(objects == objectsCopy);
  EXPECT_TRUE(objectsCopy.objectArray()[0].isSameObject(first));

  attribute enumeration = enumOf("a,b", "b");
  attribute enumerationCopy = enumeration;
  // List and selection belong to each copy, so selecting "a" here leaves the original at "b".
  enumerationCopy = "a";
  EXPECT_EQ(enumeration.valueString(""), "b");
}

}  // namespace

/*
 * Tries how usrObject handles share one attribute set and how the profile attached to that set is
 * told when it is attached and detached. Most tests give a countingProfile to an object, change or
 * release handles, and compare the hook counters after each step, so the order of statements and
 * the scopes of the variables are part of what is tested. The rest cover numbering, actions by
 * name, building from field lists, equality and what is left after an exception.
 */
#include "userobjects/object.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "support/error_text.h"
#include "support/test_support.h"
#include "test_profiles.h"
#include "userobjects/attribute.h"
#include "userobjects/tube.h"

namespace {

using kanagom::attribute;
using kanagom::usrObject;
using kanagom::usrObjectLoose;
using testsupport::errorOf;
using uotest::countingProfile;
using uotest::namesOf;

// The row with a null name ends the table. The defaults are texts even for numbers: "3" for
// "status" is read back as the integer 3 in the Builder test.
const countingProfile::attrTableEntry kPointSchema[] = {
    {"type", 7, nullptr, nullptr, -1, "departure,waypoint,destination", 0, u"departure", 0},
    {"status", 2, nullptr, nullptr, -1, nullptr, 0, u"3", 0},
    {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
};

// The position of a row is the code the profile receives, so "hide" arrives as 1.
const countingProfile::actTableEntry kActions[] = {
    {"show", "", nullptr, nullptr},
    {"hide", "", nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

std::uint32_t idOf(const kanagom::attrSet& set) { return set.attpByName("_id").valueUint(0); }

// Searches on from one character past the start of the last match, so overlapping matches count:
// "aa" is found twice in "aaa".
size_t countOf(const std::u16string& text, const std::u16string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(ObjectTest, SpecialAttributesAndNumbering) {
  usrObject first;
  usrObject second;
  EXPECT_EQ(namesOf(first), (std::vector<std::string>{"_profile", "_id"}));
  EXPECT_EQ(first.attpByName("_profile").type(), 8);
  // The fallback "x" does not come back, so the attribute holds an empty text rather than no
  // value.
  EXPECT_EQ(first.attpByName("_profile").valueString("x"), "");
  // Only the order of the ids is compared, so the test does not depend on how many objects were
  // made before it.
  EXPECT_GT(idOf(second), idOf(first));
  EXPECT_EQ(first.profileOf(), nullptr);

  usrObjectLoose withId;
  withId.attrOrCreate("_id").setUint(5);
  withId.attrOrCreate("name").assignString("n");
  // Even with a null profile this draws a new id instead of taking over the 5, and the source set
  // keeps its own.
  usrObject renumbered = usrObject::withProfile(withId, nullptr);
  EXPECT_GT(idOf(renumbered), idOf(second));
  EXPECT_EQ(renumbered.attpByName("name").valueString(""), "n");
  EXPECT_EQ(withId.attpByName("_id").valueUint(0), 5u);

  usrObjectLoose bare;
  bare.attrOrCreate("name").assignString("n");
  // Unlike withProfile, this adds neither "_profile" nor "_id". A copied object therefore keeps
  // the id of its source while being a separate set, so equal ids do not mean the same object.
  usrObject copied = usrObject::copyFromSet(bare);
  EXPECT_EQ(namesOf(copied), (std::vector<std::string>{"name"}));
  usrObject copyOfObject = usrObject::copyFromSet(first);
  EXPECT_EQ(idOf(copyOfObject), idOf(first));
  EXPECT_FALSE(copyOfObject.isSameObject(first));
}

TEST(ObjectTest, HandlesShareOneSetAndTheLastDetaches) {
  countingProfile p("p", kPointSchema);
  // The optionals let each handle be destroyed at a chosen point instead of at the end of the
  // scope.
  std::optional<usrObject> a(std::in_place);
  a->setProf(&p);
  EXPECT_EQ(p.attaches, 1);
  std::optional<usrObject> b(*a);
  std::optional<usrObject> c(*b);
  c->attrOrCreate("status").setInt(8);
  EXPECT_EQ(a->attpByName("status").valueInt(0), 8);
  a.reset();
  b.reset();
  EXPECT_EQ(p.detaches, 0);
  // With a and b gone, c is the last handle, and only its release runs the detach hook.
  c.reset();
  EXPECT_EQ(p.detaches, 1);

  usrObject d;
  d.setProf(&p);
  // Clearing detaches at once, without waiting for the handle to go, and removes even "_profile"
  // and "_id".
  d.clear();
  EXPECT_EQ(d.attrCount(), 0u);
  EXPECT_EQ(p.detaches, 2);
  EXPECT_EQ(d.profileOf(), nullptr);
}

// Objects may outlive their profile: it lets them go when it goes, and
// releasing them later runs nothing of it.
TEST(ObjectTest, ObjectsOutliveTheirProfile) {
  // Declared outside the block so that the profile is destroyed first, while this object is still
  // attached to it.
  std::optional<usrObject> kept;
  {
    countingProfile p("p", kPointSchema);
    kept.emplace();
    kept->setProf(&p);
    usrObject left;
    left.setProf(&p);
    // A null profile detaches explicitly. The count of 1 comes from this object alone, as the
    // other one is still attached.
    left.setProf(nullptr);
    EXPECT_EQ(p.detaches, 1);
  }
  EXPECT_EQ(kept->profileOf(), nullptr);
  EXPECT_EQ(kept->attpByName("_profile").valueString("x"), "");
  kept.reset();
}

TEST(ObjectTest, HooksSeeTheMergedAndTheOldObject) {
  countingProfile p("p", kPointSchema);
  countingProfile other("q");
  usrObject o;
  o.attrOrCreate("extra").setUint(1);
  o.setProf(&p);
  // The hook runs after the merge: the schema's attributes already stand behind the two special
  // ones, ahead of "extra", which was there before them.
  EXPECT_EQ(p.attachedNames, (std::vector<std::string>{"_profile", "_id", "type", "status", "extra"}));
  EXPECT_EQ(o.attpByName("_profile").valueString(""), "p");
  // Added after attaching, so its presence in detachedNames proves that the detach hook gets the
  // current object and not a snapshot from the attach.
  o.attrOrCreate("late").setUint(2);
  o.setProf(&other);
  EXPECT_EQ(p.detaches, 1);
  EXPECT_EQ(p.detachedNames, (std::vector<std::string>{"_profile", "_id", "type", "status", "extra", "late"}));
  EXPECT_EQ(o.attpByName("_profile").valueString(""), "q");
  EXPECT_EQ(o.profileOf(), &other);
}

TEST(ObjectTest, Actions) {
  usrObject loose;
  EXPECT_EQ(errorOf([&] { loose.apply("show", nullptr); }),
            uotest::kPrefix + "usrObject::apply  cannot use null profile .. loose object");
  EXPECT_FALSE(loose.tryApply("show", nullptr));

  kanagom::tube engine;
  countingProfile withoutEngine("p", kPointSchema, kActions);
  countingProfile p("p", kPointSchema, kActions, &engine);
  usrObject o;
  o.setProf(&withoutEngine);
  // Having a profile is not enough: without an engine the action is refused before it reaches the
  // profile, which records nothing.
  EXPECT_FALSE(o.tryApply("show", nullptr));
  EXPECT_TRUE(withoutEngine.actions.empty());

  o.setProf(&p);
  usrObject other;
  EXPECT_TRUE(o.apply("hide", &other));
  p.actionAnswer = false;
  // An unknown name still reaches the profile, with code -1, and the profile's own answer is what
  // comes back.
  EXPECT_FALSE(o.tryApply("nothing", nullptr));
  EXPECT_EQ(p.actions, (std::vector<std::int32_t>{1, -1}));
  EXPECT_EQ(p.otherGiven, (std::vector<bool>{true, false}));
}

TEST(ObjectTest, Builder) {
  countingProfile p("p", kPointSchema);
  // Each field is a name, a type code and the values that code needs: code 7 takes the allowed
  // list and then the current value, code 10 takes two numbers.
  usrObject built = usrObject::build(&p, {{"type", 7, {"departure,waypoint,destination", "waypoint"}},
                                          {"position", 10, {100, 200}},
                                          {"name", 9, {u"Home"}},
                                          {"count", 3, {70000}}});
  // The schema's attributes come first, whether given or not. The fields it lacks follow, but not
  // in the order they were passed.
  EXPECT_EQ(namesOf(built),
            (std::vector<std::string>{"_profile", "_id", "type", "status", "count", "name", "position"}));
  EXPECT_EQ(built.attpByName("type").valueString(""), "waypoint");
  EXPECT_EQ(built.attpByName("type").allowedValues().size(), 3u);
  // The two numbers are stored swapped: 100, 200 reads back as the point (200, 100).
  EXPECT_EQ(built.attpByName("position").valueCoord({}), (TmPoint<int>{200, 100}));
  EXPECT_EQ(built.attpByName("count").valueUint(0), 70000u);
  // Not among the fields, so the schema's default applies.
  EXPECT_EQ(built.attpByName("status").valueInt(0), 3);
  EXPECT_EQ(built.attpByName("_profile").valueString(""), "p");
  EXPECT_EQ(p.attaches, 1);

  // Array fields take a pointer to an attribute holding the list.
  attribute list = attribute::fromUintArray({4, 5});
  usrObject bare = usrObject::build(nullptr, {{"z", 8, {"last"}}, {"a", 13, {&list}}, {"d", 6, {2.5}}});
  // Without a profile the fields keep the order given, and the special attributes go to the end.
  EXPECT_EQ(namesOf(bare), (std::vector<std::string>{"z", "a", "d", "_id", "_profile"}));
  EXPECT_EQ(bare.attpByName("a").uintArray(), (std::vector<std::uint32_t>{4, 5}));
  // A given "_id" keeps its place but not its value, which is replaced by a new number.
  usrObject named = usrObject::build(nullptr, {{"_id", 1, {5}}});
  EXPECT_EQ(namesOf(named), (std::vector<std::string>{"_id", "_profile"}));
  EXPECT_NE(idOf(named), 5u);

  struct Refusal {
    const char* what;
    usrObject::buildField field;
  };
  // Each field has values that do not fit its code. The uint list accepted above for code 13 is
  // refused for code 20.
  for (const Refusal& r : std::vector<Refusal>{{"object", {"o", 11, {1}}},
                                               {"ids", {"i", 23, {&list}}},
                                               {"list of another code", {"l", 20, {&list}}},
                                               {"text for a number", {"n", 1, {"1"}}},
                                               {"one word for a point", {"p", 10, {1}}}}) {
    EXPECT_EQ(errorOf([&] { usrObject::build(nullptr, {r.field}); }),
              uotest::kPrefix + "usrObject::build cannot store attribute '" + r.field.name +
                  "' of type=" + std::to_string(r.field.code))
        << r.what;
  }
}

TEST(ObjectTest, EqualityAndSelfAssignment) {
  // Both profiles have the same name, so the inequality of b and c further down can only come from
  // comparing the profiles themselves, not the "_profile" text.
  countingProfile p("p"), q("p");
  usrObjectLoose values;
  values.attrOrCreate("v").setUint(1);
  usrObject a = usrObject::withProfile(values, &p);
  usrObject b = usrObject::copyFromSet(a);
  EXPECT_FALSE(a.sameValueAs(b));  // b has no profile
  usrObject c = usrObject::copyFromSet(a);
  EXPECT_TRUE(b.sameValueAs(c));
  b.setProf(&p);
  c.setProf(&q);
  EXPECT_FALSE(b.sameValueAs(c));
  EXPECT_TRUE(attribute::fromObject(a) == attribute::fromObject(a));

  // Assigning a handle to itself must not release the set first: a is its only handle here, so
  // that would run the detach hook and lose the values.
  a.assignShared(a);
  usrObject& alias = a;
  a = alias;
  EXPECT_EQ(a.attpByName("v").valueUint(0), 1u);
  EXPECT_EQ(p.detaches, 0);
  usrObject d(a);
  a.assignShared(d);
  EXPECT_EQ(p.detaches, 0);
  // The first set survives this because d still holds it.
  a.assignShared(c);
  EXPECT_EQ(p.detaches, 0);
  d.assignShared(c);  // the last handle of the first object
  EXPECT_EQ(p.detaches, 1);
}

TEST(ObjectTest, FailingDetachInADestructorIsLogged) {
  countingProfile p("p");
  // An exception leaving a destructor would end the program, so the release has to catch and log
  // it.
  p.onDetach = [](usrObject&) { throw nolt::exception("detach failed"); };
  testsupport::CapturedDebugOutput debug;
  {
    usrObject o;
    o.attrOrCreate("payload").setUintArray(std::vector<std::uint32_t>(100, 1));
    o.setProf(&p);
  }
  EXPECT_EQ(p.detaches, 1);
  EXPECT_EQ(countOf(debug.text(), u"caught:"), 1u);
  EXPECT_EQ(countOf(debug.text(), u"message:'brastovel exception: detach failed'"), 1u);

  // Assigned directly, the exception reaches the caller, and the handle
  // holds the other object.
  usrObject o, other;
  o.setProf(&p);
  EXPECT_EQ(errorOf([&] { o.assignShared(other); }), uotest::kPrefix + "detach failed");
  // Both handles now share a set without a profile, so releasing them at the end does not run the
  // throwing hook again.
  EXPECT_TRUE(o.isSameObject(other));
}

TEST(ObjectTest, ClashingProfileChangeRunsNoHook) {
  countingProfile p0("p0", kPointSchema);
  // Clashes by type: the object below holds "extra" with code 1.
  const countingProfile::attrTableEntry clash[] = {
      {"extra", 8, nullptr, nullptr, -1, nullptr, 0, nullptr, 0},
      {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
  };
  countingProfile p1("p1", clash);
  // Clashes with itself: the default "c" is not in its own allowed list, so the failure comes from
  // setting up the attribute rather than from comparing types.
  const countingProfile::attrTableEntry outside[] = {
      {"mode", 7, nullptr, nullptr, -1, "a,b", 0, u"c", 0},
      {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
  };
  countingProfile p2("p2", outside);
  {
    usrObject o;
    o.attrOrCreate("extra").setUint(1);
    o.setProf(&p0);
    std::vector<std::string> before = namesOf(o);
    EXPECT_EQ(errorOf([&] { o.setProf(&p1); }),
              uotest::kPrefix +
                  "usrObjectLoose::setProf attribute 'extra' of the profile 'p1' has different type (8) than "
                  "an original type (1)");
    EXPECT_EQ(
        errorOf([&] { o.setProf(&p2); }),
        uotest::kPrefix + "attribute::setAllowedValues current value (c) cannot be found between new allowed values");
    // Both failures must come before the old profile is detached, or the object would be left
    // without either profile.
    EXPECT_EQ(p0.detaches, 0);
    EXPECT_EQ(p1.attaches + p2.attaches, 0);
    EXPECT_EQ(o.profileOf(), &p0);
    // Nothing of the failed merges stays behind, such as a "mode" attribute.
    EXPECT_EQ(namesOf(o), before);
    EXPECT_EQ(o.attpByName("_profile").valueString(""), "p0");
  }
  // The object was still properly attached to p0, so its release detaches it once.
  EXPECT_EQ(p0.detaches, 1);
}

}  // namespace

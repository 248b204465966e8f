/*
 * Checks how a tube stores, finds, deletes and runs actions on objects, with a whole effector
 * registered in it as the store. Small helpers build objects carrying "name" and "group", and
 * loose patterns that select by group; most results are compared as name lists or counts. The
 * fixture registers the effector before a test body runs, while the plain tests register it by
 * hand to see what its absence does. Releasing a stored object calls its profile's detach, so a
 * fixture test with local profiles has to clear the store before they go out of scope.
 */
#include "userobjects/tube.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/error_text.h"
#include "support/test_support.h"
#include "test_profiles.h"
#include "userobjects/attribute.h"
#include "userobjects/whole_simple.h"

namespace {

using kanagom::usrObject;
using kanagom::usrObjectLoose;
using testsupport::errorOf;
using uotest::countingProfile;

usrObject tagged(const std::string& name, std::uint32_t group) {
  usrObject o;
  o.attrOrCreate("name").assignString(name);
  o.attrOrCreate("group").setUint(group);
  return o;
}

// Holds just "group", so a stored object matches whatever its name or other attributes are. A full
// usrObject used as the pattern would bring its own "_id" and match nothing.
usrObjectLoose groupPattern(std::uint32_t group) {
  usrObjectLoose pattern;
  pattern.attrOrCreate("group").setUint(group);
  return pattern;
}

std::vector<std::string> namesOf(const std::vector<usrObject>& objects) {
  std::vector<std::string> names;
  for (const usrObject& o : objects) names.push_back(o.attpByName("name").valueString("?"));
  return names;
}

class TubeTest : public ::testing::Test {
 protected:
  TubeTest() { engine.registerEffector(&whole); }
  // Puts objects "o0".."o<n-1>" with the given groups.
  void fill(const std::vector<std::uint32_t>& groups) {
    // A failed ASSERT_TRUE returns from fill alone, so the calling test would go on with a partly
    // filled store.
    for (size_t i = 0; i < groups.size(); ++i) ASSERT_TRUE(engine.put(tagged("o" + std::to_string(i), groups[i])));
  }
  std::vector<std::string> all() { return namesOf(engine.findMatching(usrObjectLoose())); }
  // Empties the store while the tests' profiles are alive.
  void empty() { engine.deleteMatching(usrObjectLoose()); }

  // Members die in reverse order, whole before engine, and both outlive the locals of a test body.
  // A local profile still attached to a stored object would be gone by the time that object is
  // released.
  kanagom::tube engine;
  kanagom::wholeSimple whole;
};

TEST_F(TubeTest, DeleteAndFind) {
  fill({1, 2, 1, 2, 1});
  EXPECT_EQ(all(), (std::vector<std::string>{"o0", "o1", "o2", "o3", "o4"}));
  EXPECT_EQ(namesOf(engine.findMatching(groupPattern(2))), (std::vector<std::string>{"o1", "o3"}));
  EXPECT_EQ(engine.deleteMatching(groupPattern(1)), 3);
  EXPECT_EQ(all(), (std::vector<std::string>{"o1", "o3"}));
  EXPECT_EQ(engine.deleteMatching(groupPattern(7)), 0);
  EXPECT_EQ(all().size(), 2u);
  EXPECT_EQ(engine.whole().first, &whole);
  EXPECT_EQ(engine.whole().second, 1);
}

TEST_F(TubeTest, StoredObjectsAreTheCallersAndPatternsAreCopies) {
  kanagom::tube other;
  countingProfile p("p", nullptr, nullptr, &other);
  usrObject mine = tagged("mine", 1);
  mine.setProf(&p);
  engine.put(mine);
  // Set after put, yet the found object reports 9, because the store shares the caller's object.
  mine.attrOrCreate("late").setUint(9);
  std::vector<usrObject> found = engine.findMatching(groupPattern(1));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].isSameObject(mine));
  EXPECT_EQ(found[0].attpByName("late").valueUint(0), 9u);

  // A pattern holding only "_id" finds the object with a profile: the copy
  // adds no "_profile".
  usrObjectLoose byId;
  byId.attrOrCreate("_id") = mine.attpByName("_id");
  EXPECT_EQ(engine.findMatching(byId).size(), 1u);
  // A pattern that is itself an object carries its own "_id".
  EXPECT_TRUE(engine.findMatching(tagged("mine", 1)).empty());
  empty();
}

TEST_F(TubeTest, ApplyToMatching) {
  kanagom::tube actions;
  countingProfile yes("yes", nullptr, nullptr, &actions), no("no", nullptr, nullptr, &actions);
  no.actionAnswer = false;
  usrObject a = tagged("a", 1), b = tagged("b", 1), c = tagged("c", 2);
  a.setProf(&yes);
  b.setProf(&no);
  c.setProf(&yes);
  for (const usrObject* o : {&a, &b, &c}) engine.put(*o);
  // a answers true and b false, and one refusal is enough to make the combined answer false.
  EXPECT_FALSE(engine.applyToMatching(groupPattern(1), "act", nullptr));
  EXPECT_EQ(yes.actions.size() + no.actions.size(), 2u);
  // No object is in group 5, so nothing refuses and the answer is true.
  EXPECT_TRUE(engine.applyToMatching(groupPattern(5), "act", nullptr));
  EXPECT_TRUE(engine.applyToMatching(groupPattern(2), "act", &c));
  // The latest call is the one for c, which is both the target and the other object. With a's
  // earlier call, that makes two for this profile.
  EXPECT_EQ(yes.otherGiven.back(), true);
  EXPECT_EQ(yes.actions.size(), 2u);
  empty();
}

TEST(TubeWithoutWholeTest, MassOperationsThrowAndPutRefuses) {
  kanagom::tube engine;
  const std::string text =
      uotest::kPrefix + "tube::whole cannot perform mass operations without 'whole' effector previously registered";
  usrObjectLoose pattern;
  EXPECT_EQ(errorOf([&] { engine.deleteMatching(pattern); }), text);
  EXPECT_EQ(errorOf([&] { engine.applyToMatching(pattern, "x", nullptr); }), text);
  EXPECT_EQ(errorOf([&] { engine.findMatching(pattern); }), text);
  // Here a missing effector shows up as a false return, not as an exception.
  EXPECT_FALSE(engine.put(usrObject()));

  kanagom::wholeSimple whole;
  engine.registerEffector(&whole);
  EXPECT_TRUE(engine.put(usrObject()));
  engine.unregisterEffector(&whole);
  EXPECT_FALSE(engine.put(usrObject()));
  EXPECT_EQ(errorOf([&] { engine.findMatching(pattern); }), text);
}

TEST_F(TubeTest, DetachMayChangeTheStore) {
  // Deleting an object of group 1 deletes the object of group 10 + its
  // number through the tube.
  countingProfile cascading("cascading");
  // Runs inside the outer deleteMatching, so a nested delete changes the store before the first
  // one has returned.
  cascading.onDetach = [this](usrObject& o) {
    engine.deleteMatching(groupPattern(10 + o.attpByName("number").valueUint(0)));
  };
  for (std::uint32_t i = 0; i < 3; ++i) {
    // c0 and c2 land in group 1 and c1 in group 2, while dep0 to dep2 get groups 10 to 12.
    usrObject o = tagged("c" + std::to_string(i), i == 1 ? 2 : 1);
    o.attrOrCreate("number").setUint(i);
    o.setProf(&cascading);
    engine.put(o);
    engine.put(tagged("dep" + std::to_string(i), 10 + i));
  }
  engine.put(tagged("keep", 3));
  // Four objects leave the store: c0 and c2 by the pattern, dep0 and dep2 through their detaches.
  // The nested deletes are not counted, hence 2.
  EXPECT_EQ(engine.deleteMatching(groupPattern(1)), 2);
  EXPECT_EQ(all(), (std::vector<std::string>{"c1", "dep1", "keep"}));
  EXPECT_EQ(cascading.detaches, 2);
  // Detaching c1 deletes dep1, which the match-all pattern selects as well, so two deletes compete
  // for one object.
  empty();
  EXPECT_TRUE(all().empty());
}

TEST_F(TubeTest, ActionsMayAddObjects) {
  struct adding : countingProfile {
    adding(kanagom::tube* engine) : countingProfile("adding", nullptr, nullptr, engine) {}
    bool applyAction(usrObject& o, std::int32_t action, usrObject* other) override {
      // engine() gives the tube whose applyToMatching is still running. The new objects are in
      // group 5, so they don't match group 1 and the pass ends after three calls.
      engine()->put(tagged("added", 5));
      return countingProfile::applyAction(o, action, other);
    }
  } p(&engine);
  for (int i = 0; i < 3; ++i) {
    usrObject o = tagged("a" + std::to_string(i), 1);
    o.setProf(&p);
    engine.put(o);
  }
  EXPECT_TRUE(engine.applyToMatching(groupPattern(1), "grow", nullptr));
  EXPECT_EQ(p.actions.size(), 3u);
  EXPECT_EQ(engine.findMatching(groupPattern(5)).size(), 3u);
  empty();
}

TEST(WholeTeardownTest, FailingDetachIsLoggedAndTheRestReleased) {
  kanagom::tube engine;
  countingProfile counting("counting");
  countingProfile asking("asking");
  // Throws once the effector is unregistered, so the exception leaves detach. The detach counter
  // goes up before this hook runs, so the failed call still counts.
  asking.onDetach = [&engine](usrObject&) { engine.findMatching(usrObjectLoose()); };
  testsupport::CapturedDebugOutput debug;
  {
    auto whole = std::make_unique<kanagom::wholeSimple>();
    engine.registerEffector(whole.get());
    for (int i = 0; i < 4; ++i) {
      usrObject o;
      o.setProf(i == 1 ? &asking : &counting);
      engine.put(o);
    }
    // The profiles and the debug capture are declared outside this block, so they are still alive
    // when the effector is destroyed at its end.
    engine.unregisterEffector(whole.get());
  }
  EXPECT_EQ(counting.detaches, 3);
  EXPECT_EQ(asking.detaches, 1);
  std::u16string log = debug.text();
  size_t caught = 0;
  for (size_t at = log.find(u"caught:"); at != std::u16string::npos; at = log.find(u"caught:", at + 1)) ++caught;
  EXPECT_EQ(caught, 1u);
}

}  // namespace

// The user-object manager over the map view's stack: favourites groups and
// places with their files, start and end, the highlights and goto point,
// and the routing points in route order.
#include "userobjects/user_object_manager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "manager_rig.h"
#include "platform/text_codec.h"
#include "support/failing_writes.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "userobjects/attribute.h"
#include "userobjects/highlights_profile.h"
#include "userobjects/object.h"
#include "userobjects/rtg_point_profile.h"
#include "userobjects/tube.h"

namespace {

using kanagom::attribute;
using kanagom::usrObject;
using kanagom::usrObjectLoose;
using testsupport::readFile;
using testsupport::runCommand;
using testsupport::shellQuote;
using usr::FavouritePoint;

std::string utf8(const std::u16string& text) { return platform::utf16ToUtf8(text); }

class UserObjectManagerTest : public ::testing::Test {
 protected:
  UserObjectManagerTest() { rig_.start(); }

  usr::AUserObjectManager& m() { return rig_.m(); }
  std::string file(const std::string& name) const { return rig_.favourites + name; }
  // The bare names in a folder of the favourites, sorted.
  std::string files(const std::string& folder = "") const {
    std::string listed = runCommand("LC_ALL=C ls -A " + shellQuote(rig_.favourites + folder) + " 2>/dev/null").output;
    for (char& c : listed) c = c == '\n' ? ' ' : c;
    return listed.empty() ? listed : listed.substr(0, listed.size() - 1);
  }
  // "<name>[*]" per group (* when modified), blank-separated.
  std::string groups() {
    std::string text;
    for (const auto& c : m().favouriteCategories()) text += (text.empty() ? "" : " ") + utf8(c.name) + (c.modified ? "*" : "");
    return text;
  }
  std::uint32_t idOf(const std::u16string& name) {
    for (const auto& c : m().favouriteCategories()) {
      if (c.name == name) return c.id;
    }
    ADD_FAILURE() << utf8(name);
    return 0;
  }
  // What a fresh load of the folder lists (the developer tool's view).
  std::string listed() const {
    return runCommand(std::string(AMBREL_DEV_TOOL) + " favourites list " + shellQuote(rig_.favourites)).output;
  }

  uotest::ManagerRig rig_;
};

TEST_F(UserObjectManagerTest, AddingGroups) {
  EXPECT_EQ(files(), "backup");
  struct Case {
    std::u16string name;
    bool added;
  };
  const Case cases[] = {
      {u"A", true},
      {u"A", false},
      {u"a", false},  // the same file "a.ttr"
      {u"北京", true},
      {u"東京", false},  // both "??.ttr"
      {std::u16string(127, u'x'), true},
      {std::u16string(128, u'y'), false},
      {std::u16string(127, u'/'), false},  // 385 bytes with ".ttr"
      {std::u16string(127, u'é'), false},  // 258 bytes
  };
  std::uint32_t requests = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(m().addCategory(c.name), c.added) << utf8(c.name);
    ++requests;
  }
  // Refused requests used up their ids too.
  ASSERT_TRUE(m().addCategory(u"Next"));
  EXPECT_EQ(idOf(u"Next"), requests);
  m().save();
  EXPECT_EQ(files(), "??.ttr a.ttr backup next.ttr " + std::string(127, 'x') + ".ttr");
}

TEST_F(UserObjectManagerTest, RenamingGroups) {
  for (const char16_t* name : {u"Home", u"Work", u"Other"}) ASSERT_TRUE(m().addCategory(name));
  ASSERT_TRUE(m().addPoint(idOf(u"Home"), u"Door", {1, 2}));
  m().save();
  const std::uint32_t home = idOf(u"Home");
  EXPECT_FALSE(m().renameCategory(home, u"Work"));
  EXPECT_FALSE(m().renameCategory(home, u"work")) << "work.ttr is another group's file";
  EXPECT_FALSE(m().renameCategory(home, std::u16string(128, u'h')));
  EXPECT_EQ(groups(), "Home Work Other");
  EXPECT_TRUE(m().renameCategory(999, u"Fresh")) << "an unknown id changes nothing";
  EXPECT_EQ(groups(), "Home Work Other");

  // Its own name: the table is written again.
  struct stat before {};
  ASSERT_EQ(stat(file("home.ttr").c_str(), &before), 0);
  EXPECT_TRUE(m().renameCategory(home, u"Home"));
  struct stat after {};
  ASSERT_EQ(stat(file("home.ttr").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);

  // Another case of the same file name: one file, loading under the new name.
  EXPECT_TRUE(m().renameCategory(home, u"HOME"));
  EXPECT_EQ(files(), "backup home.ttr other.ttr work.ttr");
  EXPECT_EQ(listed(), "0\tHOME\n\t0\tDoor\t1\t2\n1\tOther\n2\tWork\n");

  EXPECT_TRUE(m().renameCategory(home, u"Garden"));
  EXPECT_EQ(files(), "backup garden.ttr other.ttr work.ttr");
  EXPECT_EQ(groups(), "Garden Work Other");
}

TEST_F(UserObjectManagerTest, ARenameWhoseSaveFailsKeepsTheOldNameAndFile) {
  ASSERT_TRUE(m().addCategory(u"Home"));
  ASSERT_TRUE(m().addPoint(idOf(u"Home"), u"Door", {1, 2}));
  m().save();
  const std::string old = readFile(file("home.ttr"));
  {
    testsupport::FailingWrites full;
    EXPECT_ANY_THROW(m().renameCategory(idOf(u"Home"), u"Work"));
  }
  EXPECT_EQ(groups(), "Home");
  EXPECT_EQ(readFile(file("home.ttr")), old);
  EXPECT_EQ(files(), "backup home.ttr");
}

TEST_F(UserObjectManagerTest, DeletingAGroupTakesItsFileAndPlaces) {
  ASSERT_TRUE(m().addCategory(u"Home"));
  ASSERT_TRUE(m().addCategory(u"Work"));
  ASSERT_TRUE(m().addPoint(idOf(u"Home"), u"Door", {1, 2}));
  ASSERT_TRUE(m().addPoint(idOf(u"Work"), u"Desk", {3, 4}));
  m().save();
  m().deleteCategory(idOf(u"Home"));
  EXPECT_EQ(files(), "backup work.ttr") << "gone at once, without a save";
  EXPECT_EQ(groups(), "Work");
  ASSERT_EQ(m().categoryPoints(idOf(u"Work")).size(), 1u);
  FavouritePoint point;
  EXPECT_FALSE(m().pointById(0, point));
  EXPECT_TRUE(m().pointById(1, point));
}

TEST_F(UserObjectManagerTest, Places) {
  ASSERT_TRUE(m().addCategory(u"Home"));
  ASSERT_TRUE(m().addCategory(u"Work"));
  m().save();
  const std::uint32_t home = idOf(u"Home");
  const std::uint32_t work = idOf(u"Work");
  EXPECT_TRUE(m().addPoint(home, u"Door", {1, 2}));
  EXPECT_TRUE(m().addPoint(work, u"Door", {3, 4})) << "another group may use the name";
  EXPECT_FALSE(m().addPoint(home, u"Door", {5, 6}));
  EXPECT_TRUE(m().addPoint(home, u"Gate", {7, 8}));
  EXPECT_EQ(groups(), "Home* Work*");
  m().save();

  // Ids 0, 1 and 3: the refused request took 2.
  FavouritePoint gate;
  ASSERT_TRUE(m().pointById(3, gate));
  EXPECT_EQ(utf8(gate.name), "Gate");
  EXPECT_FALSE(m().pointById(2, gate));
  EXPECT_FALSE(m().editPoint(3, u"Door"));
  EXPECT_FALSE(m().editPoint(42, u"Any"));
  EXPECT_EQ(groups(), "Home Work");
  EXPECT_TRUE(m().editPoint(3, u"Porch"));
  EXPECT_EQ(groups(), "Home* Work");
  m().save();

  m().movePoint(3, work);
  EXPECT_EQ(groups(), "Home* Work*");
  m().save();
  m().movePoint(42, home);
  EXPECT_EQ(groups(), "Home* Work") << "the target is marked even without a point";
  m().movePoint(1, 77);  // into a group that does not exist: stored nowhere
  EXPECT_EQ(groups(), "Home* Work*");
  m().save();
  m().removePoint(3);
  EXPECT_EQ(groups(), "Home Work*");
  m().removePoint(3);
  m().save();
  EXPECT_EQ(listed(), "0\tHome\n\t0\tDoor\t1\t2\n1\tWork\n");
}

TEST(UserObjectManagerLifeTest, StartBacksUpAndEndSaves) {
  uotest::ManagerRig rig;
  // A first run leaves two groups; a copy whose table is gone (not deleted
  // by the program) waits in the backup.
  rig.start();
  ASSERT_TRUE(rig.m().addCategory(u"a"));
  ASSERT_TRUE(rig.m().addCategory(u"b"));
  ASSERT_TRUE(rig.m().addPoint(1, u"P", {1, 2}));
  rig.stop();
  testsupport::writeFile(rig.favourites + "backup/old.ttr", "stale");

  rig.start();
  // The copy stays, and the table is told with the unreadable ones.
  EXPECT_EQ(runCommand("ls -A " + shellQuote(rig.favourites + "backup")).output, "a.ttr\nb.ttr\nold.ttr\n");
  EXPECT_EQ(rig.m().unreadableFavourites(), std::vector<std::u16string>{u"old.ttr"});
  for (const char* name : {"a.ttr", "b.ttr"}) {
    EXPECT_EQ(runCommand("cmp " + shellQuote(rig.favourites + name) + " " +
                         shellQuote(rig.favourites + "backup/" + name))
                  .exitCode,
              0)
        << name;
  }
  const std::vector<FavouritePoint> points = rig.m().categoryPoints(1);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].x, 1);

  // A failing last save is logged, and the manager goes all the same.
  ASSERT_TRUE(rig.m().addPoint(0, u"Q", {3, 4}));
  {
    testsupport::LogFileCapture log(rig.home);
    {
      testsupport::FailingWrites full;
      rig.stop();
    }
    EXPECT_NE(log.text().find("caught: "), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("user_object_manager.cc("), std::string::npos) << log.text();
  }
  rig.start();
  EXPECT_TRUE(rig.m().categoryPoints(0).empty());
}

TEST(UserObjectManagerLifeTest, ARoutingPointProfileTakesItsPointsWithIt) {
  uotest::ManagerRig rig;
  rig.start();
  auto routing = std::make_unique<profileRtgPoint>(&rig.m().tube());
  for (int i = 0; i < 2; ++i) {
    usrObject waypoint;
    waypoint.attrOrCreate("type") = profileRtgPoint::typeAttribute("waypoint");
    waypoint.attrOrCreate("rtg_points_set_name").setWstring(u"S");
    waypoint.attrOrCreate("position").setCoord({1000 * (i + 1), 2000});
    waypoint.setProf(routing.get());
    ASSERT_TRUE(rig.m().tube().put(waypoint));
  }
  usrObjectLoose points;
  points.attrOrCreate("_profile").assignString("routing_point");
  ASSERT_EQ(rig.m().tube().findMatching(points).size(), 2u);
  testsupport::LogFileCapture log(rig.home);
  routing.reset();
  EXPECT_TRUE(rig.m().tube().findMatching(points).empty());
  rig.stop();
  EXPECT_EQ(log.text(), "");
}

TEST(UserObjectManagerLifeTest, AStoredRoutingPointIsLoggedAtTheEnd) {
  // Objects of a profile that outlives the manager: their detach finds the
  // effectors gone.
  std::unique_ptr<profileRtgPoint> routing;
  uotest::ManagerRig rig;
  rig.start();
  routing = std::make_unique<profileRtgPoint>(&rig.m().tube());
  usrObject waypoint;
  waypoint.attrOrCreate("type") = profileRtgPoint::typeAttribute("waypoint");
  waypoint.attrOrCreate("rtg_points_set_name").setWstring(u"S");
  waypoint.attrOrCreate("position").setCoord({1000, 2000});
  waypoint.setProf(routing.get());
  ASSERT_TRUE(rig.m().tube().put(waypoint));
  waypoint = usrObject();
  testsupport::LogFileCapture log(rig.home);
  rig.stop();
  // The detach fails at the handle's catch site, and the end goes on.
  const std::string text = log.text();
  size_t caught = 0;
  for (size_t at = text.find("userobjects/object.cc("); at != std::string::npos;
       at = text.find("userobjects/object.cc(", at + 1)) {
    ++caught;
  }
  EXPECT_EQ(caught, 1u) << text;
}

}  // namespace

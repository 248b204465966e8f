// The vehicles tree: placing document elements in groups by their full
// names and writing them back, the use counts that keep found vehicles
// alive, and the manager's document and id allocation.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "foundation/filedriver/file_operations.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "tracking/Vehicle.h"
#include "tracking/VehiclesGroup.h"
#include "tracking/VehiclesManager.h"
#include "vehicles_fixture.h"

namespace {

using testsupport::vehicleElement;

using testsupport::narrow;
using testsupport::VehiclesDoc;
using testsupport::wide;
using vehicles::AVehiclesBase;
using vehicles::VehiclesGroup;

// The tree below `group` as "name(kind)[children]" texts.
std::string shape(VehiclesGroup& group) {
  // The tree is walked depth first in child order. A vehicle shows as its bare name and a group by
  // its brackets, so a group without children still reads as "Spare[]" and can't be taken for a
  // vehicle.
  std::string text;
  for (AVehiclesBase* child : group.children()) {
    // The separator depends on the text so far, not on the position. A nameless first child
    // therefore adds nothing of its own: "/A//B" puts a group with an empty name in A, and the
    // result is "A[[B]]".
    if (!text.empty()) text += " ";
    text += narrow(child->name());
    // The cast is valid because the node kind has just been checked; a vehicle node must not reach
    // it.
    if (child->nodeKind() == vehicles::kGroupNode) text += "[" + shape(*static_cast<VehiclesGroup*>(child)) + "]";
  }
  return text;
}

// The names of the saved "vehicle" and "empty_group" elements, read by
// python's ElementTree after xmllint has found the file well formed.
std::string savedNames(const std::string& path) {
  // A malformed file is recorded as a failure without ending the helper, so the parser below still
  // runs and its output shows up in the caller's comparison.
  EXPECT_EQ(testsupport::runCommand("xmllint --noout " + testsupport::shellQuote(path)).exitCode, 0);
  // The script gets the document on standard input and looks at direct children of the root in
  // document order. A missing or empty name prints as nothing after the "=", and end='' keeps a
  // newline out of the compared text.
  return testsupport::runPython(
      "import sys, xml.etree.ElementTree as ET\n"
      "root = ET.parse(sys.stdin).getroot()\n"
      "print(' '.join(e.tag + '=' + (e.findtext('name') or '') for e in root\n"
      "               if e.tag in ('vehicle', 'empty_group')), end='')\n",
      testsupport::readFile(path));
}

TEST(VehiclesTreeTest, FullNamesBuildGroupsAndAreWrittenBack) {
  // Bus stands between the two North vehicles on purpose. The tree gathers Truck and Van under one
  // North, placed where it was first named, while saving keeps the order of the elements: Truck,
  // Bus, Van. The fourth name has no leading separator, and its first character is dropped, giving
  // "ruck".
  VehiclesDoc doc(vehicleElement(1, "/North/Truck") + vehicleElement(3, "/Bus") + vehicleElement(2, "/North/Van") +
                  vehicleElement(4, "Truck") + "<empty_group><name>/North/Spare/</name></empty_group>");
  ASSERT_TRUE(doc.load());
  EXPECT_EQ(shape(*doc.manager), "North[Truck Van Spare[]] Bus ruck");
  ASSERT_TRUE(doc.save());
  EXPECT_EQ(savedNames(doc.saveFile()),
            "vehicle=/North/Truck vehicle=/Bus vehicle=/North/Van vehicle=/ruck empty_group=/North/Spare/");
}

TEST(VehiclesTreeTest, GroupNamesFromPaths) {
  // An empty part of a path makes a group with an empty name. A document with no elements is saved
  // as one empty group "/", and the last case reads that element back to the same empty tree, so
  // saving twice adds nothing.
  struct Case {
    std::string body;
    std::string shape;
    std::string saved;
  } cases[] = {
      {vehicleElement(1, "/A//B"), "A[[B]]", "vehicle=/A//B"},
      {vehicleElement(1, "/A/X") + vehicleElement(2, "/A/Y"), "A[X Y]", "vehicle=/A/X vehicle=/A/Y"},
      {"", "", "empty_group=/"},
      {"<empty_group><name>/</name></empty_group>", "", "empty_group=/"},
  };
  for (const Case& c : cases) {
    VehiclesDoc doc(c.body);
    ASSERT_TRUE(doc.load()) << c.body;
    EXPECT_EQ(shape(*doc.manager), c.shape) << c.body;
    ASSERT_TRUE(doc.save());
    EXPECT_EQ(savedNames(doc.saveFile()), c.saved) << c.body;
  }
}

// A "/" or "\" within a name is escaped in the full name; a lone "\" of a
// document written before escaping reads as it was.
TEST(VehiclesTreeTest, NamesKeepTheirSlashesThroughTheDocument) {
  // Raw strings keep the backslashes as they stand in the document. `shape` shows names without
  // escapes and `saved` shows the escaped full name, where a "\" that was single on reading comes
  // out doubled.
  struct Case {
    std::string name;
    std::string shape;
    std::string saved;
  } cases[] = {
      {R"(/North\/Truck)", "North/Truck", R"(vehicle=/North\/Truck)"},
      {R"(/A\/B/C)", "A/B[C]", R"(vehicle=/A\/B/C)"},
      {R"(/Back\\slash)", R"(Back\slash)", R"(vehicle=/Back\\slash)"},
      {R"(/Old\name)", R"(Old\name)", R"(vehicle=/Old\\name)"},
      {R"(/End\)", R"(End\)", R"(vehicle=/End\\)"},
  };
  for (const Case& c : cases) {
    VehiclesDoc doc(vehicleElement(1, c.name));
    ASSERT_TRUE(doc.load()) << c.name;
    EXPECT_EQ(shape(*doc.manager), c.shape) << c.name;
    ASSERT_TRUE(doc.save());
    const std::string saved = savedNames(doc.saveFile());
    EXPECT_EQ(saved, c.saved) << c.name;
    // What was saved is "vehicle=<full name>", so the text after the first "=" is the name alone.
    // Loading it again must give the same tree, which shows that escaping on save and unescaping
    // on load undo one another.
    VehiclesDoc again(vehicleElement(1, saved.substr(saved.find('=') + 1)));
    ASSERT_TRUE(again.load()) << saved;
    EXPECT_EQ(shape(*again.manager), c.shape) << saved;
  }

  // A name given in the editor, in a group.
  VehiclesDoc doc(vehicleElement(1, "/Fleet/Truck"));
  ASSERT_TRUE(doc.load());
  // The editor gives one name, not a path. Its "/" must stay inside the name and be escaped on
  // saving, while the "/" after Fleet stays a plain separator; otherwise reloading would make a
  // group North.
  doc.vehicle(1)->setName(u"North/Truck");
  ASSERT_TRUE(doc.save());
  const std::string saved = savedNames(doc.saveFile());
  EXPECT_EQ(saved, R"(vehicle=/Fleet/North\/Truck)");
  VehiclesDoc again(vehicleElement(1, saved.substr(saved.find('=') + 1)));
  ASSERT_TRUE(again.load());
  EXPECT_EQ(shape(*again.manager), "Fleet[North/Truck]");
}

TEST(VehiclesTreeTest, AnElementWithoutNameFailsAtTheGroupsCatchSite) {
  VehiclesDoc doc("<vehicle><id>1</id></vehicle>");
  // The capture has to be in place before the load, since the exception is thrown and logged
  // during it.
  testsupport::LogFileCapture log(doc.dir);
  EXPECT_FALSE(doc.load());
  std::string text = log.text();
  size_t thrown = text.find("Exception thrown: ");
  size_t caught = text.find("Exception  caught: ");
  ASSERT_NE(thrown, std::string::npos) << text;
  // The searches below start at `caught`, so the test can't go on without it.
  ASSERT_NE(caught, std::string::npos) << text;
  // Matched from the file name: a ccache build writes the source as "../src/...".
  EXPECT_NE(text.find("tracking/VehiclesGroup.cc(", caught), std::string::npos) << text;
  EXPECT_LT(thrown, caught);
  EXPECT_NE(text.find("message:'brastovel exception: Can't read.'", caught), std::string::npos) << text;
  // The marker "Exception  caught: " has 19 characters, so starting 20 further on passes the word
  // "caught" inside it and finds just a second catch line.
  EXPECT_EQ(text.find("caught", caught + 20), std::string::npos) << "one catch-site line: " << text;
  EXPECT_TRUE(doc.manager->children().empty());
}

TEST(VehiclesUseTest, FindingCountsAUseThatBlocksRemoval) {
  VehiclesDoc empty("");
  EXPECT_EQ(empty.manager->findVehicle(vehicles::vehicleIdEquals, 7), nullptr);

  // Two vehicles share id 7. The search follows the tree order, so the one inside G is found
  // before the one at the top level.
  VehiclesDoc doc(vehicleElement(7, "/G/First") + vehicleElement(7, "/Second"));
  ASSERT_TRUE(doc.load());
  vehicles::Vehicle* found = doc.manager->findVehicle(vehicles::vehicleIdEquals, 7);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(narrow(found->name()), "First");
  EXPECT_EQ(found->useCount(), 1);
  // The use taken by the search is still out, so removal is refused and the tree stays as it was.
  // After giveBack the same call succeeds, and it reaches into G although it is made on the
  // manager. A repeated removal finds no such child and returns false.
  EXPECT_FALSE(doc.manager->removeChild(found));
  EXPECT_EQ(shape(*doc.manager), "G[First] Second");
  found->giveBack();
  EXPECT_TRUE(doc.manager->removeChild(found));
  EXPECT_EQ(shape(*doc.manager), "G[] Second");
  EXPECT_FALSE(doc.manager->removeChild(found));
}

TEST(VehiclesUseTest, RemovingAGroupWaitsForItsVehiclesUses) {
  VehiclesDoc doc(vehicleElement(1, "/G/Truck"));
  ASSERT_TRUE(doc.load());
  // This is G, the single top-level child. It is fetched before the thread starts, and no use is
  // taken on it.
  AVehiclesBase* group = doc.manager->children().at(0);
  std::atomic<bool> holding{false};
  std::atomic<bool> givenBack{false};
  std::thread holder([&] {
    vehicles::Vehicle* vehicle = doc.manager->findVehicle(vehicles::vehicleIdEquals, 1);
    holding = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // The flag is set before the use is given back. In the other order the removal could return in
    // between, and the check of `givenBack` would fail by chance.
    givenBack = true;
    vehicle->giveBack();
  });
  while (!holding) std::this_thread::yield();
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(doc.manager->removeChild(group));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(givenBack);
  // The holder sleeps 700 ms, but its sleep may begin before `start` is taken; 200 ms are left for
  // that.
  EXPECT_GE(waited, std::chrono::milliseconds(500));
  holder.join();
  EXPECT_TRUE(doc.manager->children().empty());
}

TEST(VehiclesUseTest, ConcurrentFindsGiveEveryUseBack) {
  VehiclesDoc doc(vehicleElement(1, "/A/One") + vehicleElement(2, "/A/B/Two") + vehicleElement(3, "/Three"));
  ASSERT_TRUE(doc.load());
  std::vector<std::thread> finders;
  for (int t = 0; t < 4; ++t) {
    finders.emplace_back([&doc, t] {
      for (int i = 0; i < 2000; ++i) {
        // The sum runs the ids 1 to 3 round, shifted by the thread number: at i = 0, threads 0, 1,
        // 2 and 3 ask for 1, 2, 3 and 1. So different threads meet on the same vehicle while the
        // main thread renames it.
        vehicles::Vehicle* vehicle = doc.manager->findVehicle(vehicles::vehicleIdEquals, 1 + (i + t) % 3);
        ASSERT_NE(vehicle, nullptr);
        vehicle->giveBack();
      }
    });
  }
  for (int i = 0; i < 2000; ++i) doc.vehicle(1 + i % 3)->setName(u"renamed" + wide(std::to_string(i)));
  for (std::thread& finder : finders) finder.join();
  // The counts are read after the joins, when no finder can still hold a use. A lost update in
  // either direction would leave a number other than 0.
  for (int id = 1; id <= 3; ++id) EXPECT_EQ(doc.vehicle(id)->useCount(), 0);
}

TEST(VehiclesManagerTest, ReadsTheUserDocumentElseTheDefault) {
  testsupport::TempDir dir;
  std::string defaultPath = dir.file("default.xml");
  std::string userPath = dir.file("user.xml");
  testsupport::writeFile(defaultPath, "<?xml version=\"1.0\"?>\n<vehicles><max_vehicle_id>1</max_vehicle_id></vehicles>");
  {
    // The user document doesn't exist yet, so the value 1 can come from the default alone. Once
    // both exist, the second manager must read 2.
    vehicles::VehiclesManager manager(wide(defaultPath), wide(userPath), u"vhl");
    EXPECT_EQ(narrow(beacon::ROperator(*manager.document(), u"/max_vehicle_id").text(std::nothrow)), "1");
  }
  testsupport::writeFile(userPath, "<?xml version=\"1.0\"?>\n<vehicles><max_vehicle_id>2</max_vehicle_id></vehicles>");
  {
    vehicles::VehiclesManager manager(wide(defaultPath), wide(userPath), u"vhl");
    EXPECT_EQ(narrow(beacon::ROperator(*manager.document(), u"/max_vehicle_id").text(std::nothrow)), "2");
  }
  // Without either document the run starts from a new one at the user path:
  // vehicle tracking never stops the program.
  std::string fresh = dir.file("fresh/user.xml");
  // The highest id is shared by the managers of the process, not kept in one of them. It is reset
  // here so that the new document's 0 doesn't depend on what ran before.
  vehicles::VehiclesManager::setMaxVehicleId(0);
  {
    vehicles::VehiclesManager manager(wide(dir.file("missing.xml")), wide(fresh), u"vhl");
    EXPECT_EQ(narrow(beacon::ROperator(*manager.document(), u"/max_vehicle_id").text(std::nothrow)), "0");
  }
  EXPECT_NE(testsupport::readFile(fresh).find("<max_vehicle_id>0</max_vehicle_id>"), std::string::npos);
}

TEST(VehiclesManagerTest, NewIdsSkipExistingHistoryFoldersAndVehiclesGetEveryDefinition) {
  VehiclesDoc doc("");
  // With the highest id at 4, the next candidate is 5, whose history folder already exists. The
  // allocation goes on to 6 and stores that as the new highest id.
  ASSERT_TRUE(createDirectories(doc.folder() + u"VEH00005/"));
  // The lock is held to the end of the test, across the id allocation and the use of the property
  // definitions.
  synchronization::MutexHold hold(doc.manager->definitionsLock());
  vehicles::VehiclesManager::setMaxVehicleId(4);
  EXPECT_EQ(doc.manager->nextVehicleId(doc.folder()), 6u);
  EXPECT_EQ(vehicles::VehiclesManager::maxVehicleId(), 6u);

  std::unique_ptr<vehicles::Vehicle> vehicle = doc.manager->createVehicle(
      doc.manager.get(), u"Truck", &doc.doc(), doc.folder(), doc.manager->propertyDefinitions(), 7);
  std::vector<VehicleProperty> properties = vehicle->properties();
  // The vehicle is new and nothing set its properties, yet both definitions are there, the first
  // with a default value. The id 7 is given directly and becomes the five-digit folder name
  // VEH00007.
  ASSERT_EQ(properties.size(), 2u);
  EXPECT_EQ(narrow(properties[0].definition->id), "__UNIT_ID");
  EXPECT_EQ(narrow(properties[0].value), "0-0-0-0");
  EXPECT_EQ(narrow(properties[1].definition->id), "__PHONE_NUMBER");
  EXPECT_EQ(narrow(vehicle->historyFolder()), narrow(doc.folder()) + "VEH00007/");
}

}  // namespace

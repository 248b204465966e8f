// A vehicle's element of the vehicles document: what loading reads, what
// saving writes back, the order a new element gets, and the scheduler
// tasks with their user data.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/filedriver/file_operations.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "tracking/SchedulerTask.h"
#include "tracking/Vehicle.h"
#include "tracking/VehicleSchedulerTasks.h"
#include "tracking/VehiclesManager.h"
#include "vehicles_fixture.h"

namespace {

using testsupport::narrow;
using testsupport::VehiclesDoc;
using testsupport::wide;

// The id comes before `children` because the unit settings are looked up under the id read so far.
// `children` goes in as raw XML.
std::string truck(const std::string& children) {
  return "<vehicle><id>1</id><name>/Truck</name>" + children + "</vehicle>";
}

// Each case loads a vehicle with `children`, saves it and reads one element back. An absent color
// and an empty one have different defaults (49344 and 12632256), and values from 2147483648 up
// must survive, which a signed 32-bit number would not hold. In the coordinates "10,20;x;30,40"
// the malformed pair is dropped and its neighbours are kept.
TEST(VehicleElementTest, LoadedThenSaved) {
  struct Case {
    std::string children;
    // Path below the saved vehicle element, with "/" between the levels.
    std::string path;
    // The text expected there. It is empty for the unknown hardware XYZ, whose name isn't written
    // back.
    std::string saved;
  } cases[] = {
      {"", "color", "49344"},
      {"<color/>", "color", "12632256"},
      {"<color>2147483648</color>", "color", "2147483648"},
      {"<color>4294967295</color>", "color", "4294967295"},
      {"", "scheduling_enabled", "1"},
      {"<scheduling_enabled/>", "scheduling_enabled", "1"},
      {"<scheduling_enabled>0</scheduling_enabled>", "scheduling_enabled", "0"},
      {"<hardware>XYZ</hardware>", "hardware", ""},
      {"<hardware>ZQB</hardware><unit_settings><storing_history>7;8;0</storing_history></unit_settings>",
       "unit_settings/storing_history", "7;8;0"},
      {"", "firmware", "-1.-1.-1"},
      {"<firmware>9.4.0</firmware>", "firmware", "9.4.0"},
      {"<firmware>-1.-1.-1</firmware>", "firmware", "-1.-1.-1"},
      {"<alarm_speed>4294967295</alarm_speed><alarm_input1>-3</alarm_input1>", "alarm_speed", "4294967295"},
      {"<alarm_input1>-3</alarm_input1>", "alarm_input1", "-3"},
      {"<geofence><name>Yard</name><coordinates>10,20;x;30,40</coordinates><enabled/><warning_off/></geofence>",
       "geofence/coordinates", "10,20;30,40"},
      {"<geofence><name>Yard</name><enabled/><warning_off/></geofence>", "geofence/enabled", "0"},
      {"<geofence><name>Yard</name><enabled/><warning_off/></geofence>", "geofence/warning_off", "1"},
      {"<property><id>__UNIT_ID</id><value>12-345</value></property>", "property/value", "12-345"},
      {"<property><id>__NOPE</id><value>v</value></property>", "property/id", "__UNIT_ID"},
  };
  for (const Case& c : cases) {
    // A fresh document for each case, so nothing saved by one case is loaded by the next.
    VehiclesDoc doc(truck(c.children));
    EXPECT_TRUE(doc.load()) << c.children;
    ASSERT_TRUE(doc.save()) << c.children;
    EXPECT_EQ(doc.text("1", c.path), c.saved) << c.children;
  }
}

TEST(VehicleElementTest, HardwareAndItsUnitSettings) {
  VehiclesDoc unknown(truck("<hardware>XYZ</hardware>"));
  ASSERT_TRUE(unknown.load());
  // An unknown hardware name doesn't fail the load; the vehicle just has no hardware, and so no
  // unit settings either.
  EXPECT_EQ(unknown.vehicle(1)->hardware(), nullptr);
  EXPECT_EQ(unknown.vehicle(1)->unitSettings(), nullptr);

  // Before "id" the settings are looked for under id 0: they keep their defaults.
  VehiclesDoc early(
      "<vehicle><hardware>ZQB</hardware><id>1</id><name>/Truck</name>"
      "<unit_settings><storing_history>7;8;0</storing_history></unit_settings></vehicle>");
  ASSERT_TRUE(early.load());
  vehicles::Vehicle* vehicle = early.vehicle(1);
  // The vehicle points to the fixture's own driver object, not to a copy.
  EXPECT_EQ(vehicle->hardware(), &early.zqb);
  ASSERT_NE(vehicle->unitSettings(), nullptr);
  ASSERT_TRUE(early.save());
  // The file said 7;8;0, which is read when the id comes first. Here the defaults were kept, and
  // the save writes them over the values of the file.
  EXPECT_EQ(early.text("1", "unit_settings/storing_history"), "5;10;1");

  VehiclesDoc unset(truck("<firmware>-1.-1.-1</firmware>"));
  ASSERT_TRUE(unset.load());
  // The unset version is an ordinary value when read: the minus signs are parsed and each part
  // becomes -1.
  EXPECT_TRUE(unset.vehicle(1)->firmware().equals(nolt::VersionTriple(-1, -1, -1)));
}

TEST(VehicleElementTest, AnIdOfZeroGetsANewId) {
  VehiclesDoc doc("<vehicle><id>0</id><name>/Truck</name></vehicle>");
  {
    // The highest id is set under the definitions lock, and the block releases the lock before the
    // load starts.
    synchronization::MutexHold hold(doc.manager->definitionsLock());
    // A static member, so the value isn't tied to this one manager. With 10 as the highest id, the
    // next one handed out is 11.
    vehicles::VehiclesManager::setMaxVehicleId(10);
  }
  ASSERT_TRUE(doc.load());
  ASSERT_NE(doc.vehicle(11), nullptr);
  ASSERT_TRUE(doc.save());
  EXPECT_EQ(doc.text("11", "name"), "/Truck");
  // The element with id 0 isn't renumbered: the save adds an element for id 11 and leaves the old
  // one, so the name is found under both.
  EXPECT_EQ(doc.text("0", "name"), "/Truck");
}

TEST(VehicleElementTest, AFailedLoadLeavesTheElementAsItIs) {
  std::string element = truck(
      "<color>5</color><property><value>x</value></property>"
      "<geofence><name>Yard</name><coordinates>1,2</coordinates></geofence>");
  VehiclesDoc doc(element);
  // Set up before the load, so that the warning written during it is captured.
  testsupport::LogFileCapture log(doc.dir);
  EXPECT_TRUE(doc.load());  // the group placed the vehicle; the vehicle's own load failed
  vehicles::Vehicle* vehicle = doc.vehicle(1);
  ASSERT_NE(vehicle, nullptr);
  // The file has a geofence, so an empty list shows that the load broke off before keeping it.
  EXPECT_TRUE(vehicle->geofences().empty());
  // Makes the vehicle in memory differ from the file (7 against 5). Were the half-loaded vehicle
  // written back, the color read below would be 7.
  vehicle->setColour(nolt::Colour::fromRaw(7));
  // Skipping the element of a vehicle that failed to load doesn't make the save fail.
  EXPECT_TRUE(doc.save());
  std::string text = log.text();
  EXPECT_NE(text.find("Exception  caught: "), std::string::npos) << text;
  EXPECT_NE(text.find("tracking/Vehicle.cc("), std::string::npos) << text;
  EXPECT_NE(text.find("WRN"), std::string::npos) << text;
  EXPECT_EQ(doc.text("1", "color"), "5");
  EXPECT_EQ(doc.text("1", "geofence/coordinates"), "1,2");
  // No element is added either: the source had no hardware, and a normal save would have gone on
  // to fill in the missing children.
  EXPECT_EQ(doc.text("1", "hardware"), "");
}

// The names of the saved vehicle element's children, through python's
// ElementTree.
std::string childTags(VehiclesDoc& doc) {
  // Reads the file with a parser independent of the code under test. find() takes the first
  // vehicle only, repeated children are listed as often as they occur, and end='' keeps a newline
  // out of the compared text.
  return testsupport::runPython(
      "import sys, xml.etree.ElementTree as ET\n"
      "v = ET.parse(sys.stdin).getroot().find('vehicle')\n"
      "print(' '.join(c.tag for c in v), end='')\n",
      testsupport::readFile(doc.saveFile()));
}

TEST(VehicleElementTest, ANewElementGetsTheChildOrder) {
  // Starts with no vehicles, so the element is built entirely by the save and no existing child
  // order can influence it.
  VehiclesDoc doc("");
  auto created = doc.manager->createVehicle(doc.manager.get(), u"Truck", &doc.doc(), doc.folder(),
                                            doc.manager->propertyDefinitions(), 3);
  // Taken before the move below. Ownership passes to the manager, but the object stays where it
  // is, so the pointer remains usable.
  vehicles::Vehicle* vehicle = created.get();
  doc.manager->appendChild(std::move(created));
  vehicle->setHardware(&doc.zqb);
  scheduler::SchedulerTaskValues values;
  values.type = 2;
  // The user data names vehicle 3, the id the vehicle was created with, and an action its hardware
  // publishes.
  vehicle->tasks().add(scheduler::SchedulerTask(
      values, std::make_unique<vehicles::VehicleSchedulerTaskUserData>(3, doc.zqb.actionDefinitions()[0], 1)));
  vehicle->addGeofence(VehicleGeofence{0, u"Yard", {{1, 2}}, true, false});
  ASSERT_TRUE(doc.save());
  // Property appears twice because there are two property definitions, each written even though no
  // value was set. The task comes before the geofence although nothing but the save decides that.
  EXPECT_EQ(childTags(doc),
            "id name hardware firmware icon_path last_position_visible auto_zoom color scheduling_enabled "
            "alarm_input1 alarm_input2 alarm_speed property property unit_settings scheduler_task geofence");
  // A vehicle that was never given a firmware saves the unset version rather than an empty
  // element.
  EXPECT_EQ(doc.text("3", "firmware"), "-1.-1.-1");
}

TEST(VehicleElementTest, PropertiesAndGeofences) {
  VehiclesDoc doc(truck("") + "<vehicle><id>2</id><name>/G/Van</name></vehicle>");
  ASSERT_TRUE(doc.load());
  vehicles::Vehicle* truckVehicle = doc.vehicle(1);
  EXPECT_EQ(narrow(truckVehicle->property(u"__NOPE")), "");
  // Only defined properties can be set; an unknown id is refused, while reading one above gives an
  // empty text.
  EXPECT_FALSE(truckVehicle->setProperty(u"__NOPE", u"x"));
  EXPECT_TRUE(truckVehicle->setProperty(u"__UNIT_ID", u"12-345"));
  EXPECT_EQ(narrow(truckVehicle->property(u"__UNIT_ID")), "12-345");

  truckVehicle->addGeofence(VehicleGeofence{0, u"A", {{1, 1}}, true, false});
  truckVehicle->addGeofence(VehicleGeofence{0, u"B", {}, true, false});
  // A second geofence named "A" replaces the first and goes to the end: the list A, B becomes B,
  // A, and the remaining A has the point 2,2.
  truckVehicle->addGeofence(VehicleGeofence{0, u"A", {{2, 2}}, false, true});
  std::vector<VehicleGeofence> geofences = truckVehicle->geofences();
  ASSERT_EQ(geofences.size(), 2u);
  EXPECT_EQ(narrow(geofences[0].name), "B");
  EXPECT_EQ(geofences[1].polygon.at(0).x, 2);
  EXPECT_TRUE(truckVehicle->removeGeofence(u"B"));
  // The name is gone after the first removal, so the second finds nothing to remove.
  EXPECT_FALSE(truckVehicle->removeGeofence(u"B"));

  doc.manager->propertyDefinitions().push_back(PropertyDefinition{u"__CRN", u"CRN", u"__all_vehicles", 1, "", u"c"});
  // Adding to the list of definitions is one step; this call is the one that hands the new
  // property to the vehicles already loaded.
  doc.manager->addPropertyDefinition(doc.manager->propertyDefinitions().back());
  for (int id : {1, 2}) {
    std::vector<VehicleProperty> properties = doc.vehicle(id)->properties();
    // The two properties from before plus the new one, for the vehicle at the top as well as for
    // the one named below /G. The new one starts with the definition's default, "c".
    ASSERT_EQ(properties.size(), 3u);
    EXPECT_EQ(narrow(properties[2].value), "c");
  }
  // Takes the property away from every vehicle. __UNIT_ID was the first of three, so two remain
  // and __PHONE_NUMBER moves to the front.
  doc.manager->removePropertyDefinition(u"__UNIT_ID");
  for (int id : {1, 2}) {
    std::vector<VehicleProperty> properties = doc.vehicle(id)->properties();
    ASSERT_EQ(properties.size(), 2u);
    EXPECT_EQ(narrow(properties[0].definition->id), "__PHONE_NUMBER");
  }
}

// A task element: these fields, overridden by `changes` ("-" leaves the
// element out).
std::string taskElement(const std::map<std::string, std::string>& changes) {
  // A map, so the elements come out sorted by name, action_id first and visible last. That is not
  // the order a save writes, so the loads below also show that the order doesn't matter.
  std::map<std::string, std::string> fields = {
      {"enabled", "1"},           {"visible", "1"},
      {"communication_device", "2"}, {"type", "2"},
      {"time", "100"},           {"days_restrictions", "3"},
      {"hours_restrictions", "5"}, {"action_id", "locate"},
      {"last_scheduled_time", "0"}, {"scheduled_count", "0"},
  };
  // Replaces a default or, for a name not listed above, adds one more element.
  for (const auto& [name, value] : changes) fields[name] = value;
  std::string element = "<scheduler_task>";
  for (const auto& [name, value] : fields) {
    // An empty value still gives an empty element, which is a different case from "-".
    if (value != "-") element += "<" + name + ">" + value + "</" + name + ">";
  }
  return element + "</scheduler_task>";
}

// Days keep 7 bits (255 becomes 127) and hours 24 (33554431 becomes 16777215). Type 1 keeps a time
// beyond 32 bits, 8589934597 being 2^33 + 5, while type 3 keeps the low 32 bits, so -5 becomes
// 4294967291. Types 1 and 3 are not saved once their count is 1, but type 2 is saved with a count
// of 9. Type 0 saves both its time and its count as 0.
TEST(SchedulerTaskTest, LoadedThenSaved) {
  struct Case {
    std::map<std::string, std::string> changes;
    std::string path;     // below the saved task; empty: the task is not saved
    std::string saved;
  } cases[] = {
      {{{"days_restrictions", "255"}}, "days_restrictions", "127"},
      {{{"hours_restrictions", "33554431"}}, "hours_restrictions", "16777215"},
      {{{"type", "1"}, {"time", "8589934597"}}, "time", "8589934597"},
      {{{"type", "1"}, {"scheduled_count", "1"}}, "", ""},
      {{{"type", "3"}, {"scheduled_count", "1"}}, "", ""},
      {{{"type", "0"}, {"time", "55"}, {"scheduled_count", "9"}}, "time", "0"},
      {{{"type", "0"}, {"time", "55"}, {"scheduled_count", "9"}}, "scheduled_count", "0"},
      {{{"type", "2"}, {"scheduled_count", "9"}}, "scheduled_count", "9"},
      {{{"type", "7"}}, "time", "0"},
      {{{"type", "3"}, {"time", "-5"}}, "time", "4294967291"},
      {{{"type", "4"}, {"time", "4294967291"}}, "time", "4294967291"},
      {{{"last_scheduled_time", "1099511627781"}}, "last_scheduled_time", "1099511627781"},
      {{{"communication_device", ""}}, "communication_device", "0"},
      {{{"communication_device", "4294967295"}}, "communication_device", "4294967295"},
      {{{"action_id", "nope"}}, "", ""},
  };
  for (const Case& c : cases) {
    std::string element = taskElement(c.changes);
    VehiclesDoc doc(truck("<hardware>ZQB</hardware>" + element));
    ASSERT_TRUE(doc.load()) << element;
    ASSERT_TRUE(doc.save()) << element;
    if (c.path.empty()) {
      // A saved task would have a type, so an empty text here means that the whole task is absent.
      EXPECT_EQ(doc.text("1", "scheduler_task/type"), "") << element;
    } else {
      EXPECT_EQ(doc.text("1", "scheduler_task/" + c.path), c.saved) << element;
    }
  }

  // Loaded although not saved again; type 7 holds every bit.
  VehiclesDoc ran(truck("<hardware>ZQB</hardware>" + taskElement({{"type", "1"}, {"scheduled_count", "1"}}) +
                        taskElement({{"type", "7"}})));
  ASSERT_TRUE(ran.load());
  std::vector<scheduler::SchedulerTask> tasks = ran.vehicle(1)->tasks().tasks();
  // Both are there: a count of 1 keeps a task of type 1 out of the save, not out of the load.
  ASSERT_EQ(tasks.size(), 2u);
  // In memory all 64 bits are set, although the table above shows that the same task saves its
  // time as 0.
  EXPECT_EQ(tasks[1].time(), ~0ull);

  // Without hardware there is no action for action_id to name. The task is dropped, as with the
  // unknown action "nope", and the load still succeeds.
  VehiclesDoc bare(truck(taskElement({})));
  ASSERT_TRUE(bare.load());
  EXPECT_TRUE(bare.vehicle(1)->tasks().tasks().empty());
}

TEST(SchedulerTaskTest, SavedChildOrder) {
  VehiclesDoc doc(truck("<hardware>ZQB</hardware>" + taskElement({})));
  ASSERT_TRUE(doc.load());
  ASSERT_TRUE(doc.save());
  // ElementTree gives None as the text of an empty element; the "or ''" turns that into an empty
  // string so that joining doesn't fail.
  std::string tags = testsupport::runPython(
      "import sys, xml.etree.ElementTree as ET\n"
      "t = ET.parse(sys.stdin).getroot().find('vehicle/scheduler_task')\n"
      "print(' '.join(c.tag + '=' + (c.text or '') for c in t), end='')\n",
      testsupport::readFile(doc.saveFile()));
  // The source had its elements sorted by name, so this order comes from the save.
  EXPECT_EQ(tags,
            "enabled=1 visible=1 communication_device=2 type=2 time=100 days_restrictions=3 hours_restrictions=5 "
            "action_id=locate last_scheduled_time=0 scheduled_count=0");
}

TEST(SchedulerTaskTest, ATaskWithoutEnabledStopsTheVehiclesLoad) {
  // The second of three tasks lacks "enabled". The times 1 and 3 tell the tasks on either side of
  // it apart, and the geofence after them shows whether the load went on.
  VehiclesDoc doc(truck("<hardware>ZQB</hardware>" + taskElement({{"time", "1"}}) + taskElement({{"enabled", "-"}}) +
                        taskElement({{"time", "3"}}) + "<geofence><name>Yard</name></geofence>"));
  // folder() ends in the prefix "vhl", so this makes vhlVEH00001. With a day file in it, an empty
  // list of history days means the load stopped early, not that there was nothing to find.
  ASSERT_TRUE(createDirectories(doc.folder() + u"VEH00001/"));
  testsupport::writeFile(doc.dir.file("vhlVEH00001/20240505.vhl"), "");
  testsupport::LogFileCapture log(doc.dir);
  doc.load();
  vehicles::Vehicle* vehicle = doc.vehicle(1);
  std::vector<scheduler::SchedulerTask> tasks = vehicle->tasks().tasks();
  // What was read before the failure stays: the task with time 1 is kept, the one with time 3 is
  // never reached.
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].time(), 1u);
  EXPECT_TRUE(vehicle->geofences().empty());
  EXPECT_TRUE(vehicle->historyDays().empty());
  EXPECT_NE(log.text().find("message:'brastovel exception: Can't read.'"), std::string::npos) << log.text();
}

TEST(SchedulerTaskTest, UserDataIsClonedWithTheTask) {
  thd::TrackingHardwareActionDefinition locate("locate", u"Locate", {1, 0, 0}, {0, 0, 0});
  scheduler::SchedulerTaskValues values;
  values.type = 1;
  // The task owns its user data, so copying the task has to clone the data.
  scheduler::SchedulerTask source(values, std::make_unique<vehicles::VehicleSchedulerTaskUserData>(12, locate, 2));
  {
    // The block ends the life of both copies before the source is looked at again. Had they shared
    // its user data, the reads after the block would use freed memory.
    scheduler::SchedulerTask copy(source);
    scheduler::SchedulerTask assigned;
    assigned = source;
    // A different object, not just an equal one.
    EXPECT_NE(copy.userData(), source.userData());
    EXPECT_EQ(copy.values().type, 1);
  }
  ASSERT_NE(source.userData(), nullptr);
  // The key is made from the vehicle's id, here 12.
  EXPECT_EQ(narrow(source.userData()->key()), "__vehicle_12");

  vehicles::VehicleSchedulerTaskUserData one(1, locate, 2);
  vehicles::VehicleSchedulerTaskUserData two(2, locate, 2);
  vehicles::VehicleSchedulerTaskUserData otherDevice(1, locate, 3);
  // The vehicle's id takes no part in the comparison: the data of vehicles 1 and 2 are equal
  // because action and device agree, while device 3 instead of 2 makes a difference.
  EXPECT_TRUE(one.equals(two));
  EXPECT_FALSE(one.differs(two));
  EXPECT_TRUE(one.differs(otherDevice));
  std::unique_ptr<scheduler::ASchedulerTaskUserData> clone = source.userData()->clone();
  EXPECT_EQ(narrow(clone->key()), "__vehicle_12");
  // equals() ignores the vehicle, so the key is checked as well to show that the clone kept the
  // id.
  EXPECT_TRUE(clone->equals(*source.userData()));
}

}  // namespace

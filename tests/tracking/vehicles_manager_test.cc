// The vehicles manager over its documents: the definitions it starts with
// and reads, the tree it loads, finding and creating vehicles by name, and
// the user document it writes at the end without touching the default.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/filedriver/file_operations.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "tracking/Vehicle.h"
#include "tracking/VehiclesManager.h"
#include "vehicles_fixture.h"

namespace {

using testsupport::narrow;
using testsupport::runCommand;
using testsupport::shellQuote;
using testsupport::wide;

// A default document "<tmp>/prog/default_veh.xml" of `body` with "veh.dtd"
// beside it, a user path in a missing folder and the history folder text
// "<tmp>/vhl".
struct ManagerFiles {
  explicit ManagerFiles(const std::string& body) {
    EXPECT_TRUE(createDirectories(wide(dir.file("prog"))));
    testsupport::writeFile(defaultPath(), "<?xml version=\"1.0\"?>\n<vehicles>" + body + "</vehicles>\n");
    testsupport::writeFile(dir.file("prog/veh.dtd"), "<!ELEMENT vehicles ANY>\n");
    hardware.push_back(&zqb);
  }
  std::string defaultPath() const { return dir.file("prog/default_veh.xml"); }
  std::string userPath() const { return dir.file("user/sub/veh.xml"); }
  std::unique_ptr<vehicles::VehiclesManager> open() {
    return std::make_unique<vehicles::VehiclesManager>(wide(defaultPath()), wide(userPath()),
                                                       wide(dir.file("vhl")));
  }
  std::string sha256(const std::string& path) { return runCommand("sha256sum < " + shellQuote(path)).output; }
  // "tag=text" of each root child of the user document, by python: the
  // "id" text, else the "name" text, else the element's own.
  std::string userElements() {
    return testsupport::runPython(
        "import sys, xml.etree.ElementTree as ET\n"
        "print(' '.join(e.tag + '=' + (e.findtext('id') or e.findtext('name') or (e.text or '').strip())\n"
        "               for e in ET.parse(sys.stdin).getroot()), end='')\n",
        testsupport::readFile(userPath()));
  }

  testsupport::TempDir dir;
  testsupport::ZqbTestHardware zqb;
  vehicles::HardwareList hardware;
};

std::string vehicleElement(const std::string& id, const std::string& name) {
  return "<vehicle><id>" + id + "</id><name>" + name + "</name></vehicle>";
}

std::vector<std::string> definitionIds(vehicles::VehiclesManager& manager) {
  std::vector<std::string> ids;
  for (const PropertyDefinition& definition : manager.propertyDefinitions()) ids.push_back(narrow(definition.id));
  return ids;
}

TEST(VehiclesManagerRunTest, ARunFromTheDefaultDocumentToTheUserDocument) {
  ManagerFiles files("<max_vehicle_id>4</max_vehicle_id>" + vehicleElement("1", "/North/Truck") +
                     vehicleElement("2", "/Bus") +
                     "<property_definition><id>__COLOR</id><name>Colour</name><type>__all_vehicles</type>"
                     "<value_mask/><default_value>red</default_value></property_definition>");
  ASSERT_TRUE(createDirectories(wide(files.dir.file("vhlVEH00005/"))));
  std::string defaultHash = files.sha256(files.defaultPath());
  {
    auto manager = files.open();
    ASSERT_TRUE(manager->initialise(files.hardware));
    EXPECT_EQ(definitionIds(*manager),
              (std::vector<std::string>{"__CRN", "__DRIVER", "__UNIT_ID", "__PHONE_NUMBER", "__COLOR"}));
    EXPECT_EQ(manager->findNode(u"North", vehicles::kGroupNode, manager.get())->nodeKind(), vehicles::kGroupNode);
    EXPECT_EQ(manager->findNode(u"Truck", vehicles::kVehicleNode, manager.get())->nodeKind(), vehicles::kVehicleNode);
    EXPECT_EQ(manager->findNode(u"/North/Truck", vehicles::kVehicleNode, manager.get()), nullptr);
    bool created = true;
    EXPECT_EQ(manager->vehicleByName(u"X", u"Nope", created), nullptr);
    EXPECT_FALSE(created);

    vehicles::Vehicle* added = manager->vehicleByName(u"", u"", created);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(created);
    EXPECT_EQ(added->id(), 6);
    EXPECT_EQ(narrow(added->property(u"__COLOR")), "red");
    EXPECT_EQ(manager->vehicleByName(u"", u"", created), added);
    EXPECT_FALSE(created);

    vehicles::Vehicle* bus = manager->findVehicle(vehicles::vehicleIdEquals, 2);
    bus->giveBack();
    EXPECT_TRUE(manager->removeChild(bus));
    EXPECT_EQ(narrow(beacon::ROperator(*manager->document(), u"/vehicle", u"id", u"2").getString(u"name", std::nothrow)),
              "/Bus");
  }
  EXPECT_EQ(files.userElements(),
            "max_vehicle_id=6 vehicle=1 property_definition=__COLOR vehicle=6");
  EXPECT_EQ(runCommand("xmllint --noout " + shellQuote(files.userPath())).exitCode, 0);
  EXPECT_EQ(files.sha256(files.defaultPath()), defaultHash);
  EXPECT_EQ(runCommand("cmp -s " + shellQuote(files.dir.file("prog/veh.dtd")) + " " +
                       shellQuote(files.dir.file("user/sub/veh.dtd")))
                .exitCode,
            0);
}

TEST(VehiclesManagerRunTest, DefinitionsOfTheDocument) {
  ManagerFiles files(
      "<max_vehicle_id>1</max_vehicle_id>"
      "<property_definition><id>__mine</id><name>Mine</name><type>__one_vehicle</type></property_definition>"
      "<property_definition><id>__DRIVER</id><name>Second driver</name><type>__all_vehicles</type>"
      "<default_value>d2</default_value></property_definition>");
  {
    auto manager = files.open();
    ASSERT_TRUE(manager->initialise(files.hardware));
    EXPECT_FALSE(manager->setPropertyDefinition(
        PropertyDefinition{u"__CRN", u"Changed", u"__all_vehicles", PropertyDefinition::kSupplied, "", u"x"}));
    EXPECT_EQ(narrow(manager->propertyDefinitions().front().name), "Changed");
    bool created = false;
    vehicles::Vehicle* vehicle = manager->vehicleByName(u"Van", u"", created);
    int drivers = 0;
    for (const VehicleProperty& property : vehicle->properties()) drivers += property.definition->id == u"__DRIVER";
    EXPECT_EQ(drivers, 2);
  }
  // Read from the document: "__mine" stays as it was; built-in definitions are never written.
  EXPECT_EQ(files.userElements(), "max_vehicle_id=2 property_definition=__mine property_definition=__DRIVER vehicle=2");
  std::string user = testsupport::readFile(files.userPath());
  EXPECT_EQ(user.find("Changed"), std::string::npos);
  EXPECT_NE(user.find("<name>Mine</name>"), std::string::npos);
}

TEST(VehiclesManagerRunTest, ElementsThatDidNotLoadSurviveTheEnd) {
  struct Case {
    std::string body;
    std::string survivors;
  } cases[] = {
      // No "max_vehicle_id": no vehicle loads, every element stays.
      {vehicleElement("1", "/Truck") + vehicleElement("2", "/Bus"), "vehicle=1 vehicle=2 empty_group=/ max_vehicle_id=0"},
      // A vehicle that failed to load (its "id" 0 included) keeps its element.
      {"<max_vehicle_id>3</max_vehicle_id><vehicle><id>0</id><name>/Van</name><property/></vehicle>" +
           vehicleElement("0", "/Car"),
       "max_vehicle_id=5 vehicle=0 vehicle=5"},
      // A definition without "name" ends the reading; it and the ones after it stay.
      {"<max_vehicle_id>1</max_vehicle_id><property_definition><id>__a</id><type>t</type></property_definition>"
       "<property_definition><id>__b</id><name>B</name><type>t</type></property_definition>",
       "max_vehicle_id=1 property_definition=__a property_definition=__b empty_group=/"},
  };
  for (const Case& c : cases) {
    ManagerFiles files(c.body);
    vehicles::VehiclesManager::setMaxVehicleId(0);
    {
      testsupport::LogFileCapture log(files.dir);
      auto manager = files.open();
      manager->initialise(files.hardware);
      EXPECT_NE(log.text().find("Exception  caught: "), std::string::npos) << c.body << log.text();
    }
    EXPECT_EQ(files.userElements(), c.survivors) << c.body;
  }
}

// An id that is no number 1-2147483647 (one that would wrap onto another
// vehicle's id among them) is refused with one warning: the vehicle gets a
// new id and the save drops the refused element, so the next run refuses
// nothing.
TEST(VehiclesManagerRunTest, IdsOutOfRangeAreRefusedOnce) {
  ManagerFiles files("<max_vehicle_id>2</max_vehicle_id>" + vehicleElement("1", "/Truck") +
                     vehicleElement("2", "/Van") + vehicleElement("4294967297", "/Bus") +
                     vehicleElement("-2", "/Car") + vehicleElement("x", "/Cab"));
  vehicles::VehiclesManager::setMaxVehicleId(0);
  for (int run = 0; run < 2; ++run) {
    testsupport::LogFileCapture log(files.dir);
    {
      auto manager = files.open();
      manager->initialise(files.hardware);
      std::vector<std::string> names;
      for (uint32_t id : manager->vehicleIds()) {
        vehicles::Vehicle* vehicle = manager->findVehicle(vehicles::vehicleIdEquals, static_cast<int32_t>(id));
        names.push_back(std::to_string(id) + " " + narrow(vehicle->name()));
        vehicle->giveBack();
      }
      EXPECT_EQ(names, (std::vector<std::string>{"1 Truck", "2 Van", "3 Bus", "4 Car", "5 Cab"})) << run;
    }
    EXPECT_EQ(log.count("WRN "), run == 0 ? 3u : 0u) << log.text();
    EXPECT_EQ(log.count("vehicle id '4294967297' refused"), run == 0 ? 1u : 0u) << log.text();
    EXPECT_EQ(files.userElements(), "max_vehicle_id=5 vehicle=1 vehicle=2 vehicle=3 vehicle=4 vehicle=5") << run;
  }
}

// A user document that cannot be read is moved aside with one warning, never
// saved over; the run starts from the default document, or from a new one
// when the default cannot be read either, and the end of the run writes a
// user document that reads.
TEST(VehiclesManagerRunTest, AnUnreadableUserDocumentIsMovedAside) {
  struct Case {
    std::string user;
    bool defaultReads;
    std::string elements;  // of the user document written at the end
  } cases[] = {
      {"<?f\n\"=s>", true, "max_vehicle_id=4 vehicle=1"},
      {"<?f\n\"=s>", false, "max_vehicle_id=0 empty_group=/"},
      {"<?xml version=\"1.0\"?>\n<vehicles><max_vehicle_id>2</max", true, "max_vehicle_id=4 vehicle=1"},
      {"<?xml version=\"1.0\"?>\n", true, "max_vehicle_id=4 vehicle=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    ManagerFiles files("<max_vehicle_id>4</max_vehicle_id>" + vehicleElement("1", "/Truck"));
    if (!c.defaultReads) testsupport::writeFile(files.defaultPath(), "<vehicles>");
    ASSERT_TRUE(createDirectories(wide(files.dir.file("user/sub"))));
    testsupport::writeFile(files.userPath(), c.user);
    vehicles::VehiclesManager::setMaxVehicleId(0);
    {
      testsupport::LogFileCapture log(files.dir);
      auto manager = files.open();
      manager->initialise(files.hardware);
      EXPECT_EQ(log.count("WRN"), 1u) << log.text();
      EXPECT_EQ(log.count(files.userPath() + "'"), 1u) << log.text();
      EXPECT_EQ(log.count("ERR"), 0u) << log.text();
    }
    EXPECT_EQ(testsupport::readFile(files.userPath() + ".damaged"), c.user);
    EXPECT_EQ(files.userElements(), c.elements);
  }
}

}  // namespace

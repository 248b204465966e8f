// Shared pieces of the vehicles tests: a small tracking hardware named
// "ZQB" that keeps ZQB unit settings and publishes two actions, a vehicles
// document written into a temporary folder and opened by a manager, the
// manager's way of loading and saving the tree, and a log capture.
#ifndef AMBREL_TESTS_TRACKING_VEHICLES_FIXTURE_H_
#define AMBREL_TESTS_TRACKING_VEHICLES_FIXTURE_H_

#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/settings/rwb_operator.h"
#include "platform/text_codec.h"
#include "support/test_support.h"
#include "tracking/ATrackingHardware.h"
#include "tracking/TrackingHardwareNoltSettings.h"
#include "tracking/Vehicle.h"
#include "tracking/VehiclesManager.h"

namespace testsupport {

// A <vehicle> element with its id and name.
inline std::string vehicleElement(int id, const std::string& name) {
  return "<vehicle><id>" + std::to_string(id) + "</id><name>" + name + "</name></vehicle>";
}

class ZqbTestHardware : public thd::ATrackingHardware {
 public:
  ZqbTestHardware() {
    publishAction(thd::TrackingHardwareActionDefinition("locate", u"Locate", {1, 0, 0}, {0, 0, 0}));
    publishAction(thd::TrackingHardwareActionDefinition("download_history", u"History", {0, 1, 0}, {1, 2, 3}));
  }
  std::u16string hardwareName() const override { return u"ZQB"; }
  std::vector<PropertyDefinition> propertyDefinitions() const override {
    return {PropertyDefinition{u"__UNIT_ID", u"Unit serial number", u"ZQB", 1, "00-000-00000-nnnn", u""},
            PropertyDefinition{u"__PHONE_NUMBER", u"Phone number", u"ZQB", 1, "", u""}};
  }
  std::unique_ptr<thd::ATrackingHardwareSettings> createSettings() const override {
    return std::make_unique<thd_nolt::TrackingHardwareNoltSettings>();
  }
  std::vector<bool> runAction(thd::TrackingHardwareAction&, device::ADevice&,
                              const std::vector<vehicles::Vehicle*>& vehicles) override {
    return std::vector<bool>(vehicles.size(), false);
  }
};

inline std::string narrow(const std::u16string& text) { return platform::utf16ToUtf8(text); }

// A manager over a document of `body` (the root's content), with the
// history folder text "<tmp>/vhl" and the two definitions given to every
// vehicle it creates.
struct VehiclesDoc {
  explicit VehiclesDoc(const std::string& body) {
    writeFile(path(), "<?xml version=\"1.0\"?>\n<vehicles>" + body + "</vehicles>\n");
    manager = std::make_unique<vehicles::VehiclesManager>(wide(path()), wide(dir.file("user/veh.xml")), folder());
    manager->propertyDefinitions().push_back(
        PropertyDefinition{u"__UNIT_ID", u"Unit serial number", u"ZQB", 1, "00-000-00000-nnnn", u"0-0-0-0"});
    manager->propertyDefinitions().push_back(
        PropertyDefinition{u"__PHONE_NUMBER", u"Phone number", u"ZQB", 1, "", u""});
    hardware.push_back(&zqb);
  }

  std::string path() const { return dir.file("veh.xml"); }
  std::u16string folder() const { return wide(dir.file("vhl")); }
  beacon::Doc& doc() { return *manager->document(); }

  // As the manager loads: every "vehicle" element, then every
  // "empty_group" element, with the prefix "/". False when one failed.
  bool load() {
    synchronization::MutexHold hold(manager->definitionsLock());
    bool all = true;
    for (const char16_t* kind : {u"/vehicle", u"/empty_group"}) {
      beacon::ROperator element(doc(), kind);
      for (bool more = element.isValid(); more; more = element.next()) {
        all = manager->load(*manager, u"/", element, hardware, manager->propertyDefinitions()) && all;
      }
    }
    return all;
  }

  // As the manager saves: the "empty_group" elements go, then the tree
  // writes itself with the empty prefix.
  bool save() {
    beacon::RWBOperator root(doc(), u"/");
    root.remove(u"/empty_group");
    return manager->save(u"");
  }

  // The document written to "out.xml", for the oracles.
  std::string saveFile() {
    std::string out = dir.file("out.xml");
    doc().saveAs(wide(out));
    return out;
  }

  // A text below the vehicle element of id `id`.
  std::string text(const std::string& id, const std::string& path) {
    beacon::ROperator element(doc(), u"/vehicle", u"id", wide(id));
    return narrow(element.getString(wide(path), std::nothrow));
  }

  vehicles::Vehicle* vehicle(int id) {
    vehicles::Vehicle* found = manager->findVehicle(vehicles::vehicleIdEquals, id);
    if (found != nullptr) found->giveBack();
    return found;
  }

  TempDir dir;
  ZqbTestHardware zqb;
  vehicles::HardwareList hardware;
  std::unique_ptr<vehicles::VehiclesManager> manager;
};

}  // namespace testsupport

#endif  // AMBREL_TESTS_TRACKING_VEHICLES_FIXTURE_H_

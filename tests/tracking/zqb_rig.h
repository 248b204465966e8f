// A ZQB driver whose callbacks are recorded, with vehicles to act on, and
// the frame helpers of the driver's tests.
#ifndef AMBREL_TESTS_TRACKING_ZQB_RIG_H_
#define AMBREL_TESTS_TRACKING_ZQB_RIG_H_

#include <memory>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "tracking/TrackingHardwareAction.h"
#include "tracking/TrackingHardwareNolt.h"
#include "tracking/ZqbFrame.h"
#include "tracking/hex_bytes.h"
#include "tracking/vehicles_fixture.h"

namespace testsupport {

// The command frame of `command` with `payload`, as bytes in a string.
inline std::string zqbFrame(uint8_t command, const std::string& payload) {
  std::vector<uint8_t> bytes =
      thd_nolt::buildCommandFrame(command, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
  return std::string(bytes.begin(), bytes.end());
}

inline std::string fromHex(const std::string& text) {
  Bytes bytes = unhex(text);
  return std::string(bytes.begin(), bytes.end());
}

inline std::string hexOf(const std::string& bytes) { return hex(Bytes(bytes.begin(), bytes.end())); }

// What the callbacks were given, in order.
struct Heard {
  std::vector<std::string> errors;
  std::vector<std::string> progress;  // a continuation ends in "+"
  std::vector<std::string> notices;
};

// What the positions callback was given.
struct Located {
  int calls = 0;
  std::vector<std::string> changes;  // "name:sequence:state 1"
};

// A driver whose callbacks feed `heard`, and one vehicle "Truck". The
// driver reads the installed version when the rig is made.
struct ZqbRig {
  explicit ZqbRig(const std::string& unitId = "12-345-67890-AB12", bool manualClock = true)
      : clock(manualClock ? std::make_unique<ScopedManualClock>() : nullptr) {
    truck = addVehicle(u"Truck", wide(unitId), 1);
    zqb.setErrorCallback(
        [](const thd::TrackingHardwareAction&, std::u16string_view text, void* data) {
          static_cast<Heard*>(data)->errors.push_back(narrow(std::u16string(text)));
        },
        &heard);
    zqb.setProgressCallback(
        [](const thd::TrackingHardwareAction&, std::u16string_view text, bool continuation, void* data) {
          static_cast<Heard*>(data)->progress.push_back(narrow(std::u16string(text)) + (continuation ? "+" : ""));
        },
        &heard);
    zqb.setNoticeCallback(
        [](std::u16string_view text, void* data) {
          static_cast<Heard*>(data)->notices.push_back(narrow(std::u16string(text)));
        },
        &heard);
  }

  // A vehicle `name` of the tree with the unit `unitId`.
  vehicles::Vehicle* addVehicle(const std::u16string& name, const std::u16string& unitId, int id) {
    auto created = doc.manager->createVehicle(doc.manager.get(), name, &doc.doc(), doc.folder(),
                                              doc.manager->propertyDefinitions(), id);
    vehicles::Vehicle* vehicle = created.get();
    doc.manager->appendChild(std::move(created));
    vehicle->setProperty(u"__UNIT_ID", unitId);
    return vehicle;
  }

  // From now on the positions callback feeds `located`.
  const Located& listenForPositions() {
    zqb.setPositionsCallback(
        [](const std::vector<thd::PositionChange>& changes, void* data) {
          auto* heard = static_cast<Located*>(data);
          ++heard->calls;
          for (const thd::PositionChange& change : changes) {
            heard->changes.push_back(narrow(change.vehicle->name()) + ":" + std::to_string(change.sequence) + ":" +
                                     std::to_string(trackPointState(change.point.status, 1)));
          }
        },
        &located);
    return located;
  }

  // The driver's action `name`; an unknown name gives an action of that
  // name without a definition of the driver.
  thd::TrackingHardwareAction action(const std::string& name) {
    const thd::TrackingHardwareActionDefinition* definition = zqb.findActionDefinition(name);
    return thd::TrackingHardwareAction(
        definition != nullptr ? *definition : thd::TrackingHardwareActionDefinition(name, u"", {}, {}), 1);
  }

  // Null on the real clock.
  std::unique_ptr<ScopedManualClock> clock;
  // Outlives the tree, whose vehicles save with their hardware's name.
  thd_nolt::TrackingHardwareNolt zqb;
  VehiclesDoc doc{""};
  vehicles::Vehicle* truck = nullptr;
  Heard heard;
  Located located;
};

}  // namespace testsupport

#endif  // AMBREL_TESTS_TRACKING_ZQB_RIG_H_

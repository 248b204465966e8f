// The driver of the "ZQB" tracking units: it publishes the units' two
// vehicle properties and eleven actions, connects to a unit over a serial
// line or to it through the tracking server over TCP, and runs the actions
// with the units' frame protocol.
//
// The program version (the TCP payload prefix) and the id of the last
// server notice seen are guarded by the driver's lock; vehicle fields by
// each vehicle's own lock.
#ifndef AMBREL_TRACKING_TRACKING_HARDWARE_NOLT_H_
#define AMBREL_TRACKING_TRACKING_HARDWARE_NOLT_H_

#include <cstdint>

#include "foundation/synchronization/mutex.h"
#include "foundation/version_triple.h"
#include "tracking/ATrackingHardware.h"

namespace thd_nolt {

class TrackingHardwareNolt : public thd::ATrackingHardware {
 public:
  // Reads the installed program version from the registry and publishes
  // the actions.
  TrackingHardwareNolt();

  std::u16string hardwareName() const override;
  // A `TrackingHardwareNoltSettings` with every default.
  std::unique_ptr<thd::ATrackingHardwareSettings> createSettings() const override;
  bool canLocateOverSerial() const override;
  bool canLocateThroughServer() const override;
  bool canDownloadHistory() const override;
  bool canEditUnitSettings() const override;
  // "__UNIT_ID" and "__PHONE_NUMBER", scoped by the hardware name.
  std::vector<PropertyDefinition> propertyDefinitions() const override;

  // Over TCP: the firmware version through the server (after the server
  // version and the login unless `quick`, and then the server's notices);
  // over a serial line: the unit's greeting, then its firmware version.
  // The firmware is stored in the vehicle. Failures reach the error
  // callback; the versions the progress callback unless `quick`.
  bool connect(const thd::TrackingHardwareAction& action, device::ADevice& device, vehicles::Vehicle* vehicle,
               bool quick, const tracking::TrackingConnection* connection) override;

  // Every bit is set exactly when the action's routine answers 0; an
  // unknown name (the separator included) is reported and fails.
  std::vector<bool> runAction(thd::TrackingHardwareAction& action, device::ADevice& device,
                              const std::vector<vehicles::Vehicle*>& vehicles) override;

  // Over TCP the vehicle's "__UNIT_ID" must read as a unit address, else
  // "Invalid unit serial number" is reported and the answer is no. Any other
  // device answers yes.
  bool checkVehicle(const thd::TrackingHardwareAction& action, vehicles::Vehicle& vehicle, int deviceType);

  // A copy taken under the lock.
  nolt::VersionTriple programVersion();
  uint32_t lastNoticeId();

 private:
  // The payload prefix and the vehicle's address appended at `position`;
  // false (reported) when the address does not read over TCP.
  bool beginPayload(const thd::TrackingHardwareAction& action, device::ADevice& device, vehicles::Vehicle& vehicle,
                    uint8_t* buffer, size_t& position);
  // Steps 1 to 4 of the TCP sequence; the server version in `server`.
  bool connectThroughServer(const thd::TrackingHardwareAction& action, device::ADevice& device,
                            vehicles::Vehicle& vehicle, bool quick, const tracking::TrackingConnection* connection,
                            nolt::VersionTriple& server, nolt::VersionTriple& firmware);
  // Asks for notices newer than the last one seen and hands a non-empty
  // text to the notice callback.
  void fetchNotices(device::ADevice& device);
  int setOutput(thd::TrackingHardwareAction& action, device::ADevice& device, vehicles::Vehicle& vehicle, bool on);
  int testOutput(thd::TrackingHardwareAction& action, device::ADevice& device, vehicles::Vehicle& vehicle);

  // Locates the listed vehicles (those with a readable unit id) round by
  // round until each vehicle with a position has had `limit` of them taken,
  // or none has a position; then tells the units to stop.
  int locateUnits(thd::TrackingHardwareAction& action, device::ADevice& device,
                  const std::vector<vehicles::Vehicle*>& listed, uint32_t limit);
  // The unit's positions since the action's moment (when it names one), else
  // since the vehicle's newest stored point, else since 2000-01-01; handed
  // to the vehicle. `confirm`: a serial unit is told the download is done.
  int downloadHistory(thd::TrackingHardwareAction& action, device::ADevice& device, vehicles::Vehicle& vehicle,
                      bool confirm);
  // The vehicle's settings from the unit (or the server) and back, in the
  // block its firmware reads; the server block too where the unit has one.
  int fetchUnitSettings(thd::TrackingHardwareAction& action, device::ADevice& device, vehicles::Vehicle& vehicle);
  int sendUnitSettings(thd::TrackingHardwareAction& action, device::ADevice& device, vehicles::Vehicle& vehicle);

  synchronization::Mutex lock_;
  nolt::VersionTriple programVersion_;
  uint32_t lastNoticeId_ = 0;
};

}  // namespace thd_nolt

#endif  // AMBREL_TRACKING_TRACKING_HARDWARE_NOLT_H_

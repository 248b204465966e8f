// The settings of a "ZQB" tracking unit as a vehicle keeps them: history
// storing, two geofences, alarms, the GPRS connection to the tracking server,
// packet and sleep parameters, call and sensor filters and the settings of
// firmware 9 units.
//
// In the vehicles document they are ten texts below the vehicle's element,
// "unit_settings/<key>", each the key's parts joined by ";" (layout and
// parts in the .cc file). Towards the unit they travel as the classic,
// compact and server blocks of ZqbSettingsBlocks.h.
#ifndef AMBREL_TRACKING_TRACKINGHARDWARENOLTSETTINGS_H_
#define AMBREL_TRACKING_TRACKINGHARDWARENOLTSETTINGS_H_

#include <cstdint>
#include <string>

#include "tracking/ATrackingHardwareSettings.h"

namespace thd_nolt {

// The tracking server a unit reports to until it is told another. A
// documentation address that reaches nobody: the real server is configured
// per unit.
inline constexpr const char* kDefaultServerAddress = "192.0.2.1";
inline constexpr int32_t kDefaultServerPort = 5555;

// Every setting with its default. The unit defines what most of them mean;
// those without a known meaning are named by their key and part number.
// Flags are 0 or 1; narrow texts are Windows-1252 bytes.
struct ZqbSettingValues {
  // storing_history
  int32_t storingHistory1 = 5;
  int32_t storingHistory2 = 10;
  int32_t storingHistory3 = 1;
  // Set by the geofence operations (setGeofence, clearGeofence).
  bool changed = false;
  // geofence (the text holds latitude before longitude)
  bool geofenceEnabled = false;
  bool geofenceFlag2 = false;
  int32_t geofenceLongitude = 0x7FFFFFFF;
  int32_t geofenceLatitude = 0x7FFFFFFF;
  int32_t geofenceRadius = -1;
  std::string geofenceText;
  std::u16string geofenceAlarm = u"Geofence alarm";
  // local_geofence
  bool localGeofenceEnabled = false;
  bool localGeofenceFlag2 = false;
  int32_t localGeofence3 = 500;
  std::string localGeofenceText;
  std::u16string localGeofenceAlarm = u"Local geofence alarm";
  // alarms (parts 3 and 4 take 0, 1 or 2)
  bool alarm1 = false;
  bool alarm2 = false;
  int32_t alarm3 = 0;
  int32_t alarm4 = 0;
  bool alarm5 = false;
  int32_t alarm6 = 0;
  // gprs_server
  bool gprsServer1 = true;
  bool gprsServer2 = false;
  bool gprsServer3 = true;
  std::u16string gprsServer4;
  std::u16string gprsServer5;
  std::u16string gprsServer6;
  std::string serverAddress = kDefaultServerAddress;
  int32_t serverPort = kDefaultServerPort;
  // gprs_packets
  int32_t gprsPackets1 = 60;
  int32_t gprsPackets2 = 100;
  int32_t gprsPackets3 = 30;
  int32_t gprsPackets4 = 2;
  int32_t gprsPackets5 = 300;
  bool gprsPackets6 = false;
  int32_t gprsPackets7 = 100;
  bool gprsPackets8 = false;
  // sleep_parameters
  int32_t sleepMinutes = 15;
  int32_t sleep2 = 2;
  int32_t sleep3 = 10;
  int32_t sleep4 = 10;
  // data_calls_filter
  bool dataCallsFilter1 = false;
  std::string dataCallsFilter2;
  std::string dataCallsFilter3;
  std::string dataCallsFilter4;
  bool dataCallsFilter5 = false;
  int32_t dataCallsFilter6 = 90;
  // sensor_filter
  int32_t sensorFilter1 = 0;
  int32_t sensorFilter2 = 5;
  int32_t sensorFilter3 = 0;
  int32_t sensorFilter4 = 50;
  int32_t sensorFilter5 = 20;
  int32_t sensorFilter6 = 0;
  // zqb9 (part 3 is a decimal number of up to 16 digits, kept as text)
  bool zqb9Flag1 = true;
  int32_t zqb9Value2 = 0;
  std::string zqb9Number;
  int32_t zqb9Value4 = 60;
  bool zqb9Flag5 = false;
};

class TrackingHardwareNoltSettings : public thd::ATrackingHardwareSettings {
 public:
  // Stores the centre and radius, switches the geofence on and sets the
  // changed mark; true.
  bool setGeofence(const TmPoint<int>& centre, int radius) override;
  // Switches the geofence off (centre and radius stay) and sets the changed
  // mark; true.
  bool clearGeofence() override;
  bool geofence(TmPoint<int>& centre, int& radius) const override;

  // For each key in order: a text with at least the key's required number of
  // parts (empty parts count) assigns its parts; a missing, empty or short
  // text leaves the key's settings as they were.
  bool read(const beacon::ROperator& node) override;
  // Sets the ten texts, creating "unit_settings" and the keys when missing.
  bool write(beacon::RWBOperator& node) const override;

  ZqbSettingValues& values() { return values_; }
  const ZqbSettingValues& values() const { return values_; }

 private:
  ZqbSettingValues values_;
};

}  // namespace thd_nolt

#endif  // AMBREL_TRACKING_TRACKINGHARDWARENOLTSETTINGS_H_

/*
 * Moves a unit's settings between ZqbSettingValues and the semicolon-joined texts of the vehicles
 * document, and switches the stored geofence on and off. One table, textKeys, drives both
 * directions: each entry ties a document path to a list of member pointers, and partText and
 * assignPart pick the conversion from the pointer's type. A new setting therefore needs a table
 * entry, not new reading or writing code. A standard exception while reading or writing is logged
 * and turned into false, and what was assigned before it stays.
 */
#include "tracking/TrackingHardwareNoltSettings.h"

#include <exception>
#include <new>
#include <string_view>
#include <vector>

#include "foundation/number_text.h"
#include "foundation/settings/r_operator.h"
#include "foundation/settings/rwb_operator.h"
#include "foundation/site_log.h"
#include "foundation/split_wide.h"
#include "foundation/text_conversion.h"
#include "tracking/ZqbSettingField.h"

namespace thd_nolt {
namespace {

using V = ZqbSettingValues;

// The text form: one key below "unit_settings" per entry, in writing order.
// A key's text is its parts joined by ";" (numbers in decimal, flags 0 or 1,
// texts as they are). Reading needs at least `required` parts and assigns
// the first `assigned` of them; sleep_parameters also carries two packet
// settings that only their own key assigns. Numbers read as unsigned
// ("-1" gives -1) except the parts marked in `signedParts` (bit n: part n+1).
struct TextKey {
  const char16_t* path;
  std::vector<ZqbSettingField> parts;
  size_t required;
  size_t assigned;
  unsigned signedParts = 0;
};

const std::vector<TextKey>& textKeys() {
  // Built once, at the first call. The order of the parts is the stored format, so moving one
  // would make existing texts assign to the wrong settings. In the geofence mask 0b1100, bits 2
  // and 3 are set, which marks parts 3 and 4, latitude and longitude, as signed.
  static const std::vector<TextKey> keys = {
      {u"unit_settings/storing_history", {&V::storingHistory1, &V::storingHistory2, &V::storingHistory3}, 3, 3},
      {u"unit_settings/geofence",
       {&V::geofenceEnabled, &V::geofenceFlag2, &V::geofenceLatitude, &V::geofenceLongitude, &V::geofenceRadius,
        &V::geofenceText, &V::geofenceAlarm},
       7, 7, 0b1100},
      {u"unit_settings/local_geofence",
       {&V::localGeofenceEnabled, &V::localGeofenceFlag2, &V::localGeofence3, &V::localGeofenceText,
        &V::localGeofenceAlarm},
       5, 5},
      {u"unit_settings/alarms", {&V::alarm1, &V::alarm2, &V::alarm3, &V::alarm4, &V::alarm5, &V::alarm6}, 6, 6},
      {u"unit_settings/gprs_server",
       {&V::gprsServer1, &V::gprsServer2, &V::gprsServer3, &V::gprsServer4, &V::gprsServer5, &V::gprsServer6,
        &V::serverAddress, &V::serverPort},
       8, 8},
      {u"unit_settings/gprs_packets",
       {&V::gprsPackets1, &V::gprsPackets2, &V::gprsPackets3, &V::gprsPackets4, &V::gprsPackets5, &V::gprsPackets6,
        &V::gprsPackets7, &V::gprsPackets8},
       8, 8},
      {u"unit_settings/sleep_parameters",
       {&V::sleepMinutes, &V::sleep2, &V::sleep3, &V::sleep4, &V::gprsPackets7, &V::gprsPackets8}, 6, 4},
      {u"unit_settings/data_calls_filter",
       {&V::dataCallsFilter1, &V::dataCallsFilter2, &V::dataCallsFilter3, &V::dataCallsFilter4, &V::dataCallsFilter5,
        &V::dataCallsFilter6},
       6, 6},
      {u"unit_settings/sensor_filter",
       {&V::sensorFilter1, &V::sensorFilter2, &V::sensorFilter3, &V::sensorFilter4, &V::sensorFilter5,
        &V::sensorFilter6},
       6, 6},
      {u"unit_settings/zqb9", {&V::zqb9Flag1, &V::zqb9Value2, &V::zqb9Number, &V::zqb9Value4, &V::zqb9Flag5}, 5, 5},
  };
  return keys;
}

std::u16string partText(const V& values, const ZqbSettingField& field) {
  struct {
    const V& v;
    std::u16string operator()(std::monostate) const { return {}; }
    std::u16string operator()(IntSetting s) const { return nolt::formatInt(v.*s); }
    std::u16string operator()(FlagSetting s) const { return v.*s ? u"1" : u"0"; }
    std::u16string operator()(NarrowSetting s) const { return nolt::toWide(v.*s); }
    std::u16string operator()(WideSetting s) const { return v.*s; }
  } visitor{values};
  return std::visit(visitor, field);
}

// The field's type alone decides the conversion, and `isSigned` matters only for numbers. A
// monostate field swallows its part.
void assignPart(V& values, const ZqbSettingField& field, const std::u16string& text, bool isSigned) {
  struct {
    V& v;
    const std::u16string& text;
    bool isSigned;
    void operator()(std::monostate) const {}
    void operator()(IntSetting s) const {
      v.*s = isSigned ? nolt::parseWideInt(text) : static_cast<int32_t>(nolt::parseWideUIntScanf(text));
    }
    // Only the exact text "0" clears a flag; "00" or an empty part sets it.
    void operator()(FlagSetting s) const { v.*s = text != u"0"; }
    void operator()(NarrowSetting s) const { v.*s = nolt::toNarrow(text); }
    void operator()(WideSetting s) const { v.*s = text; }
  } visitor{values, text, isSigned};
  std::visit(visitor, field);
}

// Runs `body`: true, or false when it threw (logged at this catch site).
template <typename Body>
bool loggingFailures(Body body) {
  // Catches only exceptions derived from std::exception; others pass through to the caller.
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("", e.what());
  }
  return false;
}

}  // namespace

bool TrackingHardwareNoltSettings::setGeofence(const TmPoint<int>& centre, int radius) {
  // x is the longitude and y the latitude, the reverse of the order in the stored text.
  values_.geofenceLongitude = centre.x;
  values_.geofenceLatitude = centre.y;
  values_.geofenceRadius = radius;
  values_.geofenceEnabled = true;
  values_.changed = true;
  return true;
}

bool TrackingHardwareNoltSettings::clearGeofence() {
  values_.geofenceEnabled = false;
  values_.changed = true;
  return true;
}

bool TrackingHardwareNoltSettings::geofence(TmPoint<int>& centre, int& radius) const {
  // With the geofence off, `centre` and `radius` are left untouched.
  if (!values_.geofenceEnabled) return false;
  centre = {values_.geofenceLongitude, values_.geofenceLatitude};
  radius = values_.geofenceRadius;
  return true;
}

bool TrackingHardwareNoltSettings::read(const beacon::ROperator& node) {
  return loggingFailures([&] {
    for (const TextKey& key : textKeys()) {
      std::u16string text = node.getString(key.path, std::nothrow);
      if (text.empty()) continue;
      std::vector<std::u16string> parts = nolt::splitWide(text, u";", true);
      // Surplus parts are tolerated and ignored; a text one part short is skipped whole, so a key
      // is not half assigned from it.
      if (parts.size() < key.required) continue;
      for (size_t i = 0; i < key.assigned; ++i) {
        // For the geofence's third part i is 2: 0b1100 >> 2 is 0b11, its lowest bit is 1, and the
        // latitude is read as signed.
        assignPart(values_, key.parts[i], parts[i], (key.signedParts >> i) & 1);
      }
    }
  });
}

bool TrackingHardwareNoltSettings::write(beacon::RWBOperator& node) const {
  return loggingFailures([&] {
    for (const TextKey& key : textKeys()) {
      std::u16string text;
      // Runs over every part, not just the `assigned` ones: sleep_parameters must be written with
      // six parts, or read would refuse it as too short. The default storing_history becomes
      // "5;10;1".
      for (size_t i = 0; i < key.parts.size(); ++i) {
        if (i > 0) text += u';';
        text += partText(values_, key.parts[i]);
      }
      node.setString(key.path, text);
    }
  });
}

}  // namespace thd_nolt

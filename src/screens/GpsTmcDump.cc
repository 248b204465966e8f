// The test driver's "gps" dump section.
#include <cstdio>
#include <string>

#include "mapview/map_view.h"
#include "platform/system_time.h"
#include "render/view_core.h"
#include "app/ResourceContainer.h"
#include "app/Sprite.h"
#include "screens/GpsTmcGui.h"

namespace korvane {
namespace {

const char* boolText(bool value) { return value ? "true" : "false"; }

// "YYYY-MM-DD" and "HH:MM:SS" of packed fields; null when absent.
std::string dateJson(uint32_t date) {
  if (date == GpsFixRecord::kNoDate) return "null";
  char text[32];
  // The quotes belong to the text, so the caller can insert either this or a bare null as a JSON
  // value. The packed date 0x07E80305 gives "2024-03-05".
  std::snprintf(text, sizeof text, "\"%04u-%02u-%02u\"", date >> 16, date >> 8 & 0xFF, date & 0xFF);
  return text;
}

std::string timeJson(uint32_t time) {
  if (time == GpsFixRecord::kNoTime) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "\"%02u:%02u:%02u\"", time >> 16 & 0xFFFF, time >> 8 & 0xFF, time & 0xFF);
  return text;
}

std::string fixJson(const GpsFixRecord& fix) {
  char position[32] = "null";
  // Longitude comes first, the reverse of the strip's order, and both are the raw integers of the
  // fix. Two of the longest 32-bit values take 26 characters, which fits the buffer.
  if (gpsFixHasPosition(fix)) std::snprintf(position, sizeof position, "[%d, %d]", fix.longitude, fix.latitude);
  return "{\"date\": " + dateJson(fix.date) + ", \"time\": " + timeJson(fix.time) +
         ", \"position\": " + std::string(position) + ", \"satellites\": " + std::to_string(fix.satellites) +
         ", \"flag\": " + std::to_string(fix.fix) + "}";
}

std::string clockSetsJson() {
  std::string json = "[";
  // Empty before the first entry and a comma after it, so no comma leads or trails; with no
  // requests the result is an empty array.
  const char* separator = "";
  for (const platform::CalendarTime& time : platform::recordedSystemTimeRequests()) {
    char text[64];
    std::snprintf(text, sizeof text, "%s[\"%04d-%02d-%02d\", \"%02d:%02d:%02d\"]", separator, time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    json += text;
    separator = ", ";
  }
  return json + "]";
}

}  // namespace

std::string GpsTmcGui::dumpJson() {
  double angle = 0;
  // Only the angle is wanted here, so the other two outputs are passed as null.
  context_.mapView()->viewCore().getViewState(nullptr, nullptr, &angle);
  // The numbers and true or false go in unquoted, and the fix and clock parts are already JSON, so
  // nothing here needs escaping.
  return "{\"state\": " + std::to_string(gpsState()) + ", \"centred\": " + boolText(centred_) +
         ", \"rotate\": " + boolText(rotate_) + ", \"recording\": " + boolText(isRecording()) +
         ", \"replayFactor\": " + std::to_string(replaySpeed_) +
         ", \"stripVisible\": " + boolText(statusStrip().isShown()) + ", \"angle\": " + std::to_string(angle) +
         ", \"fix\": " + fixJson(dataEvent_.fix()) + ", \"clockSets\": " + clockSetsJson() + "}";
}

}  // namespace korvane

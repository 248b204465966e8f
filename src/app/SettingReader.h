// Reading optional texts of the settings document with a logged fallback,
// the feature switches, and writing a text.
#ifndef AMBREL_APP_SETTING_READER_H_
#define AMBREL_APP_SETTING_READER_H_

#include <string>
#include <string_view>

namespace korvane {

class ResourceContainer;

// The text of `key` in the context's settings document. A missing or empty
// key (or no document) gives `defaultText` and logs the warning "Failed to
// read keyboard layout (<key>) from settings. Using default.", the first
// time only for each key in a run.
std::u16string readSettingOr(const ResourceContainer& context, std::u16string_view key,
                             std::u16string_view defaultText);

// The feature switches the menus consult, "yes" switching a feature on.
enum Feature {
  kHasExit = 0,               // "/APP/has_exit", default "yes"
  kHasMinimize = 1,           // "/APP/has_minimize", default "yes"
  kHasTracking = 2,           // "/APP/has_tracking", default "yes"
  kHasTrackingSettings = 3,   // "/APP/has_trackingsettings", default "yes"
  kHasGpsSettings = 4,        // "/APP/has_gps_settings", default "yes"
  kHasTmcSettings = 5,        // "/APP/has_tmc_settings", default "yes"
  kHasTmc = 6,                // "/APP/has_tmc", default "no"
};

// The switch read through readSettingOr (so a missing key logs and takes
// its default); true for "yes". Any other number is off.
bool hasFeature(const ResourceContainer& context, int feature);

// "/APP/unitsystem" (empty when missing) is "metric".
bool isMetric(const ResourceContainer& context);

// Sets `key` of the context's settings document to `value`, creating the
// elements it names where missing. The document is not saved.
void writeSetting(ResourceContainer& context, std::u16string_view key, std::u16string_view value);

}  // namespace korvane

#endif  // AMBREL_APP_SETTING_READER_H_

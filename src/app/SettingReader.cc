/*
 * Reads optional texts from the context's settings document, maps feature numbers to switches and
 * writes texts back. hasFeature goes through readSettingOr, so a switch without a setting takes
 * the default in its table row, with one warning per key; isMetric asks the context directly and
 * takes a missing unit system as not metric.
 */
#include "app/SettingReader.h"

#include <iterator>
#include <new>
#include <set>

#include "app/ResourceContainer.h"
#include "foundation/logger.h"
#include "foundation/settings/r_operator.h"
#include "foundation/settings/rwb_operator.h"

namespace korvane {
namespace {

// Stands for a missing key: no setting holds this text.
constexpr std::u16string_view kMissing = u"fixefax";

struct FeatureSwitch {
  std::u16string_view key;
  std::u16string_view defaultText;
};

// Indexed by the numbers of the Feature enum, so the rows must stay in its order.
constexpr FeatureSwitch kFeatures[] = {
    {u"/APP/has_exit", u"yes"},           {u"/APP/has_minimize", u"yes"},     {u"/APP/has_tracking", u"yes"},
    {u"/APP/has_trackingsettings", u"yes"}, {u"/APP/has_gps_settings", u"yes"}, {u"/APP/has_tmc_settings", u"yes"},
    {u"/APP/has_tmc", u"no"},
};

}  // namespace

std::u16string readSettingOr(const ResourceContainer& context, std::u16string_view key,
                             std::u16string_view defaultText) {
  // Starts as the missing mark, so having no document leads to the default the same way as having
  // no key.
  std::u16string value(kMissing);
  if (context.settingsDocument() != nullptr) {
    value = beacon::ROperator(*context.settingsDocument(), u"/").getStringOr(key, kMissing, std::nothrow);
  }
  if (value != kMissing) return value;
  // Layouts and menus read their keys at every build: one warning per key
  // and run says it all. GUI thread only.
  static std::set<std::u16string, std::less<>> warned;
  // The %s below needs a terminated text, which a view does not promise.
  const std::u16string keyText(key);
  if (!warned.insert(keyText).second) return std::u16string(defaultText);
  logWarning(Logger::instance(), false, u"Failed to read keyboard layout (%s) from settings. Using default.",
             keyText.c_str());
  return std::u16string(defaultText);
}

bool hasFeature(const ResourceContainer& context, int feature) {
  if (feature < 0 || feature >= static_cast<int>(std::size(kFeatures))) return false;
  const FeatureSwitch& entry = kFeatures[feature];
  return readSettingOr(context, entry.key, entry.defaultText) == u"yes";
}

bool isMetric(const ResourceContainer& context) { return context.setting(u"/APP/unitsystem", u"") == u"metric"; }

// Unlike the readers, this needs a context that has a settings document.
void writeSetting(ResourceContainer& context, std::u16string_view key, std::u16string_view value) {
  beacon::RWBOperator(*context.settingsDocument(), u"/").setString(key, value);
}

}  // namespace korvane

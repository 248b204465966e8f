// A reference to one setting of ZqbSettingValues, of whichever type it has.
// The text form and the three unit blocks are tables of these, so that one
// table serves both directions of each form.
#ifndef AMBREL_TRACKING_ZQB_SETTING_FIELD_H_
#define AMBREL_TRACKING_ZQB_SETTING_FIELD_H_

#include <cstdint>
#include <string>
#include <variant>

#include "tracking/TrackingHardwareNoltSettings.h"

namespace thd_nolt {

using IntSetting = int32_t ZqbSettingValues::*;
using FlagSetting = bool ZqbSettingValues::*;
using NarrowSetting = std::string ZqbSettingValues::*;
using WideSetting = std::u16string ZqbSettingValues::*;

// std::monostate marks a table entry that carries no setting (fixed bytes).
using ZqbSettingField = std::variant<std::monostate, IntSetting, FlagSetting, NarrowSetting, WideSetting>;

}  // namespace thd_nolt

#endif  // AMBREL_TRACKING_ZQB_SETTING_FIELD_H_

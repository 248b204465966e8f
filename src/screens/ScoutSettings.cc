/*
 * Puts up one switch for each of three warning distances and keeps the choices in the settings
 * store, not in members. createPages() adds the items, a press comes back through the item's event
 * to setWarning(), and isScoutWarningOn() reads the stored key both for the state an item starts
 * with and for the value a press turns over.
 */
#include "screens/ScoutSettings.h"

#include <string>

#include "app/MenuBuilder.h"
#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "app/SettingReader.h"
#include "app/TranslatorRC.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/unit_convertor.h"
#include "mapdata/AtlasTree.h"
#include "screens/ActiveOwner.h"

namespace korvane {
namespace {

constexpr uint32_t kScoutSettingsTitle = 363;
constexpr uint32_t kWarnAtText = 364;
constexpr uint32_t kOnText = 365;
constexpr uint32_t kOffText = 366;
constexpr uint32_t kScoutNoDataText = 367;
constexpr int kOffIcon = 357;
constexpr int kOnIcon = 359;

// Reading and writing both build the key here, so they cannot drift apart: 500 gives
// "/SCOUT/warn500". The digits are ASCII, so widening them one by one is exact.
std::u16string warnKey(int distance) {
  const std::string digits = std::to_string(distance);
  return u"/SCOUT/warn" + std::u16string(digits.begin(), digits.end());
}

}  // namespace

ScoutSettings::ScoutSettings(ResourceContainer& context) : ClassicWizard(context) {}

void ScoutSettings::createPages() {
  MenuBuilder builder(context(), *this);
  builder.setTitleId(kScoutSettingsTitle);
  addWarnItem(100, &warn1_, builder);
  addWarnItem(500, &warn2_, builder);
  addWarnItem(1000, &warn3_, builder);
}

void ScoutSettings::addWarnItem(int distance, AEvent* event, MenuBuilder& builder) {
  TranslatorRC& translator = *context().translator();
  // Without a unit convertor the items read in metres.
  const bool imperial =
      context().unitConvertor() != nullptr && context().unitConvertor()->system() == nolt::UnitConvertor::kImperial;
  const std::string digits = std::to_string(distance);
  const std::u16string prefix = translator.translateId(kWarnAtText) + u" " +
                                std::u16string(digits.begin(), digits.end()) + (imperial ? u" yd " : u" m ");
  // The off text and icon go before the on pair; the last argument is 1 when the warning is stored
  // as on.
  builder.addItem(event, prefix + translator.translateId(kOffText), kOffIcon, prefix + translator.translateId(kOnText),
                  kOnIcon, isScoutWarningOn(context(), distance) ? 1 : 0);
}

bool ScoutSettings::isScoutWarningOn(ResourceContainer& context, int distance) {
  return readSettingOr(context, warnKey(distance), u"no") == u"yes";
}

bool ScoutSettings::hasCameraData(ResourceContainer& context) {
  if (context.atlas() == nullptr) return false;
  for (const AtlasFile& file :
       context.atlas()->filesOfKind(AtlasCategoriser::kBlockFiles, AtlasCategoriser::kActiveSheets)) {
    // A file without a sheet id is passed over, even if the data lies in its folder.
    if (file.sheetId.empty()) continue;
    const filedriver::FilePath folder = filedriver::FilePath(file.path).directory();
    if (fileExists(folder + u"cat999.mef", false)) return true;
  }
  return false;
}

void ScoutSettings::setWarning(int distance, bool on) {
  // Only switching on looks for the data. The message is modal, so the key is written after the
  // driver has closed it.
  if (on && !hasCameraData(context())) {
    MessageDialog message(context(), Dialog::kNextOnly, 0);
    message.setTextIds(kScoutSettingsTitle, kScoutNoDataText);
    message.showModal(activeOwner(context()));
  }
  writeSetting(context(), warnKey(distance), on ? u"yes" : u"no");
}

}  // namespace korvane

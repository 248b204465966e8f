/*
 * Fills a menu page with four items and carries out what each one does. The items are members of
 * the wizard, so the pointers handed to the builder stay good while the menu is up. Two handlers
 * only open another modal screen; the other two store a value through saveSettingsNow and act on
 * it only when that succeeded.
 */
#include "screens/ApplicationSettings.h"

#include "app/MenuBuilder.h"
#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "app/SettingReader.h"
#include "foundation/unit_convertor.h"
#include "screens/KbdSettings.h"
#include "screens/LanguageDialog.h"
#include "screens/SaveFailureMessage.h"
#include "screens/SelectRegionsDialog.h"

namespace korvane {
namespace {

constexpr uint32_t kRegionsText = 359;
constexpr uint32_t kRegionsRestartText = 362;

}  // namespace

void ApplicationSettings::createPages() {
  MenuBuilder builder(context(), *this);
  builder.setTitleId(339);
  builder.addItemIds(&keyboard_, 434, 476, 0, 0, 0);
  const std::pair<size_t, int> units = builder.addItemIds(&units_, 316, 395, 317, 397, !isMetric(context()));
  // The pair is the page the builder chose and the item's place on it, so it is known only once
  // the item was added.
  units_.place(&builder.page(units.first), units.second);
  builder.addItemIds(&language_, 341, 365, 0, 0, 0);
  builder.addItemIds(&regions_, kRegionsText, 381, 0, 0, 0);
}

void ApplicationSettings::KeyboardEvent::handle(platform::WindowHandle pageWindow) {
  KbdSettings keyboard(context_);
  keyboard.doModal(pageWindow);
}

void ApplicationSettings::UnitsEvent::handle(platform::WindowHandle pageWindow) {
  const bool toImperial = isMetric(context_);
  // Saving comes before the convertor is touched, so a failed save leaves the units in use as they
  // were. With metric in use, toImperial is true and a failure shows state false, the value
  // createPages passes for metric.
  if (!saveSettingsNow(context_, pageWindow, kSettingsNotSavedText,
                       {{u"/APP/unitsystem", toImperial ? u"imperial" : u"metric"}})) {
    showState(!toImperial);
    return;
  }
  if (context_.unitConvertor() != nullptr) {
    context_.unitConvertor()->selectSystem(toImperial ? nolt::UnitConvertor::kImperial : nolt::UnitConvertor::kMetric);
  }
}

void ApplicationSettings::LanguageEvent::handle(platform::WindowHandle pageWindow) {
  LanguageDialog language(context_);
  language.doModal(pageWindow);
}

void ApplicationSettings::RegionsEvent::handle(platform::WindowHandle pageWindow) {
  SelectRegionsDialog regions(context_);
  if (regions.showModal(pageWindow) != kAnswerYes) return;
  const std::u16string selected = regions.selectedRegionsText();
  // An unchanged choice needs neither a save nor the restart message.
  if (selected == regions.storedRegionsText()) return;
  // Kept at once: the choice applies at the next start, however this run ends.
  if (!saveSettingsNow(context_, pageWindow, kSettingsNotSavedText, {{u"/APP/selected_regions", selected}})) return;
  MessageDialog message(context_, Dialog::kCloseOnly, 0);
  message.setTextIds(kRegionsText, kRegionsRestartText);
  message.showModal(pageWindow);
}

}  // namespace korvane

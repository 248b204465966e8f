/*
 * Shows a three-item menu for the traffic receiver: protocol, diversions and tuner. Each choice is
 * stored under its key name, never its caption, and then applied to the running application. The
 * protocol also decides whether the tuner item can be used, so that item is set once when the menu
 * is built and again after a protocol is chosen.
 */
#include "screens/TmcSettings.h"

#include <new>
#include <string>

#include "app/AKorvaneApplication.h"
#include "app/ListViewDialog.h"
#include "app/MenuBuilder.h"
#include "app/MenuPage.h"
#include "app/ResourceContainer.h"
#include "app/SettingReader.h"
#include "foundation/settings/rw_operator.h"
#include "gps/GpsSourceFactory.h"
#include "gps/GpsTmcSettings.h"
#include "platform/text_codec.h"
#include "screens/TmcTunerDialog.h"

namespace korvane {
namespace {

constexpr uint32_t kTmcSettingsTitle = 423;
constexpr uint32_t kProtocolTitle = 419;
constexpr uint32_t kDiversionsTitle = 412;
constexpr std::u16string_view kTmcModeSetting = u"/TMC/mode";
constexpr std::u16string_view kDivertorKey = u"/NAV/tmc_divertor";

// The divertor modes by stored name; an unknown name reads as 0 ("off").
int divertorMode(const std::string& name) {
  if (name == "on") return 1;
  if (name == "ask") return 2;
  return 0;
}

}  // namespace

TmcSettings::TmcSettings(ResourceContainer& context) : ClassicWizard(context) {}

void TmcSettings::createPages() {
  MenuBuilder builder(context(), *this);
  builder.setTitleId(kTmcSettingsTitle);
  builder.addItemIds(&protocolEvent_, 424, 468, 0, 0, 0);
  builder.addItemIds(&advisorEvent_, 412, 469, 0, 0, 0);
  const auto [page, item] = builder.addItemIds(&tunerEvent_, 428, 470, 0, 0, 0);
  // Page and item number are kept for enableTuner, which needs both and therefore runs last here.
  tunerPage_ = &builder.page(page);
  tunerItem_ = item;
  enableTuner();
}

void TmcSettings::enableTuner() {
  // Reads the stored setting anew each time, so a changed protocol must be written before this is
  // called.
  const int mode = gpstmc::tmcModeOfText(readSettingOr(context(), kTmcModeSetting, u"none"));
  tunerPage_->enableItem(tunerItem_, gpstmc::isLibraryTmcMode(mode));
}

void TmcSettings::showTuner(platform::WindowHandle) {
  TmcTunerDialog tuner(context());
  tuner.doModal(hostWindow());
}

void TmcSettings::chooseProtocol(platform::WindowHandle) {
  ListViewDialog protocols(context(), kProtocolTitle);
  protocols.choiceListAddId(420, "none");
  protocols.choiceListAdd(u"GSat BTT100", "btt100");
  protocols.choiceListAdd(u"Open TMC", "opentmc");
  protocols.choiceListAdd(u"GNS", "gns");
  protocols.choiceListAdd(u"Navilock", "navilock");
  protocols.setPreselectedKey(platform::utf16ToUtf8(readSettingOr(context(), kTmcModeSetting, u"none")));
  // Any answer but kAnswerNo is accepted if a key was chosen. Picking the protocol already in use
  // still writes it and reconnects.
  if (protocols.showModal(hostWindow()) == kAnswerNo || protocols.chosenKey().empty()) return;
  // With std::nothrow the result is not looked at: the reconnect follows either way, and
  // enableTuner then goes by what the settings hold.
  beacon::RWOperator(*context().settingsDocument(), u"/")
      .updateString(kTmcModeSetting, platform::utf8ToUtf16(protocols.chosenKey()), std::nothrow);
  context().application()->reconnectGps();
  enableTuner();
}

void TmcSettings::chooseDiversions(platform::WindowHandle) {
  ListViewDialog modes(context(), kDiversionsTitle);
  modes.choiceListAddId(365, "on");
  modes.choiceListAddId(366, "off");
  modes.choiceListAddId(413, "ask");
  modes.setPreselectedKey(platform::utf16ToUtf8(readSettingOr(context(), kDivertorKey, u"off")));
  // Stricter than the protocol choice: only kAnswerYes goes on.
  if (modes.showModal(hostWindow()) != kAnswerYes || modes.chosenKey().empty()) return;
  writeSetting(context(), kDivertorKey, platform::utf8ToUtf16(modes.chosenKey()));
  // The setting keeps the name while the application takes the number, so "ask" is stored as "ask"
  // and applied as 2.
  context().application()->setTmcDivertor(divertorMode(modes.chosenKey()));
}

}  // namespace korvane

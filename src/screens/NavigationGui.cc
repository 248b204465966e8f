// Construction, teardown and the settings of the navigation controller.
#include "screens/NavigationGui.h"

#include <new>

#include "app/AKorvaneApplication.h"
#include "app/ResourceContainer.h"
#include "foundation/logger.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/settings/rwb_operator.h"
#include "foundation/site_log.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/user_folders.h"
#include "gps/ATmcDivertorBoardCbk.h"
#include "mapdata/AtlasTree.h"
#include "mapview/map_view.h"
#include "render/accessor_arrows.h"
#include "render/view_core.h"
#include "routing/NavigationCore.h"
#include "routing/SoundsPlayer.h"
#include "routing_core/ARouting.h"
#include "screens/AGpsTmcGui.h"
#include "screens/EnhanceProxy.h"
#include "screens/ItineraryGui.h"
#include "screens/NavSettingValues.h"
#include "screens/NavigationScreen.h"
#include "screens/RouteCorridorCbk.h"
#include "screens/RouteViewPreload.h"
#include "screens/ScoutGui.h"
#include "screens/RtgProxy.h"
#include "userobjects/highlights_profile.h"
#include "userobjects/object.h"
#include "userobjects/tube.h"
#include "userobjects/user_object_manager.h"

namespace korvane {
namespace {

constexpr uint32_t kCongestionCharge = 0x1;
// The two values of manoeuvreThreshold(), the smaller one for detail navigation. The announcer
// gets the same pair through setDetailNavigation().
constexpr int kDetailThreshold = 85;
constexpr int kPlainThreshold = 170;

// The index is routeType_: readSettings() searches the names and saveSettings() writes by index,
// so a changed order would change the meaning of the type.
constexpr const char16_t* kRouteTypeNames[] = {u"shortest",         u"fastest",         u"cheapest",
                                               u"shortest-transit", u"fastest-transit", u"cheapest-transit"};

}  // namespace

// The order counts: core_ comes first because guidance_ is built on it, and both must exist before
// readSettings(), whose setters call the routing provider and the announcer. The enhancement and
// the corridor test need both as well.
NavigationGui::NavigationGui(ResourceContainer& context, AGpsTmcGui& gps)
    : context_(context), gps_(gps) {
  core_ = std::make_unique<RtgProxy>(context_, context_.userObjects()->tube(), *context_.atlas());
  // While the program starts, rather than in the first Find route, which it
  // would make three times as long as a later one.
  prepareRouteBar(context_);
  guidance_ = std::make_unique<NavigationCore>(*core_, *context_.soundPlayer(), *context_.unitConvertor());
  guidance_->loadVoiceTemplate(context_.voiceFolder(), context_.atlas()->appSetting(u"navigation"));
  guidance_->configureRouting(1, 1, 1, *context_.settingsDocument(), context_.styleDocument());
  core_->setHighlights(&context_.userObjects()->highlightsProfile());
  readSettings();
  arrows_ = std::make_unique<ptolemaios::AccessorArrows>();
  context_.mapView()->viewCore().addAccessor(arrows_.get());
  preload_ = std::make_unique<RouteViewPreload>(*context_.mapView(), context_.mainWindow());
  beacon::ROperator nav(*context_.settingsDocument(), u"/");
  arrowWidth_ = nav.getInt(u"/NAV/arrow_width", 25, std::nothrow);
  arrowOpacity_ = nav.getInt(u"/NAV/arrow_opacity", 50, std::nothrow);
  arrowColour_ = arrowColourOf(context_.setting(u"/NAV/arrow_color", u""));
  routeColour_ = context_.setting(u"/NAV/route_color", u"00C0A0");
  guidance_->setRouteLabels(u"", u"", routeColour_, false);
  enhancement_ = std::make_unique<EnhanceProxy>(*guidance_, plausibility_);
  // readSettings() could only note snapGps_, since the enhancement did not exist yet; here the
  // choice takes effect.
  gps_.setDataEnhancement(snapGps_ ? enhancement_.get() : nullptr);
  if (context_.atlas()->findSheet(u"europe_ta") != nullptr) {
    corridor_ = std::make_unique<RouteCorridorCbk>(*guidance_, *core_);
    scout_ = std::make_unique<ScoutGui>(context_, corridor_.get());
  }
  settingsFilePair(context_.atlas()->appSetting(u"routing_points"), routingPointsPath_);
  loadDisabledLinks();
  setUpDivertor();
  // No file simply means no routing points. One that fails to load is logged and not passed on, so
  // the program still starts.
  if (fileExists(routingPointsPath_, false)) {
    try {
      loadRoutingPoints(routingPointsPath_);
    } catch (const nolt::exception& e) {
      NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
      logError(Logger::instance(), false, u"routing points serialisation failed (load)");
    }
  }
  // Last, so that a dump cannot meet a half-built controller and a constructor that throws leaves
  // no pointer behind.
  setDumped(this);
}

// The dump section lets go first. Navigation is ended while guidance_ and core_ are still alive,
// and the GPS side and the map view give up their plain pointers before the enhancement and the
// arrows behind them are deleted.
NavigationGui::~NavigationGui() {
  setDumped(nullptr);
  setNavigationMode(0, true);
  gps_.setDataEnhancement(nullptr);
  removePlannedRoute();
  context_.userObjects()->tube().deleteMatching(kanagom::usrObjectLoose());
  context_.mapView()->viewCore().removeAccessor(arrows_.get());
  // Before core_, because the divertor unblocks its road elements through the provider that core_
  // supplies.
  divertor_.reset();
  avoidedLinks_.clear();
  arrowIds_.clear();
  arrows_.reset();
  // Before core_, to which it was given a reference.
  guidance_.reset();
  core_.reset();
  enhancement_.reset();
  corridor_.reset();
  scout_.reset();
}

// In the order of the settings table: each prohibited flag reaches the
// routing provider as soon as it is read.
void NavigationGui::readSettings() {
  autoZoom_ = context_.requiredSetting(u"/NAV/autozoom") == u"yes";
  // The default "3" gives 3000, the value the member also starts with.
  autoZoomLimit_ = autoZoomLimitOf(context_.setting(u"/NAV/max_zoom", u"3"));
  vehicle_ = context_.requiredSetting(u"/NAV/vehicle_type") == u"car" ? 0 : 1;
  // This setter also writes the key back, so a missing "/NAV/detailnav" is in the settings
  // document as "no" afterwards.
  setDetailNavigation(context_.setting(u"/NAV/detailnav", u"no") == u"yes");
  view3d_ = context_.setting(u"/NAV/view3d", u"no") == u"yes";
  snapGps_ = context_.setting(u"/NAV/snapgps", u"no") == u"yes";
  setTollRoadsProhibited(context_.setting(u"/NAV/tollrdprohibited", u"no") == u"yes");
  setChargeRoadsProhibited(context_.setting(u"/NAV/chargerdprohibited", u"no") == u"yes");
  setCongestionChargeProhibited(context_.setting(u"/NAV/congestionchargeprohibited", u"no") == u"yes");
  // Read after the vehicle type, because "pedestrian" overrides it with 2 and sets route type 0. A
  // mode found in no table row leaves routeType_ as it was, 1 at the start.
  const std::u16string mode = context_.requiredSetting(u"/NAV/mode");
  if (mode == u"pedestrian") {
    routeType_ = 0;
    vehicle_ = 2;
    return;
  }
  for (int type = 0; type < static_cast<int>(std::size(kRouteTypeNames)); ++type) {
    if (mode == kRouteTypeNames[type]) routeType_ = type;
  }
}

// "/NAV/tmc_divertor" "on" or "ask" diverts over the hub's message board,
// which takes the mode; without a board, or "off", there is no divertor.
void NavigationGui::refreshScout() {
  if (scout_) scout_->loadSounds();
}

void NavigationGui::setUpDivertor() {
  const std::u16string mode = context_.setting(u"/NAV/tmc_divertor", u"off");
  // Text other than "on" and "ask" counts as off, and the hub is then not asked for its board.
  divertorMode_ = mode == u"on" ? 1 : (mode == u"ask" ? 2 : 0);
  rdstmc::ATmcDivertorBoardCbk* board = divertorMode_ != 0 ? gps_.tmcMessageBoard() : nullptr;
  // The board takes the mode before the divertor is attached, which diverts in the board's mode.
  if (board != nullptr) board->setDivertorMode(divertorMode_);
  setTmcDivertor(board);
}

// The detail navigation key is not among these, as setDetailNavigation() stores it at once. The
// routing points come last: when saving them throws, the keys are already set in the document.
void NavigationGui::saveSettings() {
  beacon::RWBOperator nav(*context_.settingsDocument(), u"/");
  const auto yesNo = [](bool on) { return on ? u"yes" : u"no"; };
  nav.setString(u"/NAV/autozoom", yesNo(autoZoom_));
  nav.setString(u"/NAV/view3d", yesNo(view3d_));
  nav.setString(u"/NAV/snapgps", yesNo(snapGps_));
  nav.setString(u"/NAV/tollrdprohibited", yesNo((routeFlags_ & kTollRoads) != 0));
  nav.setString(u"/NAV/chargerdprohibited", yesNo((routeFlags_ & kChargeRoads) != 0));
  nav.setString(u"/NAV/congestionchargeprohibited", yesNo((routeFlags_ & kCongestionCharge) != 0));
  // Vehicle 2 is written as "truck" here; the "pedestrian" mode below brings the 2 back on the
  // next read.
  nav.setString(u"/NAV/vehicle_type", vehicle_ == 0 ? u"car" : u"truck");
  nav.setString(u"/NAV/mode", vehicle_ == 2 ? u"pedestrian" : kRouteTypeNames[routeType_]);
  saveRoutingPoints(routingPointsPath_);
}

void NavigationGui::setDetailNavigation(bool on) {
  detailNavigation_ = on;
  beacon::RWBOperator(*context_.settingsDocument(), u"/").setString(u"/NAV/detailnav", on ? u"yes" : u"no");
  guidance_->setAnnouncerMode(on ? kDetailThreshold : kPlainThreshold);
}

void NavigationGui::setSnapGps(bool on) {
  snapGps_ = on;
  gps_.setDataEnhancement(on ? enhancement_.get() : nullptr);
}

void NavigationGui::setTollRoadsProhibited(bool on) { setRouteFlag(kTollRoads, on); }
void NavigationGui::setChargeRoadsProhibited(bool on) { setRouteFlag(kChargeRoads, on); }
void NavigationGui::setCongestionChargeProhibited(bool on) { setRouteFlag(kCongestionCharge, on); }

// Changes one bit and keeps the others: with 0x400000 set, switching on kChargeRoads gives
// 0xC00000. Without a provider the flags are still kept in routeFlags_.
void NavigationGui::setRouteFlag(uint32_t flag, bool on) {
  routeFlags_ = on ? routeFlags_ | flag : routeFlags_ & ~flag;
  if (routing::ARouting* provider = routingProvider()) provider->setProhibited(&routeFlags_);
  // After the provider has the new flags, so that a route computed again already obeys them. It
  // runs even when the bit did not change, and the planned route stops being valid then too.
  routeAgain();
}

routing::ARouting* NavigationGui::routingProvider() { return core_->provider(); }

int NavigationGui::manoeuvreThreshold() const { return detailNavigation_ ? kDetailThreshold : kPlainThreshold; }

}  // namespace korvane

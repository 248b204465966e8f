/*
 * Runs the main window and owns the controllers behind it. The constructor opens the display, skin
 * library, window, context and buttons, then startServices adds the map, GPS, tracking and
 * navigation controllers and, if wanted, the command server. Messages pass from
 * mainWindowProcedure to handleMessage, which sends pointer input to aurora_ or the map screen,
 * keys to bound actions and timers to their ticks. Many methods just forward to a controller and
 * test its pointer first, since messages arrive before it is made or after a failed start. A
 * picture takes three steps: the map screen renders, redraw composes, present puts it on the
 * window.
 */
#include "program/KorvaneApplication.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>

#include "app/DestinationCommand.h"
#include "app/HardwareKeys.h"
#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "app/SaveStep.h"
#include "app/ScreenMetrics.h"
#include "app/TranslatorRC.h"
#include "app/UserSettingsFile.h"
#include "app/Wizard.h"
#include "foundation/exception.h"
#include "foundation/logger.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/settings/rwb_operator.h"
#include "foundation/site_log.h"
#include "gps/ATmcDivertorBoardCbk.h"
#include "mapview/map_view.h"
#include "platform/dc.h"
#include "platform_gui/dialogs.h"
#include "platform_gui/display.h"
#include "platform_gui/skin_library.h"
#include "platform/text_codec.h"
#include "program/ApplicationOptions.h"
#include "program/MainMenu.h"
#include "render/view_core.h"
#include "routing_core/ARouting.h"
#include "screens/ApplicationSettings.h"
#include "screens/BubbleGui.h"
#include "screens/CarTrackingGui.h"
#include "screens/FavouriteNewManager.h"
#include "screens/FavouritesGui.h"
#include "screens/GpsTmcGui.h"
#include "screens/MapScreen.h"
#include "screens/NavigationGui.h"
#include "screens/RouteViewPreload.h"
#include "screens/ScoutSettings.h"
#include "screens/SearchGui.h"
#include "search/JunctioniserCbk.h"
#include "userobjects/user_object_manager.h"

namespace korvane {
namespace {

// The splash: background 0x845100 over the work area, the picture by
// orientation (0 square, 1 and 3 landscape, 2 and 4 portrait) centred.
constexpr int kSplashZ = 4096;
constexpr uint32_t kSplashColour = 0x845100;
constexpr int kSquareSplash = 165;
constexpr int kLandscapeSplash = 147;
constexpr int kPortraitSplash = 146;
constexpr uint32_t kProgramNameText = 118;
constexpr uint32_t kWarningCaptionText = 227;
constexpr uint32_t kDriverWarningText = 238;
constexpr uint32_t kWarnAgainText = 300;
constexpr int kGpsReceiving = 1;  // gpsState() while live fixes arrive
// The stock dark grey brush.
constexpr uint32_t kDarkGreyBrush = 0x404040;
constexpr char16_t kKeyBindingsPath[] = u"/app/virtualKeyBinding";
// The order is a contract with runKeyAction: a name's index plus one is the action number its
// switch compares, so a new name must stand where its constant counts.
constexpr const char16_t* kActionNames[] = {u"ZoomIn", u"ZoomOut", u"Minimize", u"AddFavourite",
                                             u"MoveLeft", u"MoveRight", u"MoveUp", u"MoveDown"};

// The dump callbacks capture nothing and find the application through this pointer; once the
// destructor has cleared it they answer "null" or "[]".
KorvaneApplication* dumpedApplication = nullptr;

// The map view's map-to-screen conversion for map-anchored sprites.
class CoordConvertorProxy : public Aurora::ACoordConvertor {
 public:
  explicit CoordConvertorProxy(crust::ViewCore& core) : core_(core) {}
  void convert(TmPoint<int>& point) override { core_.projectionQuery(point, crust::ViewCore::kMapToScreen); }

 private:
  // Borrowed from the context's map view, so the destructor takes the proxy away from aurora_
  // before it frees context_.
  crust::ViewCore& core_;
};

// The application is found through the window's own data, which a refused
// start clears before it destroys the window.
intptr_t mainWindowProcedure(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // The creation parameter from createMainWindow arrives in lParam. It is stored before the lookup
  // below, so that kWmCreate itself already reaches handleMessage.
  if (message == platform::kWmCreate) platform::setWindowUserData(window, lParam);
  auto* application = reinterpret_cast<KorvaneApplication*>(platform::windowUserData(window));
  if (application == nullptr) return platform::defaultWindowProcedure(window, message, wParam, lParam);
  return application->handleMessage(window, message, wParam, lParam);
}

// The signed 16-bit halves of a message parameter: a captured pointer may
// lie left of or above the window.
int lowSigned(intptr_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)); }
// The cast to int16_t restores the sign: an upper half of 0xFFFE gives -2, where the mask alone
// would give 65534.
int highSigned(intptr_t value) { return static_cast<int16_t>(static_cast<uint16_t>((value >> 16) & 0xFFFF)); }

}  // namespace

// A start can fail in two ways. An exception before startServices leaves the constructor, and no
// application exists; a nolt::exception from startServices is caught, and the finished object
// stays with startFailed_ set, which run and saveState look at.
KorvaneApplication::KorvaneApplication(const std::vector<std::string>& words) {
  if (screenDpiX() == 0) readScreenDpi();
  // The size is asked for before setWorkArea replaces the area; asked for afterwards, the window's
  // own size would be its bound.
  const ApplicationOptions options = readApplicationOptions(words, workAreaWidth(false), workAreaHeight(false));
  for (const std::string& refused : options.refused) {
    std::fprintf(stderr, "%s\n", refused.c_str());
    std::fflush(stderr);
    logWarning(Logger::instance(), false, u"%hs", refused.c_str());
  }
  setWorkArea({options.left, options.top, options.left + options.width, options.top + options.height},
              options.framed);
  mapview::setLargeScreenTest(isLargeScreen);
  if (!platform::startDisplay()) NOLT_THROW(nolt::exception, "cannot start the display");

  std::string error;
  const std::string programFolder = platform::utf16ToUtf8(appDirectoryPath());
  skinLibrary_ = platform::SkinLibrary::open(programFolder + platform::skinFolderName(isLargeScreen()), error);
  if (!skinLibrary_) NOLT_THROW(nolt::exception, "cannot load the graphics library");
  aurora_ = std::make_unique<Aurora>(*skinLibrary_);
  createMainWindow(options.framed);
  // A start refused from here on throws past the destructor: the window then
  // goes at once, no longer leading to this object.
  struct RefusedStart {
    KorvaneApplication& application;
    // The count of exceptions in flight at the start of the scope. A higher count in the
    // destructor means that a throw is ending the constructor; at a normal end the counts agree
    // and the window stays.
    int exceptions = std::uncaught_exceptions();
    ~RefusedStart() {
      if (std::uncaught_exceptions() <= exceptions || !platform::isWindow(application.mainWindow_)) return;
      // Cleared first, so that messages sent while the window is destroyed go to the default
      // procedure and not to an object whose constructor never finished.
      platform::setWindowUserData(application.mainWindow_, 0);
      platform::destroyWindow(application.mainWindow_);
      platform::unregisterClass(kMainWindowClass);
    }
  } refusedStart{*this};
  showSplash();

  context_ = std::make_unique<ResourceContainer>(*aurora_, *this, mainWindow_, u"", *skinLibrary_);
  dumpedApplication = this;
  platform::registerDumpSection("application",
                                [] { return dumpedApplication != nullptr ? dumpedApplication->dumpJson() : "null"; });
  registerDriverOperations();
  platform::registerDumpSection("sounds",
                                [] { return dumpedApplication != nullptr ? dumpedApplication->soundsJson() : "[]"; });
  hasMinimizeButton_ = context_->setting(u"/APP/has_map_minimize", u"no") == u"yes";
  createButtons();
  showVersionOnSplash();

  try {
    startServices(options);
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    startFailed_ = true;
    // Handled before sendMessage returns: kQuitMessage destroys the window, kWmDestroy then posts
    // the quit message, and run ends its loop and returns -1.
    platform::sendMessage(mainWindow_, kQuitMessage, 0, 0);
  }
  // mapScreen_ is null here if the start failed in loadResources, before the map screen was made.
  if (!menuOpen_ && mapScreen_) {
    mapScreen_->render(navigationMode() == kNavigating);
    update();
  }
  // Comes after startServices, so that in a full start the TMC listener, the GPS button and the
  // navigation controller are tied to gpsTmc_ before the receiver is connected.
  if (gpsTmc_ && context_->setting(u"/GPS/turn_on_start", u"no") == u"yes") connectGps(true);
  loadKeyBindings();
}

void KorvaneApplication::createMainWindow(bool framed) {
  platform::WindowClass windowClass;
  windowClass.name = kMainWindowClass;
  windowClass.procedure = mainWindowProcedure;
  windowClass.style = platform::kCsDblClks;
  windowClass.background = kDarkGreyBrush;
  windowClass.cursor = platform::Cursor::kArrow;
  if (!platform::registerClass(windowClass)) NOLT_THROW(nolt::exception, "register main window class failed");
  platform::CreateParameters parameters;
  parameters.className = kMainWindowClass;
  parameters.title = kMainWindowTitle;
  parameters.creationParameter = this;
  // kWmCreate is handled inside this call, before mainWindow_ has its value, so code for that
  // message must use the window it is passed and not the member.
  mainWindow_ = platform::createWindow(parameters);
  if (mainWindow_ == platform::kNoWindow) NOLT_THROW(nolt::exception, "create main window failed");
  platform::setWindowStyle(mainWindow_, framed ? platform::kWsCaption : 0);
  // kSwpFrameChanged makes the style set just above count; without it the window could keep the
  // frame it was created with.
  platform::setWindowPos(mainWindow_, workAreaLeft(false), workAreaTop(false), workAreaWidth(false),
                         workAreaHeight(false), platform::kSwpFrameChanged);
  platform::showWindow(mainWindow_, platform::kSwShow);
}

void KorvaneApplication::showSplash() {
  const int width = workAreaWidth(true);
  const int height = workAreaHeight(true);
  splash_ = aurora_->createSprite(width, height, kSplashZ);
  // Records who removes the sprite: startServices clears this when it takes the splash away, and
  // the destructor removes a splash that is still there.
  hasSplash_ = true;
  Sprite& splash = **splash_;
  splash.fillRect(kSplashColour);
  const int orientation = screenOrientation();
  const int picture = orientation == 0                      ? kSquareSplash
                      : orientation == 1 || orientation == 3 ? kLandscapeSplash
                                                             : kPortraitSplash;
  const platform::Size size = Aurora::loadSkinSize(picture, *skinLibrary_);
  // Half the space left over goes to each side: width 800 and a picture 480 wide start at 160. A
  // picture larger than the area starts at a negative offset and shows its middle.
  splash.drawSkin(static_cast<int>((width - size.cx) * 0.5), static_cast<int>((height - size.cy) * 0.5),
                  picture, *skinLibrary_);
  // Drawn directly, because run has not begun and no message loop would paint the splash while the
  // start goes on.
  update();
}

// A second step after showSplash, because the translator and the version text come from context_,
// which is made once the splash stands.
void KorvaneApplication::showVersionOnSplash() {
  const std::u16string text = context_->translator()->translateId(kProgramNameText) + u" " + context_->versionText();
  (*splash_)->drawText(scaledX(5), scaledY(5), text, 0);
  update();
}

// Later steps use what earlier ones made: navigation_ takes *gpsTmc_, the junction callback takes
// its neighbour finder from navigation_, and the command server starts when there is a navigation_
// for its destinations. If a step throws, what was made before stays and the rest is null, which
// the checks in the other methods allow for.
void KorvaneApplication::startServices(const ApplicationOptions& options) {
  context_->loadResources();
  mapScreen_ = std::make_unique<MapScreen>(*context_);
  aurora_->setCoordConvertor(std::make_unique<CoordConvertorProxy>(context_->mapView()->viewCore()));
  aurora_->removeSprite(splash_);
  hasSplash_ = false;
  if (!menuOpen_) {
    mapScreen_->render(navigationMode() == kNavigating);
    update();
  }
  gpsTmc_ = std::make_unique<GpsTmcGui>(*context_);
  gpsTmc_->addTmcListener(&tmcMessageEvent_);
  // The controller gets a plain pointer to a button that buttons_ owns, so the destructor resets
  // gpsTmc_ before the buttons.
  gpsTmc_->setGpsButton(buttons_[kCentreGpsButton].get());
  carTracking_ = std::make_unique<CarTrackingGui>(*context_);
  navigation_ = std::make_unique<NavigationGui>(*context_, *gpsTmc_);
  if (context_->junctionCbk() != nullptr) context_->junctionCbk()->setNeighbourFinder(navigation_->routingProvider());
  if (options.commandServer) commandServer_ = std::make_unique<TcpIpServer>(options.address, options.port, *this);
  platform::setCursor(platform::Cursor::kArrow);
  // This call and the next may open a modal dialog, which holds the start here until it is
  // answered.
  showStartNotice();
  warnDrivers();
  if (context_->setting(u"/APP/thread_kbd", u"no") == u"yes") startHardwareKeyThread(mainWindow_);
}

void KorvaneApplication::showStartNotice() {
  const std::u16string notice = takeStartNotice();
  if (notice.empty()) return;
  MessageDialog message(*context_, Dialog::kNextOnly, 0);
  message.setTexts(context_->translator()->translateId(kWarningCaptionText), notice);
  message.showModal(mainWindow_);
}

void KorvaneApplication::warnDrivers() {
  if (context_->setting(u"/APP/warn_drivers", u"yes") != u"yes") return;
  TranslatorRC& translator = *context_->translator();
  const std::u16string text =
      translator.translateId(kDriverWarningText) + u"\n\n" + translator.translateId(kWarnAgainText);
  MessageDialog warning(*context_, Dialog::kNextAndClose, 0);
  warning.setTexts(translator.translateId(kWarningCaptionText), text);
  // The Yes answer stores "no" and saves the settings at once, so later starts skip the dialog;
  // any other answer leaves the setting alone and the question comes again.
  if (warning.showModal(mainWindow_) != kAnswerYes) return;
  beacon::Doc& settings = *context_->settingsDocument();
  beacon::RWBOperator(settings, u"/").setString(u"/APP/warn_drivers", u"no");
  settings.save();
}

void KorvaneApplication::loadKeyBindings() {
  beacon::ROperator entry(*context_->settingsDocument(), kKeyBindingsPath);
  for (bool valid = entry.isValid(); valid; valid = entry.next()) {
    const uint32_t key = entry.getUInt(u"vkCode", 0, std::nothrow);
    // An entry without an action reads as an empty name, which matches nothing in the table and is
    // passed over below.
    const std::u16string name = entry.getStringOr(u"action", u"", std::nothrow);
    const auto* found = std::find(std::begin(kActionNames), std::end(kActionNames), name);
    if (found == std::end(kActionNames)) continue;
    // Actions count from 1: "ZoomIn" gives 1 and "MoveDown" gives 8.
    const int action = static_cast<int>(found - std::begin(kActionNames)) + 1;
    // emplace does not overwrite, so the first binding of a key stands and a later one is logged
    // and dropped.
    if (!keyBindings_.emplace(key, action).second) {
      logWarning(Logger::instance(), false, u"Attempt to bind virtual key more then once (%d %ls).",
                 static_cast<int>(key), name.c_str());
    }
  }
}

// Members go in the order their ties demand, not by declaration. navigation_ holds a reference to
// *gpsTmc_ and goes before it; the controllers and the map screen were built on *context_ and go
// before that; context_ was built on *aurora_, which therefore goes after it. Each step also copes
// with a start that failed part of the way.
KorvaneApplication::~KorvaneApplication() {
  if (dumpedApplication == this) dumpedApplication = nullptr;
  navigation_.reset();
  if (gpsTmc_) gpsTmc_->removeTmcListener(&tmcMessageEvent_);
  gpsTmc_.reset();
  carTracking_.reset();
  if (aurora_) aurora_->setCoordConvertor(nullptr);
  mapScreen_.reset();
  commandServer_.reset();
  for (std::unique_ptr<AdvancedButton>& button : buttons_) button.reset();
  context_.reset();
  keyBindings_.clear();
  // Still set when the start failed before the splash was removed. showSplash made the sprite
  // through aurora_, so the flag also means that aurora_ exists.
  if (hasSplash_) aurora_->removeSprite(splash_);
  aurora_.reset();
  // The window is often gone by now, closed by the user or through kQuitMessage.
  if (platform::isWindow(mainWindow_)) platform::destroyWindow(mainWindow_);
  platform::unregisterClass(kMainWindowClass);
}

// The loop ends at the quit message that kWmDestroy posts, so destroying the main window is what
// ends the program; the result is -1 after a failed start.
int KorvaneApplication::run() {
  platform::Message message;
  while (platform::getMessage(message)) {
    platform::translateMessage(message);
    platform::dispatchMessage(message);
  }
  return startFailed_ ? -1 : 0;
}

void KorvaneApplication::showTrackingSettings(platform::WindowHandle window) {
  if (carTracking_) carTracking_->showTrackingSettings(window);
}

void KorvaneApplication::showTrackedCars(platform::WindowHandle window) {
  if (carTracking_) carTracking_->showCarsManager(window);
}

// Showing may need `window` for the request; hiding needs no window and goes straight to the
// controller.
void KorvaneApplication::requestTrackedPositions(bool show, platform::WindowHandle window) {
  if (!carTracking_) return;
  if (show) {
    carTracking_->requestPositions(true, window);
  } else {
    carTracking_->hideTrackedCars();
  }
}

bool KorvaneApplication::isTracking() { return carTracking_ && carTracking_->isTracking(); }

bool KorvaneApplication::locateCar(platform::WindowHandle window) {
  // The same request as requestTrackedPositions makes, with false for its first argument; without
  // a controller the answer is false.
  return carTracking_ && carTracking_->requestPositions(false, window);
}

bool KorvaneApplication::saveState() {
  // A start that failed ran nothing the user could change, and the files
  // it refused (a settings key without a value) stay as they are.
  if (startFailed_) return true;
  bool saved = true;
  // The step stands to the left of &&, so it runs even when an earlier one failed. With `saved`
  // first, one failure would skip the remaining saves.
  if (navigation_) saved = runSaveStep([this] { navigation_->saveSettings(); }) && saved;
  if (navigation_) saved = runSaveStep([this] { navigation_->saveDisabledLinks(); }) && saved;
  if (gpsTmc_) saved = runSaveStep([this] { gpsTmc_->save(); }) && saved;
  if (context_) saved = context_->saveAll() && saved;
  return saved;
}

// A case that breaks still passes the message to the default procedure after its own work, as
// kWmSize and kWmKeyUp do; a case that returns keeps the message to itself.
intptr_t KorvaneApplication::handleMessage(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                           intptr_t lParam) {
  switch (message) {
    case platform::kWmCreate:
      fitWindowToWorkArea(window);
      return 0;
    case platform::kWmDestroy:
      platform::postQuitMessage(0);
      return 0;
    case platform::kWmSize: {
      const platform::Rect rect = platform::windowRect(window);
      // Comes before the rest because the button rectangles are computed from the work area;
      // relaid out earlier, the buttons would stand by the old size.
      setWorkAreaSize(rect.width(), rect.height());
      // Every control takes its new place before the map is drawn at the
      // new size, so that the first frame shows each where taps find it.
      if (mapScreen_) aurora_->resize();
      relayoutButtons();
      if (navigation_) navigation_->recreateNavigationScreen();
      if (mapScreen_) mapScreen_->resize();
      Wizard::fitRunningScreens();
      update();
      break;
    }
    case platform::kWmActivate:
      if (lParam == 0 && wParam == platform::kWaActive) update();
      return 0;
    case platform::kWmPaint: {
      platform::PaintStruct paint;
      platform::beginPaint(window, paint);
      platform::endPaint(window, paint);
      // beginPaint and endPaint mark the window as painted, so the message does not come again at
      // once. The picture is what aurora_ composed last; nothing is redrawn here.
      present();
      return 0;
    }
    case platform::kWmEraseBkgnd:
      // Claims the background as erased, so that the class brush does not flash between two
      // frames.
      return 1;
    case platform::kWmKeyUp: {
      const auto binding = keyBindings_.find(static_cast<uint32_t>(wParam));
      if (binding != keyBindings_.end()) runKeyAction(binding->second);
      break;
    }
    case platform::kWmChar:
      // 13 is the carriage return, the Enter key.
      if (wParam == 13) showMainMenu();
      return 0;
    case platform::kWmCommand: {
      // The lower half of wParam names the control and the upper half the pointer kind; lParam
      // carries the position as two signed halves.
      const int control = static_cast<int>(wParam & 0xFFFF);
      if (control != kMapSpriteControl && control != kZoomSliderControl) break;
      pointerCommand(control, static_cast<int>((wParam >> 16) & 0xFFFF), lowSigned(lParam), highSigned(lParam));
      return 0;
    }
    case platform::kWmTimer:
      if (wParam == kColumnOpenTimer) openColumnTick();
      if (wParam == kColumnCloseTimer) closeColumnTick();
      if (wParam == kHideButtonsTimer) hideButtonsTick();
      if (wParam == kNavigationZoomTimer) navigationZoomTick();
      return 0;
    case platform::kWmMouseMove:
      // The key state must be the left button alone, so moves with no button down never reach the
      // sprites.
      if (wParam == platform::kMkLButton) aurora_->dispatchPointer(lowSigned(lParam), highSigned(lParam), kPointerMove);
      return 0;
    case platform::kWmLButtonDown:
      aurora_->dispatchPointer(lowSigned(lParam), highSigned(lParam), kPointerDown);
      // The capture keeps move and up messages coming after the pointer leaves the window, so a
      // drag gets its end; it is also why positions are read as signed.
      platform::setCapture(window);
      return 0;
    case platform::kWmLButtonUp:
      platform::releaseCapture();
      aurora_->dispatchPointer(lowSigned(lParam), highSigned(lParam), kPointerUp);
      // Ends a zoom drag wherever the button came up, after the sprites have had their own
      // release.
      if (mapScreen_) mapScreen_->endZoomDrag();
      return 0;
    case kMinimizeMessage:
      minimizeOrHide();
      return 0;
    case RouteViewPreload::kMessage:
      if (navigation_) navigation_->routeViewPreload().step();
      return 0;
    case kOperationMessage:
      runDriverOperation(static_cast<int>(wParam), lParam != 0);
      return 0;
    case kQuitMessage:
      platform::destroyWindow(window);
      return 0;
    default:
      break;
  }
  return platform::defaultWindowProcedure(window, message, wParam, lParam);
}

// The map and the zoom slider report the same three kinds, and `onMap` picks the receiver; any
// other kind is ignored.
void KorvaneApplication::pointerCommand(int control, int kind, int x, int y) {
  if (!mapScreen_) return;
  const bool onMap = control == kMapSpriteControl;
  switch (kind) {
    case kPointerDown:
      onMap ? mapScreen_->press(x, y) : mapScreen_->sliderPress(x, y);
      break;
    case kPointerUp:
      onMap ? mapScreen_->release(x, y) : mapScreen_->sliderRelease(x, y);
      break;
    case kPointerMove:
      onMap ? mapScreen_->drag(x, y) : mapScreen_->sliderDrag(x, y);
      break;
    default:
      break;
  }
}

void KorvaneApplication::runKeyAction(int action) {
  if (!mapScreen_) return;
  switch (action) {
    case kZoomIn:
      mapScreen_->zoom(mapview::MapView::kZoomIn);
      // Without the pause the automatic zoom could soon override the level the key has just set.
      pauseAutoZoom();
      break;
    case kZoomOut:
      mapScreen_->zoom(mapview::MapView::kZoomOut);
      pauseAutoZoom();
      break;
    case kMinimize:
      minimizeOrHide();
      break;
    case kAddFavourite: {
      TmPoint<int> point{0, 0};
      // The map centre is the fallback. The GPS position replaces it when live fixes arrive and
      // both coordinates are known, so a half-known position is never stored.
      mapCentre(point);
      if (gpsTmc_ && gpsState() == kGpsReceiving) {
        const TmPoint<int> position = gpsTmc_->gpsPosition();
        if (position.x != GpsFixRecord::kNoCoordinate && position.y != GpsFixRecord::kNoCoordinate) point = position;
      }
      addFavourite(mainWindow_, u"", point, {});
      break;
    }
    case kMoveLeft:
      mapScreen_->moveLeft();
      break;
    case kMoveRight:
      mapScreen_->moveRight();
      break;
    case kMoveUp:
      mapScreen_->moveUp();
      break;
    case kMoveDown:
      mapScreen_->moveDown();
      break;
    default:
      break;
  }
}

void KorvaneApplication::showMainMenu() {
  // The map is not re-rendered while the menu (or a screen opened from it)
  // is open, and once when it closes.
  menuOpen_ = true;
  {
    // The inner block destroys the menu before the flag is cleared and the map drawn.
    MainMenu menu(*context_);
    menu.doModal(mainWindow_);
  }
  // Cleared before refreshMap, which returns at once while the flag is set.
  menuOpen_ = false;
  refreshMap();
}

void KorvaneApplication::showApplicationSettings(platform::WindowHandle window) {
  ApplicationSettings settings(*context_);
  settings.doModal(window);
}

void KorvaneApplication::showScoutSettings(platform::WindowHandle window) {
  ScoutSettings settings(*context_);
  settings.doModal(window);
  // The settings may have changed in the dialog, so the navigation controller takes them up once
  // it has closed.
  if (navigation_) navigation_->refreshScout();
}

void KorvaneApplication::showNavigationSettings(platform::WindowHandle window) {
  if (navigation_) navigation_->showNavigationSettings(window);
}

void KorvaneApplication::minimizeOrHide() {
  // Without a context, or when it does not allow the background, the window is hidden instead of
  // minimised.
  const bool toBackground = context_ && context_->canSendToBackground();
  platform::showWindow(mainWindow_, toBackground ? platform::kSwMinimize : platform::kSwHide);
}

void KorvaneApplication::closeActiveDialog() {
  // isWindow covers a dialog that has closed already. The result 0 is the one that showSearch and
  // showFavourites take as nothing further to do.
  if (platform::isWindow(activeDialog_)) platform::endDialog(activeDialog_, 0);
}

void KorvaneApplication::showHighlight(std::uint32_t id) {
  // Done before the highlight is shown; a map still centred on the GPS position would move away
  // from it.
  stopFollowingGps();
  context_->userObjects()->showHighlight(id);
  refreshMap();
}

void KorvaneApplication::showGotoPoint(TmPoint<int> point, const std::u16string& text, bool flag) {
  stopFollowingGps();
  context_->userObjects()->showGotoPoint(point, text, flag);
  refreshMap();
}

std::uint32_t KorvaneApplication::showSearchResults(const std::vector<magma::MpvIds>& results) {
  stopFollowingGps();
  const std::uint32_t layer = context_->userObjects()->showSearchResults(results);
  refreshMap();
  return layer;
}

void KorvaneApplication::redraw() { aurora_->redraw(); }

void KorvaneApplication::present() {
  std::unique_ptr<platform::Dc> dc = platform::getDc(mainWindow_);
  if (dc) aurora_->present(*dc);
}

// Composes and then presents: present alone would show the old picture, redraw alone would change
// nothing on the window.
void KorvaneApplication::update() {
  redraw();
  present();
}

// Both steps take the same area, so the rest of the window keeps its picture and costs nothing.
void KorvaneApplication::updateArea(const platform::Rect& area) {
  aurora_->redraw(area);
  std::unique_ptr<platform::Dc> dc = platform::getDc(mainWindow_);
  if (dc) aurora_->present(*dc, area);
}

void KorvaneApplication::refreshMap() {
  // No refresh is lost by this return, because showMainMenu calls here once more after the menu
  // closes.
  if (menuOpen_) return;
  if (mapScreen_) mapScreen_->render(navigationMode() == kNavigating);
  update();
}

void KorvaneApplication::stopFollowingGps() {
  if (!gpsTmc_ || !navigation_) return;
  // With a GPS state other than 0 and navigation off, following means centring, and that is
  // switched off. In the other cases the route overview is toggled, unless savedNavigationView_ is
  // already set.
  if (gpsState() != 0 && navigationMode() == 0) {
    // There is just a toggle, so the state is tested first; an unconditional call would turn
    // centring on when it was off.
    if (gpsTmc_->isCentred()) gpsTmc_->toggleCentred();
    return;
  }
  if (!savedNavigationView_) toggleRouteOverview(false);
}

void KorvaneApplication::showRouteTools(platform::WindowHandle window) {
  // A false result leaves both the map and the dialog underneath as they are.
  if (!navigation_ || !navigation_->showRouteTools(window)) return;
  refreshMap();
  closeActiveDialog();
}

void KorvaneApplication::showNavigationMenu(TmPoint<int> point) {
  if (navigation_) navigation_->showNavigationMenu(point);
  refreshMap();
}

void KorvaneApplication::showBubble(TmPoint<int> point) {
  BubbleGui bubble(*context_, point);
  bubble.doModal(mainWindow_);
}

bool KorvaneApplication::setRoutingPointAt(TmPoint<int> point, int kind, bool centre, const std::u16string& name) {
  // Gives false without a navigation controller. The map is refreshed either way, and the caller
  // learns from the result whether the point was placed.
  const bool placed = navigation_ && navigation_->setRoutingPointAt(kind, point, centre, name);
  refreshMap();
  return placed;
}

bool KorvaneApplication::setRoutingPointHere(const magma::MpvIds& ids, int kind, bool centre,
                                             const std::u16string& name) {
  const bool placed = navigation_ && navigation_->setRoutingPointHere(kind, {ids}, centre, name);
  refreshMap();
  return placed;
}

bool KorvaneApplication::canPlaceRoutingPoint(TmPoint<int> point, const std::vector<magma::MpvIds>& ids) {
  return navigation_ && navigation_->canPlaceRoutingPoint(point, ids);
}

void KorvaneApplication::findRoute() {
  closeActiveDialog();
  if (navigation_) navigation_->findRoute(true);
}

// Only the receiver's time-out resets the panes: they say so.
void KorvaneApplication::resetInfoPanes() {
  if (navigation_) navigation_->showNoGpsData();
}

// Mode 0 drops the divertor; otherwise the board takes the mode and the
// navigation controller diverts over it.
void KorvaneApplication::setTmcDivertor(int mode) {
  if (!navigation_ || !gpsTmc_) return;
  rdstmc::ATmcDivertorBoardCbk* board = mode != 0 ? gpsTmc_->tmcMessageBoard() : nullptr;
  if (board != nullptr) board->setDivertorMode(mode);
  // Reached with a null board for mode 0 and also when the GPS controller has none to give.
  navigation_->setTmcDivertor(board);
}

rdstmc::ATmcMessageBoard* KorvaneApplication::tmcMessageBoard() { return gpsTmc_ ? gpsTmc_->messageBoard() : nullptr; }

// Without a controller the mode reads 0, the same as navigation switched off, so callers need no
// check of their own.
int KorvaneApplication::navigationMode() { return navigation_ ? navigation_->mode() : 0; }

void KorvaneApplication::toggleNavigation() {
  if (!navigation_) return;
  if (navigation_->mode() != 0) {
    navigation_->setNavigationActive(false);
    return;
  }
  navigation_->setNavigationActive(true);
  // Switching on may not take effect, so the mode is asked again, and the dialog stays open if it
  // is still 0.
  if (navigation_->mode() != 0) closeActiveDialog();
}

void KorvaneApplication::updateGpsStatus() {
  if (!gpsTmc_) return;
  // In a mode that is neither 0 nor kNavigating the status display stays as it is.
  if (navigationMode() == 0) gpsTmc_->showGpsStatus();
  if (navigationMode() == kNavigating) gpsTmc_->hideGpsStatus();
}

int KorvaneApplication::gpsState() { return gpsTmc_ ? gpsTmc_->gpsState() : 0; }

bool KorvaneApplication::isRecording() { return gpsTmc_ && gpsTmc_->isRecording(); }

void KorvaneApplication::connectGps(bool on) {
  if (gpsTmc_) gpsTmc_->connect(on);
}

void KorvaneApplication::reconnectGps() {
  if (!gpsTmc_) return;
  gpsTmc_->restart();
  buttons_[kTmcButton]->hide();
  // Repeats the registration from startServices, after the restart.
  gpsTmc_->addTmcListener(&tmcMessageEvent_);
}

void KorvaneApplication::showSearch(platform::WindowHandle window) {
  SearchGui screen(*context_, context_->searchWizard());
  // A non-zero result also closes the active dialog; with 0 it stays open for the user to go on.
  if (screen.doModal(window) != 0) closeActiveDialog();
}

void KorvaneApplication::showFavourites(platform::WindowHandle window) {
  FavouritesGui screen(*context_);
  if (screen.doModal(window) != 0) {
    refreshMap();
    closeActiveDialog();
  }
}

void KorvaneApplication::addFavourite(platform::WindowHandle window, const std::u16string& name, TmPoint<int> point,
                                      const std::vector<magma::MpvIds>& extra) {
  FavouriteNewManager chooser(*context_);
  // Must come before doModal, which runs until the dialog closes and works on what was prepared.
  chooser.prepare(name, point, extra);
  chooser.doModal(window);
}

void KorvaneApplication::applyCommand(const std::string& text) {
  const DestinationCommand command = parseDestinationCommand(text);
  // Ignored and refused commands fall through without a word, and the result of the placing is
  // dropped; telling the sender why is the work of commandRefusal.
  if (command.kind == DestinationCommand::kDestination) setRoutingPointAt(command.point, 1, true, {});
}

// Checks a command without carrying it out. The result is 0 when it can be applied, otherwise an
// HTTP status: 404 for text that is no command here, 400 for a refused one, 422 for a destination
// that cannot be placed, which includes having no navigation controller.
int KorvaneApplication::commandRefusal(const std::string& text, LogLimit& log) {
  const DestinationCommand command = parseDestinationCommand(text, &log);
  if (command.kind == DestinationCommand::kIgnored) return 404;
  if (command.kind == DestinationCommand::kRefused) return 400;
  if (!navigation_ || !navigation_->canPlaceRoutingPoint(command.point)) {
    // The limit decides whether the line is written; the 422 is returned in either case.
    if (log.admit("applyCommand - destination refused, no road near it")) {
      logWarning(Logger::instance(), false, u"applyCommand - destination refused, no road near it: '%hs'",
                 tcp_ip::printableForLog(text).c_str());
    }
    return 422;
  }
  return 0;
}

void KorvaneApplication::mapCentre(TmPoint<int>& centre) {
  const ViewState state = context_->mapView()->viewState();
  centre = {state.centreX, state.centreY};
}

bool KorvaneApplication::isNightMode() { return context_->nightMode(); }

void KorvaneApplication::setNightMode(bool on) {
  context_->setNightMode(on);
  // The atlas and style document are fetched after the mode has changed, so the reload takes what
  // the context holds for the new mode; the refresh then draws with them.
  context_->mapView()->reloadAtlas(*context_->atlas(), *context_->styleDocument());
  refreshMap();
}

void KorvaneApplication::resetMapRotation() {
  if (mapScreen_) mapScreen_->resetRotation();
}

}  // namespace korvane

// The application's on-map buttons: making and placing them, their release
// actions, the animated mode column, hiding and showing them all, and the
// traffic-message button's look.
#include <limits>

#include "app/ResourceContainer.h"
#include "mapview/map_view.h"
#include "program/KorvaneApplication.h"
#include "render/view_core.h"
#include "screens/GpsTmcGui.h"
#include "screens/MapScreen.h"
#include "screens/NavigationGui.h"

namespace korvane {
namespace {

constexpr uint32_t kAnimationStep = 100;
constexpr uint32_t kHideAfter = 5000;
// A manual zoom while navigating pauses the automatic zoom this long.
constexpr uint32_t kAutoZoomPause = 20000;
constexpr int kTmcSkin = 478;
constexpr int kTmcAlertSkin = 479;
constexpr int kAlertUrgency = 3;

// One row per button: its skin number and whether it is visible once created.
struct ButtonLook {
  int skin;
  bool shownAtStart;
};

// By OnMapButton.
constexpr ButtonLook kLooks[kOnMapButtonCount] = {
    {102, true},  {103, true},  {104, true},  {411, false}, {417, true},  {kTmcSkin, false},
    {105, true},  {108, false}, {107, false}, {106, false}, {485, false},
};

// The column's buttons are consecutive values from kGrabButton on, so subtracting kGrabButton
// gives both the map mode and the starting place in the column.
bool isColumnButton(int button) { return button >= kGrabButton && button < kGrabButton + kModeColumnLength; }

}  // namespace

void KorvaneApplication::createButtons() {
  for (int which = 0; which < kOnMapButtonCount; ++which) {
    // The slot stays null, which is why code that goes through the buttons tests this one before
    // using it.
    if (which == kMinimizeButton && !hasMinimizeButton_) continue;
    const platform::Rect place = isColumnButton(which) ? modeColumnRect(which - kGrabButton)
                                                       : onMapButtonRect(static_cast<OnMapButton>(which));
    auto button = std::make_unique<AdvancedButton>(*context_, place.left, place.top, place.width(), place.height(),
                                                   kLooks[which].skin, u"");
    // The button is given a plain pointer to its event, so the event is kept in a member for as
    // long as the button may call it.
    buttonEvents_[which] = std::make_unique<ButtonEvent>(*this, static_cast<OnMapButton>(which));
    button->setReleasedEvent(buttonEvents_[which].get());
    if (!kLooks[which].shownAtStart) button->hide();
    buttons_[which] = std::move(button);
  }
  // At first entry n is the button of mode n. That holds only until closeColumnTick swaps a chosen
  // button into the head, so later code must not take an entry's number for its mode.
  for (int entry = 0; entry < kModeColumnLength; ++entry) modeColumn_[entry] = buttons_[kGrabButton + entry].get();
}

void KorvaneApplication::relayoutButtons() {
  // The menu button is made unconditionally, so its absence means that createButtons has not run
  // and there is nothing to place.
  if (!buttons_[kMenuButton]) return;
  for (OnMapButton which : {kMenuButton, kZoomOutButton, kTmcButton, kZoomOnRouteButton, kCentreGpsButton,
                            kMinimizeButton}) {
    if (!buttons_[which]) continue;
    const platform::Rect place = onMapButtonRect(which);
    buttons_[which]->setPosition(place.left, place.top);
  }
  for (int entry = 0; entry < kModeColumnLength; ++entry) {
    // Places go by column entry, not by button, so a button that was swapped into the head stays
    // at the head's place.
    const platform::Rect place = modeColumnRect(entry);
    modeColumn_[entry]->setPosition(place.left, place.top);
  }
}

void KorvaneApplication::buttonReleased(OnMapButton button) {
  switch (button) {
    case kMenuButton:
      showMainMenu();
      break;
    case kZoomInButton:
    case kZoomOutButton:
      if (mapScreen_) mapScreen_->zoom(button == kZoomInButton ? mapview::MapView::kZoomIn : mapview::MapView::kZoomOut);
      // Without the pause the automatic zoom could undo the driver's own choice at once.
      pauseAutoZoom();
      break;
    case kZoomOnRouteButton:
      toggleRouteOverview(true);
      break;
    case kMinimizeButton:
      minimizeOrHide();
      break;
    case kTmcButton:
      buttons_[kTmcButton]->setSkin(kTmcSkin);
      showTmcMessages(mainWindow_);
      break;
    case kCentreGpsButton:
      // Centring off lets the driver look around: north up again.
      if (gpsTmc_ && !gpsTmc_->toggleCentred()) resetMapRotation();
      break;
    default:
      // What remains are the column's buttons: kGrabButton itself gives mode 0, the next value
      // mode 1, and so on.
      toggleModeColumn(button - kGrabButton);
      break;
  }
}

void KorvaneApplication::toggleModeColumn(int mode) {
  if (!modeColumnOpen_) {
    // Entry 0, the head, is already visible, so the opening starts with the entry after it.
    animationIndex_ = 1;
    platform::setTimer(mainWindow_, kColumnOpenTimer, kAnimationStep);
    modeColumnOpen_ = true;
    return;
  }
  if (mapScreen_) mapScreen_->setMode(mode);
  // Closing runs from the far end back to entry 1; the head stays. The column may still be opening
  // at this point, and since both ticks move animationIndex_, the opening timer is stopped first.
  animationIndex_ = kModeColumnLength - 1;
  platform::killTimer(mainWindow_, kColumnOpenTimer);
  platform::setTimer(mainWindow_, kColumnCloseTimer, kAnimationStep);
  modeColumnOpen_ = false;
}

void KorvaneApplication::openColumnTick() {
  // While the buttons are hidden the entry is not shown, but the index still advances, so the
  // animation reaches its end and stops its timer.
  if (!buttonsHidden_) modeColumn_[animationIndex_]->show();
  if (animationIndex_ == kModeColumnLength - 1) {
    platform::killTimer(mainWindow_, kColumnOpenTimer);
  } else {
    ++animationIndex_;
  }
  update();
}

void KorvaneApplication::closeColumnTick() {
  modeColumn_[animationIndex_]->hide();
  // Entries down to 2 only step the index; the tick that hides entry 1 goes on to stop the timer
  // and settle the head.
  if (animationIndex_ > 1) {
    --animationIndex_;
    update();
    return;
  }
  platform::killTimer(mainWindow_, kColumnCloseTimer);
  // With the buttons hidden meanwhile, the head is the button of the mode
  // they will restore.
  int mode = mapScreen_ ? mapScreen_->mode() : MapScreen::kPan;
  if (mode == MapScreen::kButtonsHidden) mode = savedMapMode_;
  // buttons_ keeps its order through all swaps, so the mode finds its button here, wherever that
  // stands in the column. The mode has to be one of the column's, or the search below would not
  // find the button.
  AdvancedButton* chosen = buttons_[kGrabButton + mode].get();
  if (chosen != modeColumn_[0]) {
    int entry = 1;
    while (modeColumn_[entry] != chosen) ++entry;
    // The two buttons trade both screen places and entries. For example, with mode 0's button as
    // head and mode 2 chosen in entry 2, mode 2's button moves to the head and mode 0's to entry
    // 2, where it is hidden. Choosing mode 0 later finds it there and swaps back.
    const platform::Rect head = modeColumn_[0]->bounds();
    const platform::Rect other = chosen->bounds();
    modeColumn_[0]->setPosition(other.left, other.top);
    chosen->setPosition(head.left, head.top);
    std::swap(modeColumn_[0], modeColumn_[entry]);
    modeColumn_[entry]->hide();
    if (!buttonsHidden_) modeColumn_[0]->show();
  }
  update();
}

void KorvaneApplication::hideButtonsTick() {
  // The timer repeats until it is killed, and this hiding is to happen once.
  platform::killTimer(mainWindow_, kHideButtonsTimer);
  showButtons(false, false);
}

void KorvaneApplication::showZoomButtons(bool zoomInShown, bool zoomOutShown) {
  if (buttonsHidden_) return;
  for (const auto& [which, shown] : {std::pair{kZoomInButton, zoomInShown}, std::pair{kZoomOutButton, zoomOutShown}}) {
    if (shown) {
      buttons_[which]->show();
    } else {
      buttons_[which]->hide();
    }
  }
}

void KorvaneApplication::showButtons(bool show, bool withRouteButton) {
  // With the column closed only its head takes part; the other entries are left as they are.
  const int columnShown = modeColumnOpen_ ? kModeColumnLength : 1;
  if (show) {
    platform::killTimer(mainWindow_, kHideButtonsTimer);
    for (OnMapButton which : {kZoomInButton, kZoomOutButton, kMenuButton}) buttons_[which]->show();
    if (withRouteButton) {
      buttons_[kZoomOnRouteButton]->show();
    } else {
      buttons_[kZoomOnRouteButton]->hide();
    }
    if (buttons_[kMinimizeButton]) buttons_[kMinimizeButton]->show();
    if (mapScreen_) {
      mapScreen_->setMode(savedMapMode_);
      mapScreen_->updateZoomButtons();
    }
    for (int entry = 0; entry < columnShown; ++entry) modeColumn_[entry]->show();
    buttonsHidden_ = false;
    update();
    return;
  }
  if (mapScreen_) {
    // Hiding twice in a row must not save the hidden mode itself, or showing the buttons would
    // have no real mode to return to.
    if (mapScreen_->mode() != MapScreen::kButtonsHidden) savedMapMode_ = mapScreen_->mode();
    mapScreen_->setMode(MapScreen::kButtonsHidden);
  }
  for (OnMapButton which : {kMenuButton, kZoomInButton, kZoomOutButton, kZoomOnRouteButton, kMinimizeButton}) {
    if (buttons_[which]) buttons_[which]->hide();
  }
  for (int entry = 0; entry < columnShown; ++entry) modeColumn_[entry]->hide();
  buttonsHidden_ = true;
  update();
}

// The map mode is not touched, so when the timer hides the buttons again, showButtons finds the
// hidden mode still set and keeps the mode saved earlier.
void KorvaneApplication::showButtonsForAWhile() {
  for (OnMapButton which : {kZoomInButton, kZoomOutButton, kMenuButton, kZoomOnRouteButton, kMinimizeButton}) {
    if (buttons_[which]) buttons_[which]->show();
  }
  // Killing the timer first makes a repeated call start the full 5000 ms anew.
  platform::killTimer(mainWindow_, kHideButtonsTimer);
  if (!savedNavigationView_) {
    platform::setTimer(mainWindow_, kHideButtonsTimer, kHideAfter);
    buttonsHidden_ = false;
  }
  update();
}

void KorvaneApplication::showTmcMessages(platform::WindowHandle window) {
  // Done here as well as on the button's release, because the messages can also be opened through
  // the application interface.
  buttons_[kTmcButton]->setSkin(kTmcSkin);
  if (gpsTmc_) gpsTmc_->showTmcDialog(window);
}

// The first message brings the button up. An alert look stays until the messages are opened: after
// urgency 3, a message of urgency 1 changes nothing. The button must already exist.
void KorvaneApplication::TmcMessageEvent::onNewMessage(const TmcMessageRecord& record) {
  AdvancedButton& button = *application_.buttons_[kTmcButton];
  if (!button.isShown()) {
    button.show();
    application_.refreshMap();
  }
  if (record.urgency == kAlertUrgency) {
    button.setSkin(kTmcAlertSkin);
    application_.refreshMap();
  }
}

void KorvaneApplication::toggleRouteOverview(bool zoomToRoute) {
  // navigationMode() is 0 without a navigation controller, so the mode test also guards the use of
  // navigation_ after it.
  if (!mapScreen_ || !gpsTmc_ || navigationMode() != kNavigating || navigation_->currentRoute() == nullptr) return;
  crust::ViewCore& core = context_->mapView()->viewCore();
  if (!savedNavigationView_) {
    // The whole state is recorded before anything is switched off, since the calls below change
    // the very values being saved.
    auto saved = std::make_unique<SavedNavigationView>();
    saved->view = context_->mapView()->viewState();
    saved->autoZoom = navigation_->autoZoom();
    saved->gpsCentring = gpsTmc_->isCentred();
    saved->rotation = gpsTmc_->isRotateMap();
    saved->tiltedView = navigation_->view3d();
    navigation_->setAutoZoom(false);
    // These calls flip a switch instead of setting it, so they are made only when it is on.
    if (saved->gpsCentring) gpsTmc_->toggleCentred();
    if (saved->rotation) gpsTmc_->toggleRotateMap();
    navigation_->setView3d(false);
    core.setTilted(false);
    savedNavigationView_ = std::move(saved);
    if (zoomToRoute) navigation_->showRouteOnMap();
    showButtons(true, true);
    refreshMap();
    return;
  }
  const SavedNavigationView saved = *savedNavigationView_;
  // Centring or rotation may have been changed during the overview, so each is flipped only where
  // it differs from the saved value.
  if (gpsTmc_->isCentred() != saved.gpsCentring) gpsTmc_->toggleCentred();
  if (gpsTmc_->isRotateMap() != saved.rotation) gpsTmc_->toggleRotateMap();
  navigation_->setView3d(saved.tiltedView);
  core.setTilted(saved.tiltedView);
  navigation_->setAutoZoom(saved.autoZoom);
  ViewState view = saved.view;
  // With centring or rotation back on, the centre or angle saved when the overview opened is out
  // of date and is not put back.
  if (saved.gpsCentring) view.centreX = view.centreY = std::numeric_limits<std::int32_t>::max();
  if (saved.rotation) view.angle = 0;
  showButtons(false, false);
  context_->mapView()->setViewState(view);
  savedNavigationView_.reset();
  refreshMap();
}

void KorvaneApplication::pauseAutoZoom() {
  // A further manual zoom during the pause finds the automatic zoom off and returns here, so it
  // does not lengthen the pause: zooming at 0 s and again at 15 s still ends it at 20 s.
  if (!navigation_ || navigationMode() != kNavigating || !navigation_->autoZoom()) return;
  navigation_->setAutoZoom(false);
  platform::killTimer(mainWindow_, kNavigationZoomTimer);
  platform::setTimer(mainWindow_, kNavigationZoomTimer, kAutoZoomPause);
}

void KorvaneApplication::navigationZoomTick() {
  // Stopped first, as the timer would otherwise come round again every 20 s.
  platform::killTimer(mainWindow_, kNavigationZoomTimer);
  if (navigation_) navigation_->setAutoZoom(true);
}

}  // namespace korvane

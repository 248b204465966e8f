// The navigation screen's sprites, taps, details page and volume controls.
#include "screens/NavigationScreen.h"

#include <cmath>

#include "app/AKorvaneApplication.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "foundation/filedriver/file_operations.h"
#include "platform_gui/display.h"
#include "platform/text_codec.h"
#include "routing/SoundsPlayer.h"

namespace korvane {
namespace {

// The z values stack the sprites: panes over the panel, the details page over both, then the
// volume panel and, on top of that, its two buttons.
constexpr int kPanelZ = 149;
constexpr int kPaneZ = 150;
constexpr int kDetailsZ = 258;
constexpr int kVolumeZ = 259;
constexpr int kVolumeButtonsZ = 260;
constexpr int kOverlayOpacity = 192;
constexpr int kVolumeButtonOpacity = 128;
constexpr int kOpaque = 255;
constexpr int kVolumeButtonImage = 172;
constexpr int kVolumeDownImage = 171;
constexpr int kVolumeUpImage = 170;
constexpr uint32_t kScreenBlack = 0x000000;
constexpr uint32_t kScreenWhite = 0xFFFFFF;
constexpr int kMaxLevel = 10;
constexpr char kVolumeSoundName[] = "volume_control";

}  // namespace

// The sprites get pointers to the TapEvent members, which are constructed before this body runs
// and outlive the sprites, as the destructor removes those first.
NavigationScreen::NavigationScreen(ResourceContainer& context) : context_(context), aurora_(*context.aurora()) {
  pane1Kind_ = paneKindOf(context_.setting(u"/NAV/pane1", u""));
  pane2Kind_ = paneKindOf(context_.setting(u"/NAV/pane2", u""));
  const int w = workAreaWidth(true), h = workAreaHeight(true);
  layout_ = navigationPanelLayout(w, panelFonts());
  // The layout's rectangles are relative to the panel, so panelTop is added to place the panes on
  // the screen.
  const int panelTop = h - scaledY(118);
  panel_ = makeSprite(w, scaledY(118), 0, panelTop, kPanelZ, kOverlayOpacity, nullptr);
  const platform::Rect& one = layout_.pane1;
  const platform::Rect& two = layout_.pane2;
  pane1_ = makeSprite(one.width(), one.height(), one.left, panelTop + one.top, kPaneZ, kOverlayOpacity,
                      &editPane1Event_);
  pane2_ = makeSprite(two.width(), two.height(), two.left, panelTop + two.top, kPaneZ, kOverlayOpacity,
                      &editPane2Event_);
  // The page shares the first pane's event, so a tap on the open page closes it. At scale 1 and a
  // height of 320 it runs from 18 to 218 and overlaps the top 16 rows of the panel, which starts
  // at 202.
  details_ = makeSprite(w - scaledX(20), h - scaledY(120), scaledX(10), scaledY(18), kDetailsZ, kOverlayOpacity,
                        &editPane1Event_);
  volumeButton_ = makeSprite(scaledX(16), scaledY(16), w - scaledX(16), h - scaledY(16), kVolumeZ,
                             kVolumeButtonOpacity, &volumeControlEvent_);
  // The button is painted once here; update() shows it without clearing it, so the image lasts.
  volumeButton().fillRect(kScreenBlack);
  volumeButton().drawSkin(0, 0, kVolumeButtonImage, *context_.skinLibrary());
  for (Aurora::SpritePosition sprite : {panel_, pane1_, pane2_, details_, volumeButton_}) (*sprite)->hide();
}

// The volume controls go first, because their three sprites exist only while open and are not in
// the list below.
NavigationScreen::~NavigationScreen() {
  closeVolumeControls();
  for (Aurora::SpritePosition sprite : {volumeButton_, details_, pane2_, pane1_, panel_}) {
    (*sprite)->hide();
    aurora_.removeSprite(sprite);
  }
}

Aurora::SpritePosition NavigationScreen::makeSprite(int width, int height, int x, int y, int z, int opacity,
                                                    ASprite::ASpriteEvent* event) {
  Aurora::SpritePosition sprite = aurora_.createSprite(width, height, z);
  (*sprite)->setPosition(x, y, kAnchorScreen);
  (*sprite)->setOpacity(opacity);
  // The sprite gets only a pointer to the event, so the event must live as long as the sprite.
  // Null leaves the sprite without a listener, as for the two panels.
  if (event != nullptr) (*sprite)->setListener(event);
  return sprite;
}

void NavigationScreen::TapEvent::onPointer(int kind) {
  if (kind == kPointerUp) (screen_.*action_)();
}

// The record and the fix are kept as copies, so a page opened by a tap between two fixes can be
// drawn from the last ones.
void NavigationScreen::update(const ManoeuvreAhead& record, const GpsFixRecord& fix) {
  record_ = record;
  fix_ = fix;
  for (Sprite* sprite : {&panel(), &pane(1), &pane(2)}) {
    sprite->show();
    sprite->clear();
  }
  volumeButton().show();
  drawPanel();
  drawDetails();
  drawPane(pane(1), pane1Kind_);
  drawPane(pane(2), pane2Kind_);
}

void NavigationScreen::setPaneKinds(int pane1, int pane2) {
  pane1Kind_ = pane1;
  pane2Kind_ = pane2;
}

bool NavigationScreen::detailsVisible() const { return (*details_)->visible(); }

void NavigationScreen::toggleDetails() {
  if (detailsVisible()) {
    hideDetails();
  } else {
    showDetails();
  }
}

void NavigationScreen::showDetails() {
  // Shown before it is drawn, since the page is redrawn only while visible.
  details().show();
  drawDetails();
  updateScreen();
}

void NavigationScreen::hideDetails() {
  details().hide();
  updateScreen();
}

// Taps arrive outside the caller's own drawing of a frame, so they have the application present
// the change.
void NavigationScreen::updateScreen() {
  if (context_.application() != nullptr) context_.application()->update();
}

void NavigationScreen::toggleVolume() {
  if (volumeOpen_) {
    closeVolumeControls();
  } else {
    openVolumeControls();
  }
}

void NavigationScreen::openVolumeControls() {
  // A second opening would overwrite the three sprite positions and leave the first sprites with
  // nobody to remove them.
  if (volumeOpen_) return;
  const int w = workAreaWidth(true), h = workAreaHeight(true);
  volumeButton().setOpacity(kOpaque);
  volumeOpen_ = true;
  // At scale 1 on a 240 by 320 area the panel covers x 100 to 240 and y 254 to 304, ending just
  // where the 16 unit volume button begins.
  volumePanel_ = makeSprite(w - scaledX(100), scaledY(50), scaledX(100), h - scaledY(66), kVolumeZ, kOpaque, nullptr);
  volumeDownButton_ = makeSprite(scaledX(36), scaledY(36), scaledX(102), h - scaledY(54), kVolumeButtonsZ,
                                 kOverlayOpacity, &volumeDownEvent_);
  volumeUpButton_ = makeSprite(scaledX(36), scaledY(36), w - scaledX(36), h - scaledY(54), kVolumeButtonsZ,
                               kOverlayOpacity, &volumeUpEvent_);
  Sprite& panel = volumePanel();
  panel.fillRect(kScreenBlack);
  panel.drawText(scaledX(2), 0, u"Set Volume Level", 1);
  const int rule = fontHeight(1) - scaledY(1);
  panel.drawLine(scaledX(2), rule, w - scaledX(102), rule, kScreenWhite);
  (*volumeDownButton_)->fillRect(kScreenBlack);
  (*volumeDownButton_)->drawSkin(0, 0, kVolumeDownImage, *context_.skinLibrary());
  (*volumeUpButton_)->fillRect(kScreenBlack);
  (*volumeUpButton_)->drawSkin(0, 0, kVolumeUpImage, *context_.skinLibrary());
  // The bar area is measured from the positions of the panel and both buttons, so all three must
  // exist by now.
  drawLevelBar();
  updateScreen();
}

// Once closed, the three positions refer to removed sprites; volumeOpen_ is what keeps other code
// from using them.
void NavigationScreen::closeVolumeControls() {
  if (!volumeOpen_) return;
  volumeButton().setOpacity(kVolumeButtonOpacity);
  volumeOpen_ = false;
  for (Aurora::SpritePosition sprite : {volumeUpButton_, volumeDownButton_, volumePanel_}) {
    (*sprite)->hide();
    aurora_.removeSprite(sprite);
  }
  updateScreen();
}

// An unreadable volume (255) and anything above 100 count as level 10, so
// the bars stay inside their area.
int NavigationScreen::volumeLevel() const {
  const int volume = context_.soundPlayer()->volume();
  // Rounds half up: 44 gives 4, 45 gives 5, and 255 gives 26, which the next line caps at 10.
  const int level = static_cast<int>(std::floor(volume / 10.0 + 0.5));
  return level < 0 ? 0 : (level > kMaxLevel ? kMaxLevel : level);
}

// In the volume panel's coordinates: from the down button's right edge + 4
// units to the up button's left edge, over the up button's height.
void NavigationScreen::drawLevelBar() {
  const platform::Point origin = volumePanel().position();
  const platform::Point down = (*volumeDownButton_)->position();
  const platform::Point up = (*volumeUpButton_)->position();
  // Sprite positions are screen coordinates, so the panel's origin is subtracted. At scale 1 and a
  // width of 240, left is 102 + 36 + 4 - 100 = 42 and right is 204 - 100 = 104.
  const int left = down.x + scaledX(36) + scaledX(4) - origin.x;
  const int right = up.x - origin.x;
  const int top = up.y - origin.y;
  const int bottom = top + scaledY(36);
  // The whole area is blacked out first, or a lower level would leave the old taller bars
  // standing.
  volumePanel().fillRect(platform::Rect{left, top, right, bottom}, kScreenBlack);
  const int gap = scaledX(2);
  // Ten bars have nine gaps between them. For an area 62 wide with gaps of 2 the width is 44 / 10
  // = 4; the division rounds down, so the last bar ends at 100, inside the right edge at 104.
  const int width = (right - left - 9 * gap) / 10;
  const int step = (bottom - top) / 10;
  const int level = volumeLevel();
  for (int i = 0; i < level; ++i) {
    const int x = left + i * (width + gap);
    // Bars share the bottom edge and grow by one step each: with a step of 3, the first is 3 high
    // and the tenth 30.
    volumePanel().fillRect(platform::Rect{x, bottom - (i + 1) * step, x + width, bottom}, kScreenWhite);
  }
  updateScreen();
}

void NavigationScreen::volumeUp() { stepVolume(1); }
void NavigationScreen::volumeDown() { stepVolume(-1); }

// The test sound is the first of the voice folder's files that exists, the
// voice's own phrase last.
void NavigationScreen::stepVolume(int direction) {
  // Steps start from the rounded level, so the volume lands on a multiple of ten: 44 goes up to 50
  // or down to 30. An unreadable 255 counts as level 10 and goes down to 90. With the two ends
  // refused here, the new value stays within 0 to 100 and fits the byte.
  const int level = volumeLevel();
  if ((direction > 0 && level == kMaxLevel) || (direction < 0 && level == 0)) return;
  context_.soundPlayer()->setVolume(static_cast<uint8_t>(10 * level + 10 * direction));
  const std::u16string folder = context_.voiceFolder();
  // The names are appended directly, so the folder text has to end with its separator.
  const std::u16string first = folder + (direction > 0 ? u"volume_up.wav" : u"volume_down.wav");
  const std::u16string test = folder + u"volume_test.wav";
  const std::u16string phrase = folder + (direction > 0 ? u"A-SM-02-00.wav" : u"A-SM-06-00.wav");
  // The phrase is the last resort and is passed on without a check that it exists.
  const std::u16string& sound = fileExists(first, false) ? first : (fileExists(test, false) ? test : phrase);
  context_.soundPlayer()->playFile(kVolumeSoundName, sound, sound::kQueueReplace);
  // A step may also be asked for with the controls closed, when the bar's sprites do not exist.
  if (volumeOpen_) drawLevelBar();
}

std::string NavigationScreen::dumpJson() const {
  std::string json = "{";
  for (int pane = 1; pane <= 2; ++pane) {
    const int kind = paneKind(pane);
    const PaneTexts texts = paneTexts(kind);
    // Each pane object ends with a comma, which is valid because the details member follows.
    json += "\"pane" + std::to_string(pane) + "\": {\"kind\": " + std::to_string(kind) +
            ", \"title\": " + platform::jsonString(platform::utf16ToUtf8(texts.title)) +
            ", \"value\": " + platform::jsonString(platform::utf16ToUtf8(texts.value)) +
            ", \"unit\": " + platform::jsonString(platform::utf16ToUtf8(texts.unit)) + "}, ";
  }
  return json + "\"details\": " + (detailsVisible() ? "true" : "false") +
         ", \"volumeOpen\": " + (volumeOpen_ ? "true" : "false") +
         ", \"volumeLevel\": " + std::to_string(volumeLevel()) + "}";
}

}  // namespace korvane

// korvane::NavigationScreen, the overlay drawn over the map while the driver
// navigates: the manoeuvre panel along the bottom (arrow, distance, street
// or message, satellite bars), two info panes of the driver's choice, the
// details page with every route and GPS value, and the volume controls with
// a test sound. The navigation controller creates it when navigation
// starts, hands it a record and a fix on every fix and deletes it when
// navigation stops. It redraws its sprites; composing and presenting the
// frame is the caller's, except where a tap changes what is shown.
//
// Lengths are layout units scaled by the screen metrics term by term
// (W - 85 is W - scaledX(85)), except that the panel's texts and panes
// stand where screens/NavigationPanelLayout.h fits them to the fonts. GUI
// thread only.
#ifndef AMBREL_SCREENS_NAVIGATION_SCREEN_H_
#define AMBREL_SCREENS_NAVIGATION_SCREEN_H_

#include <cstdint>
#include <string>

#include "app/ASprite.h"
#include "app/Aurora.h"
#include "foundation/packed_date_time.h"
#include "gps_core/GpsFixRecord.h"
#include "screens/NavigationPanelLayout.h"
#include "screens/ManoeuvreAhead.h"

namespace korvane {

class ResourceContainer;

// The info-pane kinds, by their settings value.
enum PaneKind : int {
  kPaneTta = 0,
  kPaneEta,
  kPaneTtm,
  kPaneDst,
  kPaneAlt,
  kPaneSpd,
  kPaneSat,
  kPaneAzi,
  kPaneLat,
  kPaneLon,
  kPaneTime,
  kPaneDate,
  kPaneGpsTime,
  kPaneKindCount
};

struct PaneKindRow {
  const char16_t* settingValue;
  const char16_t* title;
  uint32_t textId;  // the row label of the details page and the settings
};

// Indexed by PaneKind.
extern const PaneKindRow kPaneKinds[kPaneKindCount];

// The kind whose settings value is `value`; kPaneTta for any other text.
int paneKindOf(const std::u16string& value);
// The arrow image of the manoeuvre: large 1 the large id, 0 the small one,
// any other value 0; 0 as well for a kind or direction without image.
int maneuverIconId(const ManoeuvreAhead& record, int large);
// Text 270 + n for a roundabout's exit n of 1..15; 287 for keep left (direction
// 0), 286 for keep right; 0 otherwise.
uint32_t manoeuvreHintTextId(const ManoeuvreAhead& record);
// The height of the panel's opaque band: scaledY(68).
int navigationPanelHeight();
// "hh:mm:ss", the hours with at least two digits.
std::u16string formatDuration(uint32_t seconds);
// The packed GPS date and time moved by `seconds`, the date carried; an
// unset date when the fields are no calendar moment (month 13, hour 25).
nolt::PackedDateTime dateTimeShifted(uint32_t date, uint32_t time, int64_t seconds);

class NavigationScreen {
 public:
  // The pane kinds from "/NAV/pane1" and "/NAV/pane2"; the panel, the
  // panes, the details page and the volume button made hidden. A sprite
  // that cannot be made throws the drawing layer's exception.
  explicit NavigationScreen(ResourceContainer& context);
  // Closes the volume controls and removes every sprite.
  ~NavigationScreen();
  NavigationScreen(const NavigationScreen&) = delete;
  NavigationScreen& operator=(const NavigationScreen&) = delete;

  // Copies both, shows and redraws the panel, the panes, the volume button
  // and (while visible) the details page. Does not compose or present.
  void update(const ManoeuvreAhead& record, const GpsFixRecord& fix);
  // Kept for the next update.
  void setPaneKinds(int pane1, int pane2);

  // Each shows the change on the screen.
  void showDetails();
  void hideDetails();
  void openVolumeControls();
  void closeVolumeControls();
  // A step of 10 percent and the test sound; nothing at level 10 (up) or
  // level 0 (down).
  void volumeUp();
  void volumeDown();

  // The volume as the controls show it: round(volume / 10), 0..10 (a
  // volume the player cannot read counts as 10).
  int volumeLevel() const;
  bool detailsVisible() const;
  bool volumeOpen() const { return volumeOpen_; }
  int paneKind(int pane) const { return pane == 1 ? pane1Kind_ : pane2Kind_; }
  const ManoeuvreAhead& record() const { return record_; }

  // A pane's three texts; each may be empty. A time has a short form,
  // hours and minutes, drawn where the whole value is wider than the pane.
  struct PaneTexts {
    std::u16string title;
    std::u16string value;
    std::u16string unit;
    std::u16string shortValue;
  };
  PaneTexts paneTexts(int kind) const;
  // The details page's first row: local time " / " local date; empty
  // without a GPS date and time.
  std::u16string localClockText() const;

  // Where the panel's texts and panes stand, fitted to the fonts.
  const NavigationPanelLayout& panelLayout() const { return layout_; }
  Sprite& panel() { return **panel_; }
  Sprite& pane(int pane) { return pane == 1 ? **pane1_ : **pane2_; }
  Sprite& details() { return **details_; }
  Sprite& volumeButton() { return **volumeButton_; }
  // Only while the controls are open.
  Sprite& volumePanel() { return **volumePanel_; }

  // {"paneN": {"kind", "title", "value", "unit"} for N 1 and 2,
  // "details", "volumeOpen", "volumeLevel"}.
  std::string dumpJson() const;

 private:
  // One handler for every tap target: the pointer code 1 (a tap) only.
  class TapEvent : public ASprite::ASpriteEvent {
   public:
    using Action = void (NavigationScreen::*)();
    TapEvent(NavigationScreen& screen, Action action) : screen_(screen), action_(action) {}
    void onPointer(int kind) override;

   private:
    NavigationScreen& screen_;
    Action action_;
  };

  Aurora::SpritePosition makeSprite(int width, int height, int x, int y, int z, int opacity,
                                    ASprite::ASpriteEvent* event);
  void toggleDetails();
  void toggleVolume();
  void drawPanel();
  void drawDistance(const std::u16string& number, const std::u16string& unit);
  void drawStreet(const std::u16string& text);
  void drawPane(Sprite& pane, int kind);
  void drawDetails();
  void drawLevelBar();
  void stepVolume(int direction);
  // The GPS clock in local time, or an unset date.
  nolt::PackedDateTime localGpsTime() const;
  // The local time of arrival, with or without its seconds; empty when
  // unknown.
  std::u16string arrivalText(bool withSeconds) const;
  PanelFonts panelFonts() const;
  int fontHeight(int kind) const;
  int textWidth(int kind, const std::u16string& text) const;
  void updateScreen();

  ResourceContainer& context_;
  Aurora& aurora_;
  NavigationPanelLayout layout_;
  TapEvent editPane1Event_{*this, &NavigationScreen::toggleDetails};
  TapEvent editPane2Event_{*this, &NavigationScreen::toggleDetails};
  TapEvent volumeControlEvent_{*this, &NavigationScreen::toggleVolume};
  TapEvent volumeUpEvent_{*this, &NavigationScreen::volumeUp};
  TapEvent volumeDownEvent_{*this, &NavigationScreen::volumeDown};
  Aurora::SpritePosition panel_;
  Aurora::SpritePosition pane1_;
  Aurora::SpritePosition pane2_;
  Aurora::SpritePosition details_;
  Aurora::SpritePosition volumeButton_;
  bool volumeOpen_ = false;
  Aurora::SpritePosition volumeUpButton_;
  Aurora::SpritePosition volumeDownButton_;
  Aurora::SpritePosition volumePanel_;
  int pane1Kind_ = kPaneTta;
  int pane2Kind_ = kPaneTta;
  ManoeuvreAhead record_;
  GpsFixRecord fix_ = clearedGpsFix();
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_NAVIGATION_SCREEN_H_

/*
 * Builds, lays out and draws the tuner page and turns its button presses into the events given to
 * the constructor. automatic_ links the parts: setAutomatic() stores it, disables the manual
 * tuning buttons to match and has the search button redrawn, at which point pictureOf() picks the
 * picture from it. The page does no tuning itself; the owner of the events does that and reports
 * back through setAutomatic() and setStationText().
 */
#include "screens/TunerPage.h"

#include "app/Aurora.h"
#include "app/FontFactory.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "platform/dc.h"
#include "platform_gui/dialogs.h"

namespace korvane {
namespace {

constexpr int kStationLabel = 1085;
constexpr int kFrequencyLabel = 1086;
constexpr int kUpPicture = 473;
constexpr int kDownPicture = 474;
constexpr int kEnterPicture = 475;
constexpr int kAutomaticPicture = 471;
constexpr int kManualPicture = 472;
constexpr std::u16string_view kMeasuredLine = u"TEST TEST TEST TEST TEST TEST TEST";

}  // namespace

TunerPage::TunerPage(ResourceContainer& context, AEvent* tuneUp, AEvent* tuneDown, AEvent* enterFrequency,
                     AEvent* automatic)
    : WizardPage(context),
      tuneUp_(tuneUp),
      tuneDown_(tuneDown),
      enterFrequency_(enterFrequency),
      automaticEvent_(automatic),
      labelFont_(createGdiFont(3)),
      stationFont_(createGdiFont(4)) {
  templateId_ = kTemplate;
}

TunerPage::~TunerPage() = default;

platform::WindowHandle TunerPage::create(platform::WindowHandle parent) {
  const platform::WindowHandle page = createFromTemplate(parent);
  for (int id : {kStationLabel, kFrequencyLabel}) {
    // The control is given only the font's handle; the page keeps the font itself, so it must not
    // replace labelFont_ while the controls use it.
    platform::sendMessage(platform::getDlgItem(page, id), platform::kWmSetFont,
                          reinterpret_cast<uintptr_t>(labelFont_.get()), 0);
  }
  platform::sendMessage(platform::getDlgItem(page, kStation), platform::kWmSetFont,
                        reinterpret_cast<uintptr_t>(stationFont_.get()), 0);
  return page;
}

void TunerPage::setAutomatic(bool on) {
  automatic_ = on;
  for (int id : {kTuneUp, kTuneDown, kEnterFrequency}) platform::enableWindow(platform::getDlgItem(window(), id), !on);
  // The enabled state of this button does not change, so it needs an explicit redraw to show its
  // other picture.
  platform::invalidateRect(platform::getDlgItem(window(), kAutomatic), nullptr, false);
}

void TunerPage::setStationText(std::u16string_view text) {
  platform::setWindowText(platform::getDlgItem(window(), kStation), text);
}

void TunerPage::place(int controlId, int x, int y, int width, int height) {
  platform::setWindowPos(platform::getDlgItem(window(), controlId), x, y, width, height,
                         platform::kSwpNoZOrder | platform::kSwpNoActivate);
}

void TunerPage::layout() {
  platform::Rect area;
  pageClientRect(area);
  // The title bar is taken off before the middle is computed, so the buttons are centred in the
  // space below it.
  area.top += titleBarHeight();
  platform::Dc dc;
  dc.selectFont(labelFont_.get());
  // Only the height of the sample text is used, with a tenth added as spacing: a height of 20
  // gives lines of 22.
  const int line = static_cast<int>(1.1 * dc.getTextExtent(kMeasuredLine).cy);
  const int u = scaledX(40) / 2;
  const int v = scaledY(40) / 2;
  const int buttonHeight = scaledY(40);
  const int centre = (area.left + area.right) / 2;
  const int middle = (area.top + area.bottom) / 2;
  place(kStationLabel, area.left, area.top, area.width(), line);
  place(kStation, area.left, area.top + line, area.width(), scaledY(32));
  // The label fills the row to the right of the search button, its line centred on the button's
  // height.
  place(kFrequencyLabel, centre - u, middle + v - line / 2, area.width() / 2, line);
  place(kAutomatic, centre - 3 * u, middle, 2 * u, buttonHeight);
  // The lower three buttons are each 2 * u wide and touch each other, spanning centre - 3 * u to
  // centre + 3 * u. With u = 20 and centre = 160 they start at 100, 140 and 180 and end at 220.
  place(kTuneDown, centre - 3 * u, middle + buttonHeight, 2 * u, buttonHeight);
  place(kEnterFrequency, centre - u, middle + buttonHeight, 2 * u, buttonHeight);
  place(kTuneUp, centre + u, middle + buttonHeight, 2 * u, buttonHeight);
}

void TunerPage::onCommand(int id, int, intptr_t) {
  AEvent* event = nullptr;
  switch (id) {
    case kTuneUp: event = tuneUp_; break;
    case kTuneDown: event = tuneDown_; break;
    case kEnterFrequency: event = enterFrequency_; break;
    case kAutomatic: event = automaticEvent_; break;
    default: return;
  }
  // The event is called without a null check, so the constructor needs four valid events.
  event->handle(window());
}

int TunerPage::pictureOf(int controlId) const {
  switch (controlId) {
    case kTuneUp: return kUpPicture;
    case kTuneDown: return kDownPicture;
    case kEnterFrequency: return kEnterPicture;
    case kAutomatic: return automatic_ ? kAutomaticPicture : kManualPicture;
    // 0 means that the control has no picture, and onDrawItem() then leaves it undrawn.
    default: return 0;
  }
}

void TunerPage::onDrawItem(uintptr_t, intptr_t lParam) {
  // For this message lParam carries the address of the draw item, which is only borrowed for the
  // call.
  const auto& draw = *reinterpret_cast<const platform::DrawItem*>(lParam);
  const int picture = pictureOf(draw.id);
  if (picture == 0) return;
  Aurora::drawButton(*draw.dc, draw.rect, picture, (draw.state & platform::kOdsSelected) != 0,
                     (draw.state & platform::kOdsDisabled) != 0, *context().skinLibrary(),
                     (draw.state & platform::kOdsFocus) != 0, context().nightMode(), false);
}

}  // namespace korvane

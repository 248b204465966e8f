/*
 * Turns two typed texts, latitude then longitude, into one map point in milliseconds of arc. Each
 * entry page parses its own text and switches the wizard's Next button on every edit, while the
 * wizard sets the button again after a page turn, because no edit happens then. Next on the second
 * page checks the finished point against the boundaries of the atlas sheets before it ends the
 * screen. Both pages live as long as the wizard, so the point is read from their current texts and
 * not stored.
 */
#include "screens/GotoDialog.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>

#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "foundation/angle_units.h"
#include "foundation/coordinate_text.h"
#include "mapdata/AtlasTree.h"
#include "platform_gui/dialogs.h"

namespace korvane {
namespace {

using nolt::kRadiansPerDegree;
using nolt::kRadiansPerMas;
using nolt::kMasPerRadian;
constexpr int kDegreesStyle = 1;
constexpr int kDigitsAndLettersLayout = 4;
constexpr uint32_t kLatitudeTitle = 375;
constexpr uint32_t kLongitudeTitle = 376;
constexpr uint32_t kGotoWarningTitle = 227;
constexpr uint32_t kOutsideText = 446;

bool hasDigit(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

GotoDialog::CoordPage::CoordPage(ResourceContainer& context, std::u16string_view text, double limitDegrees,
                                 uint32_t titleId)
    : InputPage(context, text, false, false), limit_(limitDegrees * kRadiansPerDegree) {
  setTitleById(titleId);
}

void GotoDialog::CoordPage::onInitDialog() {
  InputPage::onInitDialog();
  keyboard().setLayout(kDigitsAndLettersLayout, false);
}

// The base class handles the edit first. The button belongs to the window that hosts the page,
// hence the step to the parent.
void GotoDialog::CoordPage::onCommand(int id, int notifyCode, intptr_t lParam) {
  InputPage::onCommand(id, notifyCode, lParam);
  if (id != kEntryLine || notifyCode != platform::kEnChange) return;
  const platform::WindowHandle host = platform::getParent(window());
  platform::enableWindow(platform::getDlgItem(host, kNextButton), value() != kUnusable);
}

int GotoDialog::CoordPage::valueOf(std::u16string_view text, double limitRadians) {
  // Text without a digit would read as 0 degrees, a point the driver never
  // meant.
  if (!hasDigit(text)) return kUnusable;
  // The parser takes a pointer without a length and a view need not end in a zero, so the text is
  // copied.
  const std::u16string terminated(text);
  const double radians = nolt::parseCoordinateText(terminated.c_str(), kDegreesStyle);
  if (std::fabs(radians) > limitRadians) return kUnusable;
  // Rounds to the nearest unit, also below zero. "51 30 26" is 185426 seconds and gives 185426000;
  // even 180 degrees is 648000000, so no accepted value can equal kUnusable.
  return static_cast<int>(std::floor(radians * kMasPerRadian + 0.5));
}

std::string GotoDialog::CoordPage::dumpItems() const { return "{\"value\": " + std::to_string(value()) + "}"; }

void GotoDialog::createPages() {
  auto latitude = std::make_unique<CoordPage>(context(), coordinateText(start_.y), 90, kLatitudeTitle);
  auto longitude = std::make_unique<CoordPage>(context(), coordinateText(start_.x), 180, kLongitudeTitle);
  // The plain pointers are taken before the moves, which leave the unique_ptrs empty.
  latitude_ = latitude.get();
  longitude_ = longitude.get();
  addPage(std::move(latitude));
  addPage(std::move(longitude));
  setCurrentPage(0);
}

void GotoDialog::onNext(platform::WindowHandle host) {
  if (currentPage() == 0) {
    ClassicWizard::onNext(host);
    // The page has turned by now, so this judges the longitude text.
    updateNext();
    return;
  }
  if (!insideAtlas(point())) {
    MessageDialog message(context(), Dialog::kNextOnly, 0);
    message.setTextIds(kGotoWarningTitle, kOutsideText);
    message.showModal(host);
    return;
  }
  platform::endDialog(host, kConfirmed);
}

void GotoDialog::onBack(platform::WindowHandle host) {
  ClassicWizard::onBack(host);
  updateNext();
}

void GotoDialog::updateNext() {
  const CoordPage* shown = currentPage() == 0 ? latitude_ : longitude_;
  enableButton1008(shown->value() != kUnusable);
}

// Inside when a sheet in use covers the point; an atlas whose sheets give
// no boundary covers every point.
bool GotoDialog::insideAtlas(TmPoint<int> point) {
  // Without an atlas there is nothing to check against, and the point is accepted.
  if (context().atlas() == nullptr) return true;
  bool bounded = false;
  for (const AtlasSheet& sheet : context().atlas()->sheetStore()) {
    // Sheets that are not active or have an empty box neither accept the point nor count as a
    // boundary. The edges of a box belong to it.
    if (sheet.state != AtlasSheet::kActive || sheet.boundary == geometry::emptyBox) continue;
    bounded = true;
    const geometry::Box& box = sheet.boundary;
    if (point.x >= box.minX && point.x <= box.maxX && point.y >= box.minY && point.y <= box.maxY) return true;
  }
  return !bounded;
}

TmPoint<int> GotoDialog::point() const { return {longitude_->value(), latitude_->value()}; }

std::u16string GotoDialog::pointText() const {
  const TmPoint<int> entered = point();
  return coordinateText(entered.y) + u"; " + coordinateText(entered.x);
}

std::u16string GotoDialog::coordinateText(int mas) {
  char16_t text[64];
  nolt::formatCoordinate(text, std::size(text), mas * kRadiansPerMas, kDegreesStyle, true);
  return text;
}

}  // namespace korvane

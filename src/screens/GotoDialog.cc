#include "screens/GotoDialog.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/coordinate_text.h"
#include "platform/gui/dialogs.h"

namespace korvane {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kRadiansPerMas = 4.84813681109536e-9;
constexpr double kMasPerRadian = 206264806.24709636;
constexpr int kDegreesStyle = 1;
constexpr int kDigitsAndLettersLayout = 4;
constexpr uint32_t kLatitudeTitle = 375;
constexpr uint32_t kLongitudeTitle = 376;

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

void GotoDialog::CoordPage::onCommand(int id, int notifyCode, intptr_t lParam) {
  InputPage::onCommand(id, notifyCode, lParam);
  if (id != kEntryLine || notifyCode != platform::kEnChange) return;
  const platform::WindowHandle host = platform::getParent(window());
  platform::enableWindow(platform::getDlgItem(host, kNextButton), value() != kUnusable);
}

int GotoDialog::CoordPage::valueOf(std::u16string_view text, double limitRadians) {
  if (text.empty()) return kUnusable;
  const std::u16string terminated(text);
  const double radians = nolt::parseCoordinateText(terminated.c_str(), kDegreesStyle);
  if (std::fabs(radians) > limitRadians) return kUnusable;
  return static_cast<int>(std::floor(radians * kMasPerRadian + 0.5));
}

std::string GotoDialog::CoordPage::dumpItems() const { return "{\"value\": " + std::to_string(value()) + "}"; }

void GotoDialog::createPages() {
  auto latitude = std::make_unique<CoordPage>(context(), coordinateText(start_.y), 90, kLatitudeTitle);
  auto longitude = std::make_unique<CoordPage>(context(), coordinateText(start_.x), 180, kLongitudeTitle);
  latitude_ = latitude.get();
  longitude_ = longitude.get();
  addPage(std::move(latitude));
  addPage(std::move(longitude));
  setCurrentPage(0);
}

void GotoDialog::onNext(platform::WindowHandle host) {
  if (currentPage() == 0) {
    ClassicWizard::onNext(host);
    enableButton1008(true);
    return;
  }
  platform::endDialog(host, kConfirmed);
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

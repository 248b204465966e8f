/*
 * Builds a values page and a menu, and turns each menu choice into a call on the application. The
 * counters held here are copies for display: a choice does not alter them itself, and after
 * construction they change only through showValues, which createPages also uses for the first
 * fill.
 */
#include "screens/OdometerManager.h"

#include <memory>

#include "app/AKorvaneApplication.h"
#include "app/MenuBuilder.h"
#include "app/ResourceContainer.h"
#include "app/StaticPage.h"
#include "foundation/unit_convertor.h"

namespace korvane {
namespace {

constexpr int kValuesTemplate = 99;
constexpr uint32_t kValuesTitle = 187;
constexpr uint32_t kMenuTitle = 190;
constexpr int kPrivateControl = 1072;
constexpr int kBusinessControl = 1074;
constexpr int kTotalControl = 1076;
constexpr int kActiveControl = 1077;
constexpr int kDistanceDigits = 3;

}  // namespace

OdometerManager::OdometerManager(ResourceContainer& context, uint32_t privateMetres,
                                 uint32_t businessMetres, uint32_t totalMetres, uint32_t activeText)
    : ClassicWizard(context),
      private_(privateMetres),
      business_(businessMetres),
      total_(totalMetres),
      activeText_(activeText) {}

void OdometerManager::createPages() {
  auto owned = std::make_unique<StaticPage>(context(), kValuesTemplate, 0);
  valuesPage_ = owned.get();
  valuesPage_->setTitleById(kValuesTitle);
  addPage(std::move(owned));
  // Must follow the assignment of valuesPage_, because showValues writes nothing to the screen
  // while that pointer is null.
  showValues(private_, business_, total_, activeText_);
  MenuBuilder builder(context(), *this);
  builder.setTitleId(kMenuTitle);
  // The events pass 0 for private, 1 for business and 3 for all. These are not OdometerGui's
  // kPrivate and kBusiness, whose values are the other way round.
  builder.addItemIds(&usePrivate_, 186, 247, 0, 0, 0);
  builder.addItemIds(&resetPrivate_, 191, 253, 0, 0, 0);
  builder.addItemIds(&useBusiness_, 189, 255, 0, 0, 0);
  builder.addItemIds(&resetBusiness_, 192, 251, 0, 0, 0);
  builder.addItemIds(&resetAll_, 193, 249, 0, 0, 0);
}

void OdometerManager::showValues(uint32_t privateMetres, uint32_t businessMetres, uint32_t totalMetres,
                                 uint32_t activeText) {
  private_ = privateMetres;
  business_ = businessMetres;
  total_ = totalMetres;
  activeText_ = activeText;
  // Before createPages has run only the copies are updated; the page picks them up when it is
  // built.
  if (valuesPage_ == nullptr) return;
  valuesPage_->setItemText(kPrivateControl, distanceText(private_));
  valuesPage_->setItemText(kBusinessControl, distanceText(business_));
  valuesPage_->setItemText(kTotalControl, distanceText(total_));
  // Id 0 stands for no active counter, so the field is blanked to remove a name shown earlier.
  if (activeText_ == 0) {
    valuesPage_->setItemText(kActiveControl, u"");
  } else {
    valuesPage_->setItemTextById(kActiveControl, activeText_);
  }
}

std::u16string OdometerManager::distanceText(uint32_t metres) {
  std::u16string text;
  context().unitConvertor()->format(metres, nolt::UnitConvertor::kLength, text, kDistanceDigits, 0);
  return text;
}

void OdometerManager::CounterEvent::handle(platform::WindowHandle) {
  AKorvaneApplication& application = *manager_.context().application();
  if (reset_) {
    application.resetOdometer(counter_);
  } else {
    application.setOdometerCounter(counter_);
  }
  // Runs after either call, whatever the application did with the choice.
  manager_.onBack(manager_.hostWindow());
}

}  // namespace korvane

/*
 * Makes the page, hands it to the wizard base, then fills its controls by id. The memory line
 * comes from a static formatter that works only on the status it is given.
 */
#include "app/AboutDialog.h"

#include <memory>

#include "app/ResourceContainer.h"
#include "app/StaticPage.h"
#include "foundation/unit_convertor.h"

namespace korvane {
namespace {

constexpr uint32_t kTitleText = 122;
constexpr uint32_t kProgramNameText = 118;

}  // namespace

void AboutDialog::createPages() {
  auto owned = std::make_unique<StaticPage>(context(), kPageTemplate, 0);
  // Moving the unique_ptr leaves the page object where it is, so this reference still names it
  // after ownership has passed to addPage.
  StaticPage& page = *owned;
  page.setTitleById(kTitleText);
  addPage(std::move(owned));
  page.setItemTextById(kNameControl, kProgramNameText);
  page.setItemText(kVersionControl, context().versionText());
  page.setItemText(kMemoryControl, memoryText(platform::memoryStatus()));
}

std::u16string AboutDialog::memoryText(const platform::MemoryStatus& status) {
  nolt::UnitConvertor convertor;
  convertor.selectSystem(nolt::UnitConvertor::kMetric);
  std::u16string physical, available;
  convertor.format(static_cast<double>(status.availablePhysical), nolt::UnitConvertor::kMemorySize, physical, 3, 0);
  // With 2 GB physical and 3 GB virtual available only the P part is returned; equal figures also
  // stop here.
  if (status.availableVirtual >= status.availablePhysical) return u"P:" + physical;
  convertor.format(static_cast<double>(status.availableVirtual), nolt::UnitConvertor::kMemorySize, available, 3, 0);
  return u"P:" + physical + u" V:" + available;
}

}  // namespace korvane

/*
 * Lists vehicles as menu items and hands back the chosen one's id as the result of the modal run,
 * so an id has to differ from what a closed menu returns.
 */
#include "screens/CarTrackingCarsMenu.h"

#include <utility>

#include "app/MenuBuilder.h"
#include "platform_gui/dialogs.h"

namespace korvane {

namespace {

constexpr uint32_t kCarsMenuTitle = 208;

}  // namespace

CarTrackingCarsMenu::CarTrackingCarsMenu(ResourceContainer& context, tracking::ATracking& client,
                                         std::vector<int32_t> ids)
    : ClassicWizard(context), client_(client), ids_(std::move(ids)) {}

void CarTrackingCarsMenu::createPages() {
  MenuBuilder builder(context(), *this);
  builder.setTitleId(kCarsMenuTitle);
  events_.clear();
  for (size_t i = 0; i < ids_.size(); ++i) {
    const std::u16string name = client_.vehicleName(ids_[i]);
    if (name.empty()) continue;
    // Each event is a heap object of its own, so the pointer given to the builder stays valid when
    // events_ grows.
    events_.push_back(std::make_unique<CarEvent>(*this, ids_[i]));
    builder.addItem(events_.back().get(), name, 0, u"", 0, 0);
  }
}

void CarTrackingCarsMenu::CarEvent::handle(platform::WindowHandle) {
  platform::endDialog(menu_.hostWindow(), id_);
}

}  // namespace korvane

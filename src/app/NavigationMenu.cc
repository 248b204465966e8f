/*
 * Fills the menu with its six items, tying each to the event object that runs when it is chosen.
 */
#include "app/NavigationMenu.h"

#include "app/MenuBuilder.h"

namespace korvane {

void NavigationMenu::createPages() {
  MenuBuilder builder(context(), *this);
  builder.setTitleId(141);
  builder.addItemIds(&navigateTo_, 141, 285, 0, 0, 0);
  builder.addItemIds(&setDeparture_, 143, 271, 0, 0, 0);
  builder.addItemIds(&setWaypoint_, 145, 275, 0, 0, 0);
  builder.addItemIds(&setDestination_, 144, 273, 0, 0, 0);
  // The last argument picks the face: 0 while the road is allowed, 1 while it is avoided.
  const auto [page, item] = builder.addItemIds(&tools_, 360, 412, 395, 413, tools_.isEnabledForRouting() ? 0 : 1);
  builder.page(page).enableItem(item, tools_.hasElement());
  builder.addItemIds(&addToFavorites_, 146, 269, 0, 0, 0);
}

}  // namespace korvane

// The favourites' group list page that the browser and the group chooser
// share: the groups in the locale's order (key: the group id), with the
// buttons Add group and Manage group under the list. Every fill reads the
// groups afresh and disables the screen's Next until a group is chosen.
#ifndef AMBREL_SCREENS_FAVOURITE_GROUP_LIST_H_
#define AMBREL_SCREENS_FAVOURITE_GROUP_LIST_H_

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/MenuListPage.h"
#include "app/ScreenEvents.h"
#include "foundation/locale_compare.h"
#include "userobjects/favourites.h"

namespace usr {
class AUserObjectManager;
}

namespace korvane {

class Wizard;

// Sorts groups or points by name in the locale's order.
template <class Item>
void sortByLocaleName(std::vector<Item>& items) {
  std::sort(items.begin(), items.end(),
            [](const Item& a, const Item& b) { return nolt::compareStringLocale(a.name, b.name) < 0; });
}

class FavouriteGroupList {
 public:
  FavouriteGroupList(ResourceContainer& context, Wizard& screen);
  FavouriteGroupList(const FavouriteGroupList&) = delete;
  FavouriteGroupList& operator=(const FavouriteGroupList&) = delete;

  // Makes the page titled `titleId` and adds it to the screen.
  MenuListPage& create(uint32_t titleId);
  // The groups as rows, refilled; the screen's Next disabled.
  void fill();
  // The chosen group, if any.
  std::optional<usr::FavouriteCategory> selectedGroup() const;
  MenuListPage& page() { return *page_; }

 private:
  void addGroup(platform::WindowHandle);
  void manageGroup(platform::WindowHandle);

  ResourceContainer& context_;
  Wizard& screen_;
  MenuListPage* page_ = nullptr;  // owned by the screen
  BoundEvent<FavouriteGroupList> addGroupEvent_{*this, &FavouriteGroupList::addGroup};
  BoundEvent<FavouriteGroupList> manageGroupEvent_{*this, &FavouriteGroupList::manageGroup};
};

// Fills `page` with the groups of the context's user objects, sorted, and
// disables Next of `screen`.
void fillFavouriteGroups(ResourceContainer& context, ListViewPage& page, Wizard& screen);
// Replaces the rows of `page` by `groups` in the locale's order.
void showFavouriteGroups(ListViewPage& page, usr::FavouriteCategories groups);

// The user objects' favourites saved; a failure is logged.
void saveFavourites(ResourceContainer& context);

// Shows the message that a name is already taken (227 / 268).
void showNameTaken(ResourceContainer& context, platform::WindowHandle parent);

}  // namespace korvane

#endif  // AMBREL_SCREENS_FAVOURITE_GROUP_LIST_H_

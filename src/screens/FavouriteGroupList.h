// The favourites' group list page that the browser and the group chooser
// share: the groups in the locale's order (key: the group id), with the
// buttons Add group and Manage group under the list. Every fill reads the
// groups afresh and disables the screen's Next until a group is chosen.
#ifndef AMBREL_SCREENS_FAVOURITE_GROUP_LIST_H_
#define AMBREL_SCREENS_FAVOURITE_GROUP_LIST_H_

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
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

// The user objects' favourites saved; answers as saveFailureReason.
std::u16string saveFavourites(ResourceContainer& context);
// Tells that the favourites could not be saved, and why (227 / 500 and the
// reason).
void showNotSaved(ResourceContainer& context, platform::WindowHandle parent, const std::u16string& reason);

// Shows the message that a name is already taken (227 / 268).
void showNameTaken(ResourceContainer& context, platform::WindowHandle parent);
// Tells why a group name was not taken: 445 for a name the favourites
// refuse, 502 for one too long to store, else 501 (another group's, or an
// unreadable table's).
void showGroupNameRefused(ResourceContainer& context, platform::WindowHandle parent, const std::u16string& name);
// Once per run: the favourites tables that could not be read (444, then
// their file names one per line), when there are any.
void showUnreadableFavourites(ResourceContainer& context, platform::WindowHandle parent);

}  // namespace korvane

#endif  // AMBREL_SCREENS_FAVOURITE_GROUP_LIST_H_

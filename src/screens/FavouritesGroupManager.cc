/*
 * Offers deletion and renaming of the group whose id the caller gives. Both actions run their
 * change inside saveFailureReason and take an empty text as success. A success closes the dialog
 * with kIdOk, while a reason is shown and leaves the menu open for another try.
 */
#include "screens/FavouritesGroupManager.h"

#include <utility>

#include "app/InputDialog.h"
#include "app/MenuBuilder.h"
#include "app/ResourceContainer.h"
#include "platform_gui/dialogs.h"
#include "platform/message_box.h"
#include "screens/FavouriteGroupList.h"
#include "screens/SaveFailureMessage.h"
#include "userobjects/user_object_manager.h"

namespace korvane {

FavouritesGroupManager::FavouritesGroupManager(ResourceContainer& context, std::u16string groupName,
                                               uint32_t groupId)
    : ClassicWizard(context), groupName_(std::move(groupName)), groupId_(groupId) {}

FavouritesGroupManager::~FavouritesGroupManager() { saveFavourites(context()); }

void FavouritesGroupManager::createPages() {
  MenuBuilder menu(context(), *this);
  menu.setTitle(groupName_);
  menu.addItemIds(&deleteGroupEvent_, 184, 307, 0, 0, 0);
  menu.addItemIds(&renameGroupEvent_, 199, 325, 0, 0, 0);
}

void FavouritesGroupManager::onOk(platform::WindowHandle host) {
  saveFavourites(context());
  ClassicWizard::onOk(host);
}

void FavouritesGroupManager::deleteGroup(platform::WindowHandle) {
  // A table that cannot be deleted keeps its group; the screen stays.
  const std::u16string failure = saveFailureReason([&] { context().userObjects()->deleteCategory(groupId_); });
  if (!failure.empty()) {
    showNotSaved(context(), hostWindow(), failure);
    return;
  }
  platform::endDialog(hostWindow(), platform::kIdOk);
}

void FavouritesGroupManager::renameGroup(platform::WindowHandle) {
  InputDialog input(context(), u"", false, false, groupName_, false, false);
  input.setTitleById(199);
  if (input.showModal(hostWindow()) != kAnswerYes) return;
  // Two outcomes are kept apart here: failure tells that saving went wrong, renamed whether the
  // name was accepted. The failure has to be tested first, because renamed still holds false if
  // the call does not reach the assignment, and that would be told as a refused name.
  bool renamed = false;
  // The rename saves at once; a failed save leaves the group as it was.
  const std::u16string failure =
      saveFailureReason([&] { renamed = context().userObjects()->renameCategory(groupId_, input.text()); });
  if (!failure.empty()) {
    showNotSaved(context(), hostWindow(), failure);
  } else if (renamed) {
    // groupName_ and the menu title still hold the old name here; a change that kept the screen
    // open would have to renew both.
    platform::endDialog(hostWindow(), platform::kIdOk);
  } else {
    showGroupNameRefused(context(), hostWindow(), input.text());
  }
}

}  // namespace korvane

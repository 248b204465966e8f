/*
 * Puts a favourite into the group the user picks, either as a new point or by moving an existing
 * one. The caller runs prepare or prepareMove before showing the dialog, and the mode set there
 * decides what onNext does with the selected group. A change is made in the user objects first,
 * then saved, and taken back when the save reports a reason. Without a mode or a selected group,
 * onNext closes the dialog with 0.
 */
#include "screens/FavouriteNewManager.h"

#include <optional>

#include "app/InputDialog.h"
#include "app/ResourceContainer.h"
#include "platform_gui/dialogs.h"
#include "platform/message_box.h"
#include "userobjects/user_object_manager.h"

namespace korvane {

FavouriteNewManager::FavouriteNewManager(ResourceContainer& context)
    : ClassicWizard(context), groups_(context, *this) {}

FavouriteNewManager::~FavouriteNewManager() { saveFavourites(context()); }

void FavouriteNewManager::prepare(const std::u16string& name, TmPoint<int> position,
                                  const std::vector<magma::MpvIds>& ids) {
  mode_ = kAdd;
  name_ = name;
  position_ = position;
  // The entities are asked only when both coordinates are INT_MAX; a position such as (INT_MAX, 5)
  // is kept as given.
  if (position.x == INT_MAX && position.y == INT_MAX) position_ = context().userObjects()->entityPosition(ids);
}

void FavouriteNewManager::prepareMove(uint32_t pointId) {
  mode_ = kMove;
  pointId_ = pointId;
}

void FavouriteNewManager::createPages() {
  MenuListPage& page = groups_.create(kTitle);
  page.setRowSelectedEvent(&groupRowSelectedEvent_);
  page.setRowActivatedEvent(&groupRowActivatedEvent_);
  groups_.fill();
}

void FavouriteNewManager::onNext(platform::WindowHandle host) {
  const std::optional<usr::FavouriteCategory> group = groups_.selectedGroup();
  if (mode_ == kAdd && group) {
    InputDialog input(context(), u"", false, false, name_, false, false);
    input.setTitleById(224);
    if (input.showModal(host) != kAnswerYes) return;
    usr::AUserObjectManager& favourites = *context().userObjects();
    if (!favourites.addPoint(group->id, input.text(), position_)) {
      showNameTaken(context(), host);
      return;
    }
    const std::u16string failure = saveFavourites(context());
    if (failure.empty()) {
      platform::endDialog(host, platform::kIdOk);
      return;
    }
    // Not kept as if saved: the place leaves the group again (its table on
    // disk is still the one before) and the chooser stays for another try.
    for (const usr::FavouritePoint& point : favourites.categoryPoints(group->id)) {
      if (point.name == input.text()) favourites.removePoint(point.id);
    }
    showNotSaved(context(), host, failure);
  } else if (mode_ == kMove && group) {
    usr::FavouritePoint moved;
    // The point is read before the move, because moved.category is the group to return to. If
    // point 12 goes from group 3 to group 7 and the save fails, it is moved back to 3; an id that
    // was not found has no such group and gets no second move.
    const bool known = context().userObjects()->pointById(pointId_, moved);
    context().userObjects()->movePoint(pointId_, group->id);
    const std::u16string failure = saveFavourites(context());
    if (failure.empty()) {
      platform::endDialog(host, platform::kIdOk);
      return;
    }
    if (known) context().userObjects()->movePoint(pointId_, moved.category);
    showNotSaved(context(), host, failure);
  } else {
    platform::endDialog(host, 0);
  }
}

void FavouriteNewManager::onOk(platform::WindowHandle host) {
  saveFavourites(context());
  ClassicWizard::onOk(host);
}

}  // namespace korvane

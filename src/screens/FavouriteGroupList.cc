#include "screens/FavouriteGroupList.h"

#include <memory>
#include <string>

#include "app/InputDialog.h"
#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "app/Wizard.h"
#include "foundation/exception.h"
#include "foundation/site_log.h"
#include "screens/FavouritesGroupManager.h"
#include "userobjects/user_object_manager.h"

namespace korvane {

namespace {

constexpr uint32_t kAddGroupText = 405;
constexpr uint32_t kManageGroupText = 406;
constexpr int kAddGroupIcon = 269;
constexpr int kManageGroupIcon = 281;

}  // namespace

FavouriteGroupList::FavouriteGroupList(ResourceContainer& context, Wizard& screen)
    : context_(context), screen_(screen) {}

MenuListPage& FavouriteGroupList::create(uint32_t titleId) {
  auto page = std::make_unique<MenuListPage>(context_);
  page_ = page.get();
  screen_.addPage(std::move(page));
  page_->setTitleById(titleId);
  page_->setListMode(ListView::kIconText);
  page_->addListItem(&addGroupEvent_, kAddGroupText, kAddGroupIcon);
  page_->addListItem(&manageGroupEvent_, kManageGroupText, kManageGroupIcon);
  return *page_;
}

void FavouriteGroupList::fill() { fillFavouriteGroups(context_, *page_, screen_); }

std::optional<usr::FavouriteCategory> FavouriteGroupList::selectedGroup() const {
  if (page_->list().selectedIndex() < 0) return std::nullopt;
  const std::string key = page_->selectedKey();
  if (key.empty()) return std::nullopt;
  usr::FavouriteCategory group;
  group.id = static_cast<uint32_t>(std::stoul(key));
  group.name = page_->selectedText();
  return group;
}

void FavouriteGroupList::addGroup(platform::WindowHandle) {
  InputDialog input(context_, u"", false, false, u"", false, false);
  input.setTitleById(kAddGroupText);
  if (input.showModal(screen_.hostWindow()) != kAnswerYes) return;
  if (context_.userObjects->addCategory(input.text())) fill();
}

void FavouriteGroupList::manageGroup(platform::WindowHandle) {
  const std::optional<usr::FavouriteCategory> group = selectedGroup();
  if (!group) {
    MessageDialog message(context_, Dialog::kNextOnly, 2);
    message.setTextIds(171, 407);
    message.showModal(screen_.hostWindow());
    return;
  }
  FavouritesGroupManager manager(context_, group->name, group->id);
  if (manager.doModal(screen_.hostWindow()) != 0) fill();
}

void fillFavouriteGroups(ResourceContainer& context, ListViewPage& page, Wizard& screen) {
  showFavouriteGroups(page, context.userObjects->favouriteCategories());
  screen.enableButton1008(false);
}

void showFavouriteGroups(ListViewPage& page, usr::FavouriteCategories groups) {
  page.refresh();
  sortByLocaleName(groups);
  for (const usr::FavouriteCategory& group : groups) page.addRow(group.name, std::to_string(group.id), u"", 0, 0, {});
}

void saveFavourites(ResourceContainer& context) {
  try {
    context.userObjects->save();
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
  }
}

void showNameTaken(ResourceContainer& context, platform::WindowHandle parent) {
  MessageDialog message(context, Dialog::kNextOnly, 0);
  message.setTextIds(227, 268);
  message.showModal(parent);
}

}  // namespace korvane

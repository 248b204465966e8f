/*
 * Shows the favourite groups in a list page below two fixed items, one to add a group and one to
 * manage the selected group. create must run before the other members are used, since it sets the
 * page pointer they work on. Each group row carries its id as decimal text in the key, which
 * selectedGroup turns back into a number. The free functions fill lists, save and show messages,
 * and need no FavouriteGroupList object.
 */
#include "screens/FavouriteGroupList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/InputDialog.h"
#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "app/Wizard.h"
#include "foundation/decimal_reading.h"
#include "foundation/exception.h"
#include "foundation/site_log.h"
#include "platform/text_codec.h"
#include "screens/FavouritesGroupManager.h"
#include "screens/SaveFailureMessage.h"
#include "userobjects/serializator_simple.h"
#include "userobjects/user_object_manager.h"

namespace korvane {

namespace {

constexpr uint32_t kAddGroupText = 405;
constexpr uint32_t kManageGroupText = 406;
constexpr int kAddGroupIcon = 269;
constexpr int kManageGroupIcon = 281;
constexpr uint32_t kGroupWarningTitle = 227;
constexpr uint32_t kNotSavedText = 268;
constexpr uint32_t kUnreadableText = 444;
constexpr uint32_t kUnreadableUncopiedText = 447;
constexpr uint32_t kNameRefusedText = 445;
constexpr uint32_t kNotSavedBecauseText = 500;
constexpr uint32_t kGroupNameTakenText = 501;
constexpr uint32_t kNameTooLongText = 502;

}  // namespace

FavouriteGroupList::FavouriteGroupList(ResourceContainer& context, Wizard& screen)
    : context_(context), screen_(screen) {}

MenuListPage& FavouriteGroupList::create(uint32_t titleId) {
  auto page = std::make_unique<MenuListPage>(context_);
  // Kept before the move empties the smart pointer. The page belongs to the screen, so this
  // pointer is valid only as long as the screen keeps the page.
  page_ = page.get();
  screen_.addPage(std::move(page));
  page_->setTitleById(titleId);
  page_->setListMode(ListView::kIconText);
  page_->addListItem(&addGroupEvent_, kAddGroupText, kAddGroupIcon);
  page_->addListItem(&manageGroupEvent_, kManageGroupText, kManageGroupIcon);
  return *page_;
}

void FavouriteGroupList::fill() { fillFavouriteGroups(context_, *page_, screen_); }

// Rebuilds the group from the row alone, without asking the user objects: key "7" with the text
// "Work" gives id 7 and name "Work". The result is empty when no row is selected or the key is not
// a number.
std::optional<usr::FavouriteCategory> FavouriteGroupList::selectedGroup() const {
  if (page_->list().selectedIndex() < 0) return std::nullopt;
  const std::string key = page_->selectedKey();
  const std::optional<unsigned long> id = nolt::readDecimal<unsigned long>(key, {.cRuntime = true});
  if (!id) return std::nullopt;
  usr::FavouriteCategory group;
  group.id = static_cast<uint32_t>(*id);
  group.name = page_->selectedText();
  return group;
}

void FavouriteGroupList::addGroup(platform::WindowHandle) {
  // An empty entry may be confirmed: it is refused with its reason.
  InputDialog input(context_, u"", false, false, u"", true, false);
  input.setTitleById(kAddGroupText);
  if (input.showModal(screen_.hostWindow()) != kAnswerYes) return;
  // A refused name gets its reason. The name of a listed group does
  // nothing more (that group is there to choose); any other name that was
  // not stored (taken by a table that cannot be read, or not storable) is
  // told.
  usr::AUserObjectManager& favourites = *context_.userObjects();
  if (favourites.addCategory(input.text())) {
    // Saved at once: a group that could not be stored goes again.
    const std::u16string failure = saveFavourites(context_);
    if (!failure.empty()) {
      // addCategory is used here only for success or failure and gives no id, so the new group is
      // found again by its name. Without this removal the group would stay usable although it was
      // never saved.
      for (const usr::FavouriteCategory& group : favourites.favouriteCategories()) {
        if (group.name == input.text()) favourites.deleteCategory(group.id);
      }
      showNotSaved(context_, screen_.hostWindow(), failure);
      return;
    }
    fill();
    return;
  }
  const usr::FavouriteCategories groups = context_.userObjects()->favouriteCategories();
  const bool listed = std::any_of(groups.begin(), groups.end(),
                                  [&input](const usr::FavouriteCategory& group) { return group.name == input.text(); });
  if (!listed) showGroupNameRefused(context_, screen_.hostWindow(), input.text());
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
  // Rows are reloaded only for a result other than 0; otherwise the list and its selection stay as
  // they are.
  if (manager.doModal(screen_.hostWindow()) != 0) fill();
}

void fillFavouriteGroups(ResourceContainer& context, ListViewPage& page, Wizard& screen) {
  showFavouriteGroups(page, context.userObjects()->favouriteCategories());
  // The rows are new, so Next stays off until a group is chosen again.
  screen.enableButton1008(false);
}

void showFavouriteGroups(ListViewPage& page, usr::FavouriteCategories groups) {
  page.refresh();
  // The groups were passed by value, so sorting does not touch the caller's list.
  sortByLocaleName(groups);
  for (const usr::FavouriteCategory& group : groups) page.addRow(group.name, std::to_string(group.id), u"", 0, 0, {});
}

std::u16string saveFavourites(ResourceContainer& context) {
  // An empty text means that the save succeeded; addGroup relies on this.
  return saveFailureReason([&context] { context.userObjects()->save(); });
}

void showNotSaved(ResourceContainer& context, platform::WindowHandle parent, const std::u16string& reason) {
  showSaveFailure(context, parent, kNotSavedBecauseText, reason);
}

void showNameTaken(ResourceContainer& context, platform::WindowHandle parent) {
  MessageDialog message(context, Dialog::kNextOnly, 0);
  message.setTextIds(kGroupWarningTitle, kNotSavedText);
  message.showModal(parent);
}

void showGroupNameRefused(ResourceContainer& context, platform::WindowHandle parent, const std::u16string& name) {
  // Meant for a name that addCategory has already turned down. The tests run from refused to not
  // storable, and "taken" is simply what remains, so a valid, unused name would also be reported
  // as taken.
  const uint32_t reason = usr::favouriteNameRefused(name)    ? kNameRefusedText
                          : !usr::favouriteNameStorable(name) ? kNameTooLongText
                                                              : kGroupNameTakenText;
  MessageDialog message(context, Dialog::kNextOnly, 0);
  message.setTextIds(kGroupWarningTitle, reason);
  message.showModal(parent);
}

// Tells the user once per run which favourites tables cannot be read. The flag is shared by all
// callers and is set only when there is something to tell, so an earlier call without unreadable
// tables does not use up the message.
void showUnreadableFavourites(ResourceContainer& context, platform::WindowHandle parent) {
  static bool shown = false;
  const std::vector<std::u16string> tables = context.userObjects()->unreadableFavourites();
  if (shown || tables.empty()) return;
  // Set before the dialog opens, so a call made while it is showing returns at once.
  shown = true;
  // What is true of each table: its copy in backup/ is kept, or there is
  // none (backup/ was missing or never held it).
  std::u16string kept, uncopied;
  for (const std::u16string& table : tables) {
    (context.userObjects()->hasFavouritesBackup(table) ? kept : uncopied) += u"\n" + table;
  }
  std::u16string text;
  if (!kept.empty()) text = context.translator()->translateId(kUnreadableText) + kept;
  if (!uncopied.empty()) {
    // The line break is added only after a first section. With table A backed up and B not, the
    // text is the first heading, A, the second heading, B; with B alone it starts directly with
    // the second heading.
    text += (text.empty() ? u"" : u"\n") + context.translator()->translateId(kUnreadableUncopiedText) + uncopied;
  }
  MessageDialog message(context, Dialog::kNextOnly, 0);
  message.setTexts(context.translator()->translateId(kGroupWarningTitle), text);
  message.showModal(parent);
}

}  // namespace korvane

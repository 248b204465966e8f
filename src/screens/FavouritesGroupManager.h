// Renames or deletes one favourites group: a menu of Delete and Rename
// titled with the group's name. Both end the screen with IDOK when they
// change the group; every way out saves the favourites. GUI thread.
#ifndef AMBREL_SCREENS_FAVOURITES_GROUP_MANAGER_H_
#define AMBREL_SCREENS_FAVOURITES_GROUP_MANAGER_H_

#include <cstdint>
#include <string>

#include "app/ClassicWizard.h"
#include "app/ScreenEvents.h"

namespace korvane {

class FavouritesGroupManager : public ClassicWizard {
 public:
  FavouritesGroupManager(ResourceContainer& context, std::u16string groupName, uint32_t groupId);
  ~FavouritesGroupManager() override;

  void createPages() override;
  void onOk(platform::WindowHandle host) override;

 private:
  void deleteGroup(platform::WindowHandle);
  void renameGroup(platform::WindowHandle);

  std::u16string groupName_;
  uint32_t groupId_;
  BoundEvent<FavouritesGroupManager> deleteGroupEvent_{*this, &FavouritesGroupManager::deleteGroup};
  BoundEvent<FavouritesGroupManager> renameGroupEvent_{*this, &FavouritesGroupManager::renameGroup};
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_FAVOURITES_GROUP_MANAGER_H_

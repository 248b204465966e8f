// The group chooser: adds a new favourite to the group the user picks
// (prepare), or moves a point there (prepareMove). The group list offers
// Add group and Manage group; every way out saves the favourites. GUI
// thread.
#ifndef AMBREL_SCREENS_FAVOURITE_NEW_MANAGER_H_
#define AMBREL_SCREENS_FAVOURITE_NEW_MANAGER_H_

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "app/ClassicWizard.h"
#include "app/ScreenEvents.h"
#include "foundation/tm_point.h"
#include "mapdata/MpvData.h"
#include "screens/FavouriteGroupList.h"

namespace korvane {

class FavouriteNewManager : public ClassicWizard {
 public:
  static constexpr uint32_t kTitle = 131;

  explicit FavouriteNewManager(ResourceContainer& context);
  ~FavouriteNewManager() override;

  // A new favourite named `name` at `position`; a position whose both
  // coordinates are INT_MAX is taken from the entities `ids`.
  void prepare(const std::u16string& name, TmPoint<int> position, const std::vector<magma::MpvIds>& ids);
  // Moving the point `pointId`.
  void prepareMove(uint32_t pointId);

  void createPages() override;
  // Asks the new point's name (add) or moves the point (move) into the
  // chosen group; the screen ends with IDOK when done.
  void onNext(platform::WindowHandle host) override;
  void onOk(platform::WindowHandle host) override;

 private:
  enum Mode { kNone = 0, kAdd = 1, kMove = 2 };

  void groupSelected(platform::WindowHandle, const std::string&) { enableButton1008(true); }
  void groupActivated(platform::WindowHandle host, const std::string&) { onNext(host); }

  Mode mode_ = kNone;
  uint32_t pointId_ = 0;
  std::u16string name_;
  TmPoint<int> position_{INT_MAX, INT_MAX};
  FavouriteGroupList groups_;
  BoundDataEvent<FavouriteNewManager> groupRowSelectedEvent_{*this, &FavouriteNewManager::groupSelected};
  BoundDataEvent<FavouriteNewManager> groupRowActivatedEvent_{*this, &FavouriteNewManager::groupActivated};
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_FAVOURITE_NEW_MANAGER_H_

// The map info bubble: opened by a tap on the map in the point-information
// mode, it lists the objects drawn under the tapped point, one composed
// line each (row 302 when there is none), and offers to find the nearest
// points of interest around the point or to add the point to the
// favourites. Closes with OK when the find-nearest screen took an action. Built on the stack for one tap and run modally. GUI thread.
#ifndef AMBREL_SCREENS_BUBBLE_GUI_H_
#define AMBREL_SCREENS_BUBBLE_GUI_H_

#include <vector>

#include "app/ClassicWizard.h"
#include "app/ScreenEvents.h"
#include "foundation/tm_point.h"
#include "mapdata/MpvData.h"
#include "screens/ObjectDescription.h"

namespace korvane {

class MenuListPage;

class BubbleGui : public ClassicWizard {
 public:
  // `screenPoint` is in pixels of the map view; its map position is taken
  // from the view's projection now.
  BubbleGui(ResourceContainer& context, TmPoint<int> screenPoint);

  void createPages() override;

  TmPoint<int> mapPosition() const { return mapPosition_; }

 private:
  // The rows: the descriptions of the drawn objects under the point.
  void fillRows();
  void findNearest(platform::WindowHandle pageWindow);
  void addToFavourites(platform::WindowHandle pageWindow);

  TmPoint<int> screenPoint_;
  TmPoint<int> mapPosition_;
  MenuListPage* page_ = nullptr;  // owned by the screen
  BoundEvent<BubbleGui> findNearestEvent_{*this, &BubbleGui::findNearest};
  BoundEvent<BubbleGui> addToFavouritesEvent_{*this, &BubbleGui::addToFavourites};
};

// The descriptions of `entities` from the context's atlas and search
// database (lookup purpose "L"), as describeEntities gives them.
std::vector<ObjectDescription> describeMapObjects(ResourceContainer& context,
                                                  const std::vector<magma::MpvIdsEx>& entities);

}  // namespace korvane

#endif  // AMBREL_SCREENS_BUBBLE_GUI_H_

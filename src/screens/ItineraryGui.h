// The itinerary: the manoeuvres of a route a page at a time, each with the
// distance to it summed from the car (or from the start before the first
// fix), coloured by the roads it leads onto (toll, charge, restricted).
// A row's action menu shows the manoeuvre on the map (the controller
// centres its arrow after the screen ends), stores its place as a
// favourite or avoids its road.
//
// The navigation controller keeps the open screen under its itinerary
// lock and hands it the route position on every fix (update); the rows
// are rebuilt under the screen's own lock. GUI thread.
#ifndef AMBREL_SCREENS_ITINERARY_GUI_H_
#define AMBREL_SCREENS_ITINERARY_GUI_H_

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/ClassicWizard.h"
#include "app/ScreenEvents.h"
#include "gps/RoadElementId.h"

namespace navigation {
class SnappedRoutePosition;
}
namespace rtg {
class Route;
class RtgCore;
}

namespace korvane {

class InfoListPage;

class ItineraryGui : public ClassicWizard {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFF;

  // What the screen asks of the avoided links. Its handle (the avoid menu
  // item) has the screen avoid the selected row's road, then goes back a
  // page.
  class AItineraryRouteTools : public AEvent {
   public:
    virtual bool isAvoided(const RoadElementId& element) = 0;
    virtual void avoid(const std::u16string& name, const RoadElementId& element) = 0;
  };

  // A manoeuvre: (leg, point) is the route item that ends at it, the one
  // the navigation step and the manoeuvre geometry name it by.
  struct Row {
    uint32_t leg = 0;
    uint32_t point = 0;
    std::u16string text;
    uint32_t length = 0;  // metres from the previous row's manoeuvre
    int icon = 0;
    uint32_t colour = 0;  // 0x00RRGGBB, 0 for the default
  };

  // A shown row: its key "leg point", text, icon and the distance summed
  // from the first cached row, formatted.
  struct ShownRow {
    std::string key;
    std::u16string text;
    std::u16string distance;
    int icon = 0;
    uint32_t colour = 0;
  };

  ItineraryGui(ResourceContainer& context, rtg::RtgCore& core, uint32_t route, int threshold,
               AItineraryRouteTools& tools);
  ~ItineraryGui() override;

  // The information list page titled 170 (its page size read from it),
  // filled from the route's start, and the action menu.
  void createPages() override;
  // Next is disabled on the list page until a row is selected.
  void onInit(platform::WindowHandle host) override;
  // Goes to the action menu only for a selected row.
  void onNext(platform::WindowHandle host) override;

  // Rebuilds the header and the rows for the route position (leg, point)
  // of the next manoeuvre; kNone as leg keeps the current position (a
  // page move or the screen's own refresh). With `position` the header
  // gives the remaining route and the first row the live distance to the
  // manoeuvre; without it the route's totals.
  void update(uint32_t route, uint32_t leg, uint32_t point, navigation::SnappedRoutePosition* position);
  // Avoids the road that leaves the selected row's junction on the route
  // under the row's text; every cached row there is marked once.
  void avoidSelected();
  // The route item that ends at the manoeuvre chosen by Show on map; false
  // when none was chosen.
  bool itinerarySelectedStep(uint32_t& leg, uint32_t& point) const;

  void setPageSize(uint32_t rows) { pageSize_ = rows == 0 ? 1 : rows; }
  void pageUp();
  void pageDown();
  // Selects the row whose key is `key` ("leg point") for the action menu.
  void setSelectedKey(const std::string& key) { selectedKey_ = key; }
  void showOnMap();
  void addToFavourites();

  const std::vector<Row>& cachedRows() const { return rows_; }
  const std::vector<ShownRow>& shownRows() const { return shown_; }
  const std::u16string& headerText() const { return header_; }
  bool canPageUp() const { return first_ != 0; }
  bool canPageDown() const { return first_ + pageSize_ < rows_.size(); }

  // The row colour for the edge flags ORed between two manoeuvres.
  static uint32_t rowColour(uint32_t flags);

 private:
  void rowActivated(platform::WindowHandle window, const std::string& key);
  void rowSelected(platform::WindowHandle window, const std::string& key);
  void pageUpEvent(platform::WindowHandle) { pageUp(); }
  void pageDownEvent(platform::WindowHandle) { pageDown(); }
  void showOnMapEvent(platform::WindowHandle pageWindow);
  void addToFavouritesEvent(platform::WindowHandle);
  // Rows computed from the last cached one (or from the given position)
  // until the cache holds `count` or the route ends.
  void fillCache(rtg::Route& route, size_t count, uint32_t fromLeg, uint32_t fromPoint);
  // The route and the place of the selected key ("leg point"); null
  // without either.
  rtg::Route* selectedPlace(uint32_t& leg, uint32_t& point);
  // The route item that leaves the junction at the end of (leg, point);
  // false at the route's end.
  static bool leavingItem(const rtg::Route& route, uint32_t& leg, uint32_t& point);
  // The selected row's text without the avoided mark.
  std::u16string selectedText();
  std::u16string avoidedSuffix();
  void showRows(rtg::Route& route, bool full);

  rtg::RtgCore& core_;
  uint32_t route_;
  int threshold_;
  AItineraryRouteTools& tools_;
  BoundDataEvent<ItineraryGui> rowActivatedEvent_{*this, &ItineraryGui::rowActivated};
  BoundDataEvent<ItineraryGui> rowSelectedEvent_{*this, &ItineraryGui::rowSelected};
  BoundEvent<ItineraryGui> prevEvent_{*this, &ItineraryGui::pageUpEvent};
  BoundEvent<ItineraryGui> nextEvent_{*this, &ItineraryGui::pageDownEvent};
  BoundEvent<ItineraryGui> showOnMapEvent_{*this, &ItineraryGui::showOnMapEvent};
  BoundEvent<ItineraryGui> addFavouritesEvent_{*this, &ItineraryGui::addToFavouritesEvent};
  uint32_t pageSize_ = 5;
  size_t first_ = 0;
  InfoListPage* list_ = nullptr;  // owned by the screen
  std::string selectedKey_;
  uint32_t leg_ = kNone;
  uint32_t point_ = kNone;
  // The position the cached rows were computed from.
  uint32_t cacheLeg_ = kNone;
  uint32_t cachePoint_ = kNone;
  int64_t liveDistance_ = -1;
  std::vector<Row> rows_;
  std::vector<ShownRow> shown_;
  std::u16string header_;
  uint32_t chosenLeg_ = kNone;
  uint32_t chosenPoint_ = kNone;
  std::recursive_mutex lock_;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_ITINERARY_GUI_H_

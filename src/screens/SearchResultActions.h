// What the search and favourites screens do with a place: the five items
// that every place's actions menu begins with, and the actions that hand a
// found object to the application by its entity ids when it has any, else
// by its position.
#ifndef AMBREL_SCREENS_SEARCH_RESULT_ACTIONS_H_
#define AMBREL_SCREENS_SEARCH_RESULT_ACTIONS_H_

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/tm_point.h"
#include "platform/window.h"
#include "search/SearchRow.h"

namespace korvane {

class AEvent;
class AKorvaneApplication;
class MenuBuilder;
class ResourceContainer;

// Routing-point roles of the application interface.
constexpr int kRoleNavigateTo = 1;
constexpr int kRoleDestination = 2;
constexpr int kRoleDeparture = 3;
constexpr int kRoleWaypoint = 4;

// The items of a place's actions, in menu order (the events are not owned).
struct PlaceActionEvents {
  AEvent* navigateTo;
  AEvent* setAsDeparture;
  AEvent* setAsWaypoint;
  AEvent* setAsDestination;
  AEvent* showOnMap;
};
void addPlaceActions(MenuBuilder& menu, const PlaceActionEvents& events);
// The item that keeps a place among the favourites, where a screen offers it.
constexpr uint32_t kAddToFavouritesText = 146;
constexpr int kAddToFavouritesIcon = 269;

// The name of a routing point made from a found place: its town (the last
// part of its address line), ", ", then its title ("Schaan, Landstrasse
// 73"); the title alone without a town; empty without a title.
std::u16string chosenPlaceName(const SearchResult& record);
// setRoutingPointHere(the first id, role, centred) or setRoutingPointAt,
// named chosenPlaceName; answers whether the point was placed.
bool setRoutingPointFor(AKorvaneApplication& application, const SearchResult& record, int role);
// Navigate to: the screens are ended by `close` before the point is set,
// and only when it can be placed; one that cannot be placed is told over
// the screen that asked, which stays. Answers whether it was placed.
bool navigateToResult(AKorvaneApplication& application, const SearchResult& record,
                      const std::function<void()>& close);
// showSearchResults(ids) or showGotoPoint(position, name); false, and
// nothing shown, for a place with neither or at a position outside every
// loaded map.
bool showResultOnMap(ResourceContainer& context, const SearchResult& record);
// Whether `point` lies inside the boundary of an active sheet of the atlas;
// true when no sheet gives a boundary (nothing to tell it by).
bool isOnLoadedMaps(const ResourceContainer& context, TmPoint<int> point);
// Tells over `parent` that the place has no position on the map (227 / 503).
void showNoPosition(ResourceContainer& context, platform::WindowHandle parent);

}  // namespace korvane

#endif  // AMBREL_SCREENS_SEARCH_RESULT_ACTIONS_H_

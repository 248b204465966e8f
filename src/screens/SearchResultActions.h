// What the search screens do with a found object: each action hands it to
// the application by its entity ids when it has any, else by its position.
#ifndef AMBREL_SCREENS_SEARCH_RESULT_ACTIONS_H_
#define AMBREL_SCREENS_SEARCH_RESULT_ACTIONS_H_

#include "search/SearchRow.h"

namespace korvane {

class AKorvaneApplication;

// Routing-point roles of the application interface.
constexpr int kRoleNavigateTo = 1;
constexpr int kRoleDestination = 2;
constexpr int kRoleDeparture = 3;
constexpr int kRoleWaypoint = 4;

// setRoutingPointHere(the first id, role, centred) or setRoutingPointAt.
void setRoutingPointFor(AKorvaneApplication& application, const SearchResult& record, int role);
// showSearchResults(ids) or showGotoPoint(position, name).
void showResultOnMap(AKorvaneApplication& application, const SearchResult& record);

}  // namespace korvane

#endif  // AMBREL_SCREENS_SEARCH_RESULT_ACTIONS_H_

#include "screens/SearchResultActions.h"

#include "app/AKorvaneApplication.h"

namespace korvane {

void setRoutingPointFor(AKorvaneApplication& application, const SearchResult& record, int role) {
  if (!record.ids.empty()) {
    application.setRoutingPointHere(record.ids.front(), role, true);
  } else {
    application.setRoutingPointAt(TmPoint<int>{record.x, record.y}, role, true);
  }
}

void showResultOnMap(AKorvaneApplication& application, const SearchResult& record) {
  if (!record.ids.empty()) {
    application.showSearchResults(record.ids);
  } else {
    application.showGotoPoint(TmPoint<int>{record.x, record.y}, record.title, false);
  }
}

}  // namespace korvane

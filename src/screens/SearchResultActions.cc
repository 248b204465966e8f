/*
 * Carries out what a user chooses to do with a found place, by calls to the application. A
 * record's entity ids come before its position throughout: the position counts only when there are
 * no ids. The routing actions meet in setRoutingPointFor(), which also names the point, while
 * showing on the map first checks a bare position with isOnLoadedMaps().
 */
#include "screens/SearchResultActions.h"

#include "app/AKorvaneApplication.h"
#include "app/MenuBuilder.h"
#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "mapdata/AtlasTree.h"

namespace korvane {
namespace {

// Either coordinate of a place without a position.
constexpr int32_t kMissingCoordinate = INT32_MAX;
constexpr uint32_t kActionWarningTitle = 227;
constexpr uint32_t kNoPositionText = 503;

}  // namespace

void addPlaceActions(MenuBuilder& menu, const PlaceActionEvents& events) {
  menu.addItemIds(events.navigateTo, 141, 285, 0, 0, 0);
  menu.addItemIds(events.setAsDeparture, 143, 271, 0, 0, 0);
  menu.addItemIds(events.setAsWaypoint, 145, 275, 0, 0, 0);
  menu.addItemIds(events.setAsDestination, 144, 273, 0, 0, 0);
  menu.addItemIds(events.showOnMap, 142, 267, 0, 0, 0);
}

std::u16string chosenPlaceName(const SearchResult& record) {
  if (record.title.empty()) return {};
  // The address line ends in the town: "Landstrasse 73, Schaan".
  const size_t comma = record.text.rfind(u',');
  // For "Landstrasse 73, Schaan" the last comma is at 14 and the town starts at 16, giving
  // "Schaan, " before the title. Without a comma, or with only spaces after it, the title stands
  // alone.
  if (comma == std::u16string::npos) return record.title;
  const size_t town = record.text.find_first_not_of(u' ', comma + 1);
  if (town == std::u16string::npos) return record.title;
  return record.text.substr(town) + u", " + record.title;
}

bool setRoutingPointFor(AKorvaneApplication& application, const SearchResult& record, int role) {
  const std::u16string name = chosenPlaceName(record);
  // Only the first id is used, however many the record has.
  if (!record.ids.empty()) return application.setRoutingPointHere(record.ids.front(), role, true, name);
  return application.setRoutingPointAt(TmPoint<int>{record.x, record.y}, role, true, name);
}

bool navigateToResult(AKorvaneApplication& application, const SearchResult& record,
                      const std::function<void()>& close) {
  // Holds at most the first id, the one setRoutingPointFor() will use, so the check below asks
  // about the same point that is set later.
  const std::vector<magma::MpvIds> ids(record.ids.begin(), record.ids.begin() + (record.ids.empty() ? 0 : 1));
  const TmPoint<int> at = ids.empty() ? TmPoint<int>{record.x, record.y} : kMissingPoint;
  // Refused, it tells the driver and changes nothing.
  if (!application.canPlaceRoutingPoint(at, ids)) return setRoutingPointFor(application, record, kRoleNavigateTo);
  close();
  return setRoutingPointFor(application, record, kRoleNavigateTo);
}

bool showResultOnMap(ResourceContainer& context, const SearchResult& record) {
  AKorvaneApplication& application = *context.application();
  const TmPoint<int> at{record.x, record.y};
  if (!record.ids.empty()) {
    // Ids are shown without a look at the position or the map boundaries.
    application.showSearchResults(record.ids);
  } else if (record.x != kMissingCoordinate && record.y != kMissingCoordinate && isOnLoadedMaps(context, at)) {
    application.showGotoPoint(at, record.title, false);
  } else {
    return false;
  }
  return true;
}

bool isOnLoadedMaps(const ResourceContainer& context, TmPoint<int> point) {
  const AtlasTree* atlas = context.atlas();
  if (atlas == nullptr) return true;
  bool bounded = false;
  for (const AtlasSheet& sheet : atlas->sheetsWithState(AtlasSheet::kActive)) {
    // A sheet with an empty box says nothing about where it lies and does not count as a boundary.
    // If every active sheet is like that, the answer is true; one real box without the point makes
    // it false.
    if (sheet.boundary == geometry::emptyBox) continue;
    bounded = true;
    const geometry::Box& box = sheet.boundary;
    // The edges belong to the box: with maxX 10, x = 10 is inside and 11 is not.
    if (box.minX <= point.x && point.x <= box.maxX && box.minY <= point.y && point.y <= box.maxY) return true;
  }
  return !bounded;
}

void showNoPosition(ResourceContainer& context, platform::WindowHandle parent) {
  MessageDialog message(context, Dialog::kNextOnly, 0);
  message.setTextIds(kActionWarningTitle, kNoPositionText);
  message.showModal(parent);
}

}  // namespace korvane

// usr::AUserObjectManager, the one owner of the user-object machinery of a
// running program: the tube with its six effectors, the highlights profile,
// the goto points' profile, the meat holder, and the favourites with their
// storage. The screens reach user objects, the search highlight, the goto
// point, facts about map entities, the favourites and the routing points
// (user objects of "type_id" "Routing points") through it. GUI thread only.
#ifndef AMBREL_USEROBJECTS_USER_OBJECT_MANAGER_H_
#define AMBREL_USEROBJECTS_USER_OBJECT_MANAGER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/tm_point.h"
#include "mapdata/FindProcessor.h"
#include "mapdata/MpvData.h"
#include "userobjects/favourites.h"
#include "userobjects/object.h"

class AtlasTree;
namespace tie {
class base;
}
namespace tie_deps {
class DbsConfig;
}
namespace magma {
class CategorySet;
class DataProvider;
}  // namespace magma
namespace crust {
class ViewCore;
}
namespace ptolemaios {
class RendererSetup;
}
namespace kanagom {
class HighlightsProfile;
class tube;
}  // namespace kanagom

namespace usr {

// One routing point as the route screens list it.
struct RoutingPointEntry {
  static constexpr std::uint32_t kDeparture = 0;
  static constexpr std::uint32_t kDestination = 1;
  static constexpr std::uint32_t kWaypoint = 2;
  static constexpr std::uint32_t kOther = 3;  // any other "type", or none

  std::uint32_t type = kOther;
  std::u16string name;  // empty without "name"
  std::uint32_t id = 0;
  bool passed = false;  // false without "passed"; a present but empty one is true
};

class AUserObjectManager {
 public:
  virtual ~AUserObjectManager() = default;

  virtual kanagom::tube& tube() = 0;
  // 0 for an object without profile; for a highlight object the number of
  // tube objects matching it that were deleted; for a user entity 1 when
  // its deletion by "_id" took exactly one object, else 0.
  virtual std::uint32_t removeObject(const kanagom::usrObject& object) = 0;
  virtual kanagom::HighlightsProfile& highlightsProfile() = 0;
  // The first tube object of that "_id", else a fresh object without profile.
  virtual kanagom::usrObject objectById(std::uint32_t id) = 0;
  // Highlights the object (zooms to a highlight object): the highlight
  // group's id, `id` itself for a highlight object, 0 without profile.
  virtual std::uint32_t showHighlight(std::uint32_t id) = 0;
  // A goto point (label twice the default size when `large`), highlighted.
  virtual std::uint32_t showGotoPoint(TmPoint<int> point, const std::u16string& name, bool large) = 0;
  // The "Search Results" highlight group of the entities; 0 when it cannot
  // be opened.
  virtual std::uint32_t showSearchResults(const std::vector<magma::MpvIds>& ids) = 0;
  virtual magma::MpvIdsEx entityInfo(const magma::MpvIds& ids) = 0;
  // The representative point of the list's first entity; the missing point
  // for an empty list.
  virtual TmPoint<int> entityPosition(const std::vector<magma::MpvIds>& ids) = 0;
  // The entity's serial number within its category and sheet.
  virtual std::uint32_t entitySerial(const magma::MpvIds& ids) = 0;

  virtual FavouriteCategories favouriteCategories() = 0;
  // The favourites tables that gave no group at the start, by file name
  // ("home.ttr"): they and their copies in backup/ are left as they are,
  // and their file names stay taken.
  virtual std::vector<std::u16string> unreadableFavourites() = 0;
  // Whether backup/ holds a copy of that table (a file name as above).
  virtual bool hasFavouritesBackup(const std::u16string& table) = 0;
  // False for a name already taken, for one whose table file would be
  // another group's or an unreadable table's, for a name the favourites
  // refuse (favouriteNameRefused) and for one that cannot be stored; the id
  // counter rises either way.
  virtual bool addCategory(const std::u16string& name) = 0;
  virtual std::u16string categoryName(std::uint32_t id) = 0;
  // Renames and saves: false (nothing changed) for a name that is another
  // group's, is refused or cannot be stored; true for an unknown id. A failing save
  // reaches the caller, leaving one file for the group.
  virtual bool renameCategory(std::uint32_t id, const std::u16string& name) = 0;
  // Deletes the group's file at once, then the group and its places. A file
  // that cannot be deleted throws nolt::exception (errno holds the reason)
  // and leaves the group as it was.
  virtual void deleteCategory(std::uint32_t id) = 0;
  virtual FavouritePoints categoryPoints(std::uint32_t id) = 0;
  // False for a name the group already has; the id counter rises either way.
  virtual bool addPoint(std::uint32_t categoryId, const std::u16string& name, TmPoint<int> point) = 0;
  virtual bool pointById(std::uint32_t id, FavouritePoint& point) = 0;
  virtual bool editPoint(std::uint32_t id, const std::u16string& name) = 0;
  virtual void movePoint(std::uint32_t pointId, std::uint32_t categoryId) = 0;
  virtual void removePoint(std::uint32_t pointId) = 0;
  // Writes the modified groups; failures reach the caller.
  virtual void save() = 0;

  // The positioned routing points in route order: departure, waypoints by
  // "order", destination; points lacking "order" or "type" last.
  virtual std::vector<RoutingPointEntry> routingPointsLayer() = 0;
  // "unsnapped_coordinate" when set, else "position", else the missing point.
  virtual TmPoint<int> unsnappedPosition(std::uint32_t id) = 0;
  // "position" when set, else "unsnapped_coordinate", else the missing point.
  virtual TmPoint<int> snappedPosition(std::uint32_t id) = 0;
  virtual void moveRoutingPointBackward(std::uint32_t id) = 0;
  virtual void moveRoutingPointForward(std::uint32_t id) = 0;
  virtual void reverseRoutingPoints() = 0;
  // Orders the waypoints by cheapest insertion between the departure and
  // the destination; false, changing nothing, unless the list holds at
  // least two waypoints framed by a departure and a destination.
  virtual bool optimizeWaypointOrder() = 0;
  // The entities nearest to the point, of one model class (0xFFFF: every
  // class) of the category (0: every category) and of the sheet's map id
  // (0xFFFF: every sheet).
  virtual bool findNearest(std::uint16_t category, std::uint32_t modelClass, std::uint16_t sheet, TmPoint<int> point,
                           std::uint32_t count, std::int32_t maxDistance,
                           std::vector<magma::FindProcessor::MpvDistance>& hits) = 0;
  virtual magma::FindProcessor& entityReader() = 0;
  virtual void blockRedraw(bool on) = 0;
};

// Builds the manager over the start-up-selected atlas, the program's base
// and search configuration, and the map view's category set, data provider,
// view core and renderer setup (the meat holder's). Loads the favourites
// and backs them up.
std::unique_ptr<AUserObjectManager> createUserObjectManager(AtlasTree& atlas, tie::base& base,
                                                            tie_deps::DbsConfig& config,
                                                            magma::DataProvider& provider,
                                                            magma::CategorySet& categories, crust::ViewCore& view,
                                                            ptolemaios::RendererSetup& setup);

}  // namespace usr

#endif  // AMBREL_USEROBJECTS_USER_OBJECT_MANAGER_H_

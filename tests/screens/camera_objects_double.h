// A user-object manager that knows only nearest searches and the speed
// cameras' positions: the test sets the nearest-search answer and the
// positions, and reads the searches it was asked for. Every other service
// is out of reach.
#ifndef AMBREL_TESTS_SCREENS_CAMERA_OBJECTS_DOUBLE_H_
#define AMBREL_TESTS_SCREENS_CAMERA_OBJECTS_DOUBLE_H_

#include <map>
#include <stdexcept>
#include <vector>

#include "userobjects/user_object_manager.h"

namespace screenstest {

// Stands in for the user-object manager in tests of the speed-camera warnings. The test fills
// `nearest` and `positions` first; `findNearest` then logs its arguments and hands back the
// prepared list, and `entityPosition` looks up the prepared place and counts the query. Afterwards
// the test reads `searches` and `positionQueries` to see what was asked and how often. The
// remaining overrides exist to make the class concrete: they throw a `std::logic_error` carrying
// the service's name, or return a neutral value and change nothing.
class CameraObjects : public usr::AUserObjectManager {
 public:
  // Filled by position in `findNearest`, so the fields must keep the order of its parameters;
  // `category` and `sheet` have the same type, and swapping them would still compile.
  struct Search {
    std::uint16_t category;
    std::uint32_t modelClass;
    std::uint16_t sheet;
    TmPoint<int> point;
    std::uint32_t count;
    std::int32_t maxDistance;
  };

  std::vector<magma::FindProcessor::MpvDistance> nearest;
  // The key leaves out category and sheet, so two cameras with the same entity number on different
  // sheets would share one place.
  std::map<std::uint16_t, TmPoint<int>> positions;  // by entity number
  std::vector<Search> searches;
  int positionQueries = 0;

  // Camera `entity` of category 999 on sheet 78 at `distance` metres.
  static magma::FindProcessor::MpvDistance camera(std::uint16_t entity, std::uint32_t distance) {
    magma::FindProcessor::MpvDistance hit;
    hit.id.category = 999;
    hit.id.sheet = 78;
    hit.id.entity = entity;
    hit.distance = distance;
    return hit;
  }

  bool findNearest(std::uint16_t category, std::uint32_t modelClass, std::uint16_t sheet, TmPoint<int> point,
                   std::uint32_t count, std::int32_t maxDistance,
                   std::vector<magma::FindProcessor::MpvDistance>& hits) override {
    searches.push_back({category, modelClass, sheet, point, count, maxDistance});
    // Replaces whatever the caller's list held. Neither `count` nor `maxDistance` is applied, so a
    // test that needs a limited or sorted answer has to prepare it that way.
    hits = nearest;
    return true;
  }
  TmPoint<int> entityPosition(const std::vector<magma::MpvIds>& ids) override {
    // Counted before the lookup, so a query that throws is counted as well.
    ++positionQueries;
    // Only the first id matters. An empty list, or a camera without a prepared place, throws
    // `std::out_of_range`.
    return positions.at(ids.at(0).entity);
  }

  kanagom::tube& tube() override { throw std::logic_error("tube"); }
  std::uint32_t removeObject(const kanagom::usrObject&) override { return 0; }
  kanagom::HighlightsProfile& highlightsProfile() override { throw std::logic_error("highlightsProfile"); }
  kanagom::usrObject objectById(std::uint32_t) override { throw std::logic_error("objectById"); }
  std::uint32_t showHighlight(std::uint32_t) override { return 0; }
  std::uint32_t showGotoPoint(TmPoint<int>, const std::u16string&, bool) override { return 0; }
  std::uint32_t showSearchResults(const std::vector<magma::MpvIds>&) override { return 0; }
  magma::MpvIdsEx entityInfo(const magma::MpvIds&) override { return {}; }
  // Derived from the id alone: entity 7 has serial 7 on every sheet.
  std::uint32_t entitySerial(const magma::MpvIds& ids) override { return ids.entity; }
  usr::FavouriteCategories favouriteCategories() override { return {}; }
  std::vector<std::u16string> unreadableFavourites() override { return {}; }
  bool hasFavouritesBackup(const std::u16string&) override { return false; }
  bool addCategory(const std::u16string&) override { return false; }
  std::u16string categoryName(std::uint32_t) override { return {}; }
  bool renameCategory(std::uint32_t, const std::u16string&) override { return false; }
  void deleteCategory(std::uint32_t) override {}
  usr::FavouritePoints categoryPoints(std::uint32_t) override { return {}; }
  bool addPoint(std::uint32_t, const std::u16string&, TmPoint<int>) override { return false; }
  bool pointById(std::uint32_t, usr::FavouritePoint&) override { return false; }
  bool editPoint(std::uint32_t, const std::u16string&) override { return false; }
  void movePoint(std::uint32_t, std::uint32_t) override {}
  void removePoint(std::uint32_t) override {}
  void save() override {}
  std::vector<usr::RoutingPointEntry> routingPointsLayer() override { return {}; }
  TmPoint<int> unsnappedPosition(std::uint32_t) override { return {}; }
  TmPoint<int> snappedPosition(std::uint32_t) override { return {}; }
  void moveRoutingPointBackward(std::uint32_t) override {}
  void moveRoutingPointForward(std::uint32_t) override {}
  void reverseRoutingPoints() override {}
  bool optimizeWaypointOrder() override { return false; }
  magma::FindProcessor& entityReader() override { throw std::logic_error("entityReader"); }
  void blockRedraw(bool) override {}
};

}  // namespace screenstest

#endif  // AMBREL_TESTS_SCREENS_CAMERA_OBJECTS_DOUBLE_H_

// rtg::RtgCore: the routing core. It owns the routing provider, the
// navigation data and the routing-point profile, keeps the table of
// computed routes by id, and turns a list of routing points into a route
// leg by leg: for each pair of consecutive points it reads where each was
// placed on the road, chooses the direction in which the route leaves the
// first one, asks the provider for a path and stores the result as a leg
// with the travelled parts of its two end edges.
//
// Expected order: construction, init, setHighlights, then any number of
// computeRoute, routeById and removeRoute. The newest core is the
// program's current one. GUI thread only; computeRoute blocks until done.
#ifndef AMBREL_ROUTING_RTGCORE_H_
#define AMBREL_ROUTING_RTGCORE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/tm_point.h"
#include "routing/ARtgCore.h"

class AtlasTree;
class profileRtgPoint;

namespace beacon {
class Doc;
}

namespace kanagom {
class usrObject;
}

namespace routing {
class RoutingProvider;
}

namespace rtg {

class Route;

class RtgCore : public ARtgCore {
 public:
  // The heading that means "none".
  static constexpr uint16_t kNoHeading = 0x7FFF;

  // Keeps the tube and the atlas (neither owned), makes the route line
  // profile on the tube, a new current routing provider reporting its
  // progress to onSearchProgress, and the navigation data; becomes the
  // program's current core.
  RtgCore(kanagom::tube& tube, AtlasTree& atlas);
  // Removes every route in id order, then deletes the navigation data, the
  // provider, the routing-point profile and the route line profile.
  ~RtgCore() override;
  RtgCore(const RtgCore&) = delete;
  RtgCore& operator=(const RtgCore&) = delete;

  // A new routing-point profile on the core's tube.
  virtual std::unique_ptr<profileRtgPoint> createPointProfile();
  // Called from inside each path search every 1002 cycles; true ends that
  // search phase without a path. This core's own answers false.
  virtual bool onSearchProgress();
  // Called after each leg's computation, successful or not.
  virtual void onLegDone();
  // Computes a route through `points` (at least two make a leg), leaving
  // the first in about `heading` degrees (kNoHeading: any way). Answers the
  // new route's id, entered into the table, or 0 when a leg failed (the
  // route is then gone, its point copies with it). Every item's manoeuvre
  // is analysed here, so that a damaged graph file refuses the route (one
  // warning naming the file) before anyone lists or announces it.
  virtual uint32_t computeRoute(const std::vector<kanagom::usrObject>& points, int32_t routeType, int32_t vehicle,
                                uint16_t heading);

  // Makes the routing-point profile when there is none and gives it the
  // provider; with `openGraphs` opens the provider on the atlas; when it is
  // open, loads its settings from `settings`. Exceptions are logged; the
  // opened flag then stays as it was.
  void init(bool openGraphs, uint32_t, uint32_t, const beacon::Doc& settings, const beacon::Doc* document);
  // Keeps the layer and hands it to the routing-point and route line
  // profiles.
  void setHighlights(kanagom::AHighlightsProfile* layer);
  // The route of `id`, or null.
  Route* routeById(uint32_t id) const;
  // Computes the leg from `from` to `to` and appends it to the route; false
  // when the provider finds no path or an exception is caught (logged).
  bool computeLeg(Route& route, const kanagom::usrObject& from, const kanagom::usrObject& to, int32_t routeType,
                  int32_t vehicle, uint16_t heading);

  bool opened() const { return opened_; }
  size_t routeCount() const { return routes_.size(); }

  // The direction (0 towards the edge's last vertex, 1 towards its first)
  // whose bearing lies nearer `heading` (degrees): `part1` runs from the
  // edge's first vertex to the point, `part2` from the point to its last
  // vertex. A tie leaves 0; without points towards one side the other is
  // taken.
  static uint8_t leavingDirection(const std::vector<TmPoint<int>>& part1, const std::vector<TmPoint<int>>& part2,
                                  uint16_t heading);
  // One polyline from the start of `a` to the end of `b`, two travelled
  // parts of one edge: a's first point, then a's inner points as long as
  // each also lies among b's points before its last, then b's last point.
  static std::vector<TmPoint<int>> merge(const std::vector<TmPoint<int>>& a, const std::vector<TmPoint<int>>& b);

  // ARtgCore.
  routing::ARouting* provider() override;
  NavigationData* navigationData() override { return navigation_.get(); }
  kanagom::AHighlightsProfile* highlights() override { return highlights_; }
  const AtlasComposer* atlas() override;
  kanagom::profile* pointProfile() override;
  kanagom::tube* pointTube() override { return &tube_; }
  std::string pointTypeValues() override;
  bool edgePoints(const MapEdgeKey& key, geometry::Vector& points) override;
  bool edgeDescription(const MapEdgeKey& key, EdgeTexts& texts) override;
  bool removeRoute(uint32_t id) override;
  // Closes the graph files that have shown damage, for a handler of
  // GraphDamage: their maps are not routed again.
  void dropDamagedGraphs();

 private:
  // The bearing in which the last leg of `route` arrives; kNoHeading when
  // its last record has fewer than two points.
  static uint16_t arrivalHeading(Route& route);
  // Analyses the manoeuvre of every item; throws the graph's damage, and
  // logs and stops at any other failure.
  static void analyseManoeuvres(Route& route);

  AtlasTree& atlas_;
  kanagom::tube& tube_;
  std::unique_ptr<NavigationData> navigation_;
  kanagom::AHighlightsProfile* highlights_ = nullptr;
  std::unique_ptr<profileRtgPoint> pointProfile_;
  routing::RoutingProvider* provider_ = nullptr;
  bool opened_ = false;
  std::map<uint32_t, std::unique_ptr<Route>> routes_;
};

}  // namespace rtg

#endif  // AMBREL_ROUTING_RTGCORE_H_

// What a route needs of the routing core that made it: the provider, the
// navigation data, the highlights layer, the routing-point profile with its
// tube, and the core's table of routes. The routing core implements it; the
// program has one current core, through which route point records reach
// these services.
#ifndef AMBREL_ROUTING_ARTGCORE_H_
#define AMBREL_ROUTING_ARTGCORE_H_

#include <cstdint>
#include <string>

class AtlasComposer;
class NavigationData;
struct MapEdgeKey;

namespace geometry {
class Vector;
}

namespace kanagom {
class AHighlightsProfile;
class profile;
class tube;
}  // namespace kanagom

namespace routing {
class ARouting;
}

namespace rtg {

// The four texts that describe a road edge, in this order.
struct EdgeTexts {
  std::u16string streetName;
  std::u16string roadNumber;
  std::u16string roadClass;
  std::u16string areaName;
  bool operator==(const EdgeTexts&) const = default;
};

class ARtgCore {
 public:
  virtual ~ARtgCore() = default;

  // Each may be null while the core lacks it.
  virtual routing::ARouting* provider() = 0;
  virtual NavigationData* navigationData() = 0;
  virtual kanagom::AHighlightsProfile* highlights() = 0;
  // The atlas the routes are computed on (the traffic side and data vendor
  // of a map come from its sheets); null when there is none.
  virtual const AtlasComposer* atlas() { return nullptr; }

  // The routing-point profile, which the route's copies of its routing
  // points take, and the tube they are stored in.
  virtual kanagom::profile* pointProfile() = 0;
  virtual kanagom::tube* pointTube() = 0;
  // The allowed values of a routing point's "type", joined by commas.
  virtual std::string pointTypeValues() = 0;
  // Replaces `points` with the whole polyline of the key's road edge in
  // travel order (reversed when its direction is not 0); false, leaving
  // `points` as they were, when the edge is not found.
  virtual bool edgePoints(const MapEdgeKey& key, geometry::Vector& points) = 0;
  // The texts that describe the key's road edge; false when nothing is
  // found.
  virtual bool edgeDescription(const MapEdgeKey& key, EdgeTexts& texts) = 0;

  // Takes the route out of the table, erasing the entry before the route
  // is deleted, and deletes it; false when the id is not in the table.
  virtual bool removeRoute(uint32_t id) = 0;
};

// The program's current core; null when there is none.
ARtgCore* currentCore();
// Makes `core` current (null: none).
void setCurrentCore(ARtgCore* core);

}  // namespace rtg

#endif  // AMBREL_ROUTING_ARTGCORE_H_

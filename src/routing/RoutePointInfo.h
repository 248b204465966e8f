// RoutePointInfo: everything the program knows about one route item, filled
// group by group on demand. Each group has a bit in `groups`; a filled
// group is never fetched again. The groups reach the provider, the
// routing-point profile and the navigation data through the program's
// current routing core (routing/ARtgCore.h).
#ifndef AMBREL_ROUTING_ROUTEPOINTINFO_H_
#define AMBREL_ROUTING_ROUTEPOINTINFO_H_

#include <cstdint>
#include <optional>

#include "foundation/geometry/vector.h"
#include "routing/ARtgCore.h"
#include "routing/ManoeuvreRecord.h"
#include "routing_core/ARouting.h"

namespace rtg {
class Route;
}

struct RoutePointInfo : RouteItem {
  enum Group : uint8_t {
    kAttributes = 0x01,
    kManeuver = 0x02,
    kGeometry = 0x04,
    kNames = 0x08,
    kNavData = 0x10,
  };

  // The item's fields; every group empty.
  explicit RoutePointInfo(const RouteItem& item) : RouteItem(item) {}

  bool has(Group group) const { return (groups & group) != 0; }

  // The edge's attribute word from the provider. Without a current core
  // or provider the group stays unfilled.
  void ensureAttributes();
  // The manoeuvre at the end of the item (this record's place on `route`);
  // true when it is known. A missing one is computed by the manoeuvre
  // analysis through the route core's provider; false without a provider
  // or when the analysis finds none.
  bool ensureManeuver(rtg::Route& route, uint32_t leg, uint32_t item);
  // The edge's polyline in travel order; false, unfilled, when the
  // routing-point profile cannot give it. The group's geometry is empty
  // while its bit is clear, so the polyline becomes the whole geometry.
  bool ensureGeometry();
  // The polyline a junction is measured on: the geometry, or, when all its
  // points coincide or the item is 1 m long or less (a departure at or next
  // to the end of its edge), the whole edge in travel order, which the
  // geometry itself does not become.
  const geometry::Vector& measuredGeometry();
  // The texts of the edge; false, unfilled, when none can be had.
  bool ensureNames();
  // The navigation class and flag, after the attribute word. Without a
  // current core or navigation data the group stays unfilled.
  void ensureNavData();

  void setManeuver(const ManoeuvreRecord& record);
  // Appends the points and marks the geometry filled.
  void appendGeometry(const geometry::VectorC& points);

  uint32_t attributes = 0;
  ManoeuvreRecord maneuver;
  geometry::Vector geometry;
  rtg::EdgeTexts texts;
  uint8_t navClass = 0;
  uint8_t navFlag = 0;
  uint8_t groups = 0;

 private:
  // The whole edge for measuredGeometry, once asked for.
  std::optional<geometry::Vector> wholeEdge_;
};

#endif  // AMBREL_ROUTING_ROUTEPOINTINFO_H_

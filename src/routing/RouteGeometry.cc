#include "routing/RouteGeometry.h"

#include <deque>
#include <optional>

#include "foundation/int_math.h"
#include "routing/AbstractGraphQuery.h"
#include "routing/LocalProjection.h"
#include "routing/Route.h"
#include "routing/RoutePointInfo.h"

namespace {

constexpr uint32_t kSpan = 50;           // metres before and after
constexpr uint32_t kFollowOnReach = 75;  // metres to a follow-on manoeuvre
constexpr uint32_t kShortestCut = 15;    // metres of the last segment taken
constexpr uint32_t kRoundaboutKind = 5;

using Points = std::deque<TmPoint<int>>;

struct Cursor {
  uint32_t leg;
  uint32_t item;
  bool operator==(const Cursor&) const = default;
};

// An item's polyline in travel order with its length in metres; none for
// an item without points.
struct ItemLine {
  geometry::Vector points;
  uint32_t length;

  // Segment i (from point i - 1 to point i) in metres: its flat length over
  // the scale of the whole line, truncated. A line whose flat length is 0
  // while its length is not has scale 0; its segments count 0 m.
  uint32_t segmentMetres(const geometry::Vector& flat, double scale, uint32_t i) const {
    if (scale <= 0) return 0;
    int32_t projected = nolt::hypotInt(flat[i].x - flat[i - 1].x, flat[i].y - flat[i - 1].y);
    return static_cast<uint32_t>(projected / scale);
  }
  // Flat length of the whole line per metre of the item.
  static double scaleOf(const geometry::Vector& flat, uint32_t length) {
    return length == 0 ? 0 : static_cast<double>(flat.length()) / length;
  }
};

std::optional<ItemLine> lineOf(rtg::Route& route, const Cursor& at) {
  RoutePointInfo* record = route.pointInfo(at.leg, at.item);
  if (record == nullptr || !record->ensureGeometry() || record->geometry.count() == 0) return std::nullopt;
  return ItemLine{record->geometry, record->length};
}

// The point `fraction` of the way from `from` to `to`, each coordinate
// moved by the truncated part of its difference.
TmPoint<int> between(const TmPoint<int>& from, const TmPoint<int>& to, double fraction) {
  return {from.x + static_cast<int>(fraction * (to.x - from.x)), from.y + static_cast<int>(fraction * (to.y - from.y))};
}

void appendAllButFirst(Points& list, const geometry::Vector& points) {
  for (uint32_t i = 1; i < points.count(); ++i) list.push_back(points[i]);
}

// Prepends the last 50 m of the route up to the end of `at`.
void gatherBefore(rtg::Route& route, Cursor at, Points& list) {
  uint32_t gathered = 0;
  while (gathered < kSpan) {
    if (std::optional<ItemLine> line = lineOf(route, at)) {
      const geometry::Vector& p = line->points;
      if (gathered + line->length <= kSpan) {
        for (uint32_t i = p.count() - 1; i-- > 0;) list.push_front(p[i]);
        gathered += line->length;
      } else {
        geometry::Vector flat = rtg::flattenPolyline(p);
        double scale = ItemLine::scaleOf(flat, line->length);
        for (uint32_t s = p.count() - 1; s > 0 && gathered < kSpan; --s) {
          uint32_t metres = line->segmentMetres(flat, scale, s);
          if (gathered + metres > kSpan) {
            list.push_front(between(p[s], p[s - 1], static_cast<double>(kSpan - gathered) / metres));
            gathered = kSpan;
          } else {
            list.push_front(p[s - 1]);
            gathered += metres;
          }
        }
      }
    }
    if (!route.previousPoint(at.leg, at.item)) break;
  }
}

// Appends the roundabout items after the cursor (an item without points is
// passed over untested) and leaves the cursor on the last of them; on the
// route's last item when the route ends on the roundabout.
void appendRoundabout(rtg::Route& route, Cursor& cursor, Points& list) {
  for (Cursor next = cursor; route.nextPoint(next.leg, next.item); cursor = next) {
    std::optional<ItemLine> line = lineOf(route, next);
    if (!line) continue;
    RoutePointInfo* record = route.pointInfo(next.leg, next.item);
    record->ensureAttributes();
    if ((record->attributes & edge_attr::kRoundabout) == 0) break;
    appendAllButFirst(list, line->points);
  }
}

// Appends the route up to the next manoeuvre of `weightLimit` when it ends
// within 75 m of the cursor item's end, and moves the cursor onto it.
void appendFollowOn(rtg::Route& route, int32_t weightLimit, Cursor& cursor, Points& list) {
  Cursor target = cursor;
  if (!route.nextPoint(target.leg, target.item) || !route.seekManeuver(target.leg, target.item, weightLimit)) return;
  uint64_t distance = 0;
  for (Cursor at = cursor; !(at == target) && route.nextPoint(at.leg, at.item);) {
    distance += route.item(at.leg, at.item).length;
  }
  if (distance > kFollowOnReach) return;
  while (!(cursor == target) && route.nextPoint(cursor.leg, cursor.item)) {
    if (std::optional<ItemLine> line = lineOf(route, cursor)) appendAllButFirst(list, line->points);
  }
}

// Appends the first 50 m after the cursor item, the last segment taken at
// least 15 m long.
void gatherAfter(rtg::Route& route, Cursor at, Points& list) {
  uint32_t gathered = 0;
  uint32_t lastSegment = kShortestCut;
  while (!(gathered >= kSpan && lastSegment >= kShortestCut) && route.nextPoint(at.leg, at.item)) {
    std::optional<ItemLine> line = lineOf(route, at);
    if (!line) continue;
    const geometry::Vector& p = line->points;
    if (gathered + line->length <= kSpan) {
      appendAllButFirst(list, p);
      gathered += line->length;
      continue;
    }
    geometry::Vector flat = rtg::flattenPolyline(p);
    double scale = ItemLine::scaleOf(flat, line->length);
    for (uint32_t s = 1; s < p.count(); ++s) {
      uint32_t metres = line->segmentMetres(flat, scale, s);
      if (gathered + metres > kSpan && metres >= kShortestCut) {
        bool nearlyThere = gathered >= kSpan || kSpan - gathered < kShortestCut;
        double fraction = (nearlyThere ? kShortestCut : kSpan - gathered) / static_cast<double>(metres);
        list.push_back(between(p[s - 1], p[s], fraction));
        gathered = kSpan;
        lastSegment = metres;
        break;
      }
      list.push_back(p[s]);
      gathered += metres;
      lastSegment = metres;
      if (gathered == kSpan && lastSegment >= kShortestCut) break;
    }
  }
}

}  // namespace

geometry::Vector RouteGeometry::compute(rtg::Route& route, int32_t weightLimit, uint32_t leg, uint32_t item) {
  RoutePointInfo* record = route.pointInfo(leg, item);
  if (record == nullptr) return geometry::Vector();
  record->ensureManeuver(route, leg, item);
  const uint32_t kind = record->maneuver.kind;

  Points list;
  Cursor cursor{leg, item};
  if (std::optional<ItemLine> line = lineOf(route, cursor)) list.push_back(line->points[line->points.count() - 1]);
  gatherBefore(route, cursor, list);
  if (kind == kRoundaboutKind) appendRoundabout(route, cursor, list);
  appendFollowOn(route, weightLimit, cursor, list);
  gatherAfter(route, cursor, list);

  geometry::Vector result;
  for (const TmPoint<int>& point : list) result.append(point);
  return result;
}

geometry::Vector& RouteGeometry::build(rtg::Route& route, geometry::Vector& result, uint32_t leg, uint32_t item,
                                       int32_t weightLimit) {
  result = compute(route, weightLimit, leg, item);
  return result;
}

// profileRtgPoint ("routing_point"): a departure, waypoint, destination or
// home point of a named set of routing points, drawn as an icon chosen by
// its type and a label. The profile keeps a set's departure, destination and
// home unique, numbers its waypoints 0, 1, 2, ... in route order, moves a
// point one place back or forward in that order and answers the points of a
// set sorted in route order. Route order is departure, the waypoints by
// "order", destination, home; "order" 4294967295 means not yet numbered.
#ifndef AMBREL_USEROBJECTS_RTG_POINT_PROFILE_H_
#define AMBREL_USEROBJECTS_RTG_POINT_PROFILE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/tm_point.h"
#include "userobjects/user_entity_icon_and_text_profile.h"

namespace magma {
struct DbsIds;
struct MpvIds;
}  // namespace magma
namespace routing {
class ARouting;
}
struct MapEdgeKey;
struct RouteItem;

// Whether an edge of attribute word `word` may be driven in its point
// order: 1 for two-way and for one-way in point order (0x10000 alone), 0
// for one-way against it (0x20000 alone) and when both bits are set.
std::uint32_t rtgEdgeForwardBit(std::uint32_t word);
// Whether an edge of attribute word `word` is closed to every vehicle: both
// one-way bits set, or one of the closed bits 0x100000 and 0x1000000.
bool rtgEdgeClosed(std::uint32_t word);
// Whether a car may drive an edge of attribute word `word` in `direction`
// (0 in its point order, 1 against it): the edge is not closed and its
// direction code (bits 16-17: 0 only in point order, 1 only against it,
// 2 both ways, 3 neither) lets it.
bool rtgEdgeDrivable(std::uint32_t word, std::uint32_t direction);

class profileRtgPoint : public UserEntityIconAndTextProfile {
 public:
  // A road edge found near a point, as "find_nearest" gives it.
  struct nearestEdge {
    std::uint16_t category = 1;
    std::uint16_t mapId = 0;
    std::uint16_t parcel = 0;
    std::uint16_t edge = 0;
    std::uint8_t lineModelId = 0;
    std::uint8_t flags = 0;
    // As the search measured it.
    std::uint32_t distance = 0;
  };

  // The "order" of a waypoint that has not been numbered.
  static constexpr std::uint32_t kUnnumbered = 4294967295u;
  // Metres: a point snaps to a closed edge (rtgEdgeClosed) only when no open
  // edge lies within this much farther than the nearest edge.
  static constexpr std::int32_t kOpenEdgeMargin = 25;
  // Metres: edges this much farther than the nearest one lie equally near
  // (a point at a junction is as near to every edge that meets there).
  static constexpr std::int32_t kTieMargin = 1;

  // Builds the icon-and-text profile on `engine` (no highlight groups) and
  // appends the routing attributes and actions. The routing provider stays
  // null until the owner sets it.
  explicit profileRtgPoint(kanagom::tube* engine);
  // Removes the profile's objects and categories from the tube first, so
  // that none is left pointing at the profile; a tube that went before the
  // profile is not touched.
  ~profileRtgPoint() override;

  std::string profileName() const override;
  bool reservedQuery(const kanagom::attribute& question, kanagom::attribute& answer) override;
  // False below 0 or past the actions; an inherited action without a row
  // of this profile runs as in the icon-and-text profile.
  bool applyAction(kanagom::usrObject& object, std::int32_t action, kanagom::usrObject* other) override;
  bool isActionAvailable(kanagom::usrObject& object, std::int32_t action) override;
  // Derives the unsnapped coordinate when "conversion" asks for it, sets
  // the icon by type (home: set "__home", "max_zoom" 4000), replaces the
  // set's one older point of the same type (departure, destination, home),
  // numbers an unnumbered waypoint last, snaps, makes the map entities and
  // hides the point (home: label fill FFC0C0). False without tube, for a
  // position that cannot be derived, for a type without icon or when the
  // entities cannot be made.
  bool attach(kanagom::usrObject& object) override;
  // A waypoint's set is renumbered first; then the core's detach.
  bool detach(kanagom::usrObject& object) override;

  void setRouting(routing::ARouting* provider) { routing_ = provider; }
  routing::ARouting* routingProvider() const { return routing_; }

  // "departure,waypoint,destination,home,invalid": the allowed values of
  // "type", given to every "type" of an argument or pattern set.
  static const std::string& typeEnumText();
  // An enumeration "type" holding `type` (one of typeEnumText()).
  static kanagom::attribute typeAttribute(const std::string& type);

  // The tube's routing points of `set` (of `type` when not null), in the
  // tube's order; with `onlyPositioned` those without position are left
  // out. Empty without tube.
  std::vector<kanagom::usrObject> pointsOfSet(const std::u16string& set, bool onlyPositioned, const char* type);
  // pointsOfSet in route order (exchange sort over compareRouteOrder).
  std::vector<kanagom::usrObject> sortedByOrder(const std::u16string& set, bool onlyPositioned, const char* type);
  // -1, 0 or 1 by the two types (and, for two waypoints, by their orders;
  // two equal orders answer 1 both ways). Not a strict weak order: use it
  // only with the exchange sort of sortedByOrder.
  static int compareRouteOrder(const kanagom::usrObject& a, const kanagom::usrObject& b);
  // Gives the waypoints of `set` the orders 0 to n-1, keeping their order.
  void renumberWaypoints(const std::u16string& set);
  // Gives `target` (found by "_id") the type of `source`, and its order
  // when `source` is a waypoint; false without tube.
  bool assignTypeAndOrder(const kanagom::usrObject& target, const kanagom::usrObject& source);
  // Exchanges the types and orders of `a` and `b`; false without tube.
  bool swapPoints(const kanagom::usrObject& a, const kanagom::usrObject& b);

  // Snaps the point's "unsnapped_coordinate" to a road edge: clears
  // "position", then asks "find_nearest" for 1, 5, 25 and 125 edges until
  // one is taken. Without a preferred direction (or without a routing
  // provider) the first edge whose points can be read is taken; with one,
  // only edges within 49 m, each later one only when its direction lies at
  // least 46 degrees nearer the preferred one (passes of 5, 25, 125).
  // With a routing provider, closed edges are passed over while an open
  // one lies within kOpenEdgeMargin of the nearest edge (the search widens
  // while a pass may end before such an edge): a point at a junction of
  // open and closed roads snaps to an open one. Without a preferred
  // direction, of the edges within kTieMargin of the nearest one taken so
  // (the search widens while a pass may end before one, when the point
  // snaps to an edge's end), the first that suits the point's "type" best
  // is taken: a destination
  // (or home) one on which a car arrives at the point without driving past
  // it, a departure one on which it leaves the point so, a waypoint one
  // that does both (or else either), so that a point at a junction of
  // one-way roads is not reached or left round a detour.
  // Taking an edge stores its words, the edge split at the snapped place
  // into two parts, the length ratio of part 1 and "position", redraws the
  // label and stores the edge's town and name (storeNearestEdge). True
  // also when no edge is taken; false only without tube, "EffectorFind"
  // or "effectorDataConversion".
  bool snapPoint(kanagom::usrObject& object);
  // True when snapPoint would place a point without preferred direction at
  // `point` on a road edge; looks only, changes nothing. False for the
  // missing point or without tube or "EffectorFind".
  bool canSnap(TmPoint<int> point);
  // The position of the map elements `ids` (their points through
  // "entity_points" of "EffectorFind", joined; ids whose points cannot be
  // read add none): the missing point without points; the middle point
  // (index count / 2) of 3 or more points when no element is closed; else
  // the rounded mean of all points. Throws without "EffectorFind".
  TmPoint<int> positionOfMapIds(const std::vector<magma::MpvIds>& ids);
  // positionOfMapIds of the map elements of database record `id` ("dbs2mpv"
  // of "effectorDataConversion"); the missing point without the effector,
  // when the conversion fails or gives no element.
  TmPoint<int> positionOfDatabaseIds(const magma::DbsIds& id);
  // At most `count` road edges within `radius` metres of `point`, nearest
  // first ("find_nearest" of "EffectorFind", six words per edge); empty
  // for the missing point or when the search fails. Throws without
  // "EffectorFind".
  std::vector<nearestEdge> findNearestEdges(TmPoint<int> point, std::uint32_t count, std::uint32_t radius);
  // Describes the object's "nearest_edge_..." edge into its "town" and,
  // when its "name" is empty, names it ("set_name") by the street name, or
  // the road number when there is none. False, storing nothing, when the
  // edge cannot be described.
  bool storeNearestEdge(kanagom::usrObject& object);
  // Describes road edge `key` (map id, parcel, edge) from the texts and
  // identifiers of its extended id: "NAME" gives `name`, "STR_NUMBER"
  // `number`, "area09_name" `town` ("area08_name" when there is no
  // "area09_name"); `roadClass` is the text of the provider's road class
  // (0-9), else the first text. The texts come from "EffectorMpvDbInfo",
  // or without it from the edge's database record ("mpv2dbs" of
  // "effectorDataConversion", then "dbs2info" and "dbs2ids" of
  // "effectorObjLookup"). Identifiers past the texts count as empty texts.
  // False when a call fails or gives fewer than two texts; outputs whose
  // source is not found keep what they held. Throws without "EffectorFind"
  // and, on the database path, without either effector.
  bool edgeDescription(const MapEdgeKey& key, std::u16string& name, std::u16string& number,
                       std::u16string& roadClass, std::u16string& town);
  // `out` := the points of `item`'s edge ("entity_points" of "EffectorFind"),
  // reversed when its direction is not 0; false, `out` unchanged, when they
  // cannot be read. Throws without "EffectorFind".
  bool edgePoints(const RouteItem& item, std::vector<TmPoint<int>>& out);
  // `out` := a copy of the object's "edge_coordinates_part1" (`first`) or
  // "edge_coordinates_part2"; empty when the object has none.
  static void edgePart(const kanagom::usrObject& object, bool first, std::vector<TmPoint<int>>& out);

 private:
  using actionRow = std::function<bool(kanagom::usrObject&, kanagom::usrObject*)>;
  using availabilityRow = std::function<bool(kanagom::usrObject&)>;

  // The action rows. The setters answer false without argument object and
  // throw when it lacks the attribute they read.
  bool setSetName(kanagom::usrObject& object, kanagom::usrObject* args);
  bool iconForType(kanagom::usrObject& object, kanagom::usrObject* args);
  bool setTurnBackDisabled(kanagom::usrObject& object, kanagom::usrObject* args);
  bool setUnsnappedCoordinate(kanagom::usrObject& object, kanagom::usrObject* args);
  bool setOrder(kanagom::usrObject& object, kanagom::usrObject* args);
  bool setPassed(kanagom::usrObject& object, kanagom::usrObject* args);
  bool moveBackward(kanagom::usrObject& object, kanagom::usrObject* args);
  bool moveForward(kanagom::usrObject& object, kanagom::usrObject* args);
  bool showPoint(kanagom::usrObject& object, kanagom::usrObject* args);
  bool highlightPoint(kanagom::usrObject& object, kanagom::usrObject* args);
  // The availability row of the moves: the tube has "EffectorMeat".
  bool hasMeatEffector(kanagom::usrObject& object);
  // The object's place in `sorted` (its set in route order): a waypoint's
  // order (plus 1 after a departure), `otherPlace` for any other type; -1
  // when that place lies outside the list or holds another object.
  static std::int64_t placeOf(const kanagom::usrObject& object, const std::vector<kanagom::usrObject>& sorted,
                              std::int64_t otherPlace);
  // Stores `edge`, split into `part1` and `part2` at `snapped`, as the
  // object's snapped edge and moves the object to `snapped`.
  void storeSnap(kanagom::usrObject& object, const nearestEdge& edge, TmPoint<int> snapped,
                 const std::vector<TmPoint<int>>& part1, const std::vector<TmPoint<int>>& part2);
  // A candidate edge measured against a point: its distance in whole
  // metres, the snapped place, the edge split there, and whether it is open
  // (always without a routing provider).
  struct MeasuredEdge {
    nearestEdge edge;
    std::int32_t distance = 0;
    TmPoint<int> snapped;
    std::vector<TmPoint<int>> part1;
    std::vector<TmPoint<int>> part2;
    bool open = true;
    // The edge's attribute word (0 without a routing provider).
    std::uint32_t word = 0;
    // The direction that leaves the snapped place along the edge when it
    // is the edge's first vertex (0) or last vertex (1); -1 between them.
    std::int32_t leavingVertex = -1;
  };
  // How well an edge suits a point of `type` (higher is better).
  static int fitFor(const std::string& type, const MeasuredEdge& m);
  // The candidates of `edges` whose points can be read, in their order,
  // measured against `point`.
  std::vector<MeasuredEdge> measureEdges(TmPoint<int> point, const std::vector<nearestEdge>& edges);
  // Runs the inherited action `name` on the object.
  bool runInherited(kanagom::usrObject& object, const char* name, kanagom::usrObject* args);

  routing::ARouting* routing_ = nullptr;
  // Expired once the tube the profile was built on has gone.
  std::weak_ptr<const void> tubeLife_;
  // The number of actions before this profile's own.
  std::int32_t baseActionCount_;
  std::vector<actionRow> actions_;
  std::vector<availabilityRow> availability_;
};

#endif  // AMBREL_USEROBJECTS_RTG_POINT_PROFILE_H_

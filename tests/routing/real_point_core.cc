/*
 * Puts the real routing-point profile on top of table data: edge questions enter through
 * realPoints, and the effectors registered with the tube supply the answers. Finder and Texts keep
 * a reference to the core and read its tables at call time, so a test may fill them after
 * construction. On the way down, routes and stored objects must go before the effectors.
 */
#include "routing/real_point_core.h"

#include <algorithm>

#include "foundation/geometry/vector.h"
#include "userobjects/attribute.h"
#include "userobjects/attribute_set.h"
#include "userobjects/map_effectors.h"
#include "userobjects/model_meat.h"
#include "userobjects/user_entity_icon_profile.h"
#include "userobjects/user_entity_text_profile.h"

namespace route_fixture {

// Edge polylines and the nearest edges from the core's tables; the model
// of a category as the meat was asked to add it.
class RealPointCore::Finder : public effectors::EffectorFind {
 public:
  explicit Finder(RealPointCore& core) : core_(core) {}
  // The scan does not stop at a match, so the latest add_category call for a category wins. An
  // unknown category still answers true, with meaning 0.
  bool dataMeaning(std::uint32_t category, std::uint32_t& meaning) override {
    meaning = 0;
    for (const uotest::recordingMeat::call& c : core_.meat.calls) {
      if (c.name == "add_category" && c.args[0].valueUint(0) == category) meaning = c.args[1].valueUint(0);
    }
    return true;
  }
  bool entityExtend(const magma::MpvIds& ids, magma::MpvIdsEx& extended) override {
    if (core_.descriptions.count(ids.entity) == 0) return false;
    static_cast<magma::MpvIds&>(extended) = ids;
    return true;
  }
  bool entityPoints(const magma::MpvIds& ids, std::vector<TmPoint<int>>& points) override {
    auto found = core_.polylines.find(ids.entity);
    if (found == core_.polylines.end()) return false;
    points = found->second;
    return true;
  }
  // Of the search arguments, count alone matters. An edge takes six numbers, the third being its
  // edge number: nearest {5, 9, 11} with count 2 gives 20 0 5 0 0 0 20 0 9 0 0 0.
  bool findNearest(std::uint32_t, std::uint32_t, TmPoint<int>, std::uint32_t count, std::uint32_t,
                   std::vector<std::uint32_t>& found) override {
    found.clear();
    for (std::size_t i = 0; i < std::min<std::size_t>(count, core_.nearest.size()); ++i) {
      found.insert(found.end(), {20, 0, core_.nearest[i], 0, 0, 0});
    }
    return !found.empty();
  }

 private:
  RealPointCore& core_;
};

// The texts of `descriptions` as the map database lists them.
class RealPointCore::Texts : public kanagom::effector {
 public:
  explicit Texts(RealPointCore& core) : core_(core) {
    static const operation kTable[] = {{"mpv2info", "mpvidsex", "wstring_array"},
                                       {"mpv2ids", "mpvidsex", "wstring_array"},
                                       {nullptr, nullptr, nullptr}};
    registerOperations(kTable, false);
  }
  std::string name() const override { return "EffectorMpvDbInfo"; }
  bool run(std::int32_t code, kanagom::cursorSlot&, const kanagom::argList& args,
           const kanagom::resultList& results) override {
    auto found = core_.descriptions.find(args[0]->valueMpvIdsEx().entity);
    if (found == core_.descriptions.end()) return false;
    const rtg::EdgeTexts& t = found->second;
    if (code == 0) {
      // Both operations keep one order, so text i belongs to name i: roadClass to type, streetName
      // to NAME. Reordering one list alone would mix them up.
      results[0]->setWstringArray({t.roadClass, t.streetName, t.roadNumber, t.areaName});
    } else {
      results[0]->setWstringArray({u"type", u"NAME", u"STR_NUMBER", u"area09_name"});
    }
    return true;
  }
  bool isValidOp(std::int32_t code, const kanagom::cursorSlot&) const override { return code == 0 || code == 1; }

 private:
  RealPointCore& core_;
};

RealPointCore::RealPointCore()
    : finder_(std::make_unique<Finder>(*this)),
      conversion_(std::make_unique<uotest::idleConversion>()),
      texts_(std::make_unique<Texts>(*this)) {
  // Categories and styles of profiles from earlier tests are forgotten.
  UserEntityCoreProfile::resetCategories();
  UserEntityIconProfile::resetStyles();
  UserEntityTextProfile::resetStyles();
  tube.registerEffector(finder_.get());
  tube.registerEffector(conversion_.get());
  tube.registerEffector(texts_.get());
}

// The profile and the effectors are already destroyed when ~FakeCore runs, so its own clean-up
// would come too late. The tube is a base member and outlives them, hence it must drop their raw
// pointers here.
RealPointCore::~RealPointCore() {
  // The copies leave through the profile while it and the effectors live.
  while (!routes.empty()) removeRoute(routes.begin()->first);
  tube.deleteMatching(kanagom::usrObjectLoose());
  tube.unregisterEffector(texts_.get());
  tube.unregisterEffector(conversion_.get());
  tube.unregisterEffector(finder_.get());
}

// A failed call is counted too, but leaves out untouched. The direction is handed to the profile;
// nothing is reversed here, unlike in FakeCore.
bool RealPointCore::edgePoints(const MapEdgeKey& key, geometry::Vector& out) {
  ++edgePointCalls;
  std::vector<TmPoint<int>> points;
  if (!realPoints.edgePoints(RouteItem{key.mapId, key.parcel, key.edge, key.direction, 0, 0}, points)) return false;
  out.assign(geometry::Vector(points));
  return true;
}

bool RealPointCore::edgeDescription(const MapEdgeKey& key, rtg::EdgeTexts& texts) {
  ++descriptionCalls;
  return realPoints.edgeDescription(key, texts.streetName, texts.roadNumber, texts.roadClass, texts.areaName);
}

}  // namespace route_fixture

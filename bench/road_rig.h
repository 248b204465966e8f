// A straight road for the route benchmarks: row 0 of a gridgen.py grid of
// 2 x 2,001 junctions 100 m apart (no access-only roads, so that the
// straight way is the route), its atlas, a routing core on it and the
// routing points that make a route of 2,000 items along it.
#ifndef AMBREL_BENCH_ROAD_RIG_H_
#define AMBREL_BENCH_ROAD_RIG_H_

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "../tests/userobjects/model_meat.h"
#include "foundation/settings/doc.h"
#include "mapdata/AtlasTree.h"
#include "platform/text_codec.h"
#include "routing/Route.h"
#include "routing/RtgCore.h"
#include "userobjects/attribute.h"
#include "userobjects/highlights_profile.h"
#include "userobjects/map_effectors.h"
#include "userobjects/object.h"
#include "userobjects/rtg_point_profile.h"
#include "userobjects/tube.h"
#include "userobjects/whole_simple.h"

namespace benchsupport {

constexpr int kRoadColumns = 2001;  // junctions of the road
constexpr uint32_t kRoadItems = 2000;

// Junction `column` (fractional) of the road as gridgen.py places it.
inline TmPoint<int> roadPoint(double column) {
  const double masPerRadian = 648000000 / std::numbers::pi;
  const double stepLat = 100.0 / 6380935.276 * masPerRadian;
  const double stepLon = stepLat / std::cos(50 * 3600000 / masPerRadian);
  return {static_cast<int>(std::lround(10 * 3600000 + column * stepLon)), 50 * 3600000};
}

// Edge e of row 0 runs from junction e to junction e + 1; the nearest edges
// are found on row 0 from the longitude alone (the route keeps to it).
class RoadFinder : public effectors::EffectorFind {
 public:
  bool dataMeaning(std::uint32_t, std::uint32_t& meaning) override {
    meaning = 0;
    return true;
  }
  bool entityExtend(const magma::MpvIds&, magma::MpvIdsEx&) override { return false; }
  bool entityPoints(const magma::MpvIds& ids, std::vector<TmPoint<int>>& points) override {
    if (ids.entity >= kRoadColumns - 1) return false;
    points = {roadPoint(ids.entity), roadPoint(ids.entity + 1)};
    return true;
  }
  bool findNearest(std::uint32_t, std::uint32_t, TmPoint<int> point, std::uint32_t count, std::uint32_t,
                   std::vector<std::uint32_t>& found) override {
    found.clear();
    const double step = roadPoint(1).x - roadPoint(0).x;
    const int edge = std::clamp(static_cast<int>((point.x - roadPoint(0).x) / step), 0, kRoadColumns - 2);
    for (int e = edge; e < kRoadColumns - 1 && found.size() < 6 * count; ++e) {
      found.insert(found.end(), {20, 0, static_cast<uint32_t>(e), 0, 0, 0});
    }
    return !found.empty();
  }
};

// The route line profile reads its models through "model_param"; the calls
// are not kept across iterations.
class LineMeat : public uotest::lineModelMeat {
 public:
  bool run(std::int32_t code, kanagom::cursorSlot& cursor, const kanagom::argList& args,
           const kanagom::resultList& results) override {
    const bool done = lineModelMeat::run(code, cursor, args, results);
    calls.clear();
    return done;
  }
};

// The road's atlas in a folder of its own and the routing core on it.
class RoadRig {
 public:
  RoadRig() {
    char folder[] = "/tmp/ambrel_road_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    folder_ = folder;
    const std::string base = folder_ + "/road";
    const std::string command = "/usr/bin/python3 " AMBREL_SOURCE_DIR "/tools/fixtures/gridgen.py --rows 2 --cols " +
                                std::to_string(kRoadColumns) +
                                " --two-way --no-access --maps 1 --names germany_ta --routing-table > " + base +
                                ".json && /usr/bin/python3 " AMBREL_SOURCE_DIR "/tools/fixtures/mkgraph.py --atlas " +
                                base + ".json " + base;
    if (std::system(command.c_str()) != 0) std::abort();
    atlas_ = std::make_unique<AtlasTree>(platform::utf8ToUtf16(base + "/atlas.xml"));
    atlas_->setSelectionById(u"allmaps", 1);
    atlas_->selectAll(AtlasSheet::kOn);
    tube_.registerEffector(&whole_);
    tube_.registerEffector(&meat_);
    tube_.registerEffector(&find_);
    tube_.registerEffector(&conversion_);
    core = std::make_unique<rtg::RtgCore>(tube_, *atlas_);
    settings_ = beacon::createDoc(1);
    core->init(true, 0, 0, *settings_, nullptr);
    layer_ = std::make_unique<kanagom::HighlightsProfile>(&tube_);
    core->setHighlights(layer_.get());
  }
  virtual ~RoadRig() {
    core.reset();
    layer_.reset();
    tube_.deleteMatching(kanagom::usrObjectLoose());
    std::filesystem::remove_all(folder_);
  }
  RoadRig(const RoadRig&) = delete;
  RoadRig& operator=(const RoadRig&) = delete;

  const std::string& folder() const { return folder_; }

  kanagom::usrObject point(const char* type, double column) {
    const TmPoint<int> at = roadPoint(column);
    return kanagom::usrObject::build(core->pointProfile(),
                                     {{"type", 7, {profileRtgPoint::typeEnumText(), std::string(type)}},
                                      {"unsnapped_coordinate", 10, {int64_t{at.y}, int64_t{at.x}}},
                                      {"conversion", 8, {std::string()}},
                                      {"rtg_points_set_name", 9, {std::u16string(u"bench")}}});
  }
  // A route from the middle of the first edge to the middle of the last:
  // 2,000 items; 0 when the core finds another.
  uint32_t computeRoute() {
    const uint32_t id = core->computeRoute({point("departure", 0.5), point("destination", kRoadItems - 0.5)}, 0, 0,
                                           rtg::RtgCore::kNoHeading);
    rtg::Route* route = core->routeById(id);
    const bool whole = route != nullptr && route->legCount() == 1 && route->leg(0).itemCount() == kRoadItems;
    return whole ? id : 0;
  }

  std::unique_ptr<rtg::RtgCore> core;

 private:
  std::string folder_;
  kanagom::tube tube_;
  kanagom::wholeSimple whole_;
  LineMeat meat_;
  RoadFinder find_;
  uotest::idleConversion conversion_;
  std::unique_ptr<AtlasTree> atlas_;
  std::unique_ptr<beacon::Doc> settings_;
  std::unique_ptr<kanagom::HighlightsProfile> layer_;
};

}  // namespace benchsupport

#endif  // AMBREL_BENCH_ROAD_RIG_H_

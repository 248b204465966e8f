// A fake routing core whose routing points are the program's own
// routing-point profile: its copies are attached (icon, numbering,
// snapping) as in the program. The tube gets an "EffectorFind" over the
// core's edge table (`polylines`; `nearest` lists the edges "find_nearest"
// answers), an idle "effectorDataConversion" and an "EffectorMpvDbInfo"
// over `descriptions`; the edge questions go to the profile.
#ifndef AMBREL_TESTS_ROUTING_REAL_POINT_CORE_H_
#define AMBREL_TESTS_ROUTING_REAL_POINT_CORE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "routing/route_fixture.h"
#include "userobjects/rtg_point_profile.h"

namespace route_fixture {

class RealPointCore : public FakeCore {
 public:
  RealPointCore();
  ~RealPointCore() override;

  kanagom::profile* pointProfile() override { return &realPoints; }
  std::string pointTypeValues() override { return profileRtgPoint::typeEnumText(); }
  // Through the profile: the points of `polylines`, counted.
  bool edgePoints(const MapEdgeKey& key, geometry::Vector& out) override;
  // Through the profile: the texts of `descriptions`, counted.
  bool edgeDescription(const MapEdgeKey& key, rtg::EdgeTexts& texts) override;

  // Edge numbers "find_nearest" answers, nearest first.
  std::vector<std::uint16_t> nearest;
  profileRtgPoint realPoints{&tube};

 private:
  class Finder;
  class Texts;
  std::unique_ptr<Finder> finder_;
  std::unique_ptr<kanagom::effector> conversion_;
  std::unique_ptr<Texts> texts_;
};

}  // namespace route_fixture

#endif  // AMBREL_TESTS_ROUTING_REAL_POINT_CORE_H_

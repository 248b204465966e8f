// A view base with a recording processEntity, and the screen rectangle and
// boundary the view tests share.
#ifndef AMBREL_TESTS_MAPDATA_TEST_VIEW_H_
#define AMBREL_TESTS_MAPDATA_TEST_VIEW_H_

#include <vector>

#include "mapdata/ViewBase.h"

namespace mapdata_test {

class TestView : public magma::ViewBase {
 public:
  bool processEntity() override {
    const magma::MpvData& e = currentEntity();
    seen.assign(e.points, e.points + e.pointCount);
    return answer;
  }

  // The screen point of a map point, without the clip square.
  TmPoint<int> unclippedScreen(TmPoint<int> map) {
    projectionQuery(map, kMapToPlanar);
    return screenProjector().planarToScreen(map);
  }
  TmPoint<int> mapAt(TmPoint<int> screen) {
    projectionQuery(screen, kScreenToMap);
    return screen;
  }

  std::vector<TmPoint<int>> seen;
  bool answer = true;
};

}  // namespace mapdata_test

#endif  // AMBREL_TESTS_MAPDATA_TEST_VIEW_H_

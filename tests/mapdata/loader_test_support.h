// A processor that records what sources deliver, one text line per entity,
// for the loader, provider and finder tests.
#ifndef AMBREL_TESTS_MAPDATA_LOADER_TEST_SUPPORT_H_
#define AMBREL_TESTS_MAPDATA_LOADER_TEST_SUPPORT_H_

#include <string>
#include <vector>

#include "mapdata/EntityProcessor.h"

namespace loader_test {

class RecordingProcessor : public magma::EntityProcessor {
 public:
  void begin() override { ++begins; }
  void end() override { ++ends; }
  bool processEntity() override;

  std::string text() const;
  void setProjector(convertor::PlanarProjector* projector) { projector_ = projector; }

  // "cat C sheet S plot P entity E class C flags F points x,y ..."
  std::vector<std::string> lines;
  int begins = 0;
  int ends = 0;
  // Answer false after this many entities of each plot (0: never).
  int stopAfter = 0;
  // Entities per begin/end pair.
  std::vector<int> batchSizes;

 private:
  int sincePlot_ = 0;
  int lastPlot_ = -1;
};

}  // namespace loader_test

#endif  // AMBREL_TESTS_MAPDATA_LOADER_TEST_SUPPORT_H_

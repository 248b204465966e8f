/*
 * Writes each delivered entity as one line of text and joins the lines, so that two loads can be
 * compared as plain strings. Along the way processEntity counts the entities of each batch and
 * answers false once a plot reaches stopAfter.
 */
#include "mapdata/loader_test_support.h"

#include <string>

namespace loader_test {

bool RecordingProcessor::processEntity() {
  const magma::MpvData& e = currentEntity();
  std::string line = "cat " + std::to_string(e.category) + " sheet " + std::to_string(e.sheet) + " plot " +
                     std::to_string(e.plot) + " entity " + std::to_string(e.entity) + " class " +
                     std::to_string(e.modelClass) + " flags " + std::to_string(e.flags) + " points";
  for (int i = 0; i < e.pointCount; ++i) {
    line += " " + std::to_string(e.points[i].x) + "," + std::to_string(e.points[i].y);
  }
  lines.push_back(line);
  // Batches without entities get a 0: with begins at 3 and one entry so far, two are added and the
  // last is counted up.
  if (static_cast<int>(batchSizes.size()) < begins) batchSizes.resize(begins);
  if (!batchSizes.empty()) ++batchSizes.back();
  if (e.plot != lastPlot_) {
    lastPlot_ = e.plot;
    sincePlot_ = 0;
  }
  ++sincePlot_;
  // With stopAfter 2, a plot's first entity answers true and its second false.
  return stopAfter == 0 || sincePlot_ < stopAfter;
}

std::string RecordingProcessor::text() const {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

}  // namespace loader_test

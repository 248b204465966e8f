// A routing provider double that answers every question with its empty
// answer; tests derive from it and override the questions they need.
// Header only: the tests that use it link the routing core.
#ifndef AMBREL_TESTS_SUPPORT_QUIET_ROUTING_H_
#define AMBREL_TESTS_SUPPORT_QUIET_ROUTING_H_

#include <memory>
#include <vector>

#include "routing_core/ARouting.h"

namespace testsupport {

class QuietRouting : public routing::ARouting {
 public:
  bool open(const AtlasComposer&) override { return true; }
  void loadSettings(const beacon::Doc*, const beacon::Doc&) override {}
  void setRouteType(int32_t, int32_t) override {}
  void setProhibited(const uint32_t*) override {}
  std::unique_ptr<std::vector<RouteItem>> computeRoute(const MapEdgeKey&, double, bool, const MapEdgeKey&,
                                                       double) override {
    return nullptr;
  }
  void setCallback(routing::ProgressCallback, void*) override {}
  void blockEdge(const MapEdgeKey&) override {}
  void unblockEdge(const MapEdgeKey&) override {}
  uint32_t edgeLength(const MapEdgeKey&) override { return 0; }
  uint32_t edgeTime(int32_t, const MapEdgeKey&) override { return 0; }
  std::vector<MapEdgeKey> successors(const MapEdgeKey&) override { return {}; }
  bool turnAllowed(const MapEdgeKey&, const MapEdgeKey&) override { return true; }
  uint32_t edgeAttributes(const MapEdgeKey&) override { return 0; }
  int32_t memoryUsage() override { return 0; }
  void releaseCache() override {}
};

}  // namespace testsupport

#endif  // AMBREL_TESTS_SUPPORT_QUIET_ROUTING_H_

// The key that opens ResourceContainer::servicesForTests, for tests,
// benchmarks and fuzz targets. Nothing under src/ includes this file.
#ifndef AMBREL_TESTS_SUPPORT_SERVICES_KEY_H_
#define AMBREL_TESTS_SUPPORT_SERVICES_KEY_H_

#include "app/ResourceContainer.h"

namespace korvane {
struct ServicesTestKeyMaker {
  static constexpr ResourceContainer::TestKey make() { return {}; }
};
}  // namespace korvane

inline constexpr korvane::ResourceContainer::TestKey kServicesTestKey = korvane::ServicesTestKeyMaker::make();

#endif  // AMBREL_TESTS_SUPPORT_SERVICES_KEY_H_

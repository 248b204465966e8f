// The odometer document (odometer.xml of the per-user folder) as runs of
// the program use it: read when the odometer starts (damaged values count
// from 0), saved at exit. The saved file must read, and the next run must
// read the same counters and save the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>

#include "app/ResourceContainer.h"
#include "foundation/exception.h"
#include "foundation/xml/xml_node.h"
#include "fuzz_files.h"
#include "mapdata/AtlasTree.h"
#include "screens/DamagedDocument.h"
#include "screens/OdometerGui.h"
#include "screens/gps_tmc_double.h"
#include "support/services_key.h"

namespace {

// The per-user folder lies in the fuzz folder: "<XDG_CONFIG_HOME>/Ambrel/"
// with no registry to name a version.
constexpr char kUserFile[] = "Ambrel/odometer.xml";

// The atlas that names the odometer document, made once.
korvane::ResourceContainer& context() {
  static korvane::ResourceContainer* made = [] {
    const std::string folder = fuzzfiles::writeParts({}, {});
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    setenv("AMBREL_REGISTRY_FILE", (folder + "no-registry.ini").c_str(), 1);
    fuzzfiles::writeParts({"<?xml version=\"1.0\"?>\n<document><atlas/><app><odometer>" + folder +
                           "odometer.xml</odometer></app></document>\n"},
                          {"atlas.xml"});
    auto* context = new korvane::ResourceContainer();
    context->servicesForTests(kServicesTestKey).atlas = new AtlasTree(fuzzfiles::pathOf("atlas.xml"));
    return context;
  }();
  return *made;
}

using Counters = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, int>;

// One run: the counters read, then the exit's save.
Counters run() {
  korvane::GpsDouble gps;
  korvane::OdometerGui odometer(gps, context());
  const Counters read{odometer.privateDistance(), odometer.businessDistance(), odometer.totalDistance(),
                      odometer.activeCounter()};
  try {
    odometer.save();
  } catch (const nolt::exception&) {
    fuzzfiles::fail("the odometer does not save");
  }
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  context();
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {kUserFile});
  const std::u16string path = fuzzfiles::pathOf(kUserFile);
  const Counters first = run();
  // A damaged document is moved aside under the next free number; take the
  // copy so that the numbers never run out over a long run.
  fuzzfiles::takeDamagedCopy(kUserFile);
  if (!korvane::isSoundDocument(path, u"odometer")) fuzzfiles::fail("the saved document does not read");
  const std::string saved = fuzzfiles::bytesOf(kUserFile);
  if (run() != first) fuzzfiles::fail("the saved document reads other counters");
  if (fuzzfiles::bytesOf(kUserFile) != saved) fuzzfiles::fail("the saved document saves differently");
  return 0;
}

// The per-user vehicles document through the vehicles manager, as runs of
// the program use it: opened (a document that cannot be read is moved
// aside), initialised, saved at the end. The saved document must read, and
// from then on the runs must agree: the next run loads the same vehicles
// and saves the same bytes as the one after it. (The first run may differ:
// a document without "max_vehicle_id" loads no vehicle but keeps their
// elements, and its save adds the counter.)
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "foundation/filedriver/file_operations.h"
#include "foundation/xml/xml_node.h"
#include "fuzz_files.h"
#include "platform/text_codec.h"
#include "tracking/VehiclesManager.h"

namespace {

constexpr char kDefault[] = "<?xml version=\"1.0\"?>\n<vehicles><max_vehicle_id>1</max_vehicle_id>"
                            "<vehicle><id>1</id><name>/Truck</name></vehicle></vehicles>\n";

std::string bytesOf(const std::u16string& path) {
  std::ifstream in(platform::utf16ToUtf8(path), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One run: the vehicles' ids it loaded.
std::set<std::uint32_t> run(const std::u16string& defaultPath, const std::u16string& userPath) {
  vehicles::VehiclesManager::setMaxVehicleId(0);
  vehicles::VehiclesManager manager(defaultPath, userPath, fuzzfiles::pathOf("vhl"));
  manager.initialise({});
  return manager.vehicleIds();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {"vehicles.xml", "vehicles.xml.damaged"});
  fuzzfiles::writeParts({kDefault}, {"default_vehicles.xml"});
  const std::u16string defaultPath = fuzzfiles::pathOf("default_vehicles.xml");
  const std::u16string userPath = fuzzfiles::pathOf("vehicles.xml");
  fuzzfiles::expectCleanRead([&] {
    run(defaultPath, userPath);
    if (XmlNode::parseFile(userPath).failure != XmlLoadFailure::kNone) fuzzfiles::fail("the saved document does not read");
    fuzzfiles::takeDamagedCopy("vehicles.xml");
    deleteFile(userPath + u".damaged");
    const std::set<std::uint32_t> second = run(defaultPath, userPath);
    if (fileExists(userPath + u".damaged", false)) fuzzfiles::fail("the saved document was moved aside");
    const std::string saved = bytesOf(userPath);
    if (run(defaultPath, userPath) != second) fuzzfiles::fail("the saved document loads other vehicles");
    if (bytesOf(userPath) != saved) fuzzfiles::fail("the saved document saves differently");
  });
  return 0;
}

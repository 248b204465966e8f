// A per-user XML document (settings.xml, the routing points, the avoided
// roads, the odometer, the search history: each is a beacon::Doc) read,
// saved and read again. What was read must save, the saved file must read,
// and it must hold the same tree.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/exception.h"
#include "foundation/settings/doc.h"
#include "foundation/xml/xml_node.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {"user.xml", "saved.xml"});
  const std::u16string path = fuzzfiles::pathOf("user.xml");
  const std::u16string savedPath = fuzzfiles::pathOf("saved.xml");
  beacon::Doc doc;
  try {
    doc.open(path);
  } catch (const nolt::exception&) {
    return 0;  // refused: the program moves such a document aside
  }
  try {
    doc.saveAs(savedPath);
  } catch (const nolt::exception&) {
    fuzzfiles::fail("a document that was read does not save");
  }
  beacon::Doc again;
  try {
    again.open(savedPath);
  } catch (const nolt::exception&) {
    fuzzfiles::fail("a saved document does not read");
  }
  if (fuzzfiles::treeText(doc.tree()) != fuzzfiles::treeText(again.tree())) {
    fuzzfiles::fail("a saved document reads another tree");
  }
  return 0;
}

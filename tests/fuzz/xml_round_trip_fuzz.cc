// Any XML document the reader accepts, saved and read again: the save must
// succeed, and the saved file must read back as the same tree, to the last
// character of every text (an unformatted writing of each tree shows every
// element, attribute, text and clear section, and compares exactly).
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/xml/xml_node.h"
#include "fuzz_files.h"

namespace {

std::u16string unformatted(const XmlNode& tree) {
  std::u16string text;
  tree.writeText(text, -1);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts({std::string(reinterpret_cast<const char*>(data), size)}, {"read.xml", "saved.xml"});
  const XmlParseResult read = XmlNode::parseFile(fuzzfiles::pathOf("read.xml"));
  // A document left with an element open is refused by every loader.
  if (read.failure != XmlLoadFailure::kNone) return 0;
  if (read.tree.writeFile(fuzzfiles::pathOf("saved.xml")) != XmlSaveResult::kSaved) {
    fuzzfiles::fail("a document that was read does not save");
  }
  const XmlParseResult again = XmlNode::parseFile(fuzzfiles::pathOf("saved.xml"));
  if (again.failure != XmlLoadFailure::kNone) fuzzfiles::fail("a saved document does not read");
  if (unformatted(again.tree) != unformatted(read.tree)) fuzzfiles::fail("a saved document reads another tree");
  return 0;
}

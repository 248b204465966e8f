// The avoided-links document (disabled_links.xml) as the navigation
// controller keeps it between runs: read (a damaged one moved aside), kept
// one link per road with a name for every link, saved, read again. The
// saved file must read back to the links saved.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "screens/AvoidedLinksDocument.h"
#include "screens/DamagedDocument.h"

namespace {

bool same(const std::vector<korvane::AvoidedLink>& a, const std::vector<korvane::AvoidedLink>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || !(a[i].element == b[i].element)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {"disabled_links.xml", "disabled_links.xml.damaged"});
  const std::u16string path = fuzzfiles::pathOf("disabled_links.xml");
  const std::string original = fuzzfiles::bytesOf("disabled_links.xml");
  const bool sound = korvane::isSoundDocument(path, u"disabled_links");

  // As the controller adds them: a road listed again is left out, a link
  // without a name is given the text for an unnamed road.
  std::vector<korvane::AvoidedLink> kept;
  for (const korvane::AvoidedLink& link : korvane::readAvoidedLinks(path)) {
    bool listed = false;
    for (const korvane::AvoidedLink& other : kept) listed = listed || other.element == link.element;
    if (!listed) kept.push_back({link.name.empty() ? u"Unnamed road" : link.name, link.element});
  }
  if (!sound && fuzzfiles::takeDamagedCopy("disabled_links.xml") != original) {
    fuzzfiles::fail("a damaged document was not kept aside");
  }
  korvane::writeAvoidedLinks(path, kept);
  if (!kept.empty() && !korvane::isSoundDocument(path, u"disabled_links")) {
    fuzzfiles::fail("the saved document does not read");
  }
  if (!same(korvane::readAvoidedLinks(path), kept)) fuzzfiles::fail("the saved document reads other links");
  return 0;
}

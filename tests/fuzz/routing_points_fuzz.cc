// The routing-points document (last_pts.nn2.xml) as the routing points
// screen saves a named set into it: read (a damaged one moved aside), the
// set appended or put in place of the first set of its name, saved, read
// again. The saved file must read with the set's points as given and every
// other element as it was; a set that may not be replaced leaves the file
// as it is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "foundation/xml/xml_node.h"
#include "fuzz_files.h"
#include "screens/DamagedDocument.h"
#include "screens/DocumentRoot.h"
#include "screens/NamedSets.h"

namespace {

constexpr char16_t kRoot[] = u"routing_points";
constexpr char16_t kName[] = u"Fuzz";

const std::vector<korvane::NamedSetPoint> kPoints = {
    {u"departure", {9520000, 47140000}}, {u"waypoint", {-1, INT32_MIN}}, {u"destination", {INT32_MAX, 0}}};

std::u16string childText(const XmlNode& node, std::u16string_view name) {
  return node.childByName(name, 0).text();
}

std::u16string decimal(int value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

// The root's children as texts, the first set named kName left out: what
// a save of that set keeps before the set it appends.
std::vector<std::u16string> othersOf(const XmlNode& root) {
  std::vector<std::u16string> texts;
  bool replaced = false;
  for (int i = 0; i < root.childCount(); ++i) {
    const XmlNode child = root.childAt(i);
    if (!replaced && child.nameText() == u"set" && childText(child, u"name") == kName) {
      replaced = true;
      continue;
    }
    texts.push_back(fuzzfiles::treeText(child));
  }
  return texts;
}

bool write(const std::u16string& path, bool replace) {
  try {
    return korvane::writeNamedSet(path, kName, kPoints, [replace] { return replace; });
  } catch (const nolt::exception&) {
    fuzzfiles::fail("a named set does not save into a document that reads or is new");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzfiles::writeParts(fuzzfiles::split(data, size), {"last_pts.nn2.xml", "last_pts.nn2.xml.damaged"});
  const std::u16string path = fuzzfiles::pathOf("last_pts.nn2.xml");
  const std::string original = fuzzfiles::bytesOf("last_pts.nn2.xml");
  const bool sound = korvane::isSoundDocument(path, kRoot);
  std::vector<std::u16string> expected;
  if (sound) expected = othersOf(korvane::documentRoot(XmlNode::parseFile(path).tree, kRoot));

  if (!write(path, true)) fuzzfiles::fail("a set allowed to replace was not saved");
  if (!sound && fuzzfiles::takeDamagedCopy("last_pts.nn2.xml") != original) {
    fuzzfiles::fail("a damaged document was not kept aside");
  }
  const XmlParseResult saved = XmlNode::parseFile(path);
  const XmlNode root = korvane::documentRoot(saved.tree, kRoot);
  if (saved.failure != XmlLoadFailure::kNone || !root.isValid()) fuzzfiles::fail("the saved document does not read");
  if (root.childCount() == 0) fuzzfiles::fail("the saved document lacks the set");
  const XmlNode set = root.childAt(root.childCount() - 1);
  if (set.nameText() != u"set" || childText(set, u"name") != kName) fuzzfiles::fail("the set is not the last");
  const std::vector<XmlNode> points = set.select(u"*");
  if (points.size() != kPoints.size() + 1) fuzzfiles::fail("the saved set has other points");
  for (size_t i = 0; i < kPoints.size(); ++i) {
    const XmlNode& point = points[i + 1];
    if (point.nameText() != kPoints[i].element || childText(point, u"lat") != decimal(kPoints[i].at.y) ||
        childText(point, u"lon") != decimal(kPoints[i].at.x)) {
      fuzzfiles::fail("a saved point reads otherwise");
    }
  }
  std::vector<std::u16string> others;
  for (int i = 0; i + 1 < root.childCount(); ++i) others.push_back(fuzzfiles::treeText(root.childAt(i)));
  if (others != expected) fuzzfiles::fail("the save changed the document's other elements");

  const std::string written = fuzzfiles::bytesOf("last_pts.nn2.xml");
  if (write(path, false)) fuzzfiles::fail("a set not allowed to replace was saved");
  if (fuzzfiles::bytesOf("last_pts.nn2.xml") != written) fuzzfiles::fail("a refused replacement changed the file");
  return 0;
}

// A per-user XML document (settings.xml, the routing points, the avoided
// roads, the odometer, the search history: each is a beacon::Doc) read,
// saved and read again. What was read must save, the saved file must read,
// and it must hold the same tree: the same elements, attributes and texts
// (texts compared without the whitespace at their ends, which the writer's
// indentation adds to text next to child elements, and with unpaired
// surrogates as the U+FFFD they are saved as).
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/exception.h"
#include "foundation/settings/doc.h"
#include "foundation/xml/xml_node.h"
#include "fuzz_files.h"

namespace {

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

std::u16string trimmed(std::u16string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return std::u16string(text);
}

std::u16string withoutLoneSurrogates(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out += c;
      out += text[++i];
    } else {
      out += c >= 0xD800 && c <= 0xDFFF ? char16_t{0xFFFD} : c;
    }
  }
  return out;
}

// The node's start tag (name and attributes, as the writer encodes them),
// its texts and its children, depth first.
void describe(const XmlNode& node, std::u16string& out) {
  std::u16string written;
  node.writeText(written, -1);
  const size_t tagEnd = node.nameText().empty() ? 0 : written.find(u'>') + 1;
  out += written.substr(0, tagEnd);
  for (int i = 0; i < node.textCount(); ++i) {
    const std::u16string text = trimmed(*node.textAt(i));
    if (!text.empty()) out += u"{" + text + u"}";
  }
  for (int i = 0; i < node.childCount(); ++i) describe(node.childAt(i), out);
  out += u"/";
}

std::u16string description(const XmlNode& tree) {
  std::u16string out;
  describe(tree, out);
  return withoutLoneSurrogates(out);
}

}  // namespace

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
  if (description(doc.tree()) != description(again.tree())) fuzzfiles::fail("a saved document reads another tree");
  return 0;
}

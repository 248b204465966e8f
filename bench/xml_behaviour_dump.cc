// Prints, for every document given and for damaged copies of it, what the
// XML reader makes of it: read from a file as UTF-8, from a file as UTF-16
// (with byte-order mark), from UTF-8 in memory and from UTF-16 in memory,
// each time the failure, its line and a hash of the tree written back
// (indented and not), and the number of its texts that begin or end with
// whitespace (which the writer spells as character references where the
// reader would skip it). Two builds of the reader that print the same lines
// behave alike on these inputs; xml_behaviour_compare.sh runs one against
// the other.
//
//     xml_behaviour_dump SCRATCH_FOLDER MUTATIONS FILE...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "foundation/xml/xml_node.h"
#include "platform/text_codec.h"

namespace {

uint64_t hashOf(const std::u16string& text) {
  uint64_t hash = 14695981039346656037u;
  for (char16_t c : text) hash = (hash ^ c) * 1099511628211u;
  return hash;
}

int textsWithSpacedEnds(const XmlNode& top) {
  auto isSpace = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  int spaced = 0;
  std::vector<XmlNode> pending{top};
  while (!pending.empty()) {
    const XmlNode node = pending.back();
    pending.pop_back();
    for (int i = 0; i < node.textCount(); ++i) {
      const std::u16string_view text = *node.textAt(i);
      if (!text.empty() && (isSpace(text.front()) || isSpace(text.back()))) ++spaced;
    }
    for (int i = 0; i < node.childCount(); ++i) pending.push_back(node.childAt(i));
  }
  return spaced;
}

void print(const std::string& label, const XmlParseResult& result) {
  std::u16string indented, flat;
  result.tree.writeText(indented, 0);
  result.tree.writeText(flat, -1);
  std::printf("%s failure=%d line=%d tree=%d indented=%016llx flat=%016llx spaced=%d\n", label.c_str(),
              static_cast<int>(result.failure), result.line, result.tree.isValid() ? 1 : 0,
              static_cast<unsigned long long>(hashOf(indented)), static_cast<unsigned long long>(hashOf(flat)),
              result.tree.isValid() ? textsWithSpacedEnds(result.tree) : 0);
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each of the four ways in.
void readEveryWay(const std::string& label, const std::string& bytes, const std::string& scratch) {
  const std::string utf8Path = scratch + "/utf8.xml";
  writeBytes(utf8Path, bytes);
  print(label + " file-utf8", XmlNode::parseFile(platform::utf8ToUtf16(utf8Path)));

  const std::u16string wide = platform::utf8ToUtf16(bytes);
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : wide) {
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  const std::string utf16Path = scratch + "/utf16.xml";
  writeBytes(utf16Path, utf16);
  print(label + " file-utf16", XmlNode::parseFile(platform::utf8ToUtf16(utf16Path)));

  print(label + " utf8", XmlNode::parseUtf8(bytes));
  print(label + " utf16", XmlNode::parseText(wide));
}

// A damaged copy: a few bytes replaced, removed or repeated, chosen from
// bytes that matter to the reader more often than from others.
std::string mutated(const std::string& bytes, std::mt19937& random) {
  static const std::string kMeaningful = "<>/=\"'&;?!-[]\n \xC3\xA9\x80\xFF";
  std::string out = bytes;
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int e = 0; e < edits && !out.empty(); ++e) {
    const size_t at = random() % out.size();
    switch (random() % 3) {
      case 0:
        out[at] = kMeaningful[random() % kMeaningful.size()];
        break;
      case 1:
        out.erase(at, 1 + random() % 8);
        break;
      default:
        out.insert(at, out.substr(at, 1 + random() % 16));
        break;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s SCRATCH_FOLDER MUTATIONS FILE...\n", argv[0]);
    return 2;
  }
  const std::string scratch = argv[1];
  const int mutations = std::atoi(argv[2]);
  for (int f = 3; f < argc; ++f) {
    std::ifstream in(argv[f], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Seeded from the file's name, so that both builds damage it alike.
    std::seed_seq seed(argv[f], argv[f] + std::char_traits<char>::length(argv[f]));
    std::mt19937 random(seed);
    readEveryWay(argv[f], bytes, scratch);
    for (int m = 0; m < mutations; ++m) readEveryWay(std::string(argv[f]) + " #" + std::to_string(m), mutated(bytes, random), scratch);
  }
  return 0;
}

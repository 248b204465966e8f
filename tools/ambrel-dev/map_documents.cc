#include "map_documents.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "foundation/logger.h"
#include "foundation/xml/xml_node.h"
#include "mapdata/AtlasTree.h"
#include "platform/text_codec.h"

namespace ambrel_dev {
namespace {

const char* failureText(XmlLoadFailure failure) {
  switch (failure) {
    case XmlLoadFailure::kNone:
      return "";
    case XmlLoadFailure::kCannotOpen:
      return "cannot open";
    case XmlLoadFailure::kEmptyFile:
      return "ill-formed XML: empty file";
    case XmlLoadFailure::kMissingTagName:
      return "ill-formed XML: missing tag name";
    case XmlLoadFailure::kBadEndTag:
      return "ill-formed XML: bad end tag";
    case XmlLoadFailure::kUnmatchedEndTag:
      return "ill-formed XML: end tag that closes no open element";
    case XmlLoadFailure::kUnterminatedSection:
      return "ill-formed XML: unterminated section";
    case XmlLoadFailure::kUnexpectedToken:
      return "ill-formed XML: unexpected token";
    case XmlLoadFailure::kBadEntity:
      return "ill-formed XML: bad entity";
    case XmlLoadFailure::kMissingEndTag:
      return "ill-formed XML: missing end tag";
  }
  return "ill-formed XML";
}

// The fault of the file: its XML failure, else `missing` when `required`
// (a path below the document element, as the documents' keys are) selects
// nothing in it.
std::string faultOf(const std::string& path, std::u16string_view required, const char* missing) {
  const XmlParseResult parsed = XmlNode::parseFile(platform::utf8ToUtf16(path));
  if (parsed.failure != XmlLoadFailure::kNone) return failureText(parsed.failure);
  const XmlNode element = parsed.tree.root().childAt(0);
  return element.isEmpty() || element.select(required).empty() ? missing : "";
}

}  // namespace

std::string styleFault(const std::string& path) {
  return faultOf(path, u"grinder/ordered_categories/category", "no /grinder/ordered_categories/category");
}

std::string atlasFault(const std::string& path) { return faultOf(path, u"atlas/sheet", "no sheet"); }

bool dataFoldersPresent(const AtlasTree& atlas) {
  bool present = true;
  for (const AtlasSheet& sheet : atlas.sheetsWithState(AtlasSheet::kActive)) {
    if (sheet.dataFolder.empty() || std::filesystem::is_directory(platform::utf16ToUtf8(sheet.dataFolder))) continue;
    logWarning(Logger::instance(), false, u"%ls: data folder missing", sheet.dataFolder.c_str());
    present = false;
  }
  return present;
}

bool documentsReadable(const char* tool, const std::string& style, const std::string& atlas) {
  for (const auto& [path, fault] : {std::pair{style, styleFault(style)}, std::pair{atlas, atlasFault(atlas)}}) {
    if (!fault.empty()) {
      std::fprintf(stderr, "%s: %s: %s\n", tool, path.c_str(), fault.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace ambrel_dev

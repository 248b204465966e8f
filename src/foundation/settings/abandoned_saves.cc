#include "foundation/settings/abandoned_saves.h"

#include <string>
#include <vector>

#include "foundation/filedriver/file_operations.h"
#include "foundation/logger.h"
#include "foundation/xml/xml_node.h"
#include "platform/atomic_file.h"
#include "platform/text_codec.h"

namespace beacon {

namespace {

// Whether the document a temporary would have replaced is sound: an XML
// document reads whole; the document type copied beside the vehicles is a
// file (it is copied from the program folder again at every exit).
bool isSoundDocument(const std::u16string& document) {
  if (document.ends_with(u".dtd")) return fileExists(document, false);
  return XmlNode::parseFile(document).failure == XmlLoadFailure::kNone;
}

}  // namespace

void removeAbandonedSaves(std::u16string_view folder) {
  constexpr std::u16string_view kTemporaryMark = u".tmp";
  std::vector<std::u16string> names;
  for (const char16_t* pattern : {u"*.xml.tmp*", u"*.dtd.tmp*"}) {
    std::vector<std::u16string> matching;
    listDirectory(matching, folder, pattern, false);
    names.insert(names.end(), matching.begin(), matching.end());
  }
  for (const std::u16string& name : names) {
    const std::u16string path = std::u16string(folder) + name;
    if (!platform::isAbandonedTemporary(platform::utf16ToUtf8(path))) continue;
    const std::u16string document = path.substr(0, path.rfind(kTemporaryMark));
    if (!isSoundDocument(document)) {
      logInfo(Logger::instance(), u"Kept '%ls', left by a save that did not end: '%ls' cannot be read.", path.c_str(),
              document.c_str());
    } else if (deleteFile(path)) {
      logInfo(Logger::instance(), u"Removed '%ls', left by a save that did not end.", path.c_str());
    }
  }
}

}  // namespace beacon

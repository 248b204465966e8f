#include "foundation/settings/abandoned_saves.h"

#include <string>
#include <vector>

#include "foundation/filedriver/file_operations.h"
#include "foundation/logger.h"
#include "foundation/xml/xml_node.h"
#include "platform/atomic_file.h"
#include "platform/text_codec.h"

namespace beacon {

void removeAbandonedSaves(std::u16string_view folder) {
  constexpr std::u16string_view kTemporaryMark = u".tmp";
  std::vector<std::u16string> names;
  listDirectory(names, folder, u"*.xml.tmp*", false);
  for (const std::u16string& name : names) {
    if (!platform::isAbandonedTemporary(platform::utf16ToUtf8(name))) continue;
    const std::u16string path = std::u16string(folder) + name;
    const std::u16string document = path.substr(0, path.rfind(kTemporaryMark));
    if (XmlNode::parseFile(document).failure != XmlLoadFailure::kNone) {
      logInfo(Logger::instance(), u"Kept '%ls', left by a save that did not end: '%ls' cannot be read.", path.c_str(),
              document.c_str());
    } else if (deleteFile(path)) {
      logInfo(Logger::instance(), u"Removed '%ls', left by a save that did not end.", path.c_str());
    }
  }
}

}  // namespace beacon

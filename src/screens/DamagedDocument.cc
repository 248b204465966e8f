/*
 * Judges whether a stored document can be read and moves a damaged one out of the way. The checks
 * build on each other: sound means parsed with the expected root, and damaged means present but
 * not sound.
 */
#include "foundation/filedriver/damaged_file.h"
#include "screens/DamagedDocument.h"

#include "foundation/filedriver/file_operations.h"
#include "foundation/logger.h"
#include "foundation/site_log.h"
#include "foundation/xml/xml_node.h"
#include "screens/DocumentRoot.h"

namespace korvane {

bool isSoundDocument(const std::u16string& path, std::u16string_view root) {
  const XmlParseResult parsed = XmlNode::parseFile(path);
  return parsed.failure == XmlLoadFailure::kNone && documentRoot(parsed.tree, root).isValid();
}

bool isDamagedDocument(const std::u16string& path, std::u16string_view root) {
  // A missing file counts as neither sound nor damaged, so nothing is moved for it.
  return fileExists(path, false) && !isSoundDocument(path, root);
}

bool moveAsideWhenDamaged(const std::u16string& path, std::u16string_view root) {
  if (!isDamagedDocument(path, root)) return false;
  if (const std::optional<std::u16string> aside = moveDamagedAside(path)) {
    logWarning(Logger::instance(), false, u"Damaged document '%ls' moved aside to '%ls'; a new one is started.",
               path.c_str(), aside->c_str());
  } else {
    logError(Logger::instance(), false, u"Damaged document '%ls' cannot be moved aside; it is kept as it is.",
             path.c_str());
  }
  // Also true when the rename failed, so callers cannot conclude that the path is now free.
  return true;
}

}  // namespace korvane

/*
 * Ties one XML tree to the path it is loaded from and saved to. Failed loads and saves surface as
 * nolt::exception, so a false result comes only from saveAs, before it has changed anything.
 */
#include "foundation/settings/doc.h"

#include <new>

#include "foundation/exception.h"
#include "foundation/site_log.h"

namespace beacon {

std::unique_ptr<Doc> createDoc(int kind) {
  if (kind != 1) return nullptr;
  try {
    return std::make_unique<Doc>();
  } catch (const std::bad_alloc& e) {
    NOLT_LOG_CAUGHT_STDERR("const std::bad_alloc& e", "No memory for new Doc");
    NOLT_THROW_STDERR(nolt::exception, "No memory for new Doc, %hs", e.what());
  }
}

bool Doc::open(std::u16string_view path) {
  // Stored before the load, because both the load and the error message read path_ instead of the
  // argument.
  path_.assign(path);
  if (tree_) {
    tree_->release();
  } else {
    tree_ = std::make_unique<XmlNode>();
  }
  *tree_ = XmlNode::newDocument(path_, false);
  if (tree_->isEmpty()) NOLT_THROW_STDERR(nolt::exception, "Can't open file '%ls'", path_.c_str());
  return true;
}

void Doc::save() {
  if (!tree_) return;
  const XmlSaveResult result = tree_->writeFile(path_, mode_);
  if (result != XmlSaveResult::kSaved) {
    NOLT_THROW_STDERR(nolt::exception, "Can't save file '%ls': %hs.", path_.c_str(), XmlNode::saveFailureText(result));
  }
}

bool Doc::saveAs(std::u16string_view path) {
  if (!tree_ || path.empty()) return false;
  path_.assign(path);
  save();
  return true;
}

std::u16string Doc::fileName() const { return path_; }

}  // namespace beacon

// A settings document: a file path and the XML tree loaded from it. The
// settings, the atlas, styles, vehicles and the other configuration files
// are read through cursors (r_operator.h) standing on its tree, and written
// back only when a caller saves.
#ifndef AMBREL_FOUNDATION_SETTINGS_DOC_H_
#define AMBREL_FOUNDATION_SETTINGS_DOC_H_

#include <memory>
#include <string>
#include <string_view>

#include "foundation/xml/xml_node.h"

namespace beacon {

class Doc {
 public:
  Doc() = default;
  // Does not save.
  virtual ~Doc() = default;
  Doc(const Doc&) = delete;
  Doc& operator=(const Doc&) = delete;

  // `path` becomes the document's path, and the file is loaded in place of
  // the previous tree. True when loaded; otherwise the tree is empty and
  // nolt::exception "Can't open file '<path>'" is thrown.
  bool open(std::u16string_view path);
  // Writes the tree to the document's path, replacing the file atomically;
  // does nothing when the document was never opened. On failure the previous
  // file is intact and nolt::exception "Can't save file '<path>': <the
  // reason>." is thrown (the system's reason, or XmlNode::saveFailureText's).
  void save();
  // False, changing nothing, when the document was never opened or `path` is
  // empty. Otherwise `path` becomes the document's path (also when the save
  // then fails) and the tree is written there as save() writes it: true, or
  // its nolt::exception when the save fails.
  bool saveAs(std::u16string_view path);
  virtual std::u16string fileName() const;
  // Every later save writes the file with the permission bits 0600 (owner
  // only), whatever the file had: for documents holding secrets.
  void setPrivate() { mode_ = 0600; }

  // The tree's top node: the declaration for documents that have one; the
  // empty handle before the first open and after a failed one.
  XmlNode tree() const { return tree_ ? *tree_ : XmlNode(); }

 private:
  std::unique_ptr<XmlNode> tree_;  // absent until the first open
  std::u16string path_;
  int mode_ = -1;  // -1: a save keeps the file's permission bits
};

// Kind 1 gives a new document without tree and with an empty path; any other
// kind gives null.
std::unique_ptr<Doc> createDoc(int kind);

}  // namespace beacon

#endif  // AMBREL_FOUNDATION_SETTINGS_DOC_H_

/*
 * Splits and extends paths by searching the text from its end, each method returning a new value
 * and leaving the original unchanged.
 */
#include "foundation/filedriver/file_path.h"

namespace filedriver {
namespace {

size_t lastSeparator(const std::u16string& text) { return text.find_last_of(u"/\\"); }

}  // namespace

bool FilePath::hasSeparator() const { return lastSeparator(*this) != npos; }

FilePath FilePath::fileName(bool cutExtension) const {
  size_t slash = lastSeparator(*this);
  // For "dir/" slash + 1 equals the length, which substr accepts and answers with an empty text.
  std::u16string name = slash == npos ? std::u16string(*this) : substr(slash + 1);
  if (cutExtension) {
    size_t dot = name.rfind(u'.');
    if (dot != npos) name.resize(dot);
  }
  return name;
}

FilePath FilePath::extension() const {
  size_t dot = rfind(u'.');
  return dot == npos ? std::u16string() : substr(dot + 1);
}

FilePath FilePath::withSeparator() const {
  // Blanks go first so that "a/ " becomes "a/" and gets no second separator.
  FilePath folder = stripTrailing(u" ");
  if (folder.empty() || !isSeparator(folder.back())) folder.push_back(u'/');
  return folder;
}

FilePath FilePath::directory() const {
  size_t slash = lastSeparator(*this);
  return slash == npos ? std::u16string(u"./") : substr(0, slash + 1);
}

FilePath FilePath::stripTrailing(std::u16string_view set) const {
  size_t keep = find_last_not_of(set);
  return keep == npos ? std::u16string() : substr(0, keep + 1);
}

}  // namespace filedriver

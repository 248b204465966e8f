// A path value: the path text itself (a UTF-16 string) with the operations
// that take it apart. Both "/" and "\" count as separators wherever a path is
// split; where a separator is added it is "/". A folder path given with its
// separator ends in one. Pure text operations: nothing here touches the disk.
#ifndef AMBREL_FOUNDATION_FILEDRIVER_FILE_PATH_H_
#define AMBREL_FOUNDATION_FILEDRIVER_FILE_PATH_H_

#include <string>
#include <string_view>

namespace filedriver {

class FilePath : public std::u16string {
 public:
  FilePath() = default;
  FilePath(const std::u16string& text) : std::u16string(text) {}
  FilePath(std::u16string&& text) : std::u16string(std::move(text)) {}
  // From zero-terminated text; null gives an empty path.
  FilePath(const char16_t* text) : std::u16string(text != nullptr ? text : u"") {}
  FilePath(const FilePath&) = default;
  FilePath(FilePath&&) = default;
  FilePath& operator=(const FilePath&) = default;
  FilePath& operator=(FilePath&&) = default;
  virtual ~FilePath() = default;

  static bool isSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

  // True when the text contains "/" or "\" anywhere.
  bool hasSeparator() const;
  // The text after the last separator (all of it when there is none); with
  // cutExtension, cut before that name's last "." (a name without "." stays
  // whole). "a/b.c.d" gives "b.c.d", or "b.c" with cutExtension; "dir/" "".
  FilePath fileName(bool cutExtension) const;
  // The text after the last "." of the whole path, without the dot; empty
  // without one. The search covers the folders too: "maps.v2/readme" gives
  // "v2/readme".
  FilePath extension() const;
  // Trailing blanks removed, then "/" appended unless the text ends in a
  // separator; "" gives "/".
  FilePath withSeparator() const;
  // The text up to and including the last separator (which stays as it was
  // found); "./" when there is none.
  FilePath directory() const;
  // The text without every trailing character that is in `set`.
  FilePath stripTrailing(std::u16string_view set) const;
};

}  // namespace filedriver

#endif  // AMBREL_FOUNDATION_FILEDRIVER_FILE_PATH_H_

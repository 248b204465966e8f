// A language library: the string table and the translation dictionary of
// one language, as two files beside each other.
//
//   <path>.strings  UTF-8; the first line "#version a.b.c", then lines
//                   "id<TAB>text" with the escapes \n, \t and \\; blank
//                   lines and lines starting with "#" are skipped.
//   <path>.qmm      the dictionary resource ("QMM" 195): 'q' 'm' 'm' 0x01,
//                   u16 N, N pairs of NUL-terminated UTF-16LE texts.
//
// The files are outside input: a malformed line is skipped with one WRN
// line naming the file and line, and a repeated id keeps its first text.
#ifndef AMBREL_PLATFORM_GUI_LANGUAGE_LIBRARY_H_
#define AMBREL_PLATFORM_GUI_LANGUAGE_LIBRARY_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

constexpr int kQmmResourceId = 195;

class LanguageLibrary {
 public:
  // Opens `<path>.strings`; null (with `error` set) when it cannot be read
  // or does not start with its version line.
  static std::unique_ptr<LanguageLibrary> open(const std::string& path, std::string& error);

  const std::string& version() const { return version_; }
  // As LoadStringW: copies at most size - 1 UTF-16 units of the text of
  // `id` and a terminating 0 into `buffer`, answering the units copied;
  // 0 for an absent id (and then the buffer holds an empty text).
  int loadString(int id, char16_t* buffer, int size) const;
  // The text of `id`, or null.
  const std::u16string* text(int id) const;
  // The bytes of the resource of that type and id ("QMM" 195: the .qmm
  // file, read now); nullopt when there is none.
  std::optional<std::string> resource(std::string_view type, int id) const;

 private:
  LanguageLibrary(std::string path, std::string version) : path_(std::move(path)), version_(std::move(version)) {}

  std::string path_;
  std::string version_;
  std::unordered_map<int, std::u16string> strings_;
};

}  // namespace platform

#endif  // AMBREL_PLATFORM_GUI_LANGUAGE_LIBRARY_H_

// The translator over a language library: texts of the string table by id,
// and English source texts through the library's dictionary.
//
// The dictionary is the library's resource "QMM" 195, little-endian:
//   bytes 'q' 'm' 'm' 0x01, u16 N, then N pairs of NUL-terminated UTF-16
//   texts (source, translation) without padding.
// A later pair with the same source replaces the earlier one.
#ifndef AMBREL_APP_TRANSLATOR_RC_H_
#define AMBREL_APP_TRANSLATOR_RC_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "app_core/ATranslator.h"

namespace platform {
class LanguageLibrary;
}

namespace korvane {

class TranslatorRC : public localisation::ATranslator {
 public:
  using Dictionary = std::map<std::u16string, std::u16string>;

  // Loads the dictionary of `library` (not owned; null: none). A missing or
  // corrupted dictionary is logged as an error with the error box shown,
  // whose Yes ends the program; otherwise the dictionary stays empty.
  explicit TranslatorRC(const platform::LanguageLibrary* library);

  // Id 0: the empty text. Otherwise the string-table entry, at most 254
  // UTF-16 units (253 when the 254th would split a surrogate pair);
  // "String not found" for an absent or empty entry.
  std::u16string translateId(uint32_t id) const;
  // The translation of `source` (exact, case-sensitive), else `source`.
  std::u16string translateText(const std::u16string& source) const;

  std::u16string text(uint32_t id) override { return translateId(id); }
  std::u16string translate(const std::u16string& source) override { return translateText(source); }

  const Dictionary& dictionary() const { return dictionary_; }

  enum class ReadResult { kRead, kCorrupted };
  // Reads a dictionary resource of `size` bytes into `dictionary`, never
  // past its end: a pair cut by the end and an odd last byte are dropped,
  // the pairs before them kept. kCorrupted (nothing read) when the
  // signature or the count is missing or wrong.
  static ReadResult readDictionary(const uint8_t* bytes, size_t size, Dictionary& dictionary);

 private:
  const platform::LanguageLibrary* library_;
  Dictionary dictionary_;
};

}  // namespace korvane

#endif  // AMBREL_APP_TRANSLATOR_RC_H_

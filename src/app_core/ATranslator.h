// The language translator as the back ends see it: texts of the program's
// string table by id, and the translation of an English source text.
#ifndef AMBREL_APP_CORE_ATRANSLATOR_H_
#define AMBREL_APP_CORE_ATRANSLATOR_H_

#include <cstdint>
#include <string>

namespace localisation {

class ATranslator {
 public:
  virtual ~ATranslator();

  // The text of the string table entry `id`.
  virtual std::u16string text(uint32_t id) = 0;
  // The translation of the English text `source`.
  virtual std::u16string translate(const std::u16string& source) = 0;
};

}  // namespace localisation

#endif  // AMBREL_APP_CORE_ATRANSLATOR_H_

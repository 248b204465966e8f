// The two kinds of hashed TTH files: entries of unsigned integers, and entries
// of wide strings coded with a text codec (see tie_driver/tth_file.h).
#ifndef AMBREL_STORAGE_TTH_FILES_H_
#define AMBREL_STORAGE_TTH_FILES_H_

#include <cstdint>
#include <string>

#include "storage/tth_parser_int.h"
#include "tie_driver/tth_file.h"

namespace tie_engine {

extern template class TthFile<std::uint32_t, TthParserInt>;
extern template class TthFile<std::u16string, TthParserWstringCompress>;

// Data columns of types 1 to 4 and 6 to 8.
class TthFileInt : public TthFile<std::uint32_t, TthParserInt> {
 public:
  // Opens the file at `path` (none when empty); throws nolt::exception.
  explicit TthFileInt(const std::u16string& path);

  // Packs one entry's values into `destination` (TthParserInt::payloadWrite).
  static void payloadWrite(const TthColumns& data, const std::vector<std::uint32_t>& values,
                           std::span<std::uint8_t> destination) {
    TthParserInt::payloadWrite(data, values, destination);
  }
};

// Data columns of type 10, decoded with `codec` (the caller's; it must outlive
// the file object).
class TthFileWstringCompress : public TthFile<std::u16string, TthParserWstringCompress> {
 public:
  TthFileWstringCompress(const std::u16string& path, ACompress& codec);
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_TTH_FILES_H_

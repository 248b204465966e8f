// A language library: the string table ".strings" and the dictionary ".qmm"
// beside it, every id below 4096 loaded and the dictionary read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/TranslatorRC.h"
#include "fuzz_files.h"
#include "platform_gui/language_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string folder = fuzzfiles::writeParts(fuzzfiles::split(data, size), {"l.strings", "l.qmm"});
  std::string error;
  std::unique_ptr<platform::LanguageLibrary> library = platform::LanguageLibrary::open(folder + "l", error);
  if (library == nullptr) return 0;
  char16_t buffer[256];
  for (int id = 0; id < 4096; ++id) {
    library->loadString(id, buffer, static_cast<int>(std::size(buffer)));
    library->text(id);
  }
  if (std::optional<std::string> qmm = library->resource("QMM", platform::kQmmResourceId)) {
    korvane::TranslatorRC::Dictionary dictionary;
    korvane::TranslatorRC::readDictionary(reinterpret_cast<const std::uint8_t*>(qmm->data()), qmm->size(), dictionary);
  }
  return 0;
}

/*
 * Translates texts by a dictionary and ids by a string table, both from the language library. The
 * constructor fills the dictionary once, logging an error when the resource is missing or its
 * header is wrong; translateText then only looks up in it. translateId goes back to the library at
 * each call, so the library must outlive the translator.
 */
#include "app/TranslatorRC.h"

#include <algorithm>
#include <optional>

#include "foundation/logger.h"
#include "platform_gui/language_library.h"

namespace korvane {
namespace {

constexpr uint8_t kSignature[] = {'q', 'm', 'm', 0x01};
constexpr size_t kHeaderSize = 6;
// The string table is read through a buffer of this many units, the
// terminator included.
constexpr int kTextBuffer = 255;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Puts the low byte first (0x2C 0x01 gives 0x012C) and reads single bytes, so the data needs no
// alignment.
char16_t unitAt(const uint8_t* bytes, size_t index) {
  return static_cast<char16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
}

// Reads the NUL-terminated text starting at unit `at` of `units`; false
// when no terminator comes before the end.
bool readText(const uint8_t* bytes, size_t units, size_t& at, std::u16string& text) {
  // `at` moves on only after a terminator is found, so a failed read leaves it at the start of the
  // text.
  size_t end = at;
  while (end < units && unitAt(bytes, end) != 0) ++end;
  if (end == units) return false;
  text.resize(end - at);
  for (size_t i = 0; i < text.size(); ++i) text[i] = unitAt(bytes, at + i);
  at = end + 1;
  return true;
}

}  // namespace

TranslatorRC::TranslatorRC(const platform::LanguageLibrary* library) : library_(library) {
  std::optional<std::string> resource;
  if (library_ != nullptr) resource = library_->resource("QMM", platform::kQmmResourceId);
  if (!resource) {
    logError(Logger::instance(), true, u"Can't load language translations!\nExit?(recommended)");
    return;
  }
  if (readDictionary(reinterpret_cast<const uint8_t*>(resource->data()), resource->size(), dictionary_) ==
      ReadResult::kCorrupted) {
    logError(Logger::instance(), true, u"Corrupted Dictionary!\nExit?(recommended)");
  }
}

TranslatorRC::ReadResult TranslatorRC::readDictionary(const uint8_t* bytes, size_t size,
                                                      Dictionary& dictionary) {
  if (size < kHeaderSize || !std::equal(std::begin(kSignature), std::end(kSignature), bytes)) {
    return ReadResult::kCorrupted;
  }
  // The count follows the four signature bytes, which makes up the six of kHeaderSize.
  size_t count = bytes[4] | bytes[5] << 8;
  const uint8_t* pairs = bytes + kHeaderSize;
  size_t units = (size - kHeaderSize) / 2;
  size_t at = 0;
  std::u16string source, translation;
  for (size_t i = 0; i < count; ++i) {
    // Data that ends before `count` pairs are read stops the loop; the complete pairs stay and the
    // result is still kRead.
    if (!readText(pairs, units, at, source) || !readText(pairs, units, at, translation)) break;
    // A source that occurs twice keeps its later translation.
    dictionary.insert_or_assign(std::move(source), std::move(translation));
  }
  return ReadResult::kRead;
}

std::u16string TranslatorRC::translateId(uint32_t id) const {
  if (id == 0) return std::u16string();
  char16_t buffer[kTextBuffer];
  int length = 0;
  // loadString is given an int, so an id beyond its range counts as not found, like an id without
  // a library.
  if (library_ != nullptr && id <= 0x7FFFFFFF) {
    length = library_->loadString(static_cast<int>(id), buffer, kTextBuffer);
  }
  if (length <= 0) return u"String not found";
  // A cut through a surrogate pair would leave half a character.
  if (length == kTextBuffer - 1 && isHighSurrogate(buffer[length - 1])) --length;
  return std::u16string(buffer, static_cast<size_t>(length));
}

// An unknown text comes back unchanged, so a gap in the dictionary shows the source text.
std::u16string TranslatorRC::translateText(const std::u16string& source) const {
  auto found = dictionary_.find(source);
  return found != dictionary_.end() ? found->second : source;
}

}  // namespace korvane

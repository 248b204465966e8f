/*
 * Loads one language's string table into memory and answers lookups from it. Opening reads the
 * whole file, requires a version on its first line, and passes the remaining lines through a UTF-8
 * check and an escape decoder into a map keyed by id. Lookups leave that map unchanged, while the
 * dictionary file is read afresh on request.
 */
#include "platform_gui/language_library.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "foundation/logger.h"
#include "platform_gui/resource_version.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();  // block reads, not a character at a time
  return std::move(bytes).str();
}

// Well-formed UTF-8: shortest forms only, no surrogates, at most U+10FFFF.
bool isUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    uint32_t code = 0;
    // 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could start only overlong forms, and 0xF5
    // upwards would pass U+10FFFF, so none of them may lead.
    if (lead < 0x80) extra = 0, code = lead;
    else if (lead >= 0xC2 && lead < 0xE0) extra = 1, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead < 0xF0) extra = 2, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead < 0xF5) extra = 3, code = lead & 0x07;
    else return false;
    // A sequence cut off by the end of the text fails here, which keeps text[i + k] below in
    // range.
    if (extra > 0 && i + extra >= text.size()) return false;
    // Each following byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    for (int k = 1; k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 80 has a valid lead yet decodes to 0, below
    // the 0x800 that three bytes must reach.
    if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code < 0xE000))) ||
        (extra == 3 && (code < 0x10000 || code > 0x10FFFF))) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// "id<TAB>text" with its escapes undone; false when the line is malformed.
bool parseLine(std::string_view line, int& id, std::u16string& text) {
  const size_t tab = line.find('\t');
  if (tab == std::string_view::npos || tab == 0) return false;
  auto [end, ec] = std::from_chars(line.data(), line.data() + tab, id);
  // The number must fill everything before the tab, so "12x" fails, as does a value too large for
  // int.
  if (ec != std::errc() || end != line.data() + tab || id < 0) return false;
  std::string_view escaped = line.substr(tab + 1);
  if (!isUtf8(escaped)) return false;
  std::string plain;
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '\\') {
      plain.push_back(escaped[i]);
      continue;
    }
    if (++i == escaped.size()) return false;
    switch (escaped[i]) {
      case 'n': plain.push_back('\n'); break;
      case 't': plain.push_back('\t'); break;
      case '\\': plain.push_back('\\'); break;
      default: return false;
    }
  }
  text = utf8ToUtf16(plain);
  return true;
}

}  // namespace

std::unique_ptr<LanguageLibrary> LanguageLibrary::open(const std::string& path, std::string& error) {
  const std::string file = path + ".strings";
  std::optional<std::string> bytes = readFile(file);
  if (!bytes) {
    error = file + ": cannot be read";
    return nullptr;
  }
  // The line views below point into bytes, which therefore has to outlive the parsing.
  std::string_view rest(*bytes);
  // Editors may start UTF-8 files with a byte-order mark; it is no text.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (rest.substr(0, kByteOrderMark.size()) == kByteOrderMark) rest.remove_prefix(kByteOrderMark.size());
  auto nextLine = [&rest]() {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  };
  constexpr std::string_view kVersionPrefix = "#version ";
  std::string_view first = nextLine();
  if (first.substr(0, kVersionPrefix.size()) != kVersionPrefix ||
      !isVersionTriple(first.substr(kVersionPrefix.size()))) {
    error = file + ": no \"#version a.b.c\" line first";
    return nullptr;
  }
  std::unique_ptr<LanguageLibrary> library(new LanguageLibrary(path, std::string(first.substr(kVersionPrefix.size()))));
  // Skipped lines count too, so the number in the warning matches the file; the version line was
  // 1.
  for (int number = 2; !rest.empty(); ++number) {
    std::string_view line = nextLine();
    if (line.empty() || line.front() == '#') continue;
    int id = 0;
    std::u16string text;
    if (!parseLine(line, id, text)) {
      logWarning(Logger::instance(), false, u"%ls(%d): malformed line skipped", utf8ToUtf16(file).c_str(), number);
      continue;
    }
    library->strings_.emplace(id, std::move(text));
  }
  return library;
}

// The pointer refers to the map's own entry and is valid as long as the library lives.
const std::u16string* LanguageLibrary::text(int id) const {
  auto found = strings_.find(id);
  return found != strings_.end() ? &found->second : nullptr;
}

int LanguageLibrary::loadString(int id, char16_t* buffer, int size) const {
  if (buffer == nullptr || size <= 0) return 0;
  const std::u16string* found = text(id);
  // One unit is kept for the terminator: "Hello" with size 4 copies 3 units, puts the 0 at index 3
  // and answers 3.
  const int count = found == nullptr ? 0 : static_cast<int>(std::min<size_t>(found->size(), size - 1));
  if (count > 0) std::copy(found->begin(), found->begin() + count, buffer);
  buffer[count] = 0;
  return count;
}

std::optional<std::string> LanguageLibrary::resource(std::string_view type, int id) const {
  if (type != "QMM" || id != kQmmResourceId) return std::nullopt;
  return readFile(path_ + ".qmm");
}

}  // namespace platform

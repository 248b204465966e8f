/*
 * Each look-up scans the file from the top, line by line, with `inKey` telling whether the latest
 * section header named the wanted key. Headers and value names pass through `trimmed` and
 * `sameName`, and the scan stops at the first match. A section may come in several pieces, since a
 * later header of the same name sets `inKey` again.
 */
#include "platform/registry.h"

#include <cstdio>
#include <cstdlib>

#include "platform/file_system.h"
#include "platform/system_folders.h"

namespace platform {
namespace {

std::string_view trimmed(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  // The "\r" is dropped at the end only, for files with CRLF line ends.
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

bool sameName(std::string_view a, std::string_view b) { return foldedCodePoints(a) == foldedCodePoints(b); }

}  // namespace

std::string registryFilePath() {
  const char* path = std::getenv("AMBREL_REGISTRY_FILE");
  if (path != nullptr && *path != '\0') return path;
  return programFolder() + "registry.ini";
}

std::optional<std::string> readRegistryValue(std::string_view key, std::string_view name) {
  FILE* file = std::fopen(registryFilePath().c_str(), "rbe");
  if (file == nullptr) return std::nullopt;
  std::optional<std::string> value;
  bool inKey = false;
  std::string line;
  int c;
  bool done = false;
  bool first = true;
  while (!done) {
    line.clear();
    while ((c = std::fgetc(file)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    // A last line without a newline is still parsed before the loop ends.
    if (c == EOF) done = true;
    if (first && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);  // a UTF-8 byte-order mark
    first = false;
    std::string_view text = trimmed(line);
    if (text.empty() || text[0] == ';' || text[0] == '#') continue;
    // A lone "[" fails this test, so the text has at least two characters and `size() - 2` cannot
    // wrap.
    if (text.front() == '[' && text.back() == ']') {
      inKey = sameName(trimmed(text.substr(1, text.size() - 2)), key);
      continue;
    }
    size_t equals = text.find('=');
    if (!inKey || equals == std::string_view::npos) continue;
    if (sameName(trimmed(text.substr(0, equals)), name)) {
      value = std::string(trimmed(text.substr(equals + 1)));
      break;
    }
  }
  std::fclose(file);
  return value;
}

}  // namespace platform

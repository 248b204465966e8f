/*
 * Turns one fuzz input into files on disk and gives the fuzz targets their checks on what readers
 * make of them. A target cuts its input with split and hands the parts to writeParts, which
 * records the names it writes in sets shared with the exit handler; readers then open the files
 * through pathOf. The folder is made on first use and keeps its path for the whole process, so
 * successive inputs reuse the same file names.
 */
#include "fuzz_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string_view>

#include "foundation/exception.h"
#include "foundation/xml/xml_node.h"
#include "platform/text_codec.h"

namespace fuzzfiles {
namespace {

// One folder per process, removed with its files at exit. Both live until
// the exit handler has run.
const std::string& folder() {
  static const std::string* path = [] {
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the X's in place, so pattern
    // holds the real folder name afterwards.
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/ambrel-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return new std::string(pattern + "/");
  }();
  return *path;
}

std::set<std::string>& written() {
  static auto* names = new std::set<std::string>();
  return *names;
}

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

std::u16string trimmed(std::u16string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return std::u16string(text);
}

std::u16string withoutLoneSurrogates(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A high surrogate directly followed by a low one is copied as a pair: D83D DE00 stays, while
    // D83D 0041 becomes FFFD 0041.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out += c;
      out += text[++i];
    } else {
      out += c >= 0xD800 && c <= 0xDFFF ? char16_t{0xFFFD} : c;
    }
  }
  return out;
}

void describe(const XmlNode& node, std::u16string& out) {
  std::u16string written;
  node.writeText(written, -1);
  // writeText's output is cut after its first '>', since texts and children are added below. A
  // node without a name adds no tag, and without a '>' npos + 1 wraps to 0, which also gives none.
  const size_t tagEnd = node.nameText().empty() ? 0 : written.find(u'>') + 1;
  out += written.substr(0, tagEnd);
  for (int i = 0; i < node.textCount(); ++i) {
    const std::u16string text = trimmed(*node.textAt(i));
    if (!text.empty()) out += u"{" + text + u"}";
  }
  for (int i = 0; i < node.childCount(); ++i) describe(node.childAt(i), out);
  // The closing mark keeps nesting apart from sequence: b inside a gives "<a><b>//", b after a
  // gives "<a>/<b>/".
  out += u"/";
}

std::set<std::string>& subFolders() {
  static auto* names = new std::set<std::string>();
  return *names;
}

void removeFolder() {
  // Files go first, then sub-folders, then the folder, because rmdir refuses a directory that is
  // not empty.
  for (const std::string& name : written()) std::remove((folder() + name).c_str());
  for (const std::string& name : subFolders()) rmdir((folder() + name).c_str());
  rmdir(folder().c_str());
}

}  // namespace

std::vector<std::string> split(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view marker(kMarker);
  std::vector<std::string> parts;
  for (;;) {
    std::size_t at = input.find(marker);
    // Without a further marker, at is npos and substr takes the rest. The result therefore has at
    // least one part, an empty one for empty input, so callers may use parts[0] unchecked.
    parts.emplace_back(input.substr(0, at));
    if (at == std::string_view::npos) break;
    input.remove_prefix(at + marker.size());
  }
  return parts;
}

std::string writeParts(const std::vector<std::string>& parts, const std::vector<std::string>& names) {
  // A static's initializer runs once, so repeated calls register the handler a single time.
  static const bool cleanup = [] { return std::atexit(removeFolder) == 0; }();
  (void)cleanup;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string path = folder() + names[i];
    const std::size_t slash = names[i].find('/');
    // insert reports true just for a new name, so mkdir runs once per sub-folder.
    if (slash != std::string::npos && subFolders().insert(names[i].substr(0, slash)).second) {
      mkdir((folder() + names[i].substr(0, slash)).c_str(), 0700);
    }
    std::remove(path.c_str());
    if (i >= parts.size()) continue;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    std::fwrite(parts[i].data(), 1, parts[i].size(), file);
    std::fclose(file);
    written().insert(names[i]);
  }
  return folder();
}

std::string takeDamagedCopy(const std::string& name) {
  std::string newest = bytesOf(name + ".damaged");
  for (int number = 2;; ++number) {
    const std::string numbered = name + ".damaged." + std::to_string(number);
    // The search ends at the first missing number: with copies 2 and 3 present, it stops at 4 and
    // returns the bytes of 3.
    if (access((folder() + numbered).c_str(), F_OK) != 0) return newest;
    newest = bytesOf(numbered);
    std::remove((folder() + numbered).c_str());
  }
}

std::u16string pathOf(const std::string& name) { return platform::utf8ToUtf16(folder() + name); }

std::string bytesOf(const std::string& name) {
  std::ifstream in(folder() + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::u16string treeText(const XmlNode& tree) {
  std::u16string out;
  describe(tree, out);
  return withoutLoneSurrogates(out);
}

void expectCleanRead(const std::function<void()>& check) {
  try {
    check();
  } catch (const nolt::exception&) {
    // refused: what a malformed file must give
  }
}

void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  // abort skips the exit handlers, so the folder and the failing input's files stay on disk.
  std::abort();
}

}  // namespace fuzzfiles

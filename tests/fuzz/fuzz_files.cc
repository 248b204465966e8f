#include "fuzz_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

#include "foundation/exception.h"
#include "platform/text_codec.h"

namespace fuzzfiles {
namespace {

// One folder per process, removed with its files at exit. Both live until
// the exit handler has run.
const std::string& folder() {
  static const std::string* path = [] {
    const char* base = std::getenv("TMPDIR");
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

void removeFolder() {
  for (const std::string& name : written()) std::remove((folder() + name).c_str());
  rmdir(folder().c_str());
}

}  // namespace

std::vector<std::string> split(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view marker(kMarker);
  std::vector<std::string> parts;
  for (;;) {
    std::size_t at = input.find(marker);
    parts.emplace_back(input.substr(0, at));
    if (at == std::string_view::npos) break;
    input.remove_prefix(at + marker.size());
  }
  return parts;
}

std::string writeParts(const std::vector<std::string>& parts, const std::vector<std::string>& names) {
  static const bool cleanup = [] { return std::atexit(removeFolder) == 0; }();
  (void)cleanup;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string path = folder() + names[i];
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

std::u16string pathOf(const std::string& name) { return platform::utf8ToUtf16(folder() + name); }

void expectCleanRead(const std::function<void()>& check) {
  try {
    check();
  } catch (const nolt::exception&) {
    // refused: what a malformed file must give
  } catch (const char*) {
    // refused by a reader whose errors are plain texts (the road graph)
  }
}

void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace fuzzfiles

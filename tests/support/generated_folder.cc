#include "support/generated_folder.h"

#include <filesystem>
#include <map>

#include "support/test_support.h"

namespace testsupport {

namespace {

// The folders written so far, by key, under one temporary folder that lives
// as long as the process.
struct GeneratedFolders {
  TempDir root;
  std::map<std::string, std::string> byKey;
};

GeneratedFolders& generatedFolders() {
  static GeneratedFolders folders;
  return folders;
}

}  // namespace

bool copyGeneratedFolder(const std::string& key, const std::string& destination,
                         const std::function<bool(const std::string& folder)>& generate) {
  GeneratedFolders& folders = generatedFolders();
  std::string source;
  auto known = folders.byKey.find(key);
  if (known != folders.byKey.end()) {
    source = known->second;
  } else {
    source = folders.root.file(std::to_string(folders.byKey.size()));
    std::error_code ignored;
    std::filesystem::remove_all(source, ignored);  // left by a failed run
    std::filesystem::create_directories(source);
    if (!generate(source)) return false;
    folders.byKey.emplace(key, source);
  }
  std::error_code error;
  std::filesystem::create_directories(destination, error);
  std::filesystem::copy(source, destination,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        error);
  return !error;
}

}  // namespace testsupport

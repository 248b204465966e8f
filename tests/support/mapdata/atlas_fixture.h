// Atlas documents and sheet folders written into a temporary folder for the
// tests over map data. Every XML document written here is checked with
// xmllint.
#ifndef AMBREL_TESTS_SUPPORT_MAPDATA_ATLAS_FIXTURE_H_
#define AMBREL_TESTS_SUPPORT_MAPDATA_ATLAS_FIXTURE_H_

#include <memory>
#include <string>
#include <vector>

#include "mapdata/AtlasTree.h"
#include "support/test_support.h"

namespace atlas_fixture {

// "<?xml ...?>" followed by `body`, written to `path` and checked with
// `xmllint --noout`.
void writeXml(const std::string& path, const std::string& body);

// A sheet element.
std::string sheet(const std::string& id, const std::string& inner = "");

class Folder {
 public:
  // The atlas document "atlas.xml": sheets inside "atlas" and settings
  // inside "app", both below the root element.
  void writeAtlas(const std::string& sheets, const std::string& app = "");
  std::string atlasPath() const { return dir_.file("atlas.xml"); }
  // A folder below the fixture's folder (made with its parents), with a
  // trailing "/".
  std::string folder(const std::string& name) const;
  // An empty file `name` inside `folder(folderName)`.
  void touch(const std::string& folderName, const std::string& name) const;
  std::unique_ptr<AtlasTree> open() const;
  const testsupport::TempDir& dir() const { return dir_; }

 private:
  testsupport::TempDir dir_;
};

// The ids of sheets, separated by blanks.
template <typename Sheets>
std::string ids(const Sheets& sheets) {
  std::string out;
  for (const AtlasSheet& s : sheets) {
    if (!out.empty()) out += " ";
    for (char16_t c : s.id) out += static_cast<char>(c);
  }
  return out;
}

using testsupport::wide;

}  // namespace atlas_fixture

#endif  // AMBREL_TESTS_SUPPORT_MAPDATA_ATLAS_FIXTURE_H_

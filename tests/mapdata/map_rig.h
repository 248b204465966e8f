// A small map for the provider and finder tests: the standard sheet files of
// make_mef.py served as the block files of two sheets by a stand-in atlas,
// and a style document of categories 1 (line), 3 (area) and 10 (icon).
#ifndef AMBREL_TESTS_MAPDATA_MAP_RIG_H_
#define AMBREL_TESTS_MAPDATA_MAP_RIG_H_

#include <string>
#include <utility>
#include <vector>

#include "mapdata/CategorySet.h"
#include "mapdata/ImportCategory.h"
#include "storage/atlas_services.h"
#include "support/test_support.h"

namespace loader_test {

class FakeAtlas : public AtlasCategoriser {
 public:
  std::vector<AtlasFile> filesOfKindForMap(int, int, const std::u16string&) const override { return {}; }
  std::vector<AtlasFile> filesOfKind(int kind, int filter) const override {
    return kind == kBlockFiles && filter == kActiveSheets ? files : std::vector<AtlasFile>{};
  }
  const std::vector<ImportCategory>& importCategories() const override { return imports; }
  std::pair<uint16_t, uint16_t> nextImportMapId() const override { return {0xFFFF, 0xFFFF}; }
  void rescanImports() override {}

  // Adds block file `path` of category `number` on sheet `mapId`.
  void add(int16_t number, uint16_t mapId, const std::string& path);

  std::vector<AtlasFile> files;
  std::vector<ImportCategory> imports;
};

// Sheets 10 and 20: lines as category 1 on both, areas as 3 and icons as 10
// on sheet 10, and a file of category 77, which the style does not name.
struct MapRig {
  // Without `standardFiles` the atlas starts with no files.
  explicit MapRig(bool standardFiles = true);

  FakeAtlas atlas;
  magma::CategorySet categories;
  testsupport::TempDir dir;
};

}  // namespace loader_test

#endif  // AMBREL_TESTS_MAPDATA_MAP_RIG_H_

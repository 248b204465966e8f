// The atlas of map sheets: the atlas document's tree of sheets (earth,
// continents, countries, states, regions) with their data folders, the
// user-data imports as sheets of their own, the selection of sheets, and the
// application settings under "/app/" through which the other subsystems find
// their files.
//
// Document:
//   <?xml ...?><any><atlas><sheet><id/><caption/><level/><data_path/>
//     <boundary>minX,minY,maxX,maxY</boundary><data_version/>
//     <sheet>...</sheet></sheet>...</atlas><app><key>...</key></app></any>
// A setting value that begins with "__APPPATH__" is relative to the folder of
// the atlas document.
//
// Store order: each sheet is put at the front after its children are
// loaded, so a later top-level sheet comes first, every sheet before its
// descendants and children in reverse document order; import sheets follow
// at the back, then the "import" sheet.
#ifndef AMBREL_MAPDATA_ATLASTREE_H_
#define AMBREL_MAPDATA_ATLASTREE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "mapdata/AtlasSetter.h"
#include "mapdata/ImportCategory.h"
#include "storage/atlas_services.h"

namespace beacon {
class Doc;
class ROperator;
}  // namespace beacon

class AtlasTree : public AtlasComposer, public AtlasSetter, public AtlasCategoriser {
 public:
  // Loads the atlas document at `path`, its sheets, the imports and the
  // sheets' version files. Throws nolt::exception "Can't open file '...'"
  // for a document that cannot be loaded and "Can't read." for a sheet
  // without id.
  explicit AtlasTree(const std::u16string& path);
  ~AtlasTree() override;
  AtlasTree(const AtlasTree&) = delete;
  AtlasTree& operator=(const AtlasTree&) = delete;

  // AtlasComposer.
  AtlasSheetList sheetsWithState(int32_t state) const override;
  AtlasSheetList subtreeOf(const std::u16string& sheetId) const override;
  AtlasSheetList sheetsOfLevel(int32_t level) const override;
  const AtlasSheetStore& sheetStore() const override { return store_; }
  AtlasSheet sheetOf(const std::u16string& sheetId, int32_t level) const override;
  const AtlasSheet* findSheet(const std::u16string& sheetId) const override;
  AtlasSheet sheetCopy(const std::u16string& sheetId) const override;
  std::u16string appSettingPath(const std::u16string& key, const std::u16string& field,
                                const std::u16string& matchName, const std::u16string& matchValue) const override;
  std::vector<std::u16string> appSettingPaths(const std::u16string& key, const std::u16string& field) const override;
  std::u16string appSetting(const std::u16string& key) const override;
  // Throws nolt::exception "Can't save file '...': <reason>." when the document
  // cannot be saved; the previous file stays intact.
  void setAppSetting(const std::u16string& key, const std::u16string& value) override;
  geometry::Box bounds() const override;

  // AtlasSetter.
  void selectAll(int32_t value) override;
  void setSelection(const std::u16string& sheetId, int32_t value) override;
  void setSelectionById(const std::u16string& list, uint8_t flag) override;
  void selectMaps(const std::u16string& list) override;

  // AtlasCategoriser.
  std::vector<AtlasFile> filesOfKindForMap(int kind, int sheetFilter, const std::u16string& sheetId) const override;
  std::vector<AtlasFile> filesOfKind(int kind, int sheetFilter) const override;
  const std::vector<ImportCategory>& importCategories() const override { return imports_; }
  std::pair<uint16_t, uint16_t> nextImportMapId() const override;
  // Removes the imports whose folder lost its configuration and adds the
  // new folders' imports with the next map ids (a removed import's id is
  // not given again). Does nothing when "/app/import_digger" is empty.
  void rescanImports() override;

  // The folder of the atlas document, ending in a separator.
  const std::u16string& atlasFolder() const { return folder_; }

 private:
  // Loads one "sheet" element and its children; answers the sheet's id.
  std::u16string loadSheet(const beacon::ROperator& element, int32_t defaultLevel);
  void readVersionFiles();
  AtlasSheet* findStored(const std::u16string& sheetId);
  // The first sheet whose child ids contain `sheetId`, or null.
  AtlasSheet* parentOf(const std::u16string& sheetId);
  const AtlasSheet* parentOf(const std::u16string& sheetId) const;
  std::u16string resolveAppPath(std::u16string value) const;

  // Imports (AtlasImports.cc).
  void buildImports();
  std::vector<std::u16string> scanImportFolders(const std::u16string& importFolder) const;
  // Imports the folder's configuration with map id `mapId`; the new
  // sheet's id, or empty when the import is refused.
  std::u16string importFolder(const std::u16string& folder, uint16_t mapId);

  // Walks down child ids visit each record once and walks up parents stop
  // after as many steps as there are sheets, so a document whose ids repeat
  // (a sheet below one of the same id) cannot make them run for ever.
  using Visited = std::unordered_set<const AtlasSheet*>;
  size_t walkLimit() const { return store_.size(); }
  void appendSubtree(const AtlasSheet& sheet, AtlasSheetList& result, Visited& visited) const;

  // Selection (AtlasSelection.cc).
  void switchDown(const std::u16string& sheetId, int32_t value, Visited& visited);
  void recomputeAncestors(const std::u16string& sheetId);
  void refreshSwitches();
  void markListed(const std::u16string& sheetId, uint8_t flag, Visited& visited);
  void markAvailable(const std::u16string& sheetId, Visited& visited);

  std::unique_ptr<beacon::Doc> doc_;
  AtlasSheetStore store_;
  std::u16string folder_;
  std::vector<ImportCategory> imports_;
  uint16_t importCounter_ = 0xFFFF;
  std::vector<std::u16string> importFolders_;
};

#endif  // AMBREL_MAPDATA_ATLASTREE_H_

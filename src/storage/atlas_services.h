// The atlas of map sheets as its readers see it: the sheet records, the
// sheet queries and application settings (AtlasComposer), and the data files
// of each kind with the user-data imports (AtlasCategoriser). The atlas
// (map data access, AtlasTree) implements both; the storage engine's file
// driver holds them to find relation files and sheet folders.
#ifndef AMBREL_STORAGE_ATLAS_SERVICES_H_
#define AMBREL_STORAGE_ATLAS_SERVICES_H_

#include <cstdint>
#include <deque>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "foundation/geometry/box.h"

class ImportCategory;

// One data file of a sheet.
struct AtlasFile {
  std::u16string sheetId;
  // The map data-set id of the sheet (0xFFFF when the data-set table lacks it).
  std::uint16_t mapId = 0xFFFF;
  // A value that depends on the kind of file: the number of a block file,
  // the map id of an import's block or relation file, -1 for other relation
  // files, else 0.
  std::int16_t number = 0;
  // The sheet's data folder followed by the file name.
  std::u16string path;
};

// One map sheet. The empty sheet (default-constructed) answers queries that
// have no answer; it is recognised by its empty id.
struct AtlasSheet {
  // Levels.
  static constexpr std::int32_t kEarth = 0;
  static constexpr std::int32_t kContinent = 1;
  static constexpr std::int32_t kCountry = 2;
  static constexpr std::int32_t kState = 3;
  static constexpr std::int32_t kRegion = 4;
  // States: active sheets provide data files and bounds.
  static constexpr std::int32_t kActive = 0;
  static constexpr std::int32_t kInactive = 1;
  // Switch values.
  static constexpr std::int32_t kOn = 0;
  static constexpr std::int32_t kOff = 1;
  static constexpr std::int32_t kPartlyOn = 3;
  static constexpr std::int32_t kExcluded = 4;

  // Also the name of a data set of the map data-set table.
  std::u16string id;
  // The data set's id, 0xFFFF when the table has no such name.
  std::uint16_t mapId = 0xFFFF;
  std::u16string caption;
  std::int32_t state = kInactive;
  // The ids of the child sheets, in document order.
  std::vector<std::u16string> childIds;
  std::int32_t level = 0;
  // From the sheet's version file "id.tm6".
  std::int32_t dataVersion = 0;
  std::uint8_t vendorId = 0;
  // A folder path ending in a separator, or empty for a sheet without data.
  std::u16string dataFolder;
  // Map coordinates in ms of arc; geometry::emptyBox when unknown.
  geometry::Box boundary = geometry::emptyBox;
  // The selection: listed by the map list, let through by the available
  // list, and the switch (on, off, partly on, excluded).
  std::uint8_t listed = 0;
  std::uint8_t available = 1;
  std::int32_t switchValue = kOff;
  // The names of the files in the data folder, read once at loading.
  std::vector<std::u16string> fileNames;
};

// The sheets in store order. Records keep their addresses while others are
// added at either end or removed.
using AtlasSheetStore = std::list<AtlasSheet>;
// Copies of sheets, as the queries answer them.
using AtlasSheetList = std::deque<AtlasSheet>;

// The atlas's sheet queries and application settings.
class AtlasComposer {
 public:
  virtual ~AtlasComposer() = default;

  // Copies of the sheets whose state equals `state`, in store order.
  virtual AtlasSheetList sheetsWithState(std::int32_t state) const = 0;
  // A copy of the sheet, then the subtree of each child in order; empty for
  // an unknown id.
  virtual AtlasSheetList subtreeOf(const std::u16string& sheetId) const = 0;
  // Copies of the sheets of `level`, in store order.
  virtual AtlasSheetList sheetsOfLevel(std::int32_t level) const = 0;
  // The store itself, for reading.
  virtual const AtlasSheetStore& sheetStore() const = 0;
  // A copy of the sheet, or of its ancestor, at `level`; the empty sheet
  // when there is none.
  virtual AtlasSheet sheetOf(const std::u16string& sheetId, std::int32_t level) const = 0;
  // The stored record of the first sheet with that id; never null: an
  // unknown id gives a shared empty sheet (empty id, no data folder).
  virtual const AtlasSheet* findSheet(const std::u16string& sheetId) const = 0;
  // A copy of the first sheet with that id, or the empty sheet.
  virtual AtlasSheet sheetCopy(const std::u16string& sheetId) const = 0;
  // Among the settings elements `key`, the first whose entry `matchName`
  // holds `matchValue`: the text of its `field`; empty when none matches.
  virtual std::u16string appSettingPath(const std::u16string& key, const std::u16string& field,
                                        const std::u16string& matchName,
                                        const std::u16string& matchValue) const = 0;
  // For every settings element `key` in document order, the text of its
  // `field` (empty when missing).
  virtual std::vector<std::u16string> appSettingPaths(const std::u16string& key,
                                                      const std::u16string& field) const = 0;
  // The text of the setting `key`; empty when missing.
  virtual std::u16string appSetting(const std::u16string& key) const = 0;
  // Writes the setting and saves the atlas document at once.
  virtual void setAppSetting(const std::u16string& key, const std::u16string& value) = 0;
  // The union of the boundaries of the active sheets; the world box when
  // there is none.
  virtual geometry::Box bounds() const = 0;
};

// The atlas's data files by kind and its user-data imports.
class AtlasCategoriser {
 public:
  // File kinds.
  static constexpr int kBlockFiles = 1;          // ".mef"
  static constexpr int kRoutingTable = 2;        // "hydra_tab.bin"
  static constexpr int kNavigationData = 3;      // "nav.bin"
  static constexpr int kRelationFiles = 4;       // ".ttr"
  static constexpr int kIndexFiles = 5;          // ".thf", ".thn"
  static constexpr int kIdConversionTables = 6;  // "tie_2_"
  static constexpr int kBindingTables = 7;       // "_binding.tth"
  // Sheet filters.
  static constexpr int kActiveSheets = 0;
  static constexpr int kInactiveSheets = 1;
  static constexpr int kAllSheets = 2;

  // The entries of filesOfKind whose sheet is `sheetId` or one of its
  // direct children, in the same order.
  virtual std::vector<AtlasFile> filesOfKindForMap(int kind, int sheetFilter,
                                                   const std::u16string& sheetId) const = 0;
  // The data files of one kind over the sheets that `sheetFilter` chooses,
  // in store order; empty for a kind outside 1 to 7.
  virtual std::vector<AtlasFile> filesOfKind(int kind, int sheetFilter) const = 0;
  // The accepted imports, each with its category id and map id set.
  virtual const std::vector<ImportCategory>& importCategories() const = 0;
  // (counter + 1, id of "import_0") once an import folder is configured,
  // else (0xFFFF, 0xFFFF): the map ids imports have taken so far.
  virtual std::pair<std::uint16_t, std::uint16_t> nextImportMapId() const = 0;
  // Brings the import sheets in line with the import folder.
  virtual void rescanImports() = 0;

 protected:
  ~AtlasCategoriser() = default;
};

#endif  // AMBREL_STORAGE_ATLAS_SERVICES_H_

// What the storage engine asks of the atlas of map sheets: which data files
// of a kind the sheets hold, and where one sheet keeps its data. The atlas
// (map data access) implements both interfaces; the file driver holds them.
#ifndef AMBREL_STORAGE_ATLAS_SERVICES_H_
#define AMBREL_STORAGE_ATLAS_SERVICES_H_

#include <cstdint>
#include <string>
#include <vector>

// One data file of a sheet.
struct AtlasFile {
  std::u16string sheetId;
  // The map data-set id of the sheet (0xFFFF when the data-set table lacks it).
  std::uint16_t mapId = 0xFFFF;
  // A value that depends on the kind of file (the map id of an import's
  // relation file, the number of a block file, ...).
  std::int16_t number = 0;
  // The sheet's data folder followed by the file name.
  std::u16string path;
};

// One map sheet, as far as the storage engine reads it.
struct AtlasSheet {
  std::u16string id;
  std::uint16_t mapId = 0xFFFF;
  // A folder path ending in a separator, or empty for a sheet without data.
  std::u16string dataFolder;
};

// The atlas's classification of data files.
class AtlasCategoriser {
 public:
  // File kinds.
  static constexpr int kRelationFiles = 4;  // ".ttr"
  static constexpr int kIndexFiles = 5;     // ".thf", ".thn"

  // The data files of one kind over the sheets that `sheetFilter` chooses
  // (0: the active sheets), in the atlas's order.
  virtual std::vector<AtlasFile> filesOfKind(int kind, int sheetFilter) const = 0;

 protected:
  ~AtlasCategoriser() = default;
};

// The atlas's sheet queries.
class AtlasComposer {
 public:
  virtual ~AtlasComposer() = default;

  // The stored sheet of that id, or null when the atlas holds none.
  virtual const AtlasSheet* findSheet(const std::u16string& sheetId) const = 0;
};

#endif  // AMBREL_STORAGE_ATLAS_SERVICES_H_

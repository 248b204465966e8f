// The data files of each kind over the chosen sheets.
#include "mapdata/AtlasTree.h"

#include <algorithm>
#include <optional>

#include "foundation/number_text.h"

namespace {

// Matches anywhere in the name, not only at its end.
bool contains(const std::u16string& name, std::u16string_view a, std::u16string_view b) {
  return name.find(a) != std::u16string::npos || name.find(b) != std::u16string::npos;
}

// The number a file of `kind` carries, or nothing when the name does not
// pass the kind's test. The tests look for the texts as written, in the two
// spellings only.
std::optional<int16_t> fileNumber(int kind, const std::u16string& name, uint16_t mapId) {
  // The number is signed, so a map id above 32767 comes out negative.
  int16_t ofMap = static_cast<int16_t>(mapId);
  switch (kind) {
    case AtlasCategoriser::kBlockFiles:
      // Only the exact import name takes the number of its map; for other block files it comes
      // from the name, so "map012.mef" gives 12.
      if (name == u"import.mef" || name == u"IMPORT.MEF") return ofMap;
      if (!contains(name, u".mef", u".MEF")) return std::nullopt;
      // The decimal number at the start of the three characters from index 3.
      return static_cast<int16_t>(name.size() > 3 ? nolt::parseWideInt(std::u16string_view(name).substr(3, 3)) : 0);
    case AtlasCategoriser::kRoutingTable:
      // 0 still means a file of this kind; only nullopt leaves the name out.
      if (contains(name, u"hydra_tab.bin", u"HYDRA_TAB.BIN")) return 0;
      return std::nullopt;
    case AtlasCategoriser::kNavigationData:
      if (contains(name, u"nav.bin", u"NAV.BIN")) return 0;
      return std::nullopt;
    case AtlasCategoriser::kRelationFiles:
      if (!contains(name, u".ttr", u".TTR")) return std::nullopt;
      // The import file is told from the others by its map's number; the rest share -1.
      return name == u"import.ttr" || name == u"IMPORT.TTR" ? ofMap : int16_t{-1};
    case AtlasCategoriser::kIndexFiles:
      if (contains(name, u".thf", u".THF") || contains(name, u".thn", u".THN")) return 0;
      return std::nullopt;
    case AtlasCategoriser::kIdConversionTables:
      if (contains(name, u"TIE_2_", u"tie_2_")) return 0;
      return std::nullopt;
    case AtlasCategoriser::kBindingTables:
      if (contains(name, u"_binding.tth", u"_BINDING.TTH")) return 0;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

bool passes(const AtlasSheet& sheet, int sheetFilter) {
  switch (sheetFilter) {
    case AtlasCategoriser::kActiveSheets: return sheet.state == AtlasSheet::kActive;
    case AtlasCategoriser::kInactiveSheets: return sheet.state == AtlasSheet::kInactive;
    case AtlasCategoriser::kAllSheets: return true;
    // An unknown filter lets no sheet through, so the list stays empty.
    default: return false;
  }
}

}  // namespace

// Files come in the order of the stored sheets and, within a sheet, of its file names. The names
// were listed earlier; the disk is not read here.
std::vector<AtlasFile> AtlasTree::filesOfKind(int kind, int sheetFilter) const {
  std::vector<AtlasFile> files;
  for (const AtlasSheet& sheet : store_) {
    // A sheet without a data folder, such as the "import" parent of the user imports, has no files
    // of its own.
    if (sheet.dataFolder.empty() || !passes(sheet, sheetFilter)) continue;
    for (const std::u16string& name : sheet.fileNames) {
      std::optional<int16_t> number = fileNumber(kind, name, sheet.mapId);
      // Tests whether there is a number, not its value, so that files numbered 0 are kept.
      if (!number) continue;
      AtlasFile& file = files.emplace_back();
      file.sheetId = sheet.id;
      file.mapId = sheet.mapId;
      file.number = *number;
      file.path.reserve(sheet.dataFolder.size() + name.size());
      // No separator is put between the two, so the data folder must end with one.
      file.path.append(sheet.dataFolder).append(name);
    }
  }
  return files;
}

// Keeps the files of the sheet and of its direct children; those of grandchildren are dropped. For
// "import" this gives the files of the sheets "import_0", "import_1" and so on. The sheet filter
// applies first, so an inactive child adds nothing when only active sheets are asked for.
std::vector<AtlasFile> AtlasTree::filesOfKindForMap(int kind, int sheetFilter, const std::u16string& sheetId) const {
  const AtlasSheet* sheet = findSheet(sheetId);
  std::vector<AtlasFile> files = filesOfKind(kind, sheetFilter);
  std::erase_if(files, [&](const AtlasFile& file) {
    return file.sheetId != sheetId &&
           std::find(sheet->childIds.begin(), sheet->childIds.end(), file.sheetId) == sheet->childIds.end();
  });
  return files;
}

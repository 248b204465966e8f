// The atlas documents as the program opens an atlas: the atlas document
// (its sheets and application settings; "@FOLDER@" in it stands for the
// folder the input's files are written to, so that a sheet can find them),
// a sheet's version file id.tm6, and the search configuration with the
// atlas's imports. Every query a start makes runs over what was read; a
// subtree must begin with its sheet, a level holds only its sheets.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app_core/TranslateCbk.h"
#include "fuzz_files.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/DbsConfig.h"

namespace {

std::string withFolder(std::string text, const std::string& folder) {
  const std::string token = "@FOLDER@";
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + folder.size())) {
    text.replace(at, token.size(), folder);
  }
  return text;
}

void query(AtlasTree& atlas) {
  for (const AtlasSheet& sheet : atlas.sheetStore()) {
    const AtlasSheetList subtree = atlas.subtreeOf(sheet.id);
    if (subtree.empty() || subtree.front().id != sheet.id) fuzzfiles::fail("a subtree does not begin with its sheet");
    atlas.sheetOf(sheet.id, sheet.level);
    atlas.sheetCopy(sheet.id);
    for (int kind = 1; kind <= 7; ++kind) atlas.filesOfKindForMap(kind, AtlasCategoriser::kAllSheets, sheet.id);
  }
  for (std::int32_t level = AtlasSheet::kEarth; level <= AtlasSheet::kRegion; ++level) {
    for (const AtlasSheet& sheet : atlas.sheetsOfLevel(level)) {
      if (sheet.level != level) fuzzfiles::fail("a level lists a sheet of another level");
    }
  }
  atlas.sheetsWithState(AtlasSheet::kActive);
  atlas.bounds();
  for (const char16_t* key : {u"settings_def", u"odometer", u"search_history", u"dbsearch", u"import_digger"}) {
    atlas.appSetting(key);
    atlas.appSettingPaths(key, u"path");
  }
  atlas.appSettingPath(u"voice", u"path", u"id", u"en");
  atlas.selectAll(AtlasSheet::kOn);
  if (!atlas.sheetStore().empty()) atlas.setSelection(atlas.sheetStore().back().id, AtlasSheet::kOff);
  atlas.setSelectionById(u"allmaps", 1);
  atlas.selectMaps(u"");
  for (int kind = 0; kind <= 8; ++kind) {
    for (int filter = AtlasCategoriser::kActiveSheets; filter <= AtlasCategoriser::kAllSheets; ++filter) {
      atlas.filesOfKind(kind, filter);
    }
  }
  atlas.nextImportMapId();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts = fuzzfiles::split(data, size);
  const std::string folder = fuzzfiles::writeParts({}, {});
  parts[0] = withFolder(parts[0], folder);
  fuzzfiles::writeParts(parts, {"atlas.xml", "id.tm6", "dbsearch.xml"});
  fuzzfiles::expectCleanRead([&] {
    AtlasTree atlas(fuzzfiles::pathOf("atlas.xml"));
    query(atlas);
    if (parts.size() < 3) return;
    tie_deps::DbsConfig config;
    UntranslatedText translator;
    config.init(fuzzfiles::pathOf("dbsearch.xml"), translator, tie_deps::DbsConfig::standardWizardPurposes(),
                &atlas.importCategories());
  });
  return 0;
}

/*
 * Checks the documents and data files behind a map and tells what is wrong with them. The fault
 * functions parse one file each and return a text, empty when there is no fault; documentsReadable
 * prints the first one found for a style and an atlas. The other checks work on an atlas or
 * provider that is already loaded: they go through every sheet or source instead of stopping at
 * the first gap, and return false if there was one. Missing folders and block files are logged as
 * warnings.
 */
#include "map_documents.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/logger.h"
#include "foundation/number_text.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/xml/xml_node.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/DataProvider.h"
#include "mapdata/EntityLoader.h"
#include "platform/text_codec.h"

namespace ambrel_dev {
namespace {

// There is no default case; the last return serves a value that none of the cases names.
const char* failureText(XmlLoadFailure failure) {
  switch (failure) {
    case XmlLoadFailure::kNone:
      return "";
    case XmlLoadFailure::kCannotOpen:
      return "cannot open";
    case XmlLoadFailure::kEmptyFile:
      return "ill-formed XML: empty file";
    case XmlLoadFailure::kMissingTagName:
      return "ill-formed XML: missing tag name";
    case XmlLoadFailure::kBadEndTag:
      return "ill-formed XML: bad end tag";
    case XmlLoadFailure::kUnmatchedEndTag:
      return "ill-formed XML: end tag that closes no open element";
    case XmlLoadFailure::kUnterminatedSection:
      return "ill-formed XML: unterminated section";
    case XmlLoadFailure::kUnexpectedToken:
      return "ill-formed XML: unexpected token";
    case XmlLoadFailure::kBadEntity:
      return "ill-formed XML: bad entity";
    case XmlLoadFailure::kBadName:
      return "ill-formed XML: bad name";
    case XmlLoadFailure::kNestedDeclaration:
      return "ill-formed XML: declaration inside an element";
    case XmlLoadFailure::kMissingEndTag:
      return "ill-formed XML: missing end tag";
  }
  return "ill-formed XML";
}

// The fault of the file: its XML failure, else `missing` when `required`
// (a path below the document element, as the documents' keys are) selects
// nothing in it.
std::string faultOf(const std::string& path, std::u16string_view required, const char* missing) {
  const XmlParseResult parsed = XmlNode::parseFile(platform::utf8ToUtf16(path));
  if (parsed.line != 0) return std::string(failureText(parsed.failure)) + " at line " + std::to_string(parsed.line);
  if (parsed.failure != XmlLoadFailure::kNone) return failureText(parsed.failure);
  // The path is applied below the first child of the root, whatever that element is called, so the
  // element's own name is not checked.
  const XmlNode element = parsed.tree.root().childAt(0);
  return element.isEmpty() || element.select(required).empty() ? missing : "";
}

// A search table of the atlas's configuration: the map category whose
// entities it lists and its relation file's name.
struct SearchTable {
  int category;
  std::u16string relationFile;
};

// Gives an empty list when the atlas names no configuration or the file yields no document
// element. That is not reported as a fault, and blockFilesPresent then has nothing to check.
std::vector<SearchTable> searchTables(const AtlasTree& atlas) {
  std::vector<SearchTable> tables;
  const std::u16string config = atlas.appSetting(u"dbs_config");
  if (config.empty()) return tables;
  const XmlNode element = XmlNode::parseFile(config).tree.root().childAt(0);
  if (element.isEmpty()) return tables;
  for (const XmlNode& table : element.select(u"dbsearch/db_table")) {
    const std::u16string name = table.childByName(u"name", 0).text();
    const std::u16string id = table.childByName(u"id", 0).text();
    // An entry needs both a name and an id. One named "abc" with id 7 becomes category 7 with
    // relation file "abc.ttr".
    if (!name.empty() && !id.empty()) tables.push_back({nolt::parseWideInt(id), name + u".ttr"});
  }
  return tables;
}

std::set<int> styleCategories(const beacon::Doc& style) {
  std::set<int> categories;
  for (beacon::ROperator category(style, u"/grinder/ordered_categories/category"); category.isValid();
       category.next()) {
    categories.insert(category.getInt(u"num_id", 0, std::nothrow));
  }
  return categories;
}

}  // namespace

std::string styleFault(const std::string& path) {
  return faultOf(path, u"grinder/ordered_categories/category", "no /grinder/ordered_categories/category");
}

std::string atlasFault(const std::string& path) { return faultOf(path, u"atlas/sheet", "no sheet"); }

std::string settingsFault(const std::string& path) {
  const XmlParseResult parsed = XmlNode::parseFile(platform::utf8ToUtf16(path));
  // A settings file that cannot be opened counts as no fault. This test has to precede the general
  // one below, which would return "cannot open".
  if (parsed.failure == XmlLoadFailure::kCannotOpen) return "";
  if (parsed.line != 0) return std::string(failureText(parsed.failure)) + " at line " + std::to_string(parsed.line);
  if (parsed.failure != XmlLoadFailure::kNone) return failureText(parsed.failure);
  return parsed.tree.root().childAt(0).isEmpty() ? "no document element" : "";
}

bool dataFoldersPresent(const AtlasTree& atlas) {
  bool present = true;
  for (const AtlasSheet& sheet : atlas.sheetsWithState(AtlasSheet::kActive)) {
    // A sheet without a data folder has nothing to look for and is passed over.
    if (sheet.dataFolder.empty() || std::filesystem::is_directory(platform::utf16ToUtf8(sheet.dataFolder))) continue;
    logWarning(Logger::instance(), false, u"%ls: data folder missing", sheet.dataFolder.c_str());
    present = false;
  }
  return present;
}

// A block file is missed only if an active sheet lists the table's relation file, the style has
// the category, and the atlas holds no block file of that number for the sheet. Without search
// tables the answer is true at once.
bool blockFilesPresent(const AtlasTree& atlas, const beacon::Doc& style) {
  const std::vector<SearchTable> tables = searchTables(atlas);
  if (tables.empty()) return true;
  const std::set<int> drawn = styleCategories(style);
  // Keyed by sheet id and file number; the number is compared with a table's category below.
  std::set<std::pair<std::u16string, int>> held;
  for (const AtlasFile& file : atlas.filesOfKind(AtlasCategoriser::kBlockFiles, AtlasCategoriser::kActiveSheets)) {
    held.emplace(file.sheetId, file.number);
  }
  bool present = true;
  for (const AtlasSheet& sheet : atlas.sheetsWithState(AtlasSheet::kActive)) {
    std::set<int> warned;
    for (const SearchTable& table : tables) {
      const bool served = std::find(sheet.fileNames.begin(), sheet.fileNames.end(), table.relationFile) !=
                          sheet.fileNames.end();
      // The insert stands last so that a category is recorded only once a real gap is found. If
      // two tables of a sheet share category 7, the first logs the warning and the second finds 7
      // already in the set and is skipped. The set is new for each sheet, so another sheet gets
      // its own warning.
      if (!served || !drawn.contains(table.category) || held.contains({sheet.id, table.category}) ||
          !warned.insert(table.category).second) {
        continue;
      }
      char name[16];
      // Padded to three digits, so category 7 gives "cat007.mef". The name is used only in the
      // warning.
      std::snprintf(name, sizeof name, "cat%03d.mef", table.category);
      logWarning(Logger::instance(), false, u"%ls%hs: category %d: block file missing, its map data is left out",
                 sheet.dataFolder.c_str(), name, table.category);
      present = false;
    }
  }
  return present;
}

bool mapDataDecoded(magma::DataProvider& provider) {
  bool whole = true;
  for (const std::unique_ptr<magma::EntityProvider>& source : provider.sources()) {
    // Sources of another type are skipped and do not affect the result.
    auto* loader = dynamic_cast<magma::EntityLoader*>(source.get());
    if (loader == nullptr) continue;
    // A statement of its own, so the plots of every loader are opened even after an earlier one
    // left data out. The && below then skips only the question, which is asked after the opening.
    loader->openPlots(nullptr);
    whole = whole && !loader->leftOutData();
  }
  return whole;
}

bool documentsReadable(const char* tool, const std::string& style, const std::string& atlas) {
  // Both files are checked before the loop starts, because the list is built first. Only one fault
  // is printed, the style's if both have one.
  for (const auto& [path, fault] : {std::pair{style, styleFault(style)}, std::pair{atlas, atlasFault(atlas)}}) {
    if (!fault.empty()) {
      std::fprintf(stderr, "%s: %s: %s\n", tool, path.c_str(), fault.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace ambrel_dev

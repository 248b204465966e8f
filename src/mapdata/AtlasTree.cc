/*
 * Loads the atlas document into a flat store of sheets that refer to their children by id, and
 * answers queries about sheets, settings and bounds. The constructor opens the document, loads the
 * sheet elements recursively, adds the imports and then reads the version files. Hierarchy queries
 * look ids up by linear search, where the first record in store order wins. Settings stay in the
 * document: they are read from it on each call, and a change is saved at once.
 */
#include "mapdata/AtlasTree.h"

#include <algorithm>

#include "foundation/c_number_scan.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/map_data_sets.h"
#include "foundation/number_text.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/settings/rwb_operator.h"
#include "foundation/text_conversion.h"

namespace {

constexpr std::u16string_view kAppPath = u"__APPPATH__";
constexpr geometry::Box kWorldBox{-648000000, -306000000, 648000000, 306000000};

// One shared record stands for "not found", so findSheet can return a pointer that is not null;
// callers recognise it by its empty id.
const AtlasSheet& emptySheet() {
  static const AtlasSheet empty;
  return empty;
}

// The level of a "level" word, exact; `fallback` for any other text.
int32_t levelOf(std::u16string_view word, int32_t fallback) {
  static const char16_t* const kWords[] = {u"earth", u"continent", u"country", u"state", u"region"};
  // The index of the word is the level, so the table's order must match the numbering of the
  // AtlasSheet level constants.
  for (int32_t level = 0; level < 5; ++level) {
    if (word == kWords[level]) return level;
  }
  return fallback;
}

// The level a child without "level" takes below a sheet of `level`.
int32_t childDefaultLevel(int32_t level) {
  switch (level) {
    case AtlasSheet::kEarth: return AtlasSheet::kContinent;
    case AtlasSheet::kContinent: return AtlasSheet::kCountry;
    // A country's child defaults to region, not state, so a state below a country has to carry its
    // level word.
    case AtlasSheet::kCountry:
    case AtlasSheet::kState: return AtlasSheet::kRegion;
    default: return -1;
  }
}

// "%d,%d,%d,%d" into the box; values that are not scanned keep the empty
// box's.
geometry::Box scanBoundary(std::u16string_view text) {
  // Fields are filled in order until the text stops fitting: "10,20,30" sets minX, minY and maxX,
  // and maxY keeps the empty box's value.
  geometry::Box box = geometry::emptyBox;
  int32_t* fields[] = {&box.minX, &box.minY, &box.maxX, &box.maxY};
  std::string narrow = nolt::toNarrow(text);
  size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    while (pos < narrow.size() && nolt::isCSpace(narrow[pos])) ++pos;
    nolt::DecimalScan scan = nolt::scanDecimal(narrow, pos, true);
    if (!scan.hasDigits) break;
    // Negating in unsigned arithmetic avoids signed overflow for the magnitude 2147483648, which
    // becomes -2147483648.
    uint32_t magnitude = static_cast<uint32_t>(scan.magnitude);
    *fields[i] = static_cast<int32_t>(scan.negative ? 0u - magnitude : magnitude);
    pos = scan.end;
    if (i < 3 && (pos >= narrow.size() || narrow[pos] != ',')) break;
    ++pos;
  }
  return box;
}

// A data folder as given, blanks trimmed, with a trailing separator.
std::u16string folderPath(std::u16string_view text) {
  size_t first = text.find_first_not_of(u' ');
  // Text of spaces alone counts as no folder, and loadSheet then lists no files for the sheet.
  if (first == std::u16string_view::npos) return std::u16string();
  return filedriver::FilePath(std::u16string(text.substr(first))).withSeparator();
}

}  // namespace

AtlasTree::AtlasTree(const std::u16string& path)
    : doc_(beacon::createDoc(1)), folder_(filedriver::FilePath(path).directory()) {
  doc_->open(path);
  for (beacon::ROperator sheet(*doc_, u"/atlas/sheet"); sheet.isValid(); sheet.next()) {
    loadSheet(sheet, AtlasSheet::kContinent);
  }
  // The imports must be in the store before the version files are read, because that pass walks
  // the stored sheets.
  buildImports();
  readVersionFiles();
}

AtlasTree::~AtlasTree() = default;

// Recursion stores the children before their parent, each at the front: a sheet A with children B
// and C leaves the store as A, C, B, while A's child ids stay B, C.
std::u16string AtlasTree::loadSheet(const beacon::ROperator& element, int32_t defaultLevel) {
  AtlasSheet sheet;
  sheet.id = element.getStringRequired(u"id");
  sheet.mapId = nolt::mapSetId(nolt::toNarrow(sheet.id).c_str());
  sheet.caption = element.getString(u"caption", std::nothrow);
  sheet.dataVersion = element.getLong(u"data_version", 0, std::nothrow);
  // The level has to be settled before the children are loaded, since their default level depends
  // on it.
  sheet.level = levelOf(element.getString(u"level", std::nothrow), defaultLevel);
  sheet.dataFolder = folderPath(element.getString(u"data_path", std::nothrow));
  if (!sheet.dataFolder.empty()) listDirectory(sheet.fileNames, sheet.dataFolder, u"*", false);
  std::u16string boundary = element.getString(u"boundary", std::nothrow);
  if (!boundary.empty()) sheet.boundary = scanBoundary(boundary);
  beacon::ROperator child = beacon::ROperator::atRelativePath(element, u"sheet");
  for (; child.isValid(); child.next()) sheet.childIds.push_back(loadSheet(child, childDefaultLevel(sheet.level)));
  store_.push_front(std::move(sheet));
  // The local sheet has been moved from, so the id is taken from the stored record.
  return store_.front().id;
}

void AtlasTree::readVersionFiles() {
  for (AtlasSheet& sheet : store_) {
    std::u16string versionFile = sheet.dataFolder + u"id.tm6";
    // The folder test matters because with an empty folder the path would be the bare file name,
    // looked up outside any sheet folder.
    if (!sheet.dataFolder.empty() && fileExists(versionFile, false)) {
      std::unique_ptr<beacon::Doc> doc = beacon::createDoc(1);
      doc->open(versionFile);
      beacon::ROperator version(*doc, u"/atlas");
      sheet.dataVersion = version.getLong(u"data_version", 0, std::nothrow);
      sheet.vendorId = static_cast<uint8_t>(version.getLong(u"data_vendor_id", 0, std::nothrow));
    } else if (sheet.vendorId != 255) {
      sheet.dataVersion = 0;
      sheet.vendorId = 0;
    }
  }
}

AtlasSheetList AtlasTree::sheetsWithState(int32_t state) const {
  AtlasSheetList result;
  for (const AtlasSheet& sheet : store_) {
    if (sheet.state == state) result.push_back(sheet);
  }
  return result;
}

AtlasSheetList AtlasTree::subtreeOf(const std::u16string& sheetId) const {
  AtlasSheetList result;
  const AtlasSheet* sheet = findSheet(sheetId);
  Visited visited;
  if (!sheet->id.empty()) appendSubtree(*sheet, result, visited);
  return result;
}

// Appends the sheet before its children, in child id order. The visited set holds record
// addresses, so a record reached twice is copied once and a loop of ids ends.
void AtlasTree::appendSubtree(const AtlasSheet& sheet, AtlasSheetList& result, Visited& visited) const {
  if (!visited.insert(&sheet).second) return;
  result.push_back(sheet);
  for (const std::u16string& childId : sheet.childIds) {
    const AtlasSheet* child = findSheet(childId);
    if (!child->id.empty()) appendSubtree(*child, result, visited);
  }
}

AtlasSheetList AtlasTree::sheetsOfLevel(int32_t level) const {
  AtlasSheetList result;
  for (const AtlasSheet& sheet : store_) {
    if (sheet.level == level) result.push_back(sheet);
  }
  return result;
}

// Climbs from the sheet itself towards the root, where levels get smaller. From a region (4),
// asking for a country (2) passes a state (3) and stops at the country; from a continent (1) the
// same request breaks off at once and gives the empty sheet.
AtlasSheet AtlasTree::sheetOf(const std::u16string& sheetId, int32_t level) const {
  const AtlasSheet* sheet = findSheet(sheetId);
  for (size_t steps = 0; sheet != nullptr && !sheet->id.empty() && steps <= walkLimit(); ++steps) {
    if (sheet->level == level) return *sheet;
    if (sheet->level < level) break;
    sheet = parentOf(sheet->id);
  }
  return emptySheet();
}

const AtlasSheet* AtlasTree::findSheet(const std::u16string& sheetId) const {
  auto found = std::find_if(store_.begin(), store_.end(), [&](const AtlasSheet& s) { return s.id == sheetId; });
  return found != store_.end() ? &*found : &emptySheet();
}

// Gives null where findSheet gives the shared empty sheet, so callers that modify sheets never get
// that record to write to.
AtlasSheet* AtlasTree::findStored(const std::u16string& sheetId) {
  auto found = std::find_if(store_.begin(), store_.end(), [&](const AtlasSheet& s) { return s.id == sheetId; });
  return found != store_.end() ? &*found : nullptr;
}

AtlasSheet AtlasTree::sheetCopy(const std::u16string& sheetId) const { return *findSheet(sheetId); }

// No parent link is stored; the parent is found by searching the child ids of the sheets, so each
// step up costs a scan of the store.
const AtlasSheet* AtlasTree::parentOf(const std::u16string& sheetId) const {
  for (const AtlasSheet& sheet : store_) {
    if (std::find(sheet.childIds.begin(), sheet.childIds.end(), sheetId) != sheet.childIds.end()) return &sheet;
  }
  return nullptr;
}

AtlasSheet* AtlasTree::parentOf(const std::u16string& sheetId) {
  // The cast only removes the const added for the call; the record belongs to this object, which
  // is not const here.
  return const_cast<AtlasSheet*>(static_cast<const AtlasTree*>(this)->parentOf(sheetId));
}

std::u16string AtlasTree::resolveAppPath(std::u16string value) const {
  // The rest is appended unchanged to the folder, which already ends in a separator: with folder
  // "/a/", "__APPPATH__data" becomes "/a/data".
  if (value.compare(0, kAppPath.size(), kAppPath) == 0) return folder_ + value.substr(kAppPath.size());
  return value;
}

std::u16string AtlasTree::appSetting(const std::u16string& key) const {
  beacon::ROperator element(*doc_, u"/app/" + key);
  return element.isValid() ? resolveAppPath(element.text(std::nothrow)) : std::u16string();
}

std::u16string AtlasTree::appSettingPath(const std::u16string& key, const std::u16string& field,
                                         const std::u16string& matchName, const std::u16string& matchValue) const {
  beacon::ROperator element(*doc_, u"/app/" + key, matchName, matchValue);
  if (!element.isValid()) return std::u16string();
  return resolveAppPath(element.getString(field, std::nothrow));
}

std::vector<std::u16string> AtlasTree::appSettingPaths(const std::u16string& key, const std::u16string& field) const {
  std::vector<std::u16string> values;
  for (beacon::ROperator element(*doc_, u"/app/" + key); element.isValid(); element.next()) {
    values.push_back(resolveAppPath(element.getString(field, std::nothrow)));
  }
  return values;
}

// The value is stored as given; the folder marker is expanded only when a setting is read.
void AtlasTree::setAppSetting(const std::u16string& key, const std::u16string& value) {
  beacon::RWBOperator app(*doc_, u"/app");
  app.setString(u"/app/" + key, value);
  doc_->save();
}

geometry::Box AtlasTree::bounds() const {
  geometry::Box united = geometry::emptyBox;
  bool empty = true;
  for (const AtlasSheet& sheet : store_) {
    if (sheet.state != AtlasSheet::kActive || sheet.boundary == geometry::emptyBox) continue;
    // The first boundary is taken whole, so the empty box's coordinates never enter the union.
    // Boxes 0,0,10,10 and 5,-5,20,8 then give 0,-5,20,10.
    if (empty) {
      united = sheet.boundary;
      empty = false;
      continue;
    }
    united.minX = std::min(united.minX, sheet.boundary.minX);
    united.minY = std::min(united.minY, sheet.boundary.minY);
    united.maxX = std::max(united.maxX, sheet.boundary.maxX);
    united.maxY = std::max(united.maxY, sheet.boundary.maxY);
  }
  return empty ? kWorldBox : united;
}

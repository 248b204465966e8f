// User-data imports: every folder below "/app/import_digger" that holds a
// "digger_config.xml" becomes a country-level sheet "import_N" below the
// continent-level sheet "import", with map ids from 255 ("import_0")
// downwards. The counter only decreases, so a removed import's map id is not
// given again during the run.
#include "mapdata/AtlasTree.h"

#include <algorithm>

#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/logger.h"
#include "foundation/map_data_sets.h"
#include "foundation/settings/r_operator.h"
#include "foundation/text_conversion.h"

namespace {

constexpr std::u16string_view kConfigName = u"digger_config.xml";
// Both ends of the version range are accepted.
constexpr int32_t kOldestVersion = 9;
constexpr int32_t kNewestVersion = 18;

// The path of the folder's configuration file (matched in any letter case),
// or empty.
std::u16string configIn(const std::u16string& folder) {
  std::vector<std::u16string> names;
  listDirectory(names, folder, kConfigName, false);
  return names.empty() ? std::u16string() : folder + names.front();
}

// "/app/import_digger" as it stands ("__APPPATH__" is not resolved).
std::u16string importRoot(const beacon::Doc& doc) {
  beacon::ROperator element(doc, u"/app/import_digger");
  return element.isValid() ? element.text(std::nothrow) : std::u16string();
}

// What the "import" sheet and its children have in common: listed, available, switched on and
// active from the start, without being chosen first.
AtlasSheet selectedSheet() {
  AtlasSheet sheet;
  sheet.listed = 1;
  sheet.available = 1;
  sheet.switchValue = AtlasSheet::kOn;
  sheet.state = AtlasSheet::kActive;
  sheet.vendorId = 255;
  return sheet;
}

}  // namespace

std::vector<std::u16string> AtlasTree::scanImportFolders(const std::u16string& importFolder) const {
  std::u16string base = filedriver::FilePath(importFolder).withSeparator();
  std::vector<std::u16string> names;
  listDirectory(names, base, u"*", true);
  std::vector<std::u16string> folders;
  // The closing "/" is needed: configIn appends the file name directly, and rescanImports compares
  // these paths with the stored data folders character by character.
  for (const std::u16string& name : names) folders.push_back(base + name + u"/");
  // The import folder itself may hold a configuration too. It comes last, so it gets its map id
  // after the subfolders.
  folders.push_back(base);
  return folders;
}

// Makes the sheet and the import category for one folder and returns the sheet's id. An empty id
// means failure, and then nothing has been stored, so the caller can use the same map id for the
// next folder.
std::u16string AtlasTree::importFolder(const std::u16string& folder, uint16_t mapId) {
  const char* setName = nolt::mapSetName(mapId);
  // A map id without a set name marks the end of the ids that imports can have.
  if (setName == nullptr) {
    logWarning(Logger::instance(), false, u"Number of imported categories exceeded the limit");
    return std::u16string();
  }
  std::u16string configPath = configIn(folder);
  ImportCategory config;
  config.read(configPath);
  if (config.version < kOldestVersion || config.version > kNewestVersion) {
    logWarning(Logger::instance(), false, u"Imported data '%ls' has incompatible version", config.name.c_str());
    return std::u16string();
  }
  // The category takes the map id given here, which later lets rescanImports find it by the id of
  // its sheet.
  config.categoryId = mapId;
  config.mapId = mapId;

  AtlasSheet sheet = selectedSheet();
  sheet.id = nolt::toWide(setName);
  sheet.mapId = mapId;
  sheet.caption = config.name;
  sheet.level = AtlasSheet::kCountry;
  sheet.dataVersion = 0;
  sheet.dataFolder = filedriver::FilePath(configPath).directory();
  listDirectory(sheet.fileNames, sheet.dataFolder, u"*", false);
  imports_.push_back(std::move(config));
  store_.push_back(std::move(sheet));
  return store_.back().id;
}

// Stores the "import" sheet even when no folder could be imported, so that a later rescan finds it
// and adds to it. Without a configured folder nothing is stored.
void AtlasTree::buildImports() {
  std::u16string root = importRoot(*doc_);
  if (root.empty()) return;
  importFolders_ = scanImportFolders(root);
  importCounter_ = nolt::mapSetId("import_0");

  AtlasSheet all = selectedSheet();
  all.id = u"import";
  all.mapId = nolt::mapSetId("import");
  all.caption = u"All Imports";
  all.level = AtlasSheet::kContinent;
  all.dataVersion = 255;
  for (const std::u16string& folder : importFolders_) {
    if (configIn(folder).empty()) continue;
    std::u16string id = importFolder(folder, importCounter_);
    if (id.empty()) continue;
    all.childIds.push_back(std::move(id));
    // Counts down only after a success. If the second of three folders has an unfit version, the
    // first gets 255 and the third 254.
    --importCounter_;
  }
  store_.push_back(std::move(all));
}

// Drops the imports whose configuration file is gone, then adds the folders not known yet. A kept
// import is not read again, so its caption and file list stay as they were.
void AtlasTree::rescanImports() {
  std::u16string root = importRoot(*doc_);
  if (root.empty()) return;
  AtlasSheet* all = findStored(u"import");
  if (all == nullptr) {
    // The import folder was set after start-up: build the imports as the
    // construction does.
    buildImports();
    return;
  }
  std::vector<std::u16string> kept;
  for (const std::u16string& childId : all->childIds) {
    auto child = std::find_if(store_.begin(), store_.end(), [&](const AtlasSheet& s) { return s.id == childId; });
    if (child == store_.end()) continue;
    if (!configIn(child->dataFolder).empty()) {
      kept.push_back(childId);
      continue;
    }
    // Copied first, because the category is found by this id and the sheet is erased right after.
    uint16_t mapId = child->mapId;
    std::erase_if(imports_, [&](const ImportCategory& c) { return c.mapId == mapId; });
    store_.erase(child);
  }
  importFolders_ = scanImportFolders(root);
  for (const std::u16string& folder : importFolders_) {
    if (configIn(folder).empty()) continue;
    // A folder that failed before has no sheet, so it is tried again at each rescan.
    bool known = std::any_of(store_.begin(), store_.end(), [&](const AtlasSheet& s) { return s.dataFolder == folder; });
    if (known) continue;
    std::u16string id = importFolder(folder, importCounter_);
    if (id.empty()) continue;
    kept.push_back(std::move(id));
    --importCounter_;
  }
  all->childIds = std::move(kept);
}

// Returns the lowest and the highest map id given to imports so far. After three imports the
// counter is 252 and the pair is 253 and 255; before the first it is 256 and 255, an empty range.
std::pair<uint16_t, uint16_t> AtlasTree::nextImportMapId() const {
  // Adding 1 to 0xFFFF would wrap to 0 in the cast and make the range start at the lowest id.
  if (importCounter_ == 0xFFFF) return {0xFFFF, 0xFFFF};
  return {static_cast<uint16_t>(importCounter_ + 1), nolt::mapSetId("import_0")};
}

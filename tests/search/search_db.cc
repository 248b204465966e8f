/*
 * Creates the search databases the tests read and builds the program's objects over them. A Python
 * script writes the files into a folder, buildWordsIndexes adds the indexes, Resources opens the
 * folder's atlas and registers the relation files, and ProgramWizard puts map entities and a
 * wizard on top. The standard database lives in a folder shared between processes, protected by a
 * lock file and a marker that is written last. UserFolder redirects the per-user settings through
 * an environment variable for as long as it lives.
 */
#include "search_db.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "foundation/settings/doc.h"
#include "foundation/user_folders.h"
#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "mapdata/FindProcessor.h"
#include "mapdata/MpvEntity.h"
#include "platform/text_codec.h"
#include "search/DetailsMerger.h"
#include "search/PolylineReader.h"
#include "storage/relation_ttr2.h"

namespace search_db {

Database::Database(bool wordsIndexes, const std::string& truth)
    : dir_(std::make_unique<testsupport::TempDir>()), folder_(dir_->path()) {
  std::string truthFile;
  // An empty truth leaves truthFile empty, and write then runs the script without its second
  // argument, which yields the standard database.
  if (!truth.empty()) {
    truthFile = file("truth.in.json");
    testsupport::writeFile(truthFile, truth);
  }
  write(folder_, wordsIndexes, truthFile);
}

void Database::write(const std::string& folder, bool wordsIndexes, const std::string& truthFile) {
  std::string command = "/usr/bin/python3 " +
                        testsupport::shellQuote(std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures/make_search_db.py") +
                        " " + testsupport::shellQuote(folder);
  if (!truthFile.empty()) command += " " + testsupport::shellQuote(truthFile);
  auto made = testsupport::runCommand(command);
  EXPECT_EQ(made.exitCode, 0) << command;
  if (wordsIndexes) buildWordsIndexes(folder);
}

namespace {

// A digest of what the standard database is made by: this program (whose
// storage engine builds the indexes) and the fixture writers.
std::string buildDigest() {
  std::string made;
  std::error_code error;
  auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  // If the link to the running program cannot be read, the digest rests on the fixture writers
  // alone.
  if (!error) {
    made += std::to_string(std::filesystem::file_size(program, error));
    made += std::to_string(std::filesystem::last_write_time(program, error).time_since_epoch().count());
  }
  std::vector<std::filesystem::path> writers;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures")) {
    if (entry.path().extension() == ".py") writers.push_back(entry.path());
  }
  // Directory iteration has no fixed order, so without sorting, the same writers could give
  // different digests in different processes.
  std::sort(writers.begin(), writers.end());
  for (const auto& writer : writers) made += testsupport::readFile(writer.string());
  return std::to_string(std::hash<std::string>{}(made));
}

}  // namespace

Database::Database(Shared) {
  const std::string prefix = AMBREL_SEARCH_DB_CACHE;
  // The digest is part of the folder name, so a rebuilt program or a changed writer leads to a new
  // folder instead of stale files.
  folder_ = prefix + "-" + buildDigest();
  const std::string done = folder_ + "/written";
  // This check needs no lock: the marker is written after everything else, so where it exists the
  // database is complete.
  if (std::filesystem::exists(done)) return;
  std::filesystem::create_directories(std::filesystem::path(prefix).parent_path());
  // One process writes; the others wait for it. The paths in the atlas are
  // absolute, so the database is written in its place and marked last.
  int lock = open((prefix + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
  EXPECT_GE(lock, 0) << prefix;
  if (lock < 0) return;
  flock(lock, LOCK_EX);
  // Checked again under the lock, because another process may have finished the database while
  // this one waited.
  if (!std::filesystem::exists(done)) {
    const std::string name = std::filesystem::path(prefix).filename().string() + "-";
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(prefix).parent_path())) {
      // Clears the folders of other digests and any half-written one. The lock file is no
      // directory and continues the name with ".lock" instead of "-", so it stays.
      if (entry.is_directory() && entry.path().filename().string().rfind(name, 0) == 0) {
        std::filesystem::remove_all(entry.path());
      }
    }
    std::filesystem::create_directories(folder_);
    write(folder_, true, "");
    testsupport::writeFile(done, "");
  }
  flock(lock, LOCK_UN);
  close(lock);
}

const Database& standard() {
  // Built on the first call and once per process. The Shared constructor leaves dir_ null, so no
  // temporary folder is tied to this object and the files remain for other processes.
  static const Database database(Database::Shared{});
  return database;
}

void buildWordsIndexes(const std::string& folder) {
  tie_engine::driverTtr driver;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() != ".ttr") continue;
    // The file name without its extension is the table name: street.ttr gets the index
    // street_NAME.
    std::string table = entry.path().stem().string();
    tie_engine::relationTtr2 relation(driver, table, platform::utf8ToUtf16(entry.path().string()));
    relation.createIndex(table + "_NAME", {"NAME"}, "sorted=no,split=16,op=words");
  }
}

Resources::Resources(const std::string& atlasPath)
    : atlas_(std::make_unique<AtlasTree>(platform::utf8ToUtf16(atlasPath))) {
  // The selection is made first; the configuration then reads its setting and import categories
  // from the atlas, and the code tables are built on the configuration and the base.
  atlas_->setSelectionById(u"allmaps", 1);
  atlas_->selectAll(AtlasSheet::kOn);
  config_.init(atlas_->appSetting(u"dbs_config"), translator_, tie_deps::DbsConfig::standardWizardPurposes(),
               &atlas_->importCategories());
  files_ = std::make_unique<tie_engine::driverTtr>(*atlas_, *atlas_, true, true);
  codes_ = std::make_unique<tie_deps::SearchRelations>(config_, base_);
  base_.registerDriver(*files_);
}

Resources::~Resources() {
  // The code tables were built over the base, so they go first; the driver is then unregistered
  // while both it and the base still exist.
  codes_.reset();
  base_.unregisterDriver(*files_);
}

std::string idsText(const std::vector<magma::MpvIds>& ids) {
  std::string text;
  for (const magma::MpvIds& id : ids) {
    // The separator goes before every id but the first, as in "4,22,0,100;4,21,0,100".
    text += (text.empty() ? "" : ";") + std::to_string(id.category) + "," + std::to_string(id.sheet) + "," +
            std::to_string(id.plot) + "," + std::to_string(id.entity);
  }
  return text;
}

std::string devTool(const std::vector<std::string>& words) {
  std::string command = AMBREL_DEV_TOOL;
  for (const std::string& word : words) command += " " + testsupport::shellQuote(word);
  auto r = testsupport::runCommand(command);
  EXPECT_EQ(r.exitCode, 0) << command;
  return r.output;
}

// Each member is built on the one before it: categories, provider, finder, polylines. Their
// declaration order is therefore binding, and the merger, which is handed a pointer to polylines,
// comes last and is destroyed first.
struct ProgramWizard::Entities : SearchWizard::HouseNumbersCbk {
  Entities(AtlasTree& atlas, const std::string& stylePath) : provider(categories), finder(provider), polylines(finder) {
    std::unique_ptr<beacon::Doc> style = beacon::createDoc(1);
    style->open(platform::utf8ToUtf16(stylePath));
    // The categories are loaded before the provider built on them is refreshed.
    categories.load(atlas, *style, true);
    provider.refresh(atlas, true);
    merger.setEntityReader(&polylines);
  }
  magma::MpvIdsEx entityRecord(const magma::MpvIds& ids) override { return finder.readMpvEntity(ids).data(); }

  magma::CategorySet categories;
  magma::DataProvider provider;
  magma::FindProcessor finder;
  search::FinderPolylines polylines;
  search::DetailsMerger merger;
};

ProgramWizard::ProgramWizard(const Database& db, ASearchWizard::AJunctioniser* junctions)
    : resources_(db.atlasPath()), entities_(std::make_unique<Entities>(resources_.atlas(), db.file("style.xml"))) {
  wizard_ = std::make_unique<SearchWizard>(resources_.base(), resources_.config(), resources_.atlas(),
                                           entities_.get(), junctions);
  wizard_->setDetailsMerger(&entities_->merger);
}

// Defined here because Entities is complete only in this file, and unique_ptr needs the complete
// type to delete it.
ProgramWizard::~ProgramWizard() = default;

UserFolder::UserFolder() {
  if (const char* value = std::getenv("XDG_CONFIG_HOME")) {
    // Remembers that the variable was set, so the destructor can tell an empty value, which it
    // puts back, from an unset one, which it removes.
    hadValue_ = true;
    oldValue_ = value;
  }
  setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
}

UserFolder::~UserFolder() {
  if (hadValue_) {
    setenv("XDG_CONFIG_HOME", oldValue_.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

std::string UserFolder::historyPath() const {
  std::u16string path;
  settingsFilePair(u"search_history.xml", path);
  return platform::utf16ToUtf8(path);
}

}  // namespace search_db

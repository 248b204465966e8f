// Search databases for the tests, written by tools/fixtures/make_search_db.py,
// and the resources the program builds over one: the atlas with the start-up
// selection, the search configuration, the code tables and the relation-file
// driver under one base.
#ifndef AMBREL_TESTS_SEARCH_SEARCH_DB_H_
#define AMBREL_TESTS_SEARCH_SEARCH_DB_H_

#include <memory>
#include <string>
#include <vector>

#include "app_core/TranslateCbk.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/DbsConfig.h"
#include "mapdata/SearchRelations.h"
#include "query_core/base.h"
#include "search/SearchWizard.h"
#include "storage/driver_ttr.h"
#include "support/test_support.h"

namespace search_db {

// A database written into a folder of its own.
class Database {
 public:
  // The standard database (with NAME words indexes when asked), or the
  // database of a ground truth (JSON text).
  explicit Database(bool wordsIndexes = true, const std::string& truth = "");
  std::string atlasPath() const { return file("atlas.xml"); }
  std::string file(const std::string& name) const { return folder_ + "/" + name; }

 private:
  friend const Database& standard();
  struct Shared {};
  // The standard database with words indexes in the folder this build of
  // the program shares between its processes.
  explicit Database(Shared);
  // Writes the database into `folder`.
  static void write(const std::string& folder, bool wordsIndexes, const std::string& truthFile);

  std::unique_ptr<testsupport::TempDir> dir_;
  std::string folder_;
};

// The standard database with words indexes. It is written once per build
// of the test program and shared by its processes (ctest runs each test in
// a process of its own); tests must not change its files.
const Database& standard();

// Builds the NAME words index of every "street", "area", "city", "poi" and
// "pcd_area" relation file under `folder`.
void buildWordsIndexes(const std::string& folder);

// The resources as the program builds them over a database.
class Resources {
 public:
  explicit Resources(const std::string& atlasPath);
  ~Resources();

  AtlasTree& atlas() { return *atlas_; }
  tie_deps::DbsConfig& config() { return config_; }
  tie::base& base() { return base_; }
  tie_engine::driverTtr& files() { return *files_; }

 private:
  std::unique_ptr<AtlasTree> atlas_;
  UntranslatedText translator_;
  tie_deps::DbsConfig config_;
  std::unique_ptr<tie_engine::driverTtr> files_;
  tie::base base_;
  std::unique_ptr<tie_deps::SearchRelations> codes_;
};

// Map entity ids as "category,sheet,plot,entity" joined by ";".
std::string idsText(const std::vector<magma::MpvIds>& ids);

// Output of ambrel-dev with these words (quoted for the shell).
std::string devTool(const std::vector<std::string>& words);

// The wizard as the program builds it over a database: the house-number
// callback reads the map entities of the database's style, and the details
// merger their polylines; `junctions` (borrowed, may be null) finds the
// crossing streets.
class ProgramWizard {
 public:
  explicit ProgramWizard(const Database& db, ASearchWizard::AJunctioniser* junctions = nullptr);
  ~ProgramWizard();
  SearchWizard& wizard() { return *wizard_; }
  Resources& resources() { return resources_; }

 private:
  struct Entities;
  Resources resources_;
  std::unique_ptr<Entities> entities_;
  std::unique_ptr<SearchWizard> wizard_;
};

// A fresh per-user folder ($XDG_CONFIG_HOME) while alive; the earlier
// value is restored after.
class UserFolder {
 public:
  UserFolder();
  ~UserFolder();
  const std::string& path() const { return dir_.path(); }
  // The user's copy of the search history the standard atlas names.
  std::string historyPath() const;

 private:
  testsupport::TempDir dir_;
  bool hadValue_ = false;
  std::string oldValue_;
};

}  // namespace search_db

#endif  // AMBREL_TESTS_SEARCH_SEARCH_DB_H_

/*
 * Prepares the search database from the atlas settings. initSearchConfig comes first, because
 * openSearchTables builds the relations from the configuration it fills; createDatabaseDriver
 * makes the driver that openSearchTables registers with the base.
 */
#include "app/SearchDatabase.h"

#include <string>

#include "app_core/TranslateCbk.h"
#include "foundation/filedriver/file_path.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/DbsConfig.h"
#include "mapdata/SearchRelations.h"
#include "query_core/base.h"
#include "storage/driver_ttr.h"

namespace korvane {

void initSearchConfig(tie_deps::DbsConfig& config, AtlasTree& atlas, TranslateCbk& translate) {
  config.init(atlas.appSetting(u"dbs_config"), translate, tie_deps::DbsConfig::standardWizardPurposes(),
              &atlas.importCategories());
}

std::unique_ptr<tie_engine::driverTtr> createDatabaseDriver(AtlasTree& atlas) {
  auto driver = std::make_unique<tie_engine::driverTtr>(atlas, atlas, true, true);
  const std::u16string codebooks = atlas.appSetting(u"dbs_codebooks");
  // The setting is a file path, of which the driver gets the folder; an empty one leaves the
  // driver as constructed.
  if (!codebooks.empty()) driver->setCodebookFolder(filedriver::FilePath(codebooks).directory());
  return driver;
}

std::unique_ptr<tie_deps::SearchRelations> openSearchTables(const tie_deps::DbsConfig& config, tie::base& base,
                                                            tie_engine::driverTtr& driver) {
  auto relations = std::make_unique<tie_deps::SearchRelations>(config, base);
  // The driver is passed by reference and stays the caller's, who must keep it alive longer than
  // the base.
  base.registerDriver(driver);
  return relations;
}

}  // namespace korvane

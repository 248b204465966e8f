/*
 * Builds an atlas's search side in dependency order: the selected atlas feeds the configuration
 * and the driver, and the tables come last because they need the configuration, the base and the
 * driver.
 */
#include "search_resources.h"

#include "app/SearchDatabase.h"
#include "platform/text_codec.h"

namespace ambrel_dev {

SearchResources::SearchResources(const std::string& atlasFile) : atlas(platform::utf8ToUtf16(atlasFile)) {
  atlas.setSelectionById(u"allmaps", 1);
  atlas.selectAll(AtlasSheet::kOn);
  korvane::initSearchConfig(config, atlas, translator);
  files = korvane::createDatabaseDriver(atlas);
  codes = korvane::openSearchTables(config, base, *files);
}

SearchResources::~SearchResources() {
  // Members are destroyed in reverse order, base before driver, so the driver is unregistered here
  // while both still exist, and after the tables opened on them are gone.
  codes.reset();
  base.unregisterDriver(*files);
}

std::unique_ptr<SearchResources> openLabelTexts(const AtlasTree& atlas, const std::string& atlasFile) {
  if (atlas.appSetting(u"dbs_config").empty()) return nullptr;
  return std::make_unique<SearchResources>(atlasFile);
}

}  // namespace ambrel_dev

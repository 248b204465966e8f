#include "search_resources.h"

#include "platform/text_codec.h"

namespace ambrel_dev {

SearchResources::SearchResources(const std::string& atlasFile) : atlas(platform::utf8ToUtf16(atlasFile)) {
  atlas.setSelectionById(u"allmaps", 1);
  atlas.selectAll(AtlasSheet::kOn);
  config.init(atlas.appSetting(u"dbs_config"), translator, tie_deps::DbsConfig::standardWizardPurposes(),
              &atlas.importCategories());
  files = std::make_unique<tie_engine::driverTtr>(atlas, atlas, true, true);
  // The code tables come before the relation files.
  codes = std::make_unique<tie_deps::SearchRelations>(config, base);
  base.registerDriver(*files);
}

SearchResources::~SearchResources() {
  codes.reset();
  base.unregisterDriver(*files);
}

}  // namespace ambrel_dev

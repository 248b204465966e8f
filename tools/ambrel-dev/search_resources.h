// The search database of an atlas as the program opens it at start-up: the
// atlas with the start-up selection, the search configuration and the base
// with the code tables and the relation files. The search commands, the
// routing commands that look places up or describe roads, and map-render and
// map-view, which label the atlas's map from it, share it.
#ifndef AMBREL_TOOLS_AMBREL_DEV_SEARCH_RESOURCES_H_
#define AMBREL_TOOLS_AMBREL_DEV_SEARCH_RESOURCES_H_

#include <memory>
#include <string>

#include "app_core/TranslateCbk.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/DbsConfig.h"
#include "mapdata/SearchRelations.h"
#include "query_core/base.h"
#include "storage/driver_ttr.h"

namespace ambrel_dev {

struct SearchResources {
  explicit SearchResources(const std::string& atlasFile);
  ~SearchResources();
  SearchResources(const SearchResources&) = delete;
  SearchResources& operator=(const SearchResources&) = delete;

  AtlasTree atlas;
  UntranslatedText translator;
  tie_deps::DbsConfig config;
  // Outlives the base.
  std::unique_ptr<tie_engine::driverTtr> files;
  tie::base base;
  std::unique_ptr<tie_deps::SearchRelations> codes;
};

// The search side that labels the map of `atlas`, read from `atlasFile`, as
// the program labels it; null when the atlas names no "dbs_config", whose
// map is then drawn unlabelled.
std::unique_ptr<SearchResources> openLabelTexts(const AtlasTree& atlas, const std::string& atlasFile);

}  // namespace ambrel_dev

#endif  // AMBREL_TOOLS_AMBREL_DEV_SEARCH_RESOURCES_H_

// The map of an atlas and a style document as the map view builds it at
// start-up: the atlas with its start-up selection (every sheet of the list
// "allmaps", every continent switched on), the style's category set and a
// data provider refreshed over the active sheets. The map commands and the
// frame renderer share it.
#ifndef AMBREL_TOOLS_AMBREL_DEV_MAP_SESSION_H_
#define AMBREL_TOOLS_AMBREL_DEV_MAP_SESSION_H_

#include <memory>
#include <string>

#include "foundation/settings/doc.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"

namespace ambrel_dev {

struct MapSession {
  // Throws nolt::exception for documents that cannot be read. Without
  // `startUp` no sheet is selected (every sheet inactive, the atlas's bounds
  // the whole world) and the provider is not refreshed.
  MapSession(const std::string& atlasFile, const std::string& styleFile, bool startUp = true);

  AtlasTree atlas;
  std::unique_ptr<beacon::Doc> style;
  magma::CategorySet categories;
  magma::DataProvider provider;
};

}  // namespace ambrel_dev

#endif  // AMBREL_TOOLS_AMBREL_DEV_MAP_SESSION_H_

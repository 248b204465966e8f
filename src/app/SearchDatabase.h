// How the program opens the search side of an atlas: the search
// configuration, the relation-file driver and the base with the code tables
// of the configuration, in the order they depend on each other. The
// resource context and the developer tool build them alike, so both see the
// same labels and lists.
#ifndef AMBREL_APP_SEARCH_DATABASE_H_
#define AMBREL_APP_SEARCH_DATABASE_H_

#include <memory>

class AtlasTree;
class TranslateCbk;
namespace tie {
class base;
}
namespace tie_deps {
class DbsConfig;
class SearchRelations;
}  // namespace tie_deps
namespace tie_engine {
class driverTtr;
}

namespace korvane {

// Reads the atlas's "dbs_config" with the search wizard's table kinds and
// the atlas's import categories; names are translated through `translate`.
void initSearchConfig(tie_deps::DbsConfig& config, AtlasTree& atlas, TranslateCbk& translate);
// The relation files of the atlas's sheets; the codebooks are read from the
// folder of the atlas's "dbs_codebooks" (left alone when that is empty,
// which would name the current folder).
std::unique_ptr<tie_engine::driverTtr> createDatabaseDriver(AtlasTree& atlas);
// Puts the configuration's code tables into `base`, then registers the
// file driver: the code tables come first. The driver must be
// unregistered, after the relations are deleted, before the base goes.
std::unique_ptr<tie_deps::SearchRelations> openSearchTables(const tie_deps::DbsConfig& config, tie::base& base,
                                                            tie_engine::driverTtr& driver);

}  // namespace korvane

#endif  // AMBREL_APP_SEARCH_DATABASE_H_

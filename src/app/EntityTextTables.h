// The tables the bubble and find nearest describe map entities with: the
// search database's lookup tables of purpose "L" and the atlas's id
// conversion tables. The resource context keeps them from one description
// to the next, so that the lookup queries are prepared and the conversion
// files opened once; they go with the context's services, whose atlas,
// database and search configuration do not change while they live. GUI
// thread.
#ifndef AMBREL_APP_ENTITY_TEXT_TABLES_H_
#define AMBREL_APP_ENTITY_TEXT_TABLES_H_

#include "mapdata/Convert.h"
#include "mapdata/Lookup.h"

namespace korvane {

struct EntityTextTables {
  tie_deps::Lookup lookup;
  tie_deps::Convert convert;
  // False until both are bound, and again after a failure of either, so that
  // the next description starts from freshly bound tables.
  bool bound = false;
};

}  // namespace korvane

#endif  // AMBREL_APP_ENTITY_TEXT_TABLES_H_

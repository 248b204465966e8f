// Search configuration documents for the tests: written into a temporary
// folder (checked with xmllint) and read with a translator that marks what
// it translated.
#ifndef AMBREL_TESTS_SUPPORT_MAPDATA_DBS_FIXTURE_H_
#define AMBREL_TESTS_SUPPORT_MAPDATA_DBS_FIXTURE_H_

#include <memory>
#include <string>
#include <vector>

#include "app_core/TranslateCbk.h"
#include "mapdata/DbsConfig.h"

namespace dbs_fixture {

// Prefixes "T:" to every text it is given.
class MarkingTranslator : public TranslateCbk {
 public:
  std::u16string translate(const std::u16string& source) override { return u"T:" + source; }
};

// A configuration document: `dbsearch` inside "dbsearch" and `tableData`
// inside "table_data" (each left out when null), below a root element.
std::string document(const char* dbsearch, const char* tableData = nullptr);

// A configuration read from `body` (a whole document without declaration)
// with the marking translator, the program's wizard purposes and `imports`.
std::unique_ptr<tie_deps::DbsConfig> load(const std::string& body,
                                          const std::vector<ImportCategory>* imports = nullptr);

}  // namespace dbs_fixture

#endif  // AMBREL_TESTS_SUPPORT_MAPDATA_DBS_FIXTURE_H_

/*
 * Builds search configuration documents and reads them back from a real file: load() writes the
 * text to a temporary dbs.xml and hands its path to DbsConfig::init().
 */
#include "support/mapdata/dbs_fixture.h"

#include "support/mapdata/atlas_fixture.h"
#include "support/test_support.h"

namespace dbs_fixture {

std::string document(const char* dbsearch, const char* tableData) {
  std::string body = "<config>";
  if (dbsearch != nullptr) body += std::string("<dbsearch>") + dbsearch + "</dbsearch>";
  if (tableData != nullptr) body += std::string("<table_data>") + tableData + "</table_data>";
  return body + "</config>";
}

std::unique_ptr<tie_deps::DbsConfig> load(const std::string& body, const std::vector<ImportCategory>* imports) {
  // The folder and the translator last only for this call; the returned configuration outlives
  // both.
  testsupport::TempDir dir;
  atlas_fixture::writeXml(dir.file("dbs.xml"), body);
  MarkingTranslator translator;
  auto config = std::make_unique<tie_deps::DbsConfig>();
  config->init(atlas_fixture::wide(dir.file("dbs.xml")), translator, tie_deps::DbsConfig::standardWizardPurposes(),
               imports);
  return config;
}

}  // namespace dbs_fixture

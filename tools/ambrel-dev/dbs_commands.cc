// "dbs": the search configuration. Reads a configuration document with the
// program's wizard purposes, no imports and texts left untranslated, and
// prints the search tables or lookup tables of a purpose, or a code table.
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "app_core/TranslateCbk.h"
#include "command.h"
#include "mapdata/DbsConfig.h"
#include "platform/text_codec.h"
#include "query_core/node.h"

namespace ambrel_dev {
namespace {

std::string utf8(const std::u16string& text) { return platform::utf16ToUtf8(text); }

// Shared by the search and the lookup tables; the label tells apart the two schemes that a search
// table prints.
void printScheme(const char* label, const tie::scheme& s) {
  std::printf("  %s type %d kind %d\n", label, s.type, s.kind);
  for (const tie::relItem& r : s.relations) std::printf("    relation %s\n", r.name.c_str());
  for (const tie::projItem& p : s.projections) {
    std::printf("    output %s.%s\n", p.source.relation.c_str(), p.source.attribute.c_str());
  }
  // Each name brings its own leading space, so a scheme without parameters prints just the word
  // "parameters". The lists of models and idTexts are built in the same way.
  std::string names;
  for (const std::string& n : s.pred.names) names += " " + n;
  std::printf("    parameters%s\n", names.c_str());
  // The scheme must have a predicate, since the result is dereferenced. The converted string is a
  // temporary that lives until printf returns, which is what keeps its c_str() valid here and in
  // the other calls of this kind.
  std::printf("    predicate %s\n", utf8(s.pred.predicate()->text()).c_str());
}

// Compares the purpose exactly, case included. A purpose that no table has prints nothing, and the
// command still answers 0.
void printSearchTables(const tie_deps::DbsConfig& config, const std::u16string& purpose) {
  for (const tie_deps::DbsSearchTable& t : config.searchTables) {
    if (t.purpose != purpose) continue;
    std::string models;
    for (uint32_t m : t.models) models += " " + std::to_string(m);
    std::string ids;
    for (const std::u16string& id : t.idTexts) ids += " " + utf8(id);
    std::printf("table %s id %d user_name \"%s\" category_enabled %d\n", t.name.c_str(), t.id,
                utf8(t.userName).c_str(), t.categoryEnabled ? 1 : 0);
    std::printf("  group \"%s\" resultsgroup \"%s\"\n", utf8(t.group).c_str(), utf8(t.resultsGroup).c_str());
    std::printf("  models%s\n", models.c_str());
    std::printf("  idTexts%s\n", ids.c_str());
    for (const tie_deps::DbsInputColumn& c : t.inputColumns) {
      std::printf("  input %s \"%s\"\n", utf8(c.name).c_str(), utf8(c.userName).c_str());
    }
    for (const tie_deps::DbsOutputColumn& c : t.outputColumns) {
      std::printf("  output %s \"%s\" visible %d binding %d table \"%s\"\n", utf8(c.name).c_str(),
                  utf8(c.userName).c_str(), c.visible, c.binding, c.tableName.c_str());
    }
    // A search table carries two schemes, and both are printed in full, so their relations and
    // outputs can be compared.
    printScheme("begins", t.beginsScheme);
    printScheme("middle", t.middleScheme);
  }
}

// Selects by purpose as printSearchTables does, but each table here has a single scheme and pairs
// of column names instead of input and output columns.
void printLookupTables(const tie_deps::DbsConfig& config, const std::u16string& purpose) {
  for (const tie_deps::DbsLookupTable& t : config.lookupTables) {
    if (t.purpose != purpose) continue;
    std::printf("lookup %s id %u user_name \"%s\" subtype %u\n", utf8(t.name).c_str(), t.id,
                utf8(t.userName).c_str(), static_cast<unsigned>(t.subtypeIndex));
    // The two lists are parallel: entry i of columnNames belongs to entry i of displayNames. The
    // loop runs over displayNames, so columnNames must be at least as long.
    for (size_t i = 0; i < t.displayNames.size(); ++i) {
      std::printf("  column \"%s\" %s\n", utf8(t.displayNames[i]).c_str(), utf8(t.columnNames[i]).c_str());
    }
    printScheme("scheme", t.scheme);
  }
}

void printCodeTable(const tie_deps::DbsConfig& config, const std::u16string& id) {
  tie_deps::DbsTableContent content = config.tableByName(id);
  std::printf("parent \"%s\" isParent %d\n", utf8(content.parentTable).c_str(), content.isParent);
  // Id and name are separated by a tab, so a name with spaces still reads as one field.
  for (const tie_deps::DbsTableRow& row : content.rows) std::printf("%u\t%s\n", row.id, utf8(row.name).c_str());
}

// dbs --doc FILE purpose P | lookup P | table ID
int runDbs(const Arguments& args) {
  // The count is tested first, so args[0] and args[2] exist when they are compared. An unknown
  // word in third place is refused here, before the document is read.
  if (args.size() != 4 || args[0] != "--doc" ||
      (args[2] != "purpose" && args[2] != "lookup" && args[2] != "table")) {
    std::fprintf(stderr, "usage: dbs --doc FILE purpose P | lookup P | table ID\n");
    return 2;
  }
  try {
    tie_deps::DbsConfig config;
    UntranslatedText translator;
    // The null pointer stands for no import categories; the "texts" command passes those of its
    // atlas in this place.
    config.init(platform::utf8ToUtf16(args[1]), translator, tie_deps::DbsConfig::standardWizardPurposes(), nullptr);
    const std::u16string what = platform::utf8ToUtf16(args[3]);
    // The check at the top has left one of three words, so exactly one of these lines runs.
    if (args[2] == "purpose") printSearchTables(config, what);
    if (args[2] == "lookup") printLookupTables(config, what);
    if (args[2] == "table") printCodeTable(config, what);
  } catch (const std::exception& e) {
    // A failure while reading or printing answers 1, wrong usage 2. Tables printed before the
    // failure stay in the output.
    std::fprintf(stderr, "dbs: %s\n", e.what());
    return 1;
  }
  return 0;
}

const Registration kDbs("dbs",
                        "dbs --doc FILE purpose P | lookup P | table ID   search tables, lookup tables or a code "
                        "table of a search configuration",
                        runDbs);

}  // namespace
}  // namespace ambrel_dev

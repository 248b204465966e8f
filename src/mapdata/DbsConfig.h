// The search configuration: a read-only description, loaded once at start,
// of the search database. It says which tables the search wizard lists for
// each of its purposes (with their input and output columns and two ready
// query schemes each), which lookup queries the entity text lookup runs for
// its purposes, and the code tables (DbsTableContent.h). Every user import
// the atlas accepted becomes one more search table and lookup table, made
// from the templates named "import".
//
// The document (every value the text of a child element; absolute paths
// start below the root element, whose name is free):
//
//   /dbsearch/db_template   any number: "name" (required), "template" (must
//                           be absent or empty), "purpose" (one or more) and
//                           the children of a table element
//   /dbsearch/db_table      any number: "template" (the table is made from
//                           that template) or else "purpose" (zero or more),
//                           and the children of a table element
//   /table_data             the code tables (DbsTableContent.h)
//
// A table element has "name" (required; the relation name), "id",
// "user_name", "models_id" (comma-separated numbers), "category_enabled",
// "group", "resultsgroup", and "table_column" / "foreign_key" children with
// "name", "user_name", "table_name", "visible", "binding", "subtype",
// "column_type" and "input" / "output" children naming purposes; the
// schemes are built from the same children (scheme_from_xml.h).
//
// A purpose among the wizard purposes given to init makes a search table;
// any other purpose a lookup table.
#ifndef AMBREL_MAPDATA_DBSCONFIG_H_
#define AMBREL_MAPDATA_DBSCONFIG_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "mapdata/DbsTableContent.h"
#include "mapdata/ImportCategory.h"
#include "query/engine/scheme.h"

class TranslateCbk;

namespace beacon {
class Doc;
class ROperator;
}  // namespace beacon

namespace tie_deps {

struct DbsInputColumn {
  std::u16string name;
  std::u16string userName;  // translated
};

struct DbsOutputColumn {
  std::u16string name;
  std::u16string userName;  // translated
  uint8_t visible = 0;      // "visible" is exactly 1
  uint8_t binding = 0;      // "binding" is greater than 0
  std::string tableName;    // foreign keys only
};

// A table of a wizard purpose.
struct DbsSearchTable {
  int32_t id = -1;                 // the category id for an import table
  std::vector<uint32_t> models;    // "models_id"
  std::string name;                // table and relation name
  std::u16string userName;         // translated (an import's name as it is)
  std::u16string group;            // translated
  std::string extraText;           // left empty by the reader
  std::u16string resultsGroup;     // translated
  std::vector<DbsInputColumn> inputColumns;
  std::vector<DbsOutputColumn> outputColumns;
  // The "id" text of an element that has one; a table made from a template
  // has its own id as the last entry.
  std::vector<std::u16string> idTexts;
  bool categoryEnabled = true;
  tie::scheme beginsScheme;        // begins-with search
  tie::scheme middleScheme;        // text found anywhere in the value
  std::u16string purpose;
};

// A table of any other purpose, read by the entity text lookup.
struct DbsLookupTable {
  tie::scheme scheme;
  std::u16string userName;         // as written, not translated
  std::u16string name;
  // For each visible output column in document order: its "user_name", and
  // the "name" of a table column or the "table_name" of a foreign key.
  std::vector<std::u16string> displayNames;
  std::vector<std::u16string> columnNames;
  std::u16string purpose;
  uint32_t id = 0;                 // the database category the table serves
  // 1 plus the number of visible wide-text outputs before the column marked
  // as subtype; 0xFFFF when none is.
  uint16_t subtypeIndex = 0xFFFF;
};

class DbsConfig {
 public:
  // An empty configuration.
  DbsConfig();
  virtual ~DbsConfig();
  DbsConfig(const DbsConfig&) = delete;
  DbsConfig& operator=(const DbsConfig&) = delete;

  // The wizard purposes the program passes to init: "area", "areadet",
  // "street", "streetdet", "city", "citydet", "poitype", "poi", "poidet",
  // "pdapcd", "pdapcddet", "pcd", "import", "importdet".
  static const std::vector<std::u16string>& standardWizardPurposes();

  // Reads the document at `path`: templates, tables, the code tables, then
  // one search and one lookup table per import of `imports` (may be null)
  // made from the "import" templates; an import whose category id came
  // before is skipped. Texts marked translated above pass through
  // `translator`. Throws nolt::exception (tie::tieError from the scheme
  // building) on the first failure, leaving the configuration incomplete:
  //   "Can't open file '<path>'", "Can't read." (a required value),
  //   "DbsConfig::init - no template '<t>' spec here, please",
  //   "DbsConfig::init - no purpose specified in template",
  //   "DbsConfig::init (1) - no template '<t>' found".
  // Called once on a new configuration.
  void init(std::u16string_view path, TranslateCbk& translator, const std::vector<std::u16string>& wizardPurposes,
            const std::vector<ImportCategory>* imports);

  // Stores every search table of `purpose`, in table order, in `tables`
  // under its name; a later table of a name overwrites an earlier one.
  void tablesForPurpose(std::map<std::string, DbsSearchTable>& tables, std::u16string_view purpose) const;

  // Points the query slots of an entity text lookup at the lookup tables of
  // `purpose`, in table order: slots[id] is created if needed and given the
  // table with `assign(const DbsLookupTable*)`, which resets the slot (a
  // later table of an id replaces an earlier one). The tables stay owned by
  // this configuration.
  template <typename SlotMap>
  void lookupTablesForPurpose(SlotMap& slots, std::u16string_view purpose) const {
    for (const DbsLookupTable& table : lookupTables) {
      if (table.purpose == purpose) slots[table.id].assign(&table);
    }
  }

  // A copy of the code table of that id; an empty content when none.
  DbsTableContent tableByName(std::u16string_view id) const;
  // The code table ids in ascending order.
  std::vector<std::u16string> tableIds() const;
  // The kind whose map symbol stands for row `rowId` of code table `table`:
  // the row's own id, unless the table is a parent (the POI groups), where
  // it is the first row of the child table "<table>_<rowId>", or
  // kNoSymbolKind when that child has no rows.
  static constexpr uint16_t kNoSymbolKind = 0xFFFF;
  uint16_t symbolKind(std::u16string_view table, uint16_t rowId) const;

  // Replaces tableContents by the code tables of `doc` (DbsTableContent.h).
  void readTableData(const beacon::Doc& doc, TranslateCbk& translator);

  std::vector<DbsSearchTable> searchTables;  // in reading order, imports last
  std::vector<DbsLookupTable> lookupTables;
  // Entity text lookups bound to this configuration (they count themselves).
  int32_t lookupBindCount = 0;
  std::map<std::u16string, std::vector<DbsSearchTable>> searchTemplates;
  std::map<std::u16string, std::vector<DbsLookupTable>> lookupTemplates;
  std::vector<std::u16string> wizardPurposes;
  std::vector<ImportCategory> imports;  // distinct category ids, in order added
  DbsTableContents tableContents;

 private:
  bool isWizardPurpose(std::u16string_view purpose) const;
  void readTemplates(const beacon::Doc& doc, TranslateCbk& translator);
  void readTables(const beacon::Doc& doc, TranslateCbk& translator);
  void addImports(const std::vector<ImportCategory>& accepted);
};

}  // namespace tie_deps

#endif  // AMBREL_MAPDATA_DBSCONFIG_H_

/*
 * Turns the search configuration document into tables, one search table or lookup table for each
 * purpose an element names, and answers questions about the result. The wizard purposes decide
 * which of the two kinds a purpose makes. Templates are read first and kept by name, because later
 * table elements and accepted imports are copied from them with only the relation name, id and a
 * few texts replaced. The free helpers work on single elements and tables; the DbsConfig members
 * choose between them and own what they build.
 */
#include "mapdata/DbsConfig.h"

#include <memory>
#include <new>
#include <utility>

#include "app_core/TranslateCbk.h"
#include "foundation/c_number_scan.h"
#include "foundation/exception.h"
#include "foundation/map_data_sets.h"
#include "foundation/number_text.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/site_log.h"
#include "foundation/split_wide.h"
#include "foundation/text_conversion.h"
#include "mapdata/DbsSchemes.h"
#include "query/engine/scheme_renaming.h"

namespace tie_deps {
namespace {

using beacon::ROperator;

constexpr std::u16string_view kTableColumn = u"table_column";
constexpr std::u16string_view kForeignKey = u"foreign_key";

// The numbers of a "models_id" text, appended in order. Empty pieces and
// pieces that do not begin with a number are skipped.
void appendModels(const std::u16string& text, std::vector<uint32_t>& models) {
  for (const std::u16string& piece : nolt::splitWide(text, u",", false)) {
    std::string narrow = nolt::toNarrow(piece);
    size_t start = 0;
    while (start < narrow.size() && nolt::isCSpace(narrow[start])) ++start;
    // The scan only decides whether the piece begins with a number; the value itself is parsed
    // from the wide piece below. The text "12, x, 7" so appends 12 and 7, as " x" has no digits
    // after its blank.
    if (!nolt::scanDecimal(narrow, start, true).hasDigits) continue;
    models.push_back(nolt::parseWideUIntScanf(piece));
  }
}

// Whether a child `tag` ("input" or "output") of the column names
// `purpose`; the children are read up to the first that does, and an empty
// one read before it throws "Can't read.".
bool namesPurpose(const ROperator& column, std::u16string_view tag, std::u16string_view purpose) {
  for (ROperator child = ROperator::atRelativePath(column, tag); child.isValid(); child.next()) {
    if (child.textRequired() == purpose) return true;
  }
  return false;
}

bool isColumn(const std::u16string& name) { return name == kTableColumn || name == kForeignKey; }

// Builds the table for a single purpose, so an element with three wizard purposes is read three
// times. A missing name throws, while the values fetched with std::nothrow fall back to defaults
// such as id -1 or an enabled category.
DbsSearchTable readSearchTable(const ROperator& element, const std::u16string& purpose,
                               TranslateCbk& translator) {
  DbsSearchTable table;
  table.name = nolt::toNarrow(element.getStringRequired(u"name"));
  appendModels(element.getString(u"models_id", std::nothrow), table.models);
  table.id = element.getLong(u"id", -1, std::nothrow);
  table.userName = translator.translate(element.getString(u"user_name", std::nothrow));
  table.purpose = purpose;
  buildSearchSchemes(purpose, element, table.beginsScheme, table.middleScheme);
  table.categoryEnabled = element.getLong(u"category_enabled", 1, std::nothrow) == 1;
  table.group = translator.translate(element.getString(u"group", std::nothrow));
  table.resultsGroup = translator.translate(element.getString(u"resultsgroup", std::nothrow));
  if (element.exists(u"id")) table.idTexts.push_back(element.getStringOr(u"id", u"-1", std::nothrow));

  // The wildcard steps through every child, "name" and "purpose" included, so the tag has to be
  // checked before a child is treated as a column.
  for (ROperator column = ROperator::atRelativePath(element, u"*"); column.isValid(); column.next()) {
    const std::u16string kind = column.name();
    if (!isColumn(kind)) continue;
    // Input and output are tested separately: a column naming the purpose under both tags goes
    // into both lists.
    if (namesPurpose(column, u"input", purpose)) {
      table.inputColumns.push_back({column.getString(u"name", std::nothrow),
                                    translator.translate(column.getString(u"user_name", std::nothrow))});
    }
    if (!namesPurpose(column, u"output", purpose)) continue;
    DbsOutputColumn output;
    output.name = column.getString(u"name", std::nothrow);
    output.userName = translator.translate(column.getString(u"user_name", std::nothrow));
    // Only 1 counts as visible here and a missing value defaults to it, so 2 hides the column.
    // Lookup tables differ: there only 0 hides.
    output.visible = column.getLong(u"visible", 1, std::nothrow) == 1;
    output.binding = column.getLong(u"binding", 0, std::nothrow) > 0;
    // Only foreign keys can be dropped below. A hidden table column stays in the list with visible
    // 0.
    if (kind == kForeignKey) {
      output.tableName = nolt::toNarrow(column.getString(u"table_name", std::nothrow));
      // A hidden foreign key that binds nothing has no use in the results.
      if (!output.visible && !output.binding) continue;
    }
    table.outputColumns.push_back(std::move(output));
  }
  table.extraText.clear();
  return table;
}

// The lookup counterpart of readSearchTable. Texts are taken as written, without a translator, and
// only the begins-with scheme is kept.
DbsLookupTable readLookupTable(const ROperator& element, const std::u16string& purpose) {
  DbsLookupTable table;
  table.name = element.getStringRequired(u"name");
  table.id = element.getUInt(u"id", 0, std::nothrow);
  table.userName = element.getString(u"user_name", std::nothrow);
  table.purpose = purpose;
  table.subtypeIndex = 0xFFFF;
  buildLookupScheme(purpose, element, table.scheme);

  // Positions among the wide-text outputs, counted from 1 (the caption
  // stands before them in a lookup's answer).
  uint16_t position = 1;
  for (ROperator column = ROperator::atRelativePath(element, u"*"); column.isValid(); column.next()) {
    const std::u16string kind = column.name();
    if (!isColumn(kind) || !namesPurpose(column, u"output", purpose)) continue;
    // Hidden columns are left out before anything is counted, so they shift neither the name lists
    // nor the subtype position.
    if (column.getLong(u"visible", 1, std::nothrow) == 0) continue;
    table.displayNames.push_back(column.getString(u"user_name", std::nothrow));
    table.columnNames.push_back(column.getString(kind == kTableColumn ? u"name" : u"table_name", std::nothrow));
    // The position is taken before this column is counted itself. With two visible "wchar" columns
    // ahead of the marked one, position has gone from 1 to 3 and subtypeIndex becomes 3. If
    // several columns are marked, the last one wins.
    if (column.getLong(u"subtype", 0, std::nothrow) == 1) table.subtypeIndex = position;
    if (column.getString(u"column_type", std::nothrow) == u"wchar") ++position;
  }
  return table;
}

// A copy of template table `tpl` for relation `name`: the schemes read
// `name` where they read the template's, and the last id text is `id`.
DbsSearchTable copyOfTemplate(const DbsSearchTable& tpl, std::string name, int32_t id, std::u16string userName) {
  // The full copy brings over columns, purpose, models and group. The old relation name must then
  // be read from tpl, since table.name already holds the new one when the schemes are renamed.
  DbsSearchTable table = tpl;
  table.name = std::move(name);
  table.id = id;
  table.userName = std::move(userName);
  table.beginsScheme = renameRelation(tpl.beginsScheme, tpl.name, table.name);
  table.middleScheme = renameRelation(tpl.middleScheme, tpl.name, table.name);
  // A template without "id" has no entry to replace: the table still
  // carries its own id.
  if (table.idTexts.empty()) table.idTexts.emplace_back();
  table.idTexts.back() = nolt::formatInt(table.id);
  return table;
}

DbsLookupTable copyOfTemplate(const DbsLookupTable& tpl, std::u16string name, uint32_t id, std::u16string userName) {
  DbsLookupTable table = tpl;
  table.name = std::move(name);
  table.id = id;
  table.userName = std::move(userName);
  // Lookup tables keep wide names, so both names are narrowed for the renaming.
  table.scheme = renameRelation(tpl.scheme, nolt::toNarrow(tpl.name), nolt::toNarrow(table.name));
  return table;
}

// A search table of db_table `element` made from a template table; its
// models follow the template's.
DbsSearchTable fromTemplate(const DbsSearchTable& tpl, const ROperator& element, TranslateCbk& translator) {
  std::string name = nolt::toNarrow(element.getStringRequired(u"name"));
  // The id is never inherited: an element without one gets -1, even if its template has an id.
  int32_t id = element.getLong(u"id", -1, std::nothrow);
  DbsSearchTable table = copyOfTemplate(tpl, std::move(name), id,
                                        translator.translate(element.getString(u"user_name", std::nothrow)));
  // Appending keeps the models copied from the template: "1,2" there and "3" here give 1, 2, 3.
  // Columns, group and category_enabled of the element are not read; they come from the template.
  appendModels(element.getString(u"models_id", std::nothrow), table.models);
  return table;
}

DbsLookupTable fromTemplate(const DbsLookupTable& tpl, const ROperator& element) {
  std::u16string name = element.getStringRequired(u"name");
  return copyOfTemplate(tpl, std::move(name), element.getUInt(u"id", 0, std::nothrow),
                        element.getString(u"user_name", std::nothrow));
}

}  // namespace

DbsConfig::DbsConfig() = default;
DbsConfig::~DbsConfig() = default;

// Callers pass this list to init. The configuration sorts purposes by the list it was given and
// stored, not by this one.
const std::vector<std::u16string>& DbsConfig::standardWizardPurposes() {
  static const std::vector<std::u16string> purposes = {
      u"area", u"areadet", u"street", u"streetdet", u"city",   u"citydet", u"poitype",
      u"poi",  u"poidet",  u"pdapcd", u"pdapcddet", u"pcd",    u"import",  u"importdet"};
  return purposes;
}

bool DbsConfig::isWizardPurpose(std::u16string_view purpose) const {
  for (const std::u16string& p : wizardPurposes) {
    if (p == purpose) return true;
  }
  return false;
}

void DbsConfig::init(std::u16string_view path, TranslateCbk& translator,
                     const std::vector<std::u16string>& wizardPurposeList,
                     const std::vector<ImportCategory>* accepted) {
  // The order of the steps matters: reading templates and tables needs the wizard purposes, and
  // tables and imports need the finished templates.
  wizardPurposes = wizardPurposeList;
  std::unique_ptr<beacon::Doc> doc = beacon::createDoc(1);
  doc->open(path);
  readTemplates(*doc, translator);
  readTables(*doc, translator);
  readTableData(*doc, translator);
  // Imports are made from the stored templates alone, so the document can go before they are
  // added.
  doc.reset();
  imports.clear();
  if (accepted != nullptr && !accepted->empty()) addImports(*accepted);
}

void DbsConfig::readTemplates(const beacon::Doc& doc, TranslateCbk& translator) {
  for (ROperator element(doc, u"/dbsearch/db_template"); element.isValid(); element.next()) {
    const std::u16string name = element.getStringRequired(u"name");
    const std::u16string templateName = element.getString(u"template", std::nothrow);
    // Templates cannot build on each other, so copying a table never has to follow a chain.
    if (!templateName.empty()) {
      NOLT_THROW(nolt::exception, "DbsConfig::init - no template '%ls' spec here, please", templateName.c_str());
    }
    ROperator purpose = ROperator::atRelativePath(element, u"purpose");
    if (!purpose.isValid()) NOLT_THROW(nolt::exception, "DbsConfig::init - no purpose specified in template");
    for (; purpose.isValid(); purpose.next()) {
      const std::u16string p = purpose.textRequired();
      // One template can fill both maps under the same name, if it lists wizard purposes and
      // others. Elements sharing a name add to the same list.
      if (isWizardPurpose(p)) {
        searchTemplates[name].push_back(readSearchTable(element, p, translator));
      } else {
        lookupTemplates[name].push_back(readLookupTable(element, p));
      }
    }
  }
}

void DbsConfig::readTables(const beacon::Doc& doc, TranslateCbk& translator) {
  for (ROperator element(doc, u"/dbsearch/db_table"); element.isValid(); element.next()) {
    const std::u16string templateName = element.getString(u"template", std::nothrow);
    if (!templateName.empty()) {
      auto search = searchTemplates.find(templateName);
      auto lookup = lookupTemplates.find(templateName);
      // A template found in just one of the maps is enough; the error is for a name in neither.
      if (search == searchTemplates.end() && lookup == lookupTemplates.end()) {
        NOLT_THROW(nolt::exception, "DbsConfig::init (1) - no template '%ls' found", templateName.c_str());
      }
      if (search != searchTemplates.end()) {
        // The element yields one table per purpose of the template. Its own "purpose" children are
        // not looked at.
        for (const DbsSearchTable& tpl : search->second) searchTables.push_back(fromTemplate(tpl, element, translator));
      }
      if (lookup != lookupTemplates.end()) {
        for (const DbsLookupTable& tpl : lookup->second) lookupTables.push_back(fromTemplate(tpl, element));
      }
      continue;
    }
    // Unlike a template, a table without any purpose is no error and simply adds nothing.
    for (ROperator purpose = ROperator::atRelativePath(element, u"purpose"); purpose.isValid(); purpose.next()) {
      const std::u16string p = purpose.textRequired();
      if (isWizardPurpose(p)) {
        searchTables.push_back(readSearchTable(element, p, translator));
      } else {
        lookupTables.push_back(readLookupTable(element, p));
      }
    }
  }
}

void DbsConfig::addImports(const std::vector<ImportCategory>& accepted) {
  static const std::u16string kImportTemplate = u"import";
  const auto lookupTpl = lookupTemplates.find(kImportTemplate);
  const auto searchTpl = searchTemplates.find(kImportTemplate);
  for (const ImportCategory& import : accepted) {
    bool known = false;
    // Checking against the imports added so far also catches repeats within the accepted list:
    // category ids 7, 9, 7 add two imports, and the first 7 supplies the name and map.
    for (const ImportCategory& added : imports) known = known || added.categoryId == import.categoryId;
    if (known) continue;
    imports.push_back(import);
    const char* setName = nolt::mapSetName(import.mapId);
    // mapSetName may answer null, which must not reach the std::string constructor; the relation
    // name is then empty.
    const std::string name = setName != nullptr ? setName : "";
    if (lookupTpl != lookupTemplates.end()) {
      for (const DbsLookupTable& tpl : lookupTpl->second) {
        lookupTables.push_back(copyOfTemplate(tpl, nolt::toWide(name), import.categoryId, import.name));
      }
    }
    if (searchTpl != searchTemplates.end()) {
      for (const DbsSearchTable& tpl : searchTpl->second) {
        searchTables.push_back(copyOfTemplate(tpl, name, import.categoryId, import.name));
      }
    }
  }
}

// The map is not cleared first, so entries from an earlier call stay unless a table of the same
// name replaces them.
void DbsConfig::tablesForPurpose(std::map<std::string, DbsSearchTable>& tables, std::u16string_view purpose) const {
  for (const DbsSearchTable& table : searchTables) {
    if (table.purpose == purpose) tables[table.name] = table;
  }
}

DbsTableContent DbsConfig::tableByName(std::u16string_view id) const {
  auto found = tableContents.find(std::u16string(id));
  return found == tableContents.end() ? DbsTableContent() : found->second;
}

uint16_t DbsConfig::symbolKind(std::u16string_view table, uint16_t rowId) const {
  const auto found = tableContents.find(std::u16string(table));
  // An unknown table is treated like one that is not a parent: the row id comes back unchanged.
  if (found == tableContents.end() || found->second.isParent == 0) return rowId;
  // For row 3 of a parent table "groups" the child looked up is "groups_3", and the id of its
  // first row is the answer.
  const auto child = tableContents.find(std::u16string(table) + u"_" + nolt::toWide(std::to_string(rowId)));
  if (child == tableContents.end() || child->second.rows.empty()) return kNoSymbolKind;
  return child->second.rows.front().id;
}

std::vector<std::u16string> DbsConfig::tableIds() const {
  std::vector<std::u16string> ids;
  ids.reserve(tableContents.size());
  for (const auto& entry : tableContents) ids.push_back(entry.first);
  return ids;
}

void DbsConfig::readTableData(const beacon::Doc& doc, TranslateCbk& translator) {
  // If reading throws, the assignment does not happen and the previous code tables remain.
  tableContents = readTableContents(doc, translator);
}

}  // namespace tie_deps

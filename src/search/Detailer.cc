/*
 * Turns the keys of chosen search results into the rows of a details list. Detailer::init() splits
 * a key into records, reads each through the query template of its table, merges rows with equal
 * text, adds rows for whole streets and sorts the result. Enumerator and ImportEnumerator fill the
 * same rows_ from the configuration and the atlas instead, and share the row building, sorting and
 * paging. An init() has to run before the paging methods have anything to show.
 */
#include "search/Detailer.h"

#include <algorithm>
#include <set>

#include "app_core/ATranslator.h"
#include "foundation/exception.h"
#include "foundation/map_data_sets.h"
#include "foundation/number_text.h"
#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/Convert.h"
#include "query/engine/query.h"
#include "query/engine/scheme_renaming.h"
#include "query_core/atom.h"
#include "query_core/base.h"
#include "search/DetailsMerger.h"

namespace {

// The second column of a street's details holds its road number.
bool secondColumnIsRoadNumber(const tie::scheme& scheme) {
  if (scheme.projections.size() < 2) return false;
  const tie::projItem& second = scheme.projections[1];
  // An alias, where there is one, takes precedence over the source column's name.
  return (second.alias.attribute.empty() ? second.source.attribute : second.alias.attribute) == "STR_NUMBER";
}

}  // namespace

SearchWizard::Detailer::Detailer(tie::base& base, const tie_deps::DbsConfig& config, AtlasTree& atlas,
                                 const std::u16string& purpose)
    : base_(&base), atlas_(&atlas) {
  // Without a purpose templates_ stays empty, as for the two enumerators, and getOneRow() would
  // then throw for every table.
  if (!purpose.empty()) config.tablesForPurpose(templates_, purpose);
}

SearchWizard::Detailer::~Detailer() = default;

// Both pointers are needed for whole-street rows; with either one null, init() leaves those rows
// out. They are used by later init() calls and must still be valid then.
void SearchWizard::Detailer::setDetailsMerger(search::ADetailsMerger* merger, tie_deps::Convert* converter) {
  merger_ = merger;
  converter_ = converter;
}

uint16_t SearchWizard::Detailer::categoryId(const std::string& table) const {
  auto found = templates_.find(search::stripKeyMarker(table));
  return found == templates_.end() ? 0 : static_cast<uint16_t>(found->second.id);
}

// Reads one record with the template of its table. An unknown table throws, while a missing data
// set, a failed query or an absent record gives an empty vector.
std::vector<tie::atom> SearchWizard::Detailer::getOneRow(const std::string& table, const std::string& setName,
                                                         uint32_t rowId) {
  auto found = templates_.find(search::stripKeyMarker(table));
  if (found == templates_.end()) {
    NOLT_THROW(nolt::exception, "SearchWizard::Detailer::getOneRow - no category '%s' found, perhaps no purpose?",
               table.c_str());
  }
  const tie::scheme& scheme = found->second.beginsScheme;
  // A data set without a name or without the relation has nothing to read.
  if (setName.empty() || scheme.relations.empty() ||
      base_->findInRelations(setName + "/" + scheme.relations.front().name) == nullptr) {
    return {};
  }
  tie::query query(base_, prefixRelations(scheme, setName));
  const std::vector<std::string>& names = query.currentScheme().pred.names;
  if (!names.empty()) {
    // The row id is bound to the template's first parameter, in the type that parameter declares;
    // a template without parameters runs unbound.
    int32_t type = query.currentScheme().pred.parameterType(names.front(), *base_);
    query.parameters({tie::atom(static_cast<int32_t>(rowId), type)});
  }
  if (!query.exec() || !query.fetch()) return {};
  std::vector<tie::atom> values = query.row();
  // The road number is dropped only if the street has a name: "High Street", "A12" keeps just the
  // name, but an empty name keeps "A12" so that the row still has a text.
  if (secondColumnIsRoadNumber(scheme) && values.size() > 1 && !values[0].wstr.empty()) {
    values.erase(values.begin() + 1);
  }
  return values;
}

SearchRow SearchWizard::Detailer::rowFromValues(const std::vector<tie::atom>& values, const std::string& keyPart) {
  SearchRow row;
  row.key = keyPart;
  row.selectable = 1;
  row.poiType = 0xFFFF;
  std::u16string previous;
  for (const tie::atom& value : values) {
    if (value.type == tie::_string) {
      row.text = nolt::toWide(value.str) + u", ";
    } else if (value.type == tie::_wstring) {
      // A value equal to the one just before it is skipped: "Main Street", "Main Street", "Berlin"
      // gives "Main Street, Berlin" once the last separator is cut off below.
      if (!value.wstr.empty() && value.wstr != previous) row.text += value.wstr + u", ";
      previous = value.wstr;
    } else if (value.type == tie::_uchar) {
      row.poiType = static_cast<uint16_t>(value.lo & 0xFF);
    }
  }
  if (row.text.size() >= 2) row.text.resize(row.text.size() - 2);
  return row;
}

void SearchWizard::Detailer::init(const std::string& key, const std::u16string& anyLabel) {
  rows_.clear();
  std::vector<std::pair<uint16_t, uint32_t>> records;
  // A key is a list of records parted by ";", each with the table first, the map id second and the
  // row id last, as in "street,3,120;street,3,121".
  for (const std::string& part : nolt::splitNarrow(search::stripKeyMarker(key), ";", false)) {
    std::vector<std::string> fields = nolt::splitNarrow(part, ",", false);
    if (fields.empty()) continue;
    uint32_t rowId = nolt::parseUIntNarrow(fields.back());
    uint16_t mapId = fields.size() > 1 ? static_cast<uint16_t>(nolt::parseUIntNarrow(fields[1]) & 0xFF) : 0;
    const char* setName = nolt::mapSetName(mapId);
    // A map id without a data set name is passed on as an empty name, for which getOneRow()
    // returns no values.
    SearchRow row = rowFromValues(getOneRow(fields[0], setName != nullptr ? setName : "", rowId), part);
    auto same = std::find_if(rows_.begin(), rows_.end(), [&](const SearchRow& r) { return r.text == row.text; });
    if (same != rows_.end()) {
      search::mergeRowInto(*same, row);
    } else {
      rows_.push_back(std::move(row));
    }
    // Merged records are listed too, because the whole-street grouping needs every row id and not
    // just the visible rows.
    records.emplace_back(mapId, rowId);
  }
  // This must come before sorting: the street name is taken from the front row, which is still
  // that of the key's first record.
  if (merger_ != nullptr && converter_ != nullptr) addWholeStreets(records, anyLabel);
  sortRows();
}

// Adds one row for each group of connected records, with a key that names all of them. The records
// are converted to map entities, the merger assigns these to groups, and the loop gathers each
// group's segments.
void SearchWizard::Detailer::addWholeStreets(const std::vector<std::pair<uint16_t, uint32_t>>& records,
                                             const std::u16string& anyLabel) {
  std::vector<search::MergeItem> segments;
  for (const auto& [mapId, rowId] : records) {
    std::vector<magma::MpvIds> entities;
    converter_->dbToMap({magma::DbsIds{1, mapId, rowId}}, entities);
    for (const magma::MpvIds& ids : entities) segments.push_back(search::MergeItem{ids, rowId, 0});
  }
  int32_t groups = merger_->merge(segments);
  if (rows_.empty()) return;
  const std::u16string& first = rows_.front().text;
  // The name is copied because adding rows may reallocate rows_ and invalidate the reference. Text
  // before the first comma is used, so "Main Street, Berlin" with the label "any" leads to "Main
  // Street (any)"; a text without a comma is taken whole.
  std::u16string name = first.substr(0, first.find(u','));
  for (int32_t g = 0; g < groups; ++g) {
    SearchRow row;
    std::set<uint32_t> rowIds;
    for (const search::MergeItem& item : segments) {
      if (item.group != g) continue;
      rowIds.insert(item.rowId);
      row.key += "street," + std::to_string(item.ids.sheet) + "," + std::to_string(item.rowId) + ";";
    }
    // One record can yield several map entities, so distinct row ids are counted; a group of a
    // single record would only repeat its existing row.
    if (rowIds.size() < 2) continue;
    row.key.pop_back();
    row.text = name + u" (" + anyLabel + u")";
    row.selectable = 1;
    row.poiType = 0xFFFF;
    rows_.push_back(std::move(row));
  }
}

void SearchWizard::Detailer::sortRows() { search::sortByText(rows_); }

// The paging methods all work on the same rows and pageSize_, so a page, its first key and the
// test for a further page agree.
std::vector<SearchRow> SearchWizard::Detailer::pageRows(int32_t page) const {
  return search::pageOf(rows_, page, pageSize_);
}

std::string SearchWizard::Detailer::firstKeyOfPage(int32_t page) const {
  return search::firstKeyOfPage(rows_, page, pageSize_);
}

bool SearchWizard::Detailer::canPageDown(int32_t page) const {
  return search::canPageDown(rows_.size(), page, pageSize_);
}

SearchWizard::Enumerator::Enumerator(tie::base& base, const tie_deps::DbsConfig& config, AtlasTree& atlas,
                                     std::string tableSpec)
    : Detailer(base, config, atlas, u""), config_(&config), tableSpec_(std::move(tableSpec)) {}

void SearchWizard::Enumerator::init(const std::u16string& table, const SearchRow& anyRow,
                                    localisation::ATranslator* translator) {
  rows_.clear();
  std::string all;
  for (const tie_deps::DbsTableRow& entry : config_->tableByName(table).rows) {
    std::string key = tableSpec_ + std::to_string(entry.id);
    SearchRow row = rowFromValues({tie::atom(entry.name)}, key);
    // A group's row shows the symbol of its first kind.
    row.poiType = config_->symbolKind(table, entry.id);
    // Translation comes before sorting, so the order follows the text the user sees.
    if (translator != nullptr) row.text = translator->translate(row.text);
    rows_.push_back(std::move(row));
    all += key + ";";
  }
  sortRows();
  // The "any" row is inserted after sorting so that it stays on top.
  if (!anyRow.key.empty()) rows_.insert(rows_.begin(), anyRow);
  if (!rows_.empty() && rows_.front().key == "*") {
    if (!all.empty()) all.pop_back();
    // The "*" placeholder is replaced by the keys of all entries: with the prefix "t," and the ids
    // 4 and 7 it becomes "t,4;t,7". Without entries it becomes empty.
    rows_.front().key = all;
  }
}

SearchWizard::ImportEnumerator::ImportEnumerator(tie::base& base, const tie_deps::DbsConfig& config,
                                                 AtlasTree& atlas)
    : Detailer(base, config, atlas, u"") {}

// Lists the active sheets whose map ids lie in the atlas's import range, both ends included. The
// arguments are ignored, and a row's key is the sheet's id rather than a table record.
void SearchWizard::ImportEnumerator::init(const std::string&, const SearchRow&, localisation::ATranslator*) {
  rows_.clear();
  auto [first, last] = atlas_->nextImportMapId();
  for (const AtlasSheet& sheet : atlas_->sheetsWithState(AtlasSheet::kActive)) {
    if (sheet.mapId < first || sheet.mapId > last) continue;
    SearchRow row;
    row.key = nolt::toNarrow(sheet.id);
    row.text = sheet.caption;
    row.selectable = 1;
    row.poiType = 0xFFFF;
    rows_.push_back(std::move(row));
  }
  sortRows();
}

/*
 * Builds the rows of one narrowing list by running queries over several maps and merging their
 * results. init keeps the filter text and, when map or parent changes, has addQueries build the
 * queries, restricted to the parent's records. pageRows calls refresh, which reads the queries in
 * turn and joins rows of the same text; it then sorts as far as the wanted page needs and marks
 * the keys of that page. firstKeyOfPage, canPageDown and textOfKey read the rows left by the last
 * pageRows, so init and pageRows must come first.
 */
#include "search/Revolver.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "foundation/exception.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/locale_compare.h"
#include "foundation/logger.h"
#include "foundation/map_data_sets.h"
#include "foundation/number_text.h"
#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "mapdata/AtlasTree.h"
#include "query/engine/query.h"
#include "query/engine/scheme_renaming.h"
#include "query_core/attr_info.h"
#include "query_core/base.h"
#include "query_core/node_bool.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "search/IndexMure.h"
#include "search/ListRow.h"
#include "search/QueryText.h"
#include "storage/index_uniq.h"
#include "storage/relation_ttr2.h"

namespace {

constexpr int kIntegerEquality = 13;
constexpr char kPostcodeTable[] = "pcd_area";
constexpr char kBuiltUpTable[] = "builtup_area_address";
constexpr char16_t kPostcodeBinding[] = u"pcd_binding.tth";
constexpr char16_t kBuiltUpBinding[] = u"builtup_binding.tth";
// Its rows belong to the postcode search only.
constexpr char kDetailedPostcodeMap[] = "britain_ta_pcd_detailed";
// The code table of the POI categories; a category's id is the POI type.
constexpr char kPoiCategories[] = "poinames";
constexpr char kPoiTypeColumn[] = "POITYPE";

std::string relationOf(const std::string& mapName, const std::string& table) { return mapName + "/" + table; }

// `n` as an argument node, or null when it is none.
const tie::argNode* asArgument(const tie::node* n) {
  return n != nullptr && n->typeCode() == tie::argNode::kTypeCode ? static_cast<const tie::argNode*>(n) : nullptr;
}

// The scheme's predicate restricted to one parent record: the scheme's
// conjuncts and an equality with the parent's row value. The equality is
// on the column that joins the scheme's table to the parent's table; a POI
// category ("poinames", a code table and no relation) restricts the
// scheme's "POITYPE" to its id; otherwise the parent table must be one of
// the scheme's relations and its first attribute is compared. Empty when
// the parent cannot be joined: a query with an equality on a relation
// outside its scheme cannot be built.
std::optional<tie::predItem> parentPredicate(const tie::scheme& scheme, const std::string& parentTable,
                                             const std::string& value, const std::string& mapName,
                                             const tie::base& base) {
  const std::string& table = scheme.relations.front().name;
  auto conjunction = std::make_unique<tie::andNode>();
  std::vector<tie::node*> conjuncts = scheme.pred.predicate()->children();
  std::string columnTable;
  std::string column;
  for (tie::node* child : conjuncts) {
    // Copied before the tests below, so that the scheme keeps all its conjuncts even after the
    // first join has been found.
    conjunction->addChild(tie::deepCopyNode(*child));
    if (!column.empty() || child->typeCode() != kIntegerEquality) continue;
    auto* compare = static_cast<tie::compareNode*>(child);
    const tie::argNode* left = asArgument(compare->left());
    const tie::argNode* right = asArgument(compare->right());
    if (left == nullptr || right == nullptr) continue;
    if (left->reference().relation == table && right->reference().relation == parentTable) {
      columnTable = table;
      // The equality goes on the list table's own side: a join A.p = B.q with parent B and value
      // 17 adds A.p = 17.
      column = left->reference().attribute;
    } else if (right->reference().relation == table && left->reference().relation == parentTable) {
      columnTable = table;
      column = right->reference().attribute;
    }
  }
  const tie_engine::relation* onMap = nullptr;
  if (column.empty() && parentTable == kPoiCategories) {
    columnTable = table;
    column = kPoiTypeColumn;
    onMap = base.findInRelations(relationOf(mapName, table));
    if (onMap == nullptr || onMap->attribute(column) == nullptr) return std::nullopt;
  } else if (column.empty()) {
    bool inScheme = std::any_of(scheme.relations.begin(), scheme.relations.end(),
                                [&](const auto& relation) { return relation.name == parentTable; });
    if (!inScheme) return std::nullopt;
    columnTable = parentTable;
    onMap = base.findInRelations(relationOf(mapName, parentTable));
    if (onMap != nullptr && !onMap->attributes().empty()) column = onMap->attributes().front().name;
  } else {
    onMap = base.findInRelations(relationOf(mapName, table));
  }
  // The constant takes the column's own type where the map's relation is known, and _int32
  // otherwise.
  int32_t type = tie::_int32;
  if (onMap != nullptr) {
    if (const tie::attrInfo* info = onMap->attribute(column)) type = info->type();
  }
  // Plain table names are used here; addQueries puts the map in front through prefixRelations when
  // it builds the query.
  tie::argNode argument(columnTable, column);
  tie::constNode constant(tie::atom(nolt::parseIntNarrow(value), type));
  conjunction->addChild(std::make_unique<tie::cmpNode>(kIntegerEquality, argument, constant));
  return tie::predItem(*conjunction, scheme.pred.names);
}

// The hash of key part `part` of row `row`.
size_t partHash(size_t row, std::string_view part) {
  // The row number is mixed in so that one set can serve all rows: the same part under rows 0 and
  // 1 gives different hashes.
  return std::hash<std::string_view>()(part) ^ (row * 0x9E3779B97F4A7C15ull);
}

}  // namespace

// A query with what is needed to run it and to read its rows. An attached IndexMure is given a
// plain pointer to the query, so the index must leave its relation before the entry is destroyed.
struct SearchWizard::Revolver::QueryEntry {
  std::unique_ptr<tie::query> query;
  std::string table;
  uint16_t mapId = 0xFFFF;
  // The output names of the projection.
  std::vector<std::string> columns;
  // (relation, index) pairs attached for this query.
  std::vector<std::pair<std::string, std::string>> indexes;
  // City/Region's postcodes: the map's postcode binding table, whose list
  // for a postcode names its streets (empty for other queries).
  std::u16string postcodeBinding;
};

// Base and atlas are borrowed. The destructor still uses the base to detach indexes, so the base
// must outlive the list. No query exists until init.
SearchWizard::Revolver::Revolver(tie::base& base, const tie_deps::DbsConfig& config, AtlasTree& atlas,
                                 const std::u16string& purpose, bool postcodeMode)
    : base_(&base), atlas_(&atlas), purpose_(purpose), postcodeMode_(postcodeMode), isPoi_(purpose == u"poi") {
  config.tablesForPurpose(templates_, purpose);
}

SearchWizard::Revolver::~Revolver() { dropQueries(); }

void SearchWizard::Revolver::init(const std::u16string& text, const std::string& mapKey,
                                  const std::string& parentKey, bool sameMapOnly) {
  // The filter is renewed even when the queries stay, and takes effect at the next refresh.
  filterText_ = search::queryText(text, base_->collate);
  if (mapKey_ == mapKey && parentKey_ == parentKey) return;
  mapKey_ = mapKey;
  parentKey_ = parentKey;
  dropQueries();
  rows_.clear();
  if (templates_.empty()) {
    NOLT_THROW(nolt::exception, "SearchWizard::Revolver::init - no categories found, perhaps no purpose?");
  }
  bindings_.clear();
  postcodeStreets_.clear();
  // The warning about a parent that cannot be joined may appear once for each rebuild.
  warnedUnjoinable_ = false;
  std::vector<std::string> seen;
  for (const AtlasFile& file :
       atlas_->filesOfKindForMap(AtlasCategoriser::kRelationFiles, 0, nolt::toWide(mapKey))) {
    std::string mapName = nolt::toNarrow(file.sheetId);
    // Several files can carry the same sheet; without this test its queries would be added again
    // for each.
    if (std::find(seen.begin(), seen.end(), mapName) != seen.end() || mapName == kDetailedPostcodeMap) continue;
    seen.push_back(mapName);
    const std::u16string& folder = atlas_->findSheet(file.sheetId)->dataFolder;
    for (const auto& [table, searchTable] : templates_) {
      addQueries(mapName, searchTable, parentKey, sameMapOnly, folder);
    }
  }
}

// Adds the queries of one table on one map: a single unrestricted one without a parent key, else
// one for each part that applies. "+A,5,17;A,5,23" has two parts, with the values 17 and 23. If no
// part applies, the table adds none.
void SearchWizard::Revolver::addQueries(const std::string& mapName, const tie_deps::DbsSearchTable& searchTable,
                                        const std::string& parentKey, bool sameMapOnly,
                                        const std::u16string& dataFolder) {
  const tie::scheme& scheme = searchTable.beginsScheme;
  if (scheme.relations.empty()) return;
  const std::string& table = scheme.relations.front().name;
  if (base_->findInRelations(relationOf(mapName, table)) == nullptr) return;
  if (purpose_ == u"area") {
    // A postcode or built-up area narrows the streets through its binding file, so without that
    // file it is not listed.
    if (table == kPostcodeTable && !fileExists(dataFolder + kPostcodeBinding, false)) return;
    if (table == kBuiltUpTable && !fileExists(dataFolder + kBuiltUpBinding, false)) return;
  }
  const uint16_t mapId = nolt::mapSetId(mapName.c_str());
  std::vector<tie::scheme> schemes;
  if (parentKey.empty()) {
    schemes.push_back(scheme);
  } else {
    for (const std::string& part : nolt::splitNarrow(search::stripKeyMarker(parentKey), ";", false)) {
      std::vector<std::string> fields = nolt::splitNarrow(part, ",", true);
      if (fields.size() < 3) continue;
      if (sameMapOnly && nolt::parseUIntNarrow(fields[1]) != mapId) continue;
      const std::string& parentTable = fields[0];
      if (parentTable == kPostcodeTable || parentTable == kBuiltUpTable) {
        std::u16string path = dataFolder + (parentTable == kPostcodeTable ? kPostcodeBinding : kBuiltUpBinding);
        // Without its binding table the parent restricts nothing it could
        // name: the scheme contributes no query.
        if (!fileExists(path, false)) continue;
        // The key is the index this query will get below: with 4 queries present and 1 scheme
        // collected it is 5. That holds because each scheme yields one query, in order, and
        // because the entry is made before the push.
        bindings_[queries_.size() + schemes.size()] =
            Binding{path, relationOf(mapName, "street"), nolt::parseUIntNarrow(fields[2])};
        schemes.push_back(scheme);
      } else if (std::optional<tie::predItem> predicate =
                     parentPredicate(scheme, parentTable, fields[2], mapName, *base_)) {
        tie::scheme restricted = scheme;
        restricted.setPredicate(*predicate);
        schemes.push_back(std::move(restricted));
      } else if (!warnedUnjoinable_) {
        warnedUnjoinable_ = true;
        logWarning(Logger::instance(), false, u"Search list '%ls' cannot be restricted to the parent table '%hs'.",
                   purpose_.c_str(), parentTable.c_str());
      }
    }
  }
  for (const tie::scheme& s : schemes) {
    auto entry = std::make_unique<QueryEntry>();
    entry->query = std::make_unique<tie::query>(base_, prefixRelations(s, mapName));
    entry->table = table;
    entry->mapId = mapId;
    if (purpose_ == u"area" && table == kPostcodeTable) entry->postcodeBinding = dataFolder + kPostcodeBinding;
    for (const tie::projItem& item : entry->query->currentScheme().projections) {
      entry->columns.push_back(item.outputName());
    }
    queries_.push_back(std::move(entry));
  }
}

// Whether the postcode in a row's key has a row in the binding file. The answer is kept by file
// and value until init rebuilds the list, because refresh asks again for each page shown.
bool SearchWizard::Revolver::bindsStreets(const std::u16string& binding, const std::string& key) {
  std::vector<std::string> fields = nolt::splitNarrow(key, ",", true);
  if (fields.size() < 3) return false;
  const uint32_t value = nolt::parseUIntNarrow(fields[2]);
  auto known = postcodeStreets_.find({binding, value});
  if (known != postcodeStreets_.end()) return known->second;
  bool binds = false;
  try {
    binds = tie_engine::PositionTrag(binding, value).current() != tie_engine::kNoRow;
  } catch (const nolt::exception& e) {
    // A binding that cannot be read counts as naming no street, and that answer is kept too.
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
  }
  postcodeStreets_[{binding, value}] = binds;
  return binds;
}

void SearchWizard::Revolver::resetQuery(QueryEntry& entry) {
  entry.query->reset(true, true);
  // An index whose query never read its relation is still attached; a
  // later refresh would find its name taken.
  for (const auto& [relationName, indexName] : entry.indexes) {
    tie_engine::relation* r = base_->findInRelations(relationName);
    if (r != nullptr && r->hasIndex(indexName)) r->dropIndex(indexName);
  }
  entry.indexes.clear();
}

// The indexes sit in relations of the base, which outlive the entries, so they are taken off
// before the entries go.
void SearchWizard::Revolver::dropQueries() {
  for (auto& entry : queries_) resetQuery(*entry);
  queries_.clear();
}

// Runs the queries with the current filter and fills rows_ anew. The order matters: the reset
// frees the index names, then parameters and index must be in place before exec. A query without a
// first row never enters the ring.
void SearchWizard::Revolver::refresh() {
  std::vector<size_t> ring;
  int32_t indexNumber = 0;
  for (size_t i = 0; i < queries_.size(); ++i) {
    QueryEntry& entry = *queries_[i];
    resetQuery(entry);
    if (!entry.query->parameterValues().empty()) entry.query->parameters({tie::atom(filterText_)});
    auto binding = bindings_.find(i);
    if (binding != bindings_.end()) {
      auto* r = dynamic_cast<tie_engine::relationTtr2*>(base_->findInRelations(binding->second.relation));
      if (r != nullptr) {
        // Two parents can index the same relation, so the names count up across the queries:
        // mure0, mure1.
        std::string name = "mure" + std::to_string(indexNumber++);
        r->takeIndex(name, std::make_unique<tie_engine::IndexMure>(name, binding->second.path,
                                                                    binding->second.value, entry.query.get()));
        entry.indexes.emplace_back(binding->second.relation, name);
      }
    }
    if (entry.query->exec() && entry.query->fetch()) ring.push_back(i);
  }

  rows_.clear();
  const size_t limit = postcodeMode_ ? kPostcodeRowLimit : kRowLimit;
  // The "..." row included, rows_ never grows past its reserve: the texts
  // that rowOfText_ views stay where they are.
  rows_.reserve(limit + 1);
  size_t at = 0;
  // One row is taken from each query in turn, so that a single long query cannot use up the limit
  // alone. The limit counts distinct texts; a row joined to an earlier one does not add to it.
  while (rows_.size() < limit && !ring.empty()) {
    QueryEntry& entry = *queries_[ring[at]];
    search::ListRowContext context{entry.table, entry.mapId, postcodeMode_, isPoi_};
    search::buildListRow(entry.columns, entry.query->row(), context, tupleRow_);
    const SearchRow& row = tupleRow_;
    if (!row.text.empty() && (entry.postcodeBinding.empty() || bindsStreets(entry.postcodeBinding, row.key))) {
      auto same = rowOfText_.find(row.text);
      // A new text gets the next index. Its key part is recorded as well, so the same part coming
      // again goes to mergeRowInto and is not appended twice.
      const size_t index = same == rowOfText_.end() ? rows_.size() : same->second;
      const bool newPart = partHashes_.insert(partHash(index, row.key)).second;
      if (same == rowOfText_.end()) {
        rows_.push_back(row);
        rowOfText_.emplace(rows_.back().text, index);
      } else if (newPart) {
        search::appendRowInto(rows_[index], row);
      } else {
        search::mergeRowInto(rows_[index], row);
      }
    }
    if (entry.query->fetch()) {
      at = (at + 1) % ring.size();
    } else {
      // Erasing moves the next query into this place, so `at` stays: from {0, 2, 3} at 1, {0, 3}
      // remains and query 3 is next. Past the end it wraps to 0.
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(at));
      if (at >= ring.size()) at = 0;
    }
  }
  // The views point into the texts of rows_, whose rows pageRows moves next.
  rowOfText_.clear();
  partHashes_.clear();
  if (rows_.size() >= limit) {
    // The key is left empty; pageRows and HandlerPcd know the row by that.
    SearchRow more;
    more.text = u"...";
    more.selectable = 0;
    more.poiType = 0xFFFF;
    rows_.push_back(std::move(more));
  }
}

std::vector<SearchRow> SearchWizard::Revolver::pageRows(int32_t page) {
  refresh();
  if (rows_.empty()) return {};
  std::optional<SearchRow> more;
  // A key from buildListRow has at least its commas, so an empty one is the "..." row. It is set
  // aside so that sorting cannot move it from the end.
  if (rows_.back().key.empty()) {
    more = std::move(rows_.back());
    rows_.pop_back();
  }
  size_t sorted = search::pageRange(rows_.size(), page, pageSize_).second;
  // The rows' order is sorted by their keys, each text made ready once. The
  // buffers stay with the list, as large as the longest list so far.
  sortKeys_.clear();
  for (const SearchRow& row : rows_) sortKeys_.push_back(nolt::localeKey(row.text));
  order_.resize(rows_.size());
  std::iota(order_.begin(), order_.end(), size_t{0});
  // Only the rows up to the page's end need their final place. The rest stay unordered, which is
  // enough since each call runs the queries and sorts again.
  std::partial_sort(order_.begin(), order_.begin() + static_cast<std::ptrdiff_t>(sorted), order_.end(),
                    [&](size_t a, size_t b) { return nolt::compareLocaleKeys(sortKeys_[a], sortKeys_[b]) < 0; });
  orderedRows_.reserve(rows_.capacity());
  for (size_t i : order_) orderedRows_.push_back(std::move(rows_[i]));
  rows_.swap(orderedRows_);
  orderedRows_.clear();
  if (more) rows_.push_back(std::move(*more));

  std::vector<SearchRow> out = search::pageOf(rows_, page, pageSize_);
  for (SearchRow& row : out) {
    if (row.key.empty()) {
      // The "..." row stays as it is.
    } else if (row.idList.size() > 1) {
      // Several places share this text: three of them give "Main Street (3)". The "+" tells the
      // handlers so, and the POI type is dropped because the places may differ in it.
      row.text += u" (" + nolt::toWide(std::to_string(row.idList.size())) + u")";
      row.key = "+" + row.key;
      row.poiType = 0xFFFF;
    } else {
      row.key = "!" + row.key;
      if (isPoi_ && !row.details.empty()) row.text += u", " + row.details;
    }
    if (!filterText_.empty()) {
      // Matched last, as the spans must fit the text with its additions.
      for (auto [first, last] : base_->collate.matchRanges(row.text, filterText_)) row.matchSpans.emplace_back(first, last);
    }
  }
  return out;
}

std::string SearchWizard::Revolver::firstKeyOfPage(int32_t page) const {
  return search::firstKeyOfPage(rows_, page, pageSize_);
}

bool SearchWizard::Revolver::canPageDown(int32_t page) const {
  return search::canPageDown(rows_.size(), page, pageSize_);
}

// Searches the rows of the last refresh and gives the text without the count or POI details that
// pageRows adds. A "+" key finds nothing, because rows_ holds its keys without markers.
std::u16string SearchWizard::Revolver::textOfKey(const std::string& key) const {
  std::string stored = !key.empty() && key[0] == '!' ? key.substr(1) : key;
  for (const SearchRow& row : rows_) {
    if (row.key == stored) return row.text;
  }
  return {};
}

// Only the first block file of the map last given to init is looked at; without one the answer is
// false.
bool SearchWizard::Revolver::hasPostcodeBinding() const {
  std::vector<AtlasFile> files = atlas_->filesOfKindForMap(AtlasCategoriser::kBlockFiles, 0, nolt::toWide(mapKey_));
  if (files.empty()) return false;
  return fileExists(atlas_->findSheet(files.front().sheetId)->dataFolder + kPostcodeBinding, false);
}

#include "search/Revolver.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "foundation/filedriver/file_operations.h"
#include "foundation/locale_compare.h"
#include "foundation/map_data_sets.h"
#include "foundation/number_text.h"
#include "foundation/site_log.h"
#include "foundation/exception.h"
#include "foundation/text_conversion.h"
#include "mapdata/AtlasTree.h"
#include "query/core/attr_info.h"
#include "query/core/base.h"
#include "query/core/node_bool.h"
#include "query/core/node_compare.h"
#include "query/core/node_operand.h"
#include "query/engine/query.h"
#include "query/engine/scheme_renaming.h"
#include "search/IndexMure.h"
#include "search/ListRow.h"
#include "storage/relation_ttr2.h"

namespace {

constexpr int kIntegerEquality = 13;
constexpr char kPostcodeTable[] = "pcd_area";
constexpr char kBuiltUpTable[] = "builtup_area_address";
constexpr char16_t kPostcodeBinding[] = u"pcd_binding.tth";
constexpr char16_t kBuiltUpBinding[] = u"builtup_binding.tth";
// Its rows belong to the postcode search only.
constexpr char kDetailedPostcodeMap[] = "britain_ta_pcd_detailed";

std::string relationOf(const std::string& mapName, const std::string& table) { return mapName + "/" + table; }

// `n` as an argument node, or null when it is none.
const tie::argNode* asArgument(const tie::node* n) {
  return n != nullptr && n->typeCode() == 59 ? static_cast<const tie::argNode*>(n) : nullptr;
}

// The scheme's predicate restricted to one parent record: the scheme's
// conjuncts and an equality with the parent's row value, on the column
// that joins the scheme's table to the parent's table (else on the parent
// table's first attribute).
tie::predItem parentPredicate(const tie::scheme& scheme, const std::string& parentTable, const std::string& value,
                              const std::string& mapName, const tie::base& base) {
  const std::string& table = scheme.relations.front().name;
  auto conjunction = std::make_unique<tie::andNode>();
  std::vector<tie::node*> conjuncts = scheme.pred.predicate()->children();
  std::string columnTable;
  std::string column;
  for (tie::node* child : conjuncts) {
    conjunction->addChild(tie::deepCopyNode(*child));
    if (!column.empty() || child->typeCode() != kIntegerEquality) continue;
    auto* compare = static_cast<tie::compareNode*>(child);
    const tie::argNode* left = asArgument(compare->left());
    const tie::argNode* right = asArgument(compare->right());
    if (left == nullptr || right == nullptr) continue;
    if (left->reference().relation == table && right->reference().relation == parentTable) {
      columnTable = table;
      column = left->reference().attribute;
    } else if (right->reference().relation == table && left->reference().relation == parentTable) {
      columnTable = table;
      column = right->reference().attribute;
    }
  }
  int32_t type = tie::_int32;
  tie_engine::relation* onMap = nullptr;
  if (column.empty()) {
    columnTable = parentTable;
    onMap = base.findInRelations(relationOf(mapName, parentTable));
    if (onMap != nullptr && !onMap->attributes().empty()) column = onMap->attributes().front().name;
  } else {
    onMap = base.findInRelations(relationOf(mapName, table));
  }
  if (onMap != nullptr) {
    if (const tie::attrInfo* info = onMap->attribute(column)) type = info->type();
  }
  tie::argNode argument(columnTable, column);
  tie::constNode constant(tie::atom(nolt::parseIntNarrow(value), type));
  conjunction->addChild(std::make_unique<tie::cmpNode>(kIntegerEquality, argument, constant));
  return tie::predItem(*conjunction, scheme.pred.names);
}

}  // namespace

struct SearchWizard::Revolver::QueryEntry {
  std::unique_ptr<tie::query> query;
  std::string table;
  uint16_t mapId = 0xFFFF;
  // The output names of the projection.
  std::vector<std::string> columns;
  // (relation, index) pairs attached for this query.
  std::vector<std::pair<std::string, std::string>> indexes;
};

SearchWizard::Revolver::Revolver(tie::base& base, const tie_deps::DbsConfig& config, AtlasTree& atlas,
                                 const std::u16string& purpose, bool postcodeMode)
    : base_(&base), atlas_(&atlas), purpose_(purpose), postcodeMode_(postcodeMode), isPoi_(purpose == u"poi") {
  config.tablesForPurpose(templates_, purpose);
}

SearchWizard::Revolver::~Revolver() { dropQueries(); }

void SearchWizard::Revolver::init(const std::u16string& text, const std::string& mapKey,
                                  const std::string& parentKey, bool sameMapOnly) {
  filterText_ = text;
  if (mapKey_ == mapKey && parentKey_ == parentKey) return;
  mapKey_ = mapKey;
  parentKey_ = parentKey;
  dropQueries();
  rows_.clear();
  if (templates_.empty()) {
    NOLT_THROW(nolt::exception, "SearchWizard::Revolver::init - no categories found, perhaps no purpose?");
  }
  bindings_.clear();
  std::vector<std::string> seen;
  for (const AtlasFile& file :
       atlas_->filesOfKindForMap(AtlasCategoriser::kRelationFiles, 0, nolt::toWide(mapKey))) {
    std::string mapName = nolt::toNarrow(file.sheetId);
    if (std::find(seen.begin(), seen.end(), mapName) != seen.end() || mapName == kDetailedPostcodeMap) continue;
    seen.push_back(mapName);
    const std::u16string& folder = atlas_->findSheet(file.sheetId)->dataFolder;
    for (const auto& [table, searchTable] : templates_) {
      addQueries(mapName, searchTable, parentKey, sameMapOnly, folder);
    }
  }
}

void SearchWizard::Revolver::addQueries(const std::string& mapName, const tie_deps::DbsSearchTable& searchTable,
                                        const std::string& parentKey, bool sameMapOnly,
                                        const std::u16string& dataFolder) {
  const tie::scheme& scheme = searchTable.beginsScheme;
  if (scheme.relations.empty()) return;
  const std::string& table = scheme.relations.front().name;
  if (base_->findInRelations(relationOf(mapName, table)) == nullptr) return;
  if (purpose_ == u"area") {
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
        bindings_[queries_.size() + schemes.size()] =
            Binding{path, relationOf(mapName, "street"), nolt::parseUIntNarrow(fields[2])};
        schemes.push_back(scheme);
      } else {
        tie::scheme restricted = scheme;
        restricted.setPredicate(parentPredicate(scheme, parentTable, fields[2], mapName, *base_));
        schemes.push_back(std::move(restricted));
      }
    }
  }
  for (const tie::scheme& s : schemes) {
    auto entry = std::make_unique<QueryEntry>();
    entry->query = std::make_unique<tie::query>(base_, prefixRelations(s, mapName));
    entry->table = table;
    entry->mapId = mapId;
    for (const tie::projItem& item : entry->query->currentScheme().projections) {
      entry->columns.push_back(item.outputName());
    }
    queries_.push_back(std::move(entry));
  }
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

void SearchWizard::Revolver::dropQueries() {
  for (auto& entry : queries_) resetQuery(*entry);
  queries_.clear();
}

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
  while (rows_.size() < limit && !ring.empty()) {
    QueryEntry& entry = *queries_[ring[at]];
    search::ListRowContext context{entry.table, entry.mapId, postcodeMode_, isPoi_};
    SearchRow row = search::buildListRow(entry.columns, entry.query->row(), context);
    if (!row.text.empty()) {
      auto same = rowOfText_.find(row.text);
      if (same == rowOfText_.end()) {
        rows_.push_back(std::move(row));
        rowOfText_.emplace(rows_.back().text, rows_.size() - 1);
      } else {
        search::mergeRowInto(rows_[same->second], row);
      }
    }
    if (entry.query->fetch()) {
      at = (at + 1) % ring.size();
    } else {
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(at));
      if (at >= ring.size()) at = 0;
    }
  }
  rowOfText_.clear();
  if (rows_.size() >= limit) {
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
      row.text += u" (" + nolt::toWide(std::to_string(row.idList.size())) + u")";
      row.key = "+" + row.key;
      row.poiType = 0xFFFF;
    } else {
      row.key = "!" + row.key;
      if (isPoi_) row.text += u", " + row.details;
    }
    if (!filterText_.empty()) {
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

std::u16string SearchWizard::Revolver::textOfKey(const std::string& key) const {
  std::string stored = !key.empty() && key[0] == '!' ? key.substr(1) : key;
  for (const SearchRow& row : rows_) {
    if (row.key == stored) return row.text;
  }
  return {};
}

bool SearchWizard::Revolver::hasPostcodeBinding() const {
  std::vector<AtlasFile> files = atlas_->filesOfKindForMap(AtlasCategoriser::kBlockFiles, 0, nolt::toWide(mapKey_));
  if (files.empty()) return false;
  return fileExists(atlas_->findSheet(files.front().sheetId)->dataFolder + kPostcodeBinding, false);
}

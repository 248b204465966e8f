/*
 * Fetches the texts of a database entity with one query per category. bind fills the slots; the
 * entity text methods go through resultsFor, which answers a repeated id from the cache and
 * otherwise calls queryEntity. That method moves the slot's query to another sheet with pointAt
 * when needed. Pointing marks the sheet's relations persistent, and releaseRelations has to undo
 * this before the slot moves on or the base is forgotten.
 */
#include "mapdata/Lookup.h"

#include <utility>

#include "foundation/map_data_sets.h"
#include "foundation/text_conversion.h"
#include "mapdata/DbsConfig.h"
#include "query/engine/query.h"
#include "query/engine/scheme.h"
#include "query/engine/scheme_renaming.h"
#include "query_core/atom.h"
#include "query_core/base.h"
#include "query_core/storage_engine.h"

namespace tie_deps {
namespace {

constexpr uint16_t kNone = 0xFFFF;
// Marks the cache as empty. An id equal to this key gets the empty cached answer without a query.
const DbsIds kEmptyKey{0, 0xFFFF, 0};

// "<data set>/<relation>", the name the base gives a data set's relation.
std::string relationOfSet(const char* setName, const std::string& relation) {
  return std::string(setName) + "/" + relation;
}

}  // namespace

Lookup::QuerySlot::QuerySlot() : query(std::make_unique<tie::query>()) {}

Lookup::QuerySlot::~QuerySlot() = default;

// Drops the sheet without giving its relations back, so a slot that still holds some must go
// through releaseRelations first.
void Lookup::QuerySlot::assign(const DbsLookupTable* record) {
  query->reset(false, false);
  sheet = -1;
  table = record;
}

Lookup::Lookup() : cacheKey_(kEmptyKey) {}

Lookup::~Lookup() { unbind(); }

void Lookup::bind(tie::base& base, DbsConfig& config, std::u16string_view purpose) {
  unbind();
  base_ = &base;
  config.lookupTablesForPurpose(tables_, purpose);
  config_ = &config;
  ++config.lookupBindCount;
}

void Lookup::unbind() {
  // releaseRelations needs base_ and the slot's table, so both are dropped only after this loop.
  for (auto& [id, slot] : tables_) {
    slot.query->reset(false, false);
    releaseRelations(slot);
  }
  base_ = nullptr;
  if (config_ != nullptr && !tables_.empty()) --config_->lookupBindCount;
  tables_.clear();
  forgetAnswer();
}

void Lookup::forgetAnswer() {
  cacheKey_ = kEmptyKey;
  cached_.clear();
}

// No list of held relations is kept. Their names are rebuilt from the table's unprefixed scheme
// and the old sheet's set name, and must come out the same as those pointAt marked.
void Lookup::releaseRelations(QuerySlot& slot) {
  if (slot.sheet < 0) return;
  const char* setName = nolt::mapSetName(static_cast<uint16_t>(slot.sheet));
  // Cleared before the early return and the loop, so a repeated call does not release twice.
  slot.sheet = -1;
  if (setName == nullptr || base_ == nullptr) return;
  for (const tie::relItem& item : slot.table->scheme.relations) {
    if (tie_engine::relation* r = base_->findInRelations(relationOfSet(setName, item.name))) r->setPersistent(false);
  }
}

void Lookup::pointAt(QuerySlot& slot, uint16_t sheet, const char* setName) {
  slot.query->reset(false, false);
  releaseRelations(slot);
  slot.query->init(base_, prefixRelations(slot.table->scheme, setName));
  // Each relation is held once; when one cannot be taken into use, those
  // taken are given back so the counts stay balanced.
  std::vector<tie_engine::relation*> held;
  try {
    for (const tie::relItem& item : slot.query->currentScheme().relations) {
      tie_engine::relation* r = base_->findInRelations(item.name);
      if (r == nullptr) continue;
      r->setPersistent(true);
      // Recorded only after setPersistent succeeded, so the handler gives back nothing that was
      // not taken.
      held.push_back(r);
    }
  } catch (...) {
    for (tie_engine::relation* r : held) r->setPersistent(false);
    slot.query->reset(false, false);
    throw;
  }
  // Set last: after a failure the sheet is still -1, so the next lookup points the slot again and
  // there is nothing to release.
  slot.sheet = sheet;
}

std::vector<std::u16string> Lookup::queryEntity(const DbsIds& id, uint16_t* typeWord) {
  std::vector<std::u16string> answer;
  auto found = tables_.find(id.category);
  if (found == tables_.end()) return answer;
  QuerySlot& slot = found->second;
  const DbsLookupTable& table = *slot.table;
  // The caption goes in before any query, so an answer of size 1 means that the table is known but
  // no row was read.
  answer.push_back(table.userName);
  // A sheet outside the data-set table has no relations.
  const char* setName = nolt::mapSetName(id.sheet);
  if (setName == nullptr || base_ == nullptr) return answer;
  // Tested before pointAt, so a data set without this relation leaves the slot on its current
  // sheet.
  if (base_->findInRelations(relationOfSet(setName, nolt::toNarrow(table.name))) == nullptr) return answer;

  // On the sheet it points at, the query executes again over its kept plan
  // and cursor.
  if (slot.sheet != id.sheet) pointAt(slot, id.sheet, setName);
  slot.query->parameters({tie::atom(static_cast<int32_t>(id.row), tie::_int32)});
  if (!slot.query->exec() || !slot.query->fetch()) return answer;
  const std::vector<tie::atom>& row = slot.query->row();
  answer.reserve(1 + row.size());
  uint16_t type = kNone;
  // Text columns keep their order, while each other column overwrites the type, so the last one
  // wins, cut to 16 bits: 0x12345 becomes 0x2345.
  for (const tie::atom& value : row) {
    if (value.type == tie::_wstring) {
      answer.push_back(value.wstr);
    } else {
      type = static_cast<uint16_t>(value.lo);
    }
  }
  if (typeWord != nullptr) *typeWord = type;
  return answer;
}

std::vector<std::u16string> Lookup::resultsFor(const DbsIds& id, uint16_t* typeWord) {
  if (id != cacheKey_) {
    // The query runs before the cache changes; if it throws, the old key and answer still belong
    // together.
    std::vector<std::u16string> answer = queryEntity(id, typeWord);
    cached_ = std::move(answer);
    cacheKey_ = id;
  }
  return cached_;
}

bool Lookup::entityTextsWithRow(std::vector<std::u16string>& answer, const DbsIds& id, std::u16string& name,
                                std::u16string& caption, std::u16string& houseNumber, uint16_t* typeWord,
                                uint16_t& subtypeIndex) {
  name.clear();
  caption.clear();
  houseNumber.clear();
  if (typeWord != nullptr) *typeWord = kNone;
  subtypeIndex = kNone;
  const DbsLookupTable* table = tableOf(id.category);
  if (table == nullptr) return false;
  subtypeIndex = table->subtypeIndex;
  answer = resultsFor(id, typeWord);
  if (!answer.empty()) caption = answer[0];
  if (answer.size() <= 1) return false;
  name = answer[1];
  const std::vector<tie::projItem>& projections = table->scheme.projections;
  if (projections.size() < 2) return true;
  // The caption shifts the answer by one, so projection 1 is text 2 when projection 0 is a text
  // column: the answer is caption, name, number.
  if (answer.size() >= 3 && nolt::lowerCopy(projections[1].outputName()) == "str_number") houseNumber = answer[2];
  return true;
}

bool Lookup::entityTexts(const DbsIds& id, std::u16string& name, std::u16string& caption,
                         std::u16string& houseNumber) {
  std::vector<std::u16string> answer;
  uint16_t subtypeIndex = kNone;
  return entityTextsWithRow(answer, id, name, caption, houseNumber, nullptr, subtypeIndex);
}

bool Lookup::describe(const DbsIds& id, std::u16string& name, std::u16string& caption, std::u16string& description,
                      std::u16string& houseNumber, uint16_t* typeWord) {
  std::vector<std::u16string> answer;
  uint16_t subtypeIndex = kNone;
  if (!entityTextsWithRow(answer, id, name, caption, houseNumber, typeWord, subtypeIndex)) return false;
  description.clear();
  // For "Hotel", "Astoria", "Astoria", "4 stars" without a house number the loop starts at 2,
  // skips the repeated name and leaves "4 stars".
  for (size_t i = houseNumber.empty() ? 2 : 3; i < answer.size(); ++i) {
    const std::u16string& text = answer[i];
    if (text.empty()) continue;
    bool repeated = false;
    for (size_t j = 0; j < i && !repeated; ++j) repeated = answer[j] == text;
    if (repeated) continue;
    // The index counts answer positions, caption included. Because the repeat test comes first, a
    // subtype text equal to an earlier text leaves the caption unchanged.
    if (i == subtypeIndex) {
      caption = text;
    } else {
      description.append(text).append(u", ");
    }
  }
  // Each piece was added with a trailing ", ", so the last two characters go; an empty description
  // has none to cut.
  if (!description.empty()) description.resize(description.size() - 2);
  return true;
}

// Null for an id without a table; the callers turn that into false or an empty result.
const DbsLookupTable* Lookup::tableOf(uint32_t tableId) const {
  auto found = tables_.find(tableId);
  return found == tables_.end() ? nullptr : found->second.table;
}

std::u16string Lookup::tableName(uint32_t tableId) const {
  const DbsLookupTable* table = tableOf(tableId);
  return table != nullptr ? table->name : std::u16string();
}

std::vector<std::u16string> Lookup::foreignKeyCaptions(uint32_t tableId) const {
  const DbsLookupTable* table = tableOf(tableId);
  return table != nullptr ? table->displayNames : std::vector<std::u16string>();
}

std::vector<std::u16string> Lookup::foreignKeyTables(uint32_t tableId) const {
  const DbsLookupTable* table = tableOf(tableId);
  return table != nullptr ? table->columnNames : std::vector<std::u16string>();
}

}  // namespace tie_deps

// tie_deps::Lookup: the texts of a map entity whose database id is known:
// the caption of its table, its name, its house number, the further text
// columns of its row and a type word. The tables and their queries come from
// the search configuration's lookup tables of one purpose ("T" for the map
// labels, "L" for the info bubble and the lookup effectors), one query per
// table id (the database category). A query reads the relations of the
// entity's map data set, named "<data set>/<relation>", and keeps their
// files in use while it points at them. The last answer is cached.
//
// An answer is the table's caption, then the wide-text columns of the
// entity's row in projection order; the caption alone when the row is not
// found or the data set has no such relation; empty for a category without
// table. Errors of the query and storage engines reach the caller. GUI thread
// only; each caller keeps its own lookup.
#ifndef AMBREL_MAPDATA_LOOKUP_H_
#define AMBREL_MAPDATA_LOOKUP_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mapdata/DbsIds.h"

namespace tie {
class base;
class query;
}  // namespace tie

namespace tie_deps {

using magma::DbsIds;

class DbsConfig;
struct DbsLookupTable;

class Lookup {
 public:
  // The query of one table and the sheet whose relations it reads.
  class QuerySlot {
   public:
    // A fresh query without base and scheme, no sheet, no table.
    QuerySlot();
    QuerySlot(const QuerySlot&) = delete;
    QuerySlot& operator=(const QuerySlot&) = delete;
    ~QuerySlot();

    // Makes the slot fresh and points it at `table` (owned by the
    // configuration).
    void assign(const DbsLookupTable* table);

    std::unique_ptr<tie::query> query;
    // The map data-set id the query reads; -1 when none.
    int32_t sheet = -1;
    const DbsLookupTable* table = nullptr;
  };

  // Unbound: no base, no tables, empty cache.
  Lookup();
  // unbind.
  virtual ~Lookup();
  Lookup(const Lookup&) = delete;
  Lookup& operator=(const Lookup&) = delete;

  // unbind, then takes the configuration's lookup tables of `purpose` (a
  // later table of an id replaces an earlier one) and counts itself in the
  // configuration's lookupBindCount. Base and configuration are not owned.
  void bind(tie::base& base, DbsConfig& config, std::u16string_view purpose);
  // Releases the relation files the queries hold, forgets the base (and
  // uncounts itself when it held tables), drops the tables and empties the
  // cache.
  void unbind();

  // The answer for the entity, from the cache when `id` is the last one
  // asked for (then `typeWord` is left alone). Otherwise the query runs and
  // `typeWord`, when given and a row was found, receives the low 16 bits of
  // the last non-text column of the row (0xFFFF without one).
  std::vector<std::u16string> resultsFor(const DbsIds& id, uint16_t* typeWord = nullptr);
  // Empties the cache: the next answer is queried, whatever the id.
  void forgetAnswer();
  // Clears name, caption and house number, presets `typeWord` (when given)
  // and `subtypeIndex` to 0xFFFF, then fills them from the answer: caption
  // text 0, name text 1, house number text 2 when the table's second
  // projection is "str_number" (any case). False when the category has no
  // table or the row was not found (the caption may be set).
  bool entityTextsWithRow(std::vector<std::u16string>& answer, const DbsIds& id, std::u16string& name,
                          std::u16string& caption, std::u16string& houseNumber, uint16_t* typeWord,
                          uint16_t& subtypeIndex);
  bool entityTexts(const DbsIds& id, std::u16string& name, std::u16string& caption, std::u16string& houseNumber);
  // entityTextsWithRow, then the description: the further texts after the
  // name (after the house number when there is one), without empty texts and
  // texts already in the answer, joined by ", "; the text at the table's
  // subtype position replaces the caption instead.
  bool describe(const DbsIds& id, std::u16string& name, std::u16string& caption, std::u16string& description,
                std::u16string& houseNumber, uint16_t* typeWord = nullptr);

  // True while bound with at least one table.
  bool hasTables() const { return !tables_.empty(); }
  // The relation name of the table of that id; empty without one.
  std::u16string tableName(uint32_t tableId) const;
  // The display names of the table's visible output columns; empty without
  // table.
  std::vector<std::u16string> foreignKeyCaptions(uint32_t tableId) const;
  // Their column names (a foreign key's table name), in the same order.
  std::vector<std::u16string> foreignKeyTables(uint32_t tableId) const;

 private:
  // The uncached lookup.
  std::vector<std::u16string> queryEntity(const DbsIds& id, uint16_t* typeWord);
  // Points the slot's query at the relations of `sheet` (data set
  // `setName`), holding their files in use.
  void pointAt(QuerySlot& slot, uint16_t sheet, const char* setName);
  // Releases the files of the relations the slot's query points at; the slot
  // then points at no sheet.
  void releaseRelations(QuerySlot& slot);
  const DbsLookupTable* tableOf(uint32_t tableId) const;

  tie::base* base_ = nullptr;
  std::map<uint32_t, QuerySlot> tables_;
  DbsIds cacheKey_;
  std::vector<std::u16string> cached_;
  DbsConfig* config_ = nullptr;
};

}  // namespace tie_deps

#endif  // AMBREL_MAPDATA_LOOKUP_H_

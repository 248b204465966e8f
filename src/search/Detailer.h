// The details lists: one row per place behind a narrowing-list row that
// stands for several places (its key names their records). Each record is
// read with one query and described by its columns; records of the same
// description merge; for streets, connected segments of several records add
// a row for the whole street. The same class serves the result texts of the
// action pages.
//
// The Enumerator lists a code table of the search configuration (the POI
// category groups or the categories of one group); the ImportEnumerator the
// atlas's import sets.
#ifndef AMBREL_SEARCH_DETAILER_H_
#define AMBREL_SEARCH_DETAILER_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mapdata/DbsConfig.h"
#include "search/SearchWizard.h"

namespace tie {
class atom;
}
namespace search {
class ADetailsMerger;
}

class SearchWizard::Detailer {
 public:
  // The purpose's search templates; 6 rows a page. Base and atlas are
  // borrowed.
  Detailer(tie::base& base, const tie_deps::DbsConfig& config, AtlasTree& atlas, const std::u16string& purpose);
  virtual ~Detailer();
  Detailer(const Detailer&) = delete;
  Detailer& operator=(const Detailer&) = delete;

  // The rows of the records `key` names ("+" or "!" and parts
  // "table,mapid,...,row" joined by ";"), sorted by text; `anyLabel` names
  // whole-street rows. Throws nolt::exception for a part naming a table the
  // purpose has no template for.
  void init(const std::string& key, const std::u16string& anyLabel);

  std::vector<SearchRow> pageRows(int32_t page) const;
  std::string firstKeyOfPage(int32_t page) const;
  bool canPageUp(int32_t page) const { return page > 0; }
  bool canPageDown(int32_t page) const;
  // The category id of the template of that table (a leading "+" or "!"
  // ignored); 0 when there is none.
  uint16_t categoryId(const std::string& table) const;
  // The values of one record of the table in the data set `setName`, in
  // the template's projection order; the road number is dropped for a
  // record with a name. Empty when the data set or its relation is
  // missing, or the record is not found. Throws nolt::exception for a table
  // without template.
  std::vector<tie::atom> getOneRow(const std::string& table, const std::string& setName, uint32_t rowId);
  // A row of the values: narrow text replaces the text, wide texts join by
  // ", " (empty ones and repeats of the previous one left out), an 8-bit
  // value is the POI type.
  static SearchRow rowFromValues(const std::vector<tie::atom>& values, const std::string& keyPart);

  // Whole-street rows: the merger groups the records' segments, which the
  // converter finds. Both borrowed; null switches them off.
  void setDetailsMerger(search::ADetailsMerger* merger, tie_deps::Convert* converter);

  int32_t pageSize() const { return pageSize_; }
  void setPageSize(int32_t rows) { pageSize_ = rows; }
  const std::vector<SearchRow>& rows() const { return rows_; }

 protected:
  // Sorts the rows by text in the locale's order.
  void sortRows();

  tie::base* base_;
  AtlasTree* atlas_;
  std::map<std::string, tie_deps::DbsSearchTable> templates_;
  int32_t pageSize_ = 6;
  std::vector<SearchRow> rows_;

 private:
  // Adds a row for each group of connected segments of two or more records.
  void addWholeStreets(const std::vector<std::pair<uint16_t, uint32_t>>& records, const std::u16string& anyLabel);

  search::ADetailsMerger* merger_ = nullptr;
  tie_deps::Convert* converter_ = nullptr;
};

class SearchWizard::Enumerator : public SearchWizard::Detailer {
 public:
  // `tableSpec` prefixes every row key ("poinames,0,").
  Enumerator(tie::base& base, const tie_deps::DbsConfig& config, AtlasTree& atlas, std::string tableSpec);

  // The rows of the code table `table` (by translated name when a
  // translator is given), sorted, after `anyRow` when its key is not empty;
  // an "any" row keyed "*" takes the keys of every row of the table, in the
  // table's order, joined by ";".
  void init(const std::u16string& table, const SearchRow& anyRow, localisation::ATranslator* translator);

 private:
  const tie_deps::DbsConfig* config_;
  std::string tableSpec_;
};

class SearchWizard::ImportEnumerator : public SearchWizard::Detailer {
 public:
  ImportEnumerator(tie::base& base, const tie_deps::DbsConfig& config, AtlasTree& atlas);

  // The active import sets (map ids in the atlas's import range), keyed by
  // sheet id, by caption; the arguments are not used.
  void init(const std::string& key, const SearchRow& anyRow, localisation::ATranslator* translator);
};

#endif  // AMBREL_SEARCH_DETAILER_H_

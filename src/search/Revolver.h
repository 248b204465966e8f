// The narrowing list: the rows of one purpose ("area", "street", "city",
// "poi", "import", "pcd") over every map of the selected country. One query
// runs per (map, table, scheme) with the typed text as its parameter; rows
// are taken from the queries in turn, so a capped list draws from every
// map, merged by their text, sorted by the locale as far as the page asked
// for needs, and paged.
//
// A parent key restricts the rows: a postcode or built-up area through the
// map's binding table (an IndexMure on the map's "street" relation for the
// query), any other table through an equality on the column that joins the
// scheme's table to the parent's, a POI category through the "POITYPE"
// column. A parent that cannot be joined adds no query (one WRN line per
// init).
#ifndef AMBREL_SEARCH_REVOLVER_H_
#define AMBREL_SEARCH_REVOLVER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mapdata/DbsConfig.h"
#include "search/SearchWizard.h"

class SearchWizard::Revolver {
 public:
  // Rows per refresh before the "..." row.
  static constexpr size_t kRowLimit = 100;
  static constexpr size_t kPostcodeRowLimit = 20;

  // Copies the purpose's search templates. Base and atlas are borrowed.
  Revolver(tie::base& base, const tie_deps::DbsConfig& config, AtlasTree& atlas, const std::u16string& purpose,
           bool postcodeMode);
  // Drops the queries with the indexes they attached.
  virtual ~Revolver();
  Revolver(const Revolver&) = delete;
  Revolver& operator=(const Revolver&) = delete;

  // Sets the typed text (its blanks trimmed and collapsed); when the map key or the parent key changed,
  // builds the queries anew. `sameMapOnly` leaves out parent parts of
  // other maps. Throws nolt::exception when the purpose has no templates.
  void init(const std::u16string& text, const std::string& mapKey, const std::string& parentKey, bool sameMapOnly);
  // Runs the queries again and returns the rows of the page, marked: "+"
  // and " (n)" for a name of several places, "!" for one place; a POI row
  // shows its details after its name. Callers ask for page 0 or a page
  // canPageDown allowed.
  std::vector<SearchRow> pageRows(int32_t page);
  // The stored key (without marker) at the top of the page; empty past the
  // end.
  std::string firstKeyOfPage(int32_t page) const;
  bool canPageDown(int32_t page) const;
  // The text of the first row whose stored key is `key` (a leading "!"
  // dropped); empty when none.
  std::u16string textOfKey(const std::string& key) const;
  // Whether the map of the current map key has a postcode binding table.
  bool hasPostcodeBinding() const;

  int32_t pageSize() const { return pageSize_; }
  void setPageSize(int32_t rows) { pageSize_ = rows; }
  // The rows of the last refresh, as stored.
  const std::vector<SearchRow>& rows() const { return rows_; }
  size_t queryCount() const { return queries_.size(); }

 private:
  struct Binding {
    std::u16string path;
    std::string relation;  // "<map>/street"
    uint32_t value = 0;
  };
  struct QueryEntry;

  // Refreshes rows_ from every query.
  void refresh();
  // Builds the queries of one map's template; a template whose relation
  // the map lacks adds none.
  void addQueries(const std::string& mapName, const tie_deps::DbsSearchTable& table, const std::string& parentKey,
                  bool sameMapOnly, const std::u16string& dataFolder);
  // Resets every query and drops the indexes attached for it; then drops
  // the queries.
  void dropQueries();
  // Whether the postcode of a City/Region row key ("pcd_area,<map>,<value>")
  // binds streets in `binding`: a postcode whose list is empty or missing
  // leads to no street. Each list is read once per planning init.
  bool bindsStreets(const std::u16string& binding, const std::string& key);
  // Resets the query and drops the indexes still attached for it.
  void resetQuery(QueryEntry& entry);

  tie::base* base_;
  AtlasTree* atlas_;
  std::map<std::string, tie_deps::DbsSearchTable> templates_;
  std::u16string purpose_;
  bool postcodeMode_;
  bool isPoi_;
  int32_t pageSize_ = 4;
  std::u16string filterText_;
  std::string mapKey_;
  std::string parentKey_;
  std::vector<std::unique_ptr<QueryEntry>> queries_;
  std::map<size_t, Binding> bindings_;
  // Per (binding table, postcode value): whether it binds streets.
  std::map<std::pair<std::u16string, uint32_t>, bool> postcodeStreets_;
  // Set once this init's unjoinable parent has been logged.
  bool warnedUnjoinable_ = false;
  std::vector<SearchRow> rows_;
  // The row of each text in rows_ while a refresh merges them, by a view of
  // the row's own text; empty otherwise (its buckets kept).
  std::unordered_map<std::u16string_view, size_t> rowOfText_;
  // While a refresh merges: a hash of each (row, key part) the rows hold. A
  // tuple whose hash is new cannot repeat a part of its row, so only a
  // known hash has the row's key searched: a name of many places merges in
  // linear time.
  std::unordered_set<size_t> partHashes_;
  // The row each tuple is read into, its storage kept between tuples.
  SearchRow tupleRow_;
  // pageRows' buffers: each row's sort key, the sorted order of the rows and
  // the rows in that order, kept so that their storage is reused.
  std::vector<std::wstring> sortKeys_;
  std::vector<size_t> order_;
  std::vector<SearchRow> orderedRows_;
};

#endif  // AMBREL_SEARCH_REVOLVER_H_

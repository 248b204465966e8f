// The objects the search screen found last, as kept in the user's search
// history document under "/search_history/last_searched" (the search back
// end owns the rest of the document):
//
//   <result><name>N</name><text>T</text><id>ID;ID</id></result>
//
// one "result" per record, newest first, at most kLimit. Each ID is the
// data-set name of the sheet, the category, then the low and the high word
// of the row (plot and entity), joined by ","; a record without ids but
// with a position has <coord>X,Y</coord> instead of "id". The action of a
// record is not stored.
//
// The root "search_history" may follow an XML declaration or stand
// alone; a document without "last_searched" gains one at the save.
//
// A history lives for one load-change-save. A document that exists but
// cannot be read (not XML, or another root element) gives no records: it is renamed to a
// numbered damaged copy (moveDamagedAside; one WRN line) and the next save starts a new one; when it cannot be
// renamed, the history never saves over it. GUI thread.
#ifndef AMBREL_SCREENS_SEARCH_SCREEN_HISTORY_H_
#define AMBREL_SCREENS_SEARCH_SCREEN_HISTORY_H_

#include <deque>
#include <string>

#include "search/SearchRow.h"

namespace korvane {

class SearchHistory {
 public:
  static constexpr size_t kLimit = 10;

  // Loads the document at `file` when it exists; an empty path gives an
  // empty history that never saves.
  explicit SearchHistory(std::u16string file);

  // Newest first.
  const std::deque<SearchResult>& records() const { return records_; }
  // Puts `record` in front, dropping an equal one (the same ids word for
  // word and the same position) and the oldest beyond kLimit.
  void add(const SearchResult& record);
  // Creates the document through the search back end when missing, then
  // replaces its records atomically. A failure is logged; the history goes
  // on.
  void save();

 private:
  void load();

  std::u16string file_;
  std::deque<SearchResult> records_;
  bool unreadable_ = false;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_SEARCH_SCREEN_HISTORY_H_

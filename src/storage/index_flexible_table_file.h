// The table pass of the string index builder over a relation file: a read
// cursor named "reader" over the indexed column, folding every value.
#ifndef AMBREL_STORAGE_INDEX_FLEXIBLE_TABLE_FILE_H_
#define AMBREL_STORAGE_INDEX_FLEXIBLE_TABLE_FILE_H_

#include <memory>
#include <string>

#include "query_core/atom.h"
#include "query_core/collate.h"
#include "storage/index_flexible.h"

namespace tie_engine {

class curInfoTtr;
class cursorTtr2r;

class IndexFlexible::TableAccessFile : public TableAccess {
 public:
  // A pass over the column `columnIndex` of `relation`.
  TableAccessFile(relationTtr2& relation, std::size_t columnIndex);
  ~TableAccessFile() override;

  // Opens the cursor and moves it to `startRow`. Throws tie::tieError for a
  // narrow column with a codec, whose texts this index cannot fold.
  void initTablePass(RowNumber startRow) override;
  bool hasRow() override;
  void next() override;
  // The value folded with Collate::wideToKey (narrow text made wide first);
  // a value of another type gives the empty text.
  std::string currentText() override;
  // Finishes and deletes the cursor.
  void endPass() override;

 private:
  relationTtr2& relation_;
  std::size_t columnIndex_;
  std::unique_ptr<curInfoTtr> info_;
  std::unique_ptr<cursorTtr2r> cursor_;
  tie::atom value_;
  tie::Collate collate_;
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_INDEX_FLEXIBLE_TABLE_FILE_H_

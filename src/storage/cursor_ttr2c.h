// tie_engine::cursorTtr2c, the bulk insert cursor: fills a relation file that
// has just been created. Records go to the end of the relation file one by
// one while their variable-area bytes collect in a temporary file; lastRecord
// appends the variable area, rewrites the header with the final counts and
// puts the relation in its read-only state. Both files hold their writes in
// memory up to a block at a time; the relation file replaces the old one only
// after every byte has reached it.
//
// While it runs, the relation's variable-area manager carries the coded bit
// stream from one record to the next: no other cursor of the relation may read
// or append between construction and lastRecord.
#ifndef AMBREL_STORAGE_CURSOR_TTR2C_H_
#define AMBREL_STORAGE_CURSOR_TTR2C_H_

#include <memory>
#include <vector>

#include "foundation/filedriver/file_random.h"
#include "query_core/storage_engine.h"

namespace tie {
class atom;
}

namespace tie_engine {

class colTTR;
class curInfoTtr;
class relationTtr2;

class cursorTtr2c : public cursor {
 public:
  // Binds a codec to the default of every attribute that has one (run first)
  // and to input atom i for assignment pair i of this relation (run after, so
  // an assigned value wins). `inputs` must have an entry for every pair.
  // Opens the relation file at its end. Throws tie::tieError.
  cursorTtr2c(curInfoTtr& info, const AtomList& inputs);
  ~cursorTtr2c() override;

  tie_engine::relation* relation() const override;
  void fetchColumns() override {}
  void setRecord() override {}
  void deleteRecord() override {}
  // Composes one record from the input atoms and appends it. A value a codec
  // refuses throws before anything is written.
  void appendRecord() override;
  // Refused: an insert cursor does not read.
  void firstRecord(const PredicateList& predicates) override;
  bool isValid() override { return false; }
  void nextRecord() override {}
  // Appends the variable area, writes the final header and hands the file
  // over to the relation. Call once, after the last appendRecord.
  void lastRecord() override;
  // The records appended so far: the row the next record gets.
  RowNumber recordNumber() const override;

 private:
  std::vector<std::unique_ptr<colTTR>> codecs_;
  curInfoTtr& info_;
  relationTtr2& table_;
  filedriver::FileRandom mainFile_;
  filedriver::FileRandom variableFile_;
  std::vector<std::uint8_t> record_;
  std::uint32_t runningPosition_ = 0;
  std::vector<std::unique_ptr<tie::atom>> defaults_;
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_CURSOR_TTR2C_H_

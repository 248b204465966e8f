// The executors of queries over one relation: read, update (with and without
// output attributes), delete (with and without output attributes) and insert.
// Each is built from the one descriptor the planner chose. The cursor made
// from it visits only rows that satisfy the descriptor's predicates and
// decodes the bound columns into the executor's row buffers; the executor adds
// the order of cursor calls, the buffers and the refusals.
//
// Row buffers are sized once, before the cursor takes the addresses of their
// atoms, and afterwards only assigned element by element.
#ifndef AMBREL_QUERY_ENGINE_EXEC_SINGLE_H_
#define AMBREL_QUERY_ENGINE_EXEC_SINGLE_H_

#include <memory>

#include "query/engine/executor.h"
#include "query_core/atom.h"

namespace tie_engine {

// The executors over one relation: one descriptor and, from exec on, one
// cursor over it, which goes back to the descriptor's relation with the
// executor while the row the cursor reads into or writes from still exists.
class singleRelationExecutor : public executor {
 public:
  explicit singleRelationExecutor(curInfo& descriptor) : descriptor_(&descriptor) {}
  ~singleRelationExecutor() override { releaseCursor(*descriptor_, cursor_); }

 protected:
  // The values the cursor reads into (reads) or appends from (inserts).
  Row row_;
  curInfo* descriptor_;
  std::unique_ptr<cursor> cursor_;
};

// A read: the cursor is positioned by exec and stepped by next; output decodes
// the current row every time it is called.
class execReadSingle : public singleRelationExecutor {
 public:
  explicit execReadSingle(curInfo& descriptor) : singleRelationExecutor(descriptor) {}

  bool exec() override;
  bool next() override;
  bool input(const Row& values) override;
  void inputArray(const Row& values) override;
  const Row& output() override;
  // The cursor's lastRecord, when there is a cursor.
  void close() override;
  // Closes the cursor and positions it on its first row again, when the
  // relation lets it restart. Only for reads: the update and delete forms
  // derived from this one are never restarted.
  bool restart(bool& positioned) override;

 protected:
  // Opens the cursor over `row_` (outputs) and `inputs`, positions it on the
  // first row and tells whether there is one.
  bool openForReading(const AtomList& inputs);
  // Throws tieError, naming `where`, unless the cursor stands on a row.
  void requireRow(const char* where) const;
};

// An update with output attributes: input writes the current row.
class execModifSingle : public execReadSingle {
 public:
  using execReadSingle::execReadSingle;

  bool exec() override;
  // Writes the values into the current row; a value count other than the
  // input attribute count throws tieError and writes nothing.
  bool input(const Row& values) override;
  // Refused: value sets go to the current row one at a time.
  void inputArray(const Row& values) override;

 protected:
  // Assigns `source[first .. first + values_.size())` to `values_`.
  void takeValues(const Row& source, size_t first);
  void checkValueCount(size_t count, const char* where) const;

  Row values_;
};

// An update without output attributes: input writes every remaining row,
// inputArray one value set per row.
class execModifNFSingle : public execModifSingle {
 public:
  using execModifSingle::execModifSingle;

  bool next() override;
  // Writes the values into every row the cursor still reaches; false.
  bool input(const Row& values) override;
  // One value set per row from the current one on; a set with no row left
  // throws tieError (the sets before it are written).
  void inputArray(const Row& values) override;
  const Row& output() override;
};

// A delete with output attributes: each row is deleted by the next that
// follows the one that delivered it.
class execDeleteSingle : public execReadSingle {
 public:
  using execReadSingle::execReadSingle;

  bool next() override;
};

// A delete without output attributes: exec deletes every matching row.
class execDeleteNFSingle : public singleRelationExecutor {
 public:
  explicit execDeleteNFSingle(curInfo& descriptor) : singleRelationExecutor(descriptor) {}

  // Deletes every row the cursor reaches; always false (no rows to deliver).
  bool exec() override;
  bool next() override;
  bool input(const Row& values) override;
  void inputArray(const Row& values) override;
  const Row& output() override;
  void close() override;
};

// An insert: exec opens the cursor without positioning; input appends one
// record, inputArray several.
class execInsertSingle : public singleRelationExecutor {
 public:
  explicit execInsertSingle(curInfo& descriptor) : singleRelationExecutor(descriptor) {}

  // Always true: the query then accepts input.
  bool exec() override;
  bool next() override;
  // A value count other than the input attribute count throws tieError and
  // appends nothing.
  bool input(const Row& values) override;
  // A count that is not a whole number of value sets throws tieError and
  // appends nothing; an empty vector appends nothing.
  void inputArray(const Row& values) override;
  const Row& output() override;
  // Completes the insert (the cursor's lastRecord).
  void close() override;

 private:
  void requireCursor(const char* where) const;
};

}  // namespace tie_engine

#endif  // AMBREL_QUERY_ENGINE_EXEC_SINGLE_H_

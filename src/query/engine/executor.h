// tie_engine::executor, the object that carries out one execution of a query.
// The planner builds it over the cursor descriptors it chose; the query then
// drives it: exec once, then next/output/input until the rows run out, close,
// and delete. An executor borrows its descriptors (the planner owns them) and
// owns the cursors it creates, giving each back to its relation when it dies.
#ifndef AMBREL_QUERY_ENGINE_EXECUTOR_H_
#define AMBREL_QUERY_ENGINE_EXECUTOR_H_

#include <memory>
#include <vector>

#include "query_core/storage_engine.h"

namespace tie {
class atom;
class query;
}  // namespace tie

namespace tie_engine {

using Row = std::vector<tie::atom>;

class executor {
 public:
  executor() = default;
  executor(const executor&) = delete;
  executor& operator=(const executor&) = delete;
  virtual ~executor();

  // Opens the cursors and positions on the first row; true when there is one.
  // Refused the second time.
  virtual bool exec() = 0;
  // Moves to the next row; false when there is none.
  virtual bool next() = 0;
  // Writes one set of values (one per input attribute) at the current
  // position. The flag means something only to the update-everything form.
  virtual bool input(const Row& values) = 0;
  // Writes several value sets laid end to end.
  virtual void inputArray(const Row& values) = 0;
  // The current row, one atom per output attribute; owned by the executor.
  // Only while the executor stands on a row.
  virtual const Row& output() = 0;
  // Finishes the cursors (completes a bulk insert) before deletion.
  virtual void close() = 0;
  // Runs an executed read again from its first row with the values now bound
  // into its descriptors, keeping its cursors; `positioned` tells whether
  // there is a first row. False, nothing done, when it cannot (then a new
  // executor is needed); the base always answers false.
  virtual bool restart(bool& positioned);

  // The query the executor runs for (not owned); unset for executors made
  // inside another executor. Every cursor it creates carries it as owner tag.
  tie::query* query = nullptr;

 protected:
  // A cursor of the descriptor's relation over the atoms, tagged with `query`.
  // Throws tieError, naming `where`, when the relation makes no cursor.
  std::unique_ptr<cursor> openCursor(curInfo& descriptor, const AtomList& outputs, const AtomList& inputs,
                                     const char* where);
  // Gives a cursor back to the descriptor's relation; null is ignored.
  static void releaseCursor(curInfo& descriptor, std::unique_ptr<cursor>& c);
};

// The executor a query holds until it is executed: every operation but close
// refuses.
class execNull : public executor {
 public:
  bool exec() override;
  bool next() override;
  bool input(const Row& values) override;
  void inputArray(const Row& values) override;
  const Row& output() override;
  void close() override {}
};

// The addresses of the atoms of `row`, in order, as a cursor's atom list.
AtomList atomAddresses(Row& row);

}  // namespace tie_engine

#endif  // AMBREL_QUERY_ENGINE_EXECUTOR_H_

// tie_engine::execReadUnion, the read of a union: the rows of one
// single-relation read per member relation, one member after the other. A
// member is opened only when the one before it is exhausted.
#ifndef AMBREL_QUERY_ENGINE_EXEC_RUNION_H_
#define AMBREL_QUERY_ENGINE_EXEC_RUNION_H_

#include <memory>
#include <vector>

#include "query/engine/exec_single.h"

namespace tie_engine {

class execReadUnion : public executor {
 public:
  // The member descriptors in union order, borrowed.
  explicit execReadUnion(std::vector<curInfo*> descriptors) : descriptors_(std::move(descriptors)) {}

  // Creates the members and opens them in order until one has a row.
  bool exec() override;
  bool next() override;
  bool input(const Row& values) override;
  void inputArray(const Row& values) override;
  // The current member's row, in its descriptor's output order. Throws tieError
  // when no member stands on a row.
  const Row& output() override;
  void close() override;

 private:
  // Opens members from current_ on until one has a row.
  bool openFromCurrent();

  std::vector<curInfo*> descriptors_;
  // Members never get the query: their cursors carry an empty owner tag.
  std::vector<std::unique_ptr<execReadSingle>> members_;
  size_t current_ = 0;
};

}  // namespace tie_engine

#endif  // AMBREL_QUERY_ENGINE_EXEC_RUNION_H_

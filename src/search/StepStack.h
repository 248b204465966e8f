// The stack of visited search steps: "back" and "forward" move along it, a
// new step drops every step ahead of the current one.
#ifndef AMBREL_SEARCH_STEPSTACK_H_
#define AMBREL_SEARCH_STEPSTACK_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "search/SearchRow.h"

class StepStack {
 public:
  // One fresh step of state 0, current.
  StepStack();

  SearchStep& current() { return steps_[index_]; }
  const SearchStep& current() const { return steps_[index_]; }
  bool canBack() const { return index_ > 0; }
  bool canForward() const { return index_ + 1 < steps_.size(); }
  // Callers test canBack / canForward first.
  void back();
  void forward();
  // A fresh step of `state` after the current one, which becomes current;
  // the steps that lay ahead are dropped.
  void push(int32_t state);
  // Keeps only the first step, unchanged, and makes it current.
  void reset();

  size_t count() const { return steps_.size(); }
  size_t index() const { return index_; }
  const SearchStep& at(size_t i) const { return steps_.at(i); }

 private:
  std::vector<SearchStep> steps_;
  size_t index_ = 0;
};

#endif  // AMBREL_SEARCH_STEPSTACK_H_

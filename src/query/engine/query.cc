/*
 * Runs a scheme against a base and hands out its rows one at a time, with a state recording how
 * far the run has got. The planner turns the scheme into a plan and builds an executor from it and
 * the parameter values; fetching, reading and handing in rows then go through that executor. A
 * plan can outlive its executor and serve the next execution. While nothing runs, an execNull
 * fills the executor's place, so calls need no null test.
 */
#include "query/engine/query.h"

#include <algorithm>
#include <utility>

#include "foundation/site_log.h"
#include "query/engine/executor.h"
#include "query_core/tie_error.h"

namespace tie {

query::query() : executor_(std::make_unique<tie_engine::execNull>()) {}

query::query(base* database, const scheme& s) : query() {
  init(database);
  setScheme(s);
}

query::query(const query& other) : query() { *this = other; }

query& query::operator=(const query& other) {
  if (this == &other) return *this;
  // The executor borrows the plan's descriptors: it goes first.
  dropExecutor();
  // The plan belongs to the scheme about to be replaced; if it stayed prepared, exec would run it
  // for the new scheme.
  planner_.releaseCursors();
  // The source's executor is not copied, so its row position is lost: copying a query in _fetching
  // or _exhausted gives one in _ready.
  state_ = (other.state_ == _before_init || other.state_ == _ready) ? other.state_ : _ready;
  schemeValid_ = false;
  scheme_ = other.scheme_;
  schemeValid_ = other.schemeValid_;
  base_ = other.base_;
  params_ = other.params_;
  return *this;
}

query::~query() {
  // An exception leaving a destructor would terminate the program, so a nolt failure while closing
  // is only logged.
  try {
    executor_->close();
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
  }
  // The executor borrows the planner's descriptors: it goes before the planner.
  executor_.reset();
}

// The placeholder is installed before close() runs. If close() throws, executor_ already holds an
// execNull and the old executor is destroyed as the stack unwinds.
void query::dropExecutor() {
  std::unique_ptr<tie_engine::executor> old = std::exchange(executor_, std::make_unique<tie_engine::execNull>());
  old->close();
}

void query::abandon() {
  executor_ = std::make_unique<tie_engine::execNull>();
  updateState();
}

void query::updateState() { state_ = (base_ != nullptr && schemeValid_) ? _ready : _before_init; }

bool query::reset(bool keepBase, bool keepScheme) {
  dropExecutor();
  if (!keepBase) base_ = nullptr;
  if (!keepScheme) {
    scheme_ = scheme();
    schemeValid_ = false;
    planner_.releaseCursors();
  }
  updateState();
  return state_ == _ready;
}

bool query::init(base* database) {
  reset(true, true);
  // The reset has already happened here: a null pointer still ends the current execution, but the
  // former base stays set.
  if (database == nullptr) NOLT_THROW(tieError, "query::init cannot set 0 as base pointer");
  base_ = database;
  updateState();
  return schemeValid_;
}

void query::setScheme(const scheme& s) {
  reset(true, true);
  if (!s.valid()) NOLT_THROW(tieError, "query::query cannot create query from an invalid scheme");
  planner_.releaseCursors();
  schemeValid_ = false;
  scheme_ = s;
  schemeValid_ = true;
  params_.resize(scheme_.pred.names.size());
  updateState();
}

void query::init(base* database, const scheme& s) {
  init(database);
  setScheme(s);
}

void query::parameters(const std::vector<atom>& values) {
  if (!schemeValid_) NOLT_THROW(tieError, "query::parameters cannot call parameters() before scheme initialisation");
  params_ = values;
}

void query::parameter(const std::string& name, const atom& value) {
  const std::vector<std::string>& names = scheme_.pred.names;
  auto found = std::find(names.begin(), names.end(), name);
  // After a reset that dropped the scheme the name list is empty, so every name ends here and no
  // separate validity test is needed.
  if (found == names.end()) NOLT_THROW(tieError, "query::parameter param name %s not found", name.c_str());
  size_t position = static_cast<size_t>(found - names.begin());
  // A list of another length given to parameters() must not be written past.
  if (position >= params_.size()) params_.resize(names.size());
  params_[position] = value;
}

bool query::exec() {
  if (state_ == _before_init) NOLT_THROW(tieError, "query::exec cannot call exec() when its state is _before_init");
  // A read over one relation executed again with its plan kept restarts its
  // executor: the cursor with its codecs and row buffers stays, only the
  // parameter values are bound afresh.
  bool positioned = false;
  // The order matters: restart is tried only once the planner has accepted the new values, and if
  // either refuses, the full path below replaces the executor.
  if (planner_.rebindKeptRead(scheme_, params_) && executor_->restart(positioned)) {
    state_ = positioned ? _executed : _exhausted;
    return positioned;
  }
  dropExecutor();
  // A finished insert must not be appended to through its old descriptor: an
  // insert plans again on every execution.
  if (scheme_.type == kQueryInsert) planner_.releaseCursors();
  if (!planner_.prepared()) planner_.prepare(scheme_, *base_);
  std::unique_ptr<tie_engine::executor> made = planner_.createExecutor(scheme_, *base_, params_);
  if (!made) NOLT_THROW(tieError, "query::exec the planner built no executor for this scheme");
  made->query = this;
  // Stored before it is run, so that an executor whose exec() throws is still owned here and gets
  // closed by the next reset or the destructor.
  executor_ = std::move(made);
  positioned = executor_->exec();
  state_ = positioned ? _executed : _exhausted;
  return positioned;
}

bool query::fetch() {
  switch (state_) {
    case _executed:
      // exec has already positioned the executor on the first row, so this call must not advance.
      // With two rows, the first fetch only changes the state, the second calls next(), and the
      // third gets false from next() and ends in _exhausted; a fourth throws.
      state_ = _fetching;
      return true;
    case _fetching:
      if (!executor_->next()) {
        state_ = _exhausted;
        return false;
      }
      return true;
    default:
      NOLT_THROW(tieError, "query::exec cannot call fetch() -- incorrect query state");
  }
}

const std::vector<atom>& query::row() { return executor_->output(); }

bool query::seek(const std::vector<atom>& values) {
  bool flag = executor_->input(values);
  state_ = _fetching;
  return flag;
}

}  // namespace tie
